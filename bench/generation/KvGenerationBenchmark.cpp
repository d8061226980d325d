// Generation of the "kvcfg_plexa" sources for 128 widgets (large touchpads, multi-frequency scan on), and the
// headless "--generate" run of the same configuration against the program's "--version" run.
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

// Milliseconds of one run of the program, or -1 when it fails.
double runProgram(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(KV_PROGRAM), arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Both runs alternate within one measurement, so that the machine's load weighs on both alike; the
// counters give the medians of both and their ratio.
void BM_HeadlessGenerateAgainstVersion(benchmark::State &state)
{
    const QStringList generate { QStringLiteral("--generate"), QStringLiteral("--config"), fixture().path };
    const QStringList version { QStringLiteral("--version") };
    std::vector<double> generateTimes;
    std::vector<double> versionTimes;
    for (auto _ : state) {
        const double v = runProgram(version);
        const double g = runProgram(generate);
        if (v < 0 || g < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        versionTimes.push_back(v);
        generateTimes.push_back(g);
    }
    const double versionMedian = median(versionTimes);
    const double generateMedian = median(generateTimes);
    state.counters["version_ms"] = versionMedian;
    state.counters["generate_ms"] = generateMedian;
    state.counters["ratio"] = versionMedian > 0 ? generateMedian / versionMedian : 0.0;
}
BENCHMARK(BM_HeadlessGenerateAgainstVersion)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    return orvia::bench::runBenchmarks(argc, argv);
}
