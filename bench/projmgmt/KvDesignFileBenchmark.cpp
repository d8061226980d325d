// Design file speed: loading and saving a design of 10,000 nets, 500 muxes and 1,000 personalities, next to a bare
// pass of the XML reader over the same file, which is the floor any load stands on; and the check of a small and
// of the large design against the schema of their version.
#include "bench/common/KvCoreBenchmarks.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"
#include "toolkit/projmgmt/KvDesignFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <memory>

#include <benchmark/benchmark.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::projmgmt;

namespace {

// Generates a large and a small design as XML text, stores each in its own temporary directory,
// and times a plain XML read, opening, saving and validating. The text comes from one generator
// driven by a size, and each file is built once, on first use, then shared by the benchmarks. All
// but the plain read open the file through an environment with an empty template catalogue, which
// is kept until after the design is released. Saving and validating first store the design under
// another name, so the generated sources stay as written.
QString pin(int port, int index)
{
    return QStringLiteral("ioss[0].port[%1].pin[%2]").arg(port).arg(index);
}

// Call this while a Net or Arm element is open, as the route becomes its child. The common
// attribute has to be written before the first Switch, because attributes go to the most recently
// started element; an empty common leaves it out. For n = 4 the switches are hsiom[0].sw_4_0 to
// hsiom[0].sw_4_2.
void writeLockedRoute(QXmlStreamWriter &writer, int n, const QString &common = QString())
{
    writer.writeStartElement(QStringLiteral("LockedRoute"));
    if (!common.isEmpty())
        writer.writeAttribute(QStringLiteral("common"), common);
    for (int s = 0; s < 3; ++s) {
        writer.writeEmptyElement(QStringLiteral("Switch"));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("hsiom[0].sw_%1_%2").arg(n).arg(s));
    }
    writer.writeEndElement();
}

// The size of a generated design.
struct DesignSize
{
    // Also the number of Block elements, since each block holds exactly one personality.
    int personalities;
    int nets;
    int muxes;
};

// This gives 6,000 parameters, 20,000 net ports, 2,000 mux arms and 3,000 locked routes: 2,500
// from every fourth net and 500 from the first arm of each mux.
constexpr DesignSize largeSize { 1000, 10000, 500 };
// Small enough that all eight blocks fall into blk[0]; nets 0, 4 and 8 carry a locked route.
constexpr DesignSize smallSize { 8, 12, 2 };

// A design of the given size, written as a saved version-12 file would be.
QByteArray generatedDesign(const DesignSize &size)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Design"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("12"));
    // The declaration joins the start tag that is still open, so it must come before ToolInfo is
    // written. The unprefixed elements below then read back in this namespace.
    writer.writeDefaultNamespace(designFileNamespace());
    writer.writeEmptyElement(QStringLiteral("ToolInfo"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0.0"));
    writer.writeStartElement(QStringLiteral("Devices"));
    writer.writeStartElement(QStringLiteral("Device"));
    writer.writeAttribute(QStringLiteral("mpn"), QStringLiteral("TVK52A-32QFN"));
    writer.writeStartElement(QStringLiteral("BlockConfig"));
    for (int p = 0; p < size.personalities; ++p) {
        writer.writeStartElement(QStringLiteral("Block"));
        // Eight units to a block keep every location distinct: p = 13 becomes blk[1].unit[5].
        writer.writeAttribute(QStringLiteral("location"), QStringLiteral("blk[%1].unit[%2]").arg(p / 8).arg(p % 8));
        writer.writeEmptyElement(QStringLiteral("Alias"));
        writer.writeAttribute(QStringLiteral("value"), QStringLiteral("unit_%1").arg(p));
        writer.writeStartElement(QStringLiteral("Personality"));
        // Seven template names are shared by all personalities in turn.
        writer.writeAttribute(QStringLiteral("template"), QStringLiteral("tmpl%1").arg(p % 7));
        writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        for (int v = 0; v < 6; ++v) {
            writer.writeEmptyElement(QStringLiteral("Param"));
            writer.writeAttribute(QStringLiteral("id"), QStringLiteral("param%1").arg(v));
            // With v below 10 no two parameters of the design get the same value: p = 13, v = 2
            // gives 132.
            writer.writeAttribute(QStringLiteral("value"), QString::number(p * 10 + v));
        }
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("Netlist"));
    for (int n = 0; n < size.nets; ++n) {
        writer.writeStartElement(QStringLiteral("Net"));
        for (int k = 0; k < 2; ++k) {
            writer.writeEmptyElement(QStringLiteral("Port"));
            writer.writeAttribute(QStringLiteral("name"), pin(n, k));
        }
        if (n % 4 == 0)
            writeLockedRoute(writer, n);
        writer.writeEndElement();
    }
    for (int m = 0; m < size.muxes; ++m) {
        writer.writeStartElement(QStringLiteral("Mux"));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("mux%1").arg(m));
        writer.writeAttribute(QStringLiteral("location"), QStringLiteral("zedo[0].zedo[%1]").arg(m));
        for (int a = 0; a < 4; ++a) {
            writer.writeStartElement(QStringLiteral("Arm"));
            writer.writeEmptyElement(QStringLiteral("Port"));
            // Nets use port numbers from 0 up to the net count, at most 9,999 for the sizes above,
            // so starting at 20,000 keeps mux pins apart from net pins.
            writer.writeAttribute(QStringLiteral("name"), pin(20000 + m, a));
            // Only the first arm is routed, and its route names the shared end: for m = 3 that is
            // zedo[0].zedo[3].sense[0].
            if (a == 0)
                writeLockedRoute(writer, m, QStringLiteral("zedo[0].zedo[%1].sense[0]").arg(m));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    // These three calls close Netlist, Device and Devices, leaving Design open for the two
    // elements that follow them.
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEmptyElement(QStringLiteral("Libraries"));
    writer.writeEmptyElement(QStringLiteral("ConfiguratorData"));
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

// Owns the directory as well as the file, so the path is valid only while this object lives.
// Benchmarks also put their saved copies in this directory, and everything is removed together.
struct DesignFile
{
    DesignFile(const QString &name, const DesignSize &size)
    {
        path = directory.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(generatedDesign(size)) < 0)
            qFatal("Cannot write the benchmark design");
    }

    QTemporaryDir directory;
    QString path;
};

const DesignFile &largeFile()
{
    static const DesignFile file(QStringLiteral("large.orvia"), largeSize);
    return file;
}

const DesignFile &smallFile()
{
    static const DesignFile file(QStringLiteral("small.orvia"), smallSize);
    return file;
}

// Every personality of an empty catalogue becomes a placeholder, as when a design is only read and rewritten.
struct Environment
{
    // The pointer leads to a member of the same object, so an Environment must stay where it was
    // built while a design uses it.
    Environment() { environment.templateManager = &manager; }

    content::KvPersonalityTemplateManager manager { personalities::KvTemplateUpgradeMap() };
    KvBackendEnvironment environment;
};

void BM_BareXmlPass(benchmark::State &state)
{
    for (auto _ : state) {
        // Reopened in each iteration so that the reader starts from the first byte again.
        QFile file(largeFile().path);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&file);
        int elements = 0;
        // The reader also reports its end after a parse error, so malformed input cannot keep this
        // loop running.
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        benchmark::DoNotOptimize(elements);
    }
}
BENCHMARK(BM_BareXmlPass)->Unit(benchmark::kMillisecond);

void BM_LoadDesign(benchmark::State &state)
{
    for (auto _ : state) {
        // Both objects live on the heap so that they can be released explicitly while the timing
        // is paused, the design before the environment it was opened with.
        auto environment = std::make_unique<Environment>();
        auto design = std::make_unique<KvResultOrError<std::unique_ptr<KvDesignFile>>>(
            openDesignFile(QFileInfo(largeFile().path), environment->environment));
        if (design->isFailure())
            state.SkipWithError(design->message().toStdString().c_str());
        benchmark::DoNotOptimize(design);
        // Releasing the document and its template catalogue is not part of loading it.
        state.PauseTiming();
        design.reset();
        environment.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDesign)->Unit(benchmark::kMillisecond);

void BM_SaveDesign(benchmark::State &state)
{
    Environment environment;
    auto design = openDesignFile(QFileInfo(largeFile().path), environment.environment);
    if (design.isFailure()) {
        state.SkipWithError(design.message().toStdString().c_str());
        return;
    }
    // The copy sits beside the source under a name of its own, so large.orvia remains the
    // generated text that the other benchmarks read.
    const QString copy = largeFile().directory.filePath(QStringLiteral("saved.orvia"));
    design.value()->saveAs(QFileInfo(copy));
    for (auto _ : state) {
        const KvError saved = design.value()->save();
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(BM_SaveDesign)->Unit(benchmark::kMillisecond);

// The check of a design as the tool saves it; the first check of a process compiles the schema, later ones reuse it.
void BM_ValidateDesign(benchmark::State &state)
{
    // The argument doubles as a flag: 0 selects the small design and 1 the large one, reported as
    // large:0 and large:1.
    const DesignFile &source = state.range(0) == 0 ? smallFile() : largeFile();
    Environment environment;
    auto design = openDesignFile(QFileInfo(source.path), environment.environment);
    if (design.isFailure()) {
        state.SkipWithError(design.message().toStdString().c_str());
        return;
    }
    // Each size has its own directory, so both can use this same file name without meeting.
    design.value()->saveAs(QFileInfo(source.directory.filePath(QStringLiteral("checked.orvia"))));
    for (auto _ : state) {
        const KvError checked = design.value()->validate();
        if (checked.isFailure()) {
            state.SkipWithError(checked.message().toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(BM_ValidateDesign)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return orvia::bench::runCoreBenchmarks(argc, argv);
}
