// Generation of the "kvcfg_plexa" sources for 128 widgets (large touchpads, multi-frequency scan on), and the
// headless "--generate" run of the same configuration, of the bundled example and of the example's widgets repeated
// 14 times, each against the program's "--version" run; the generate run with the example touch board's design
// against the same configuration's run without it; the design run over 990 personalities against 99
// (with the example's own, within the design file's default limit of 1,000).
#include "bench/common/KvBenchSupport.h"
#include "plexa/generation/KvCodeGenerator.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace orvia::plexa;

namespace {

constexpr int widgetCount = 128;
constexpr int touchpadSide = 8;

// Every widget a touchpad of 8 columns and 8 rows, Zedo and Mibo in turn, scanned on three frequencies.
void fill(KvConfiguration &configuration)
{
    configuration.zedoProperties()->autotune()->setValue(KvEnum::TuningMode::DISABLE);
    configuration.generalProperties()->multiFreqScanEn()->setValue(true);
    orvia::bench::addTouchpads(configuration, widgetCount, touchpadSide, true);
}

using Fixture = orvia::bench::KvSavedConfiguration;

Fixture &fixture()
{
    static Fixture instance(fill);
    return instance;
}

void BM_GenerateSources(benchmark::State &state)
{
    KvConfiguration &configuration = fixture().configuration;
    qint64 bytes = 0;
    for (auto _ : state) {
        KvCodeGenerator generator(configuration);
        generator.fillValues(QStringLiteral("kvcfg_plexa"));
        const QString header = generator.processFile(QStringLiteral(":templates/kvcfg_plexa.h"));
        const QString source = generator.processFile(QStringLiteral(":templates/kvcfg_plexa.c"));
        bytes = header.size() + source.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["characters"] = double(bytes);
}
BENCHMARK(BM_GenerateSources)->Unit(benchmark::kMillisecond);

// What the headless run spends in the model: reading the same configuration file.
void BM_LoadConfiguration(benchmark::State &state)
{
    KvConfiguration configuration(2, 0);
    KvConfigManager manager(&configuration);
    for (auto _ : state) {
        if (manager.openFile(fixture().path).isFailure())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(configuration.widgetSet()->count());
    }
}
BENCHMARK(BM_LoadConfiguration)->Unit(benchmark::kMillisecond);

// A design run that meets a count limit of the design file ends early and would measure nothing.
const QByteArray countLimitRefusal = QByteArrayLiteral("the limit set by \"KvDesignFile/");

// Milliseconds of one run of the program, or -1 when it fails (ends with another exit code than the one expected,
// or refuses the design for its size).
double runProgram(const QStringList &arguments, int expectedExitCode = 0)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(KV_PROGRAM), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != expectedExitCode)
        return -1;
    const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
    return process.readAll().contains(countLimitRefusal) ? -1 : milliseconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The bundled example, and a configuration of its widgets repeated `copies` times (each copy's widgets renamed),
// both written into a folder of their own at start.
class KvExampleConfigurations
{
public:
    static constexpr int copies = 14;

    KvExampleConfigurations()
    {
        const QString example = readText(QStringLiteral(KV_SOURCE_DIR "/examples/board.kvplexa"));
        examplePath = write(QStringLiteral("board.kvplexa"), example);
        repeatedPath = write(QStringLiteral("repeated.kvplexa"), repeatedWidgets(example));
    }

    QString examplePath;
    QString repeatedPath;

private:
    static QString readText(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("Cannot read the example configuration");
        return QString::fromUtf8(file.readAll());
    }

    static QString repeatedWidgets(const QString &example)
    {
        const QString open = QStringLiteral("<Widgets>\n");
        const QString close = QStringLiteral("    </Widgets>");
        const int bodyStart = example.indexOf(open) + open.size();
        const int bodyEnd = example.indexOf(close, bodyStart);
        if (bodyStart < open.size() || bodyEnd < 0)
            qFatal("The example configuration has no widget list");
        const QString body = example.mid(bodyStart, bodyEnd - bodyStart);
        static const QRegularExpression widgetId(QStringLiteral("(<Widget id=\"[^\"]+)\""));
        QString widgets = body;
        for (int copy = 1; copy < copies; ++copy)
            widgets += QString(body).replace(widgetId, QStringLiteral("\\1_%1\"").arg(copy));
        return example.left(bodyStart) + widgets + example.mid(bodyEnd);
    }

    QString write(const QString &name, const QString &text)
    {
        const QString path = m_directory.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            qFatal("Cannot write a benchmark configuration");
        return path;
    }

    QTemporaryDir m_directory;
};

const KvExampleConfigurations &examples()
{
    static const KvExampleConfigurations instance;
    return instance;
}

// Both runs alternate within one measurement, so that the machine's load weighs on both alike; the
// counters give the medians of both and their ratio.
void measureAgainst(benchmark::State &state, const QStringList &measured, const QStringList &reference,
                    const char *measuredName, const char *referenceName, int expectedExitCode = 0)
{
    std::vector<double> measuredTimes;
    std::vector<double> referenceTimes;
    for (auto _ : state) {
        const double r = runProgram(reference, expectedExitCode);
        const double m = runProgram(measured, expectedExitCode);
        if (r < 0 || m < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        referenceTimes.push_back(r);
        measuredTimes.push_back(m);
    }
    const double referenceMedian = median(referenceTimes);
    const double measuredMedian = median(measuredTimes);
    state.counters[referenceName] = referenceMedian;
    state.counters[measuredName] = measuredMedian;
    state.counters["ratio"] = referenceMedian > 0 ? measuredMedian / referenceMedian : 0.0;
}

QStringList generateArguments(const QString &configuration)
{
    return { QStringLiteral("--generate"), QStringLiteral("--config"), configuration };
}

void measureAgainstVersion(benchmark::State &state, const QString &configuration)
{
    measureAgainst(state, generateArguments(configuration), { QStringLiteral("--version") }, "generate_ms",
                   "version_ms");
}

// The heavier configuration above: 128 touchpads of 8x8, multi-frequency scan.
void BM_HeadlessGenerateAgainstVersion(benchmark::State &state)
{
    measureAgainstVersion(state, fixture().path);
}
BENCHMARK(BM_HeadlessGenerateAgainstVersion)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ExampleGenerateAgainstVersion(benchmark::State &state)
{
    measureAgainstVersion(state, examples().examplePath);
}
BENCHMARK(BM_ExampleGenerateAgainstVersion)->Unit(benchmark::kMillisecond)->Iterations(15);

// The example's nine widgets 14 times over: 126 widgets, about 0.9 MB.
void BM_RepeatedExampleGenerateAgainstVersion(benchmark::State &state)
{
    measureAgainstVersion(state, examples().repeatedPath);
}
BENCHMARK(BM_RepeatedExampleGenerateAgainstVersion)->Unit(benchmark::kMillisecond)->Iterations(15);

// Copies of the example touch board's configuration and design in a folder of their own: the design road writes
// the pins back into its design, never into the examples.
class KvExampleDesign
{
public:
    KvExampleDesign()
    {
        configurationPath = copy(QStringLiteral("examples/designs/touch.kvplexa"), QStringLiteral("touch.kvplexa"));
        designPath = copy(QStringLiteral("examples/designs/touch-board.orvia"), QStringLiteral("design.orvia"));
    }

    QString configurationPath;
    QString designPath;

private:
    QString copy(const QString &source, const QString &name)
    {
        const QString path = m_directory.filePath(name);
        if (!QFile::copy(QStringLiteral(KV_SOURCE_DIR "/") + source, path))
            qFatal("Cannot copy the example design");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    QTemporaryDir m_directory;
};

// The design road as "make run" takes it (the example library chosen on the command line, its tools allowed)
// against the plain generate run of the same configuration.
void BM_DesignGenerateAgainstPlainGenerate(benchmark::State &state)
{
    static const KvExampleDesign design;
    const QStringList plain = generateArguments(design.configurationPath);
    const QStringList withDesign
        = plain + QStringList { QStringLiteral("--design"),
                                design.designPath,
                                QStringLiteral("--library"),
                                QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/devicesupport.xml"),
                                QStringLiteral("--tools"),
                                QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/tools") };
    measureAgainst(state, withDesign, plain, "design_ms", "plain_ms");
}
BENCHMARK(BM_DesignGenerateAgainstPlainGenerate)->Unit(benchmark::kMillisecond)->Iterations(15);

// The example touch board's design with `count` personalities more, on blocks the device does not have: the run
// reads, checks and saves them all, lists one notice for each and ends with exit code 1 (the sources cannot be made).
QByteArray designWithPersonalities(int count)
{
    QFile file(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch-board.orvia"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read the example design");
    QString text = QString::fromUtf8(file.readAll());
    // The copy lies elsewhere; the library comes from the command line.
    text.remove(QRegularExpression(QStringLiteral(" device_library_hint_path=\"[^\"]*\"")));
    QString blocks;
    for (int p = 0; p < count; ++p) {
        blocks += QStringLiteral("<Block location=\"blk[%1].unit[%2]\"><Alias value=\"unit_%3\"/>"
                                 "<Personality template=\"tmpl%4\" version=\"1.0\">")
                      .arg(p / 8)
                      .arg(p % 8)
                      .arg(p)
                      .arg(p % 7);
        for (int v = 0; v < 6; ++v)
            blocks += QStringLiteral("<Param id=\"param%1\" value=\"%2\"/>").arg(v).arg(p * 10 + v);
        blocks += QStringLiteral("</Personality></Block>\n");
    }
    const int end = text.indexOf(QStringLiteral("</BlockConfig>"));
    if (end < 0)
        qFatal("The example design has no block list");
    return text.insert(end, blocks).toUtf8();
}

// The touch board's configuration beside designs of 99 and of 990 personalities more.
class KvLargeDesigns
{
public:
    KvLargeDesigns()
    {
        configurationPath = m_directory.filePath(QStringLiteral("touch.kvplexa"));
        if (!QFile::copy(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.kvplexa"), configurationPath))
            qFatal("Cannot copy the example configuration");
        QFile::setPermissions(configurationPath, QFile::ReadOwner | QFile::WriteOwner);
        smallPath = write(QStringLiteral("small.orvia"), designWithPersonalities(99));
        largePath = write(QStringLiteral("large.orvia"), designWithPersonalities(990));
    }

    QStringList arguments(const QString &design) const
    {
        return generateArguments(configurationPath)
            + QStringList { QStringLiteral("--design"), design, QStringLiteral("--library"),
                            QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/devicesupport.xml"),
                            QStringLiteral("--tools"), QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/tools") };
    }

    QString configurationPath;
    QString smallPath;
    QString largePath;

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_directory.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("Cannot write a benchmark design");
        return path;
    }

    QTemporaryDir m_directory;
};

// The headless design road over 990 personalities against the same over 99: linear growth is a ratio of 10.
void BM_LargeDesignGenerateAgainstSmallDesign(benchmark::State &state)
{
    static const KvLargeDesigns designs;
    measureAgainst(state, designs.arguments(designs.largePath), designs.arguments(designs.smallPath),
                   "personalities_990_ms", "personalities_99_ms", 1);
}
BENCHMARK(BM_LargeDesignGenerateAgainstSmallDesign)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return orvia::bench::runBenchmarks(argc, argv);
}
