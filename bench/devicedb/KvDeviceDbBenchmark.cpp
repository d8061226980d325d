// Device database speed: opening a device with all its views and layouts (cold: parsed; warm: from the cache),
// location parsing against memo hits over 100,000 texts, and reading a 20,000-pad pins file plain and protected.
#include "bench/common/KvCoreBenchmarks.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDataFile.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvHwAmuxBus.h"
#include "toolkit/devicedb/KvHwClocks.h"
#include "toolkit/devicedb/KvHwInterrupts.h"
#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/devicedb/KvHwPins.h"
#include "toolkit/devicedb/KvHwTriggers.h"
#include "toolkit/devicedb/KvHwUdbArray.h"
#include "toolkit/devicedb/KvPinPackage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::devicedb;
using namespace orvia::config_toolkit::korpa_arch;
using fitter::fitlib::KvFitChipLocation;

namespace {

// The path is put together once, in a function-local static, so calls from the timed loops add no
// string work. KV_SOURCE_DIR is joined to the literal by the preprocessor and so must be defined
// as a quoted string.
const QString &examplePart()
{
    static const QString path = QStringLiteral(
        KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/TVK52A-32QFN");
    return path;
}

// The member pointer chooses which file of the wexel die view is loaded, and the loader parses it
// into T. A failure becomes an exception, so a missing or unreadable file cannot pass for a very
// fast load.
template<typename T>
void loadItem(const KvDcDevice &device, QString KvHwKorpaWexelDieView::*file, KvDeviceDbCache::Loader<T> loader)
{
    // Two steps: the die view at wexelViewPath is read first, then the lambda takes from it the
    // name of the file that the loader reads.
    const auto item = device.loadViaWexelDieView<T>(
        device.wexelViewPath, false, [file](const KvHwKorpaWexelDieView &view) { return view.*file; },
        readHwKorpaWexelDieView, loader, nullptr);
    if (item.isFailure())
        throw std::runtime_error(item.message().toStdString());
}

// Opens the example part and loads every view and layout file of its die and family.
void openWithAllViews(KvDeviceDbCache &cache)
{
    // The device is local and ends with this call, so the caller's cache is what carries loaded
    // data from one call to the next. The cache must outlive the device.
    auto device = KvDcDevice::open(QDir(examplePart()), &cache);
    const KvDcDevice &d = *device.value();
    loadItem<KvHwClocks>(d, &KvHwKorpaWexelDieView::clocksFile, readHwClocks);
    loadItem<KvHwUdbArray>(d, &KvHwKorpaWexelDieView::dsisFile, readHwUdbArray);
    loadItem<KvHwInterrupts>(d, &KvHwKorpaWexelDieView::interruptsFile, readHwInterrupts);
    loadItem<KvHwIpBlocks>(d, &KvHwKorpaWexelDieView::ipBlocksFile, readHwIpBlocks);
    loadItem<KvHwTriggers>(d, &KvHwKorpaWexelDieView::triggersFile, readHwTriggers);
    loadItem<KvHwAmuxBus>(d, &KvHwKorpaWexelDieView::amuxBusFile, readHwAmuxBus);
    // The device holds this path itself, so no die view lookup is needed. The results here and
    // below are dropped, as the calls are made for the loading alone.
    d.getOrLoad<KvKorpaStudioDieView>(d.studioDieViewPath, false, readKorpaStudioDieView).value();
    d.pinPackage().value();
    d.woundingResourceMap().value();
    d.ipConnectivity(QStringLiteral("zedo"), 1).value();
}

// Each iteration starts with an empty cache, so nothing is reused. The cache is also destroyed
// inside the loop, which makes freeing the loaded data part of the figure.
void BM_OpenDeviceCold(benchmark::State &state)
{
    for (auto _ : state) {
        KvDeviceDbCache cache;
        openWithAllViews(cache);
        benchmark::DoNotOptimize(cache.size());
    }
}
BENCHMARK(BM_OpenDeviceCold)->Unit(benchmark::kMillisecond);

// The call before the loop fills the cache untimed. The timed calls share that cache but still
// open a new device each time.
void BM_OpenDeviceWarm(benchmark::State &state)
{
    KvDeviceDbCache cache;
    openWithAllViews(cache);
    for (auto _ : state) {
        openWithAllViews(cache);
        benchmark::DoNotOptimize(cache.size());
    }
}
BENCHMARK(BM_OpenDeviceWarm)->Unit(benchmark::kMicrosecond);

// The indices make every text different, since 125 ports of 8 pins are 1,000 texts per ioss. For i
// = 12345 the text is ioss[12].port[43].pin[1].
const QStringList &locationTexts()
{
    static const QStringList texts = [] {
        QStringList list;
        for (int i = 0; i < 100000; ++i)
            list.append(QStringLiteral("ioss[%1].port[%2].pin[%3]").arg(i / 1000).arg(i / 8 % 125).arg(i % 8));
        return list;
    }();
    return texts;
}

// One iteration parses all 100,000 texts, so 1 ms in the report means 10 ns per text.
void BM_LocationParse100k(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QString &text : locationTexts())
            benchmark::DoNotOptimize(KvFitChipLocation::parse(text));
    }
}
BENCHMARK(BM_LocationParse100k)->Unit(benchmark::kMillisecond);

// The untimed pass hands every text to fromString once, so the timed passes meet only texts it has
// seen before.
void BM_LocationMemoHit100k(benchmark::State &state)
{
    for (const QString &text : locationTexts())
        KvFitChipLocation::fromString(text);
    for (auto _ : state) {
        for (const QString &text : locationTexts())
            benchmark::DoNotOptimize(KvFitChipLocation::fromString(text));
    }
}
BENCHMARK(BM_LocationMemoHit100k)->Unit(benchmark::kMillisecond);

// Pads and package pins are matched by pad name, so both loops must number them alike. Pad 19 is
// P2[3] on port 2, pin 3, and its package pin is P2.3 at position 19.
QByteArray generatedPins(int pads)
{
    QByteArray xml("<Pins xml_version=\"1\">\n<Pads>\n");
    for (int i = 0; i < pads; ++i)
        xml += QStringLiteral("<Pad number=\"%1\" die=\"d\" name=\"P%2[%3]\" type=\"GPIO\" port=\"%2\" port_pin=\"%3\">"
                              "<FixedFunction type=\"ANALOG\" sel=\"0\" block=\"ioss\" inst=\"0\" signal=\"amuxa\" "
                              "wire=\"%1\"/></Pad>\n")
                   .arg(i)
                   .arg(i / 8)
                   .arg(i % 8)
                   .toUtf8();
    // The grid has 142 x 142 = 20,164 places, enough for the 20,000 pads of the benchmark; 141 x
    // 141 would give only 19,881.
    xml += "</Pads>\n<Packages>\n<Package name=\"BGA\" layout=\"GRID\" x=\"142\" y=\"142\">\n";
    for (int i = 0; i < pads; ++i)
        xml += QStringLiteral("<Pin name=\"P%1.%2\" position=\"%3\"><Pad name=\"P%1[%2]\"/></Pin>\n")
                   .arg(i / 8)
                   .arg(i % 8)
                   .arg(i)
                   .toUtf8();
    xml += "</Package>\n</Packages>\n</Pins>\n";
    return xml;
}

// Both forms hold the same pins and go through the same reader, so the difference between the two
// figures is the cost of the protection. Generating, protecting and writing the file happen before
// the timed loop.
void readPinsFile(benchmark::State &state, bool protectedForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pins.kvdata"));
    const QByteArray plain = generatedPins(20000);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(protectedForm ? protectDeviceData(plain, deviceDataFileKey()).value() : plain);
    // Closing flushes what QFile still buffers; without it the reader could find a shortened file.
    file.close();
    for (auto _ : state) {
        const auto pins = readHwPins(path, false);
        // The failure test comes first, so value() is not asked of a failed result. The pad count
        // also catches a file that was read only in part.
        if (pins.isFailure() || pins.value()->pads.size() != 20000)
            state.SkipWithError("pins file not read");
        benchmark::DoNotOptimize(pins);
    }
}

void BM_ReadPins20000Plain(benchmark::State &state)
{
    readPinsFile(state, false);
}
BENCHMARK(BM_ReadPins20000Plain)->Unit(benchmark::kMillisecond);

void BM_ReadPins20000Protected(benchmark::State &state)
{
    readPinsFile(state, true);
}
BENCHMARK(BM_ReadPins20000Protected)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return orvia::bench::runCoreBenchmarks(argc, argv);
}
