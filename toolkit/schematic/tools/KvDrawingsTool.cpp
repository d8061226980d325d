// Writes every drawing of the devices under a device-library folder as JSON and PNG, once with no resource in use
// and once with a few, so that a person can look at them.
#include "base/KvDisplayProbe.h"
#include "base/KvOutOfMemory.h"
#include "base/KvPlatformStartGuard.h"
#include "base/KvQtArguments.h"
#include "base/KvRunLimits.h"
#include "base/KvSafeFileWriter.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/schematic/KvDeviceSchematics.h"
#include "toolkit/schematic/KvSchematicJson.h"
#include "toolkit/schematic/KvSchematicRenderer.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::schematic;

namespace {

const char programName[] = "kv_drawings";

// The address space the program takes at least, beyond its own libraries, to set up the platform and the font
// database and to paint a band of a picture with its texts: the libraries crash, rather than fail, where memory runs
// out there (the font configuration as it loads, the painter's cache of glyphs as it grows).
constexpr std::size_t paintingRoom = std::size_t(20) << 20;

// Why the X11 display of a platform named on the command line cannot serve the run where it fails to answer (a
// stopped server, a listener left behind): the platform's own connection would wait on it without end. Empty where
// the platform is not X11 or the display answers; a display that refuses is left to the platform, which fails at
// once.
QString silentDisplayFailure(const QStringList &arguments)
{
    if (!picksX11(arguments))
        return QString();
    const QString display = x11Display(arguments);
    const KvDisplayProbe::Answer answer = KvDisplayProbe::ask(display);
    if (answer != KvDisplayProbe::Answer::Silent && answer != KvDisplayProbe::Answer::Unasked)
        return QString();
    return KvDisplayProbe::failure(display, answer);
}

// Resources a small design might use: pins, a touch channel and its routing, clocks and a counter.
const std::unordered_set<std::string> &sampleInUse()
{
    static const std::unordered_set<std::string> names {
        "ioss[0].port[0].pin[0]", "ioss[0].port[0].pin[1]", "ioss[0].port[1].pin[2]", "ioss[0].port[2].pin[0]",
        "zedo[0]", "zedo[0].zedo[0]", "sw_sense0", "sense_bus[3:0]", "zedo_in0", "p0_0_pad", "p0_0_sense",
        "srss[0]", "peri[0]", "tcpwm[0].cnt[0]", "clk_hf", "clk_peri[1:0]", "clk_cnt0",
    };
    return names;
}

// Tells the file's name and the system's reason when the file was not written whole.
bool save(const QString &path, const QByteArray &bytes)
{
    const auto written = KvSafeFileWriter::write(path, bytes);
    if (!written.isSuccess())
        QTextStream(stderr) << written.error(path).message() << "\n";
    return written.isSuccess();
}

QStringList deviceFolders(const QString &root)
{
    QStringList folders;
    QDirIterator it(root, { QStringLiteral("view.xml") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo view(it.next());
        QDir folder = view.dir();
        if (folder.dirName() != QLatin1String("studio"))
            continue;
        folder.cdUp();
        if (QFileInfo::exists(folder.filePath(QStringLiteral("base/view.xml"))))
            folders << folder.absolutePath();
    }
    folders.sort();
    folders.removeDuplicates();
    return folders;
}

} // namespace

int main(int argc, char **argv)
{
    KvRunLimits::prepare(programName);
    if (!KvRunLimits::fitOpenFiles(programName))
        return 1;
    if (!KvRunLimits::hasAddressSpaceRoom(paintingRoom))
        KvOutOfMemory::exit();
    // The drawings go to files only and are always drawn off screen: a display, which nothing here shows, could
    // only stop the program (one that refuses, or accepts and never answers) or change the drawings with its
    // resolution. A platform named on the command line that cannot start ends the run, naming it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList givenArguments = argumentsOf(argc, argv);
    const QString silent = silentDisplayFailure(givenArguments);
    if (!silent.isEmpty()) {
        std::fprintf(stderr, "%s: the platform '%s' cannot start: %s\n", programName,
                     qUtf8Printable(pickedPlatform(givenArguments)), qUtf8Printable(silent));
        return 1;
    }
    std::optional<KvPlatformStartGuard> platformStart(std::in_place, QLatin1String(programName),
                                                      pickedPlatform(givenArguments));
    QGuiApplication app(argc, argv);
    platformStart.reset();
    // The settings store of the configurator, where its drawing limit ("KvSchematicRenderer/maxPixels") is kept.
    QCoreApplication::setOrganizationName(QStringLiteral("Varnel Semiconductor Corporation"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Plexa Configurator"));
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: kv_drawings <device library folder> <output folder>\n";
        return 2;
    }
    const QDir out(args[2]);
    const auto made = KvSafeFileWriter::makeFolder(out.absolutePath());
    if (!made.isSuccess()) {
        QTextStream(stderr) << "cannot create " << args[2] << ": " << made.reason << "\n";
        return 1;
    }
    const std::pair<int, const char *> types[] = { { KvDeviceSchematics::PACKAGE, "package" },
                                                   { KvDeviceSchematics::ANALOG, "analog" },
                                                   { KvDeviceSchematics::CLOCKS, "clocks" } };
    devicedb::KvDeviceDbCache cache;
    int written = 0;
    bool failed = false;
    for (const QString &folder : deviceFolders(args[1])) {
        auto opened = devicedb::KvDcDevice::open(QDir(folder), &cache);
        if (opened.isFailure())
            continue;
        const auto &device = *opened.value();
        KvDeviceSchematics schematics(device);
        for (const auto &type : types) {
            for (const bool used : { false, true }) {
                const auto data = schematics.schematicData(type.first, used ? sampleInUse() : std::unordered_set<std::string>());
                if (!data)
                    continue;
                const QString base = out.filePath(QStringLiteral("%1-%2%3").arg(device.name, QLatin1String(type.second),
                                                                                 used ? QStringLiteral("-used") : QString()));
                KvSchematicRenderer renderer(*data);
                renderer.setScale(type.first == KvDeviceSchematics::PACKAGE ? 1 : 2);
                const KvError size = renderer.checkSize();
                if (size.isFailure()) {
                    QTextStream(stderr) << base << ": " << size.message() << "\n";
                    failed = true;
                    continue;
                }
                const QByteArray png = renderer.renderPng();
                // A picture within the bound comes out empty only where its memory could not be had.
                if (png.isEmpty())
                    KvOutOfMemory::exit();
                const bool ok = save(base + QStringLiteral(".png"), png)
                    && save(base + QStringLiteral(".json"), QByteArray::fromStdString(schematicToJson(*data)))
                    && save(base + QStringLiteral("-styles.json"), QByteArray::fromStdString(schematicStylesToJson(*data)));
                if (!ok) {
                    QTextStream(stderr) << "cannot write " << base << "\n";
                    failed = true;
                    continue;
                }
                ++written;
            }
        }
    }
    QTextStream(stdout) << "wrote " << written << " drawings to " << out.absolutePath() << "\n";
    return failed ? 1 : 0;
}
