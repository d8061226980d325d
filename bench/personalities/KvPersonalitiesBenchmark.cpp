// Costs of the parameter model on the tool's road: the save of the Zedo personality (64 arm writes, 64 sensor
// names, then validating the mux over 200 targets per common port), a second validation in the same evaluation
// pass, which reuses the choices built from the targets, and creating and cloning a personality of 300 parameters.
#include "bench/common/KvCoreBenchmarks.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QCoreApplication>
#include <QHash>

#include <benchmark/benchmark.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::personalities;
using fitter::fitlib::KvFitChipLocation;

namespace {

// One count sizes the name parameters, the mux arms and the write loops, so sensor n, arm n and
// SensorName n always exist together.
constexpr int sensorCount = 64;
// Must stay above the highest pin written below: the save benchmark reaches 63 * 2 + 1 = 127, so a
// count under 128 would leave some arms with a pin that is not among the targets.
constexpr int targetCount = 200;

// A design that keeps arm connections and offers every common port the same 200 pins.
class BenchDesignContext : public IKvPersonalityDesignContext
{
public:
    BenchDesignContext()
    {
        for (int pin = 0; pin < targetCount; ++pin) {
            // Pin 13 becomes the target "pin[13].pad[0]" shown as "P1.5", with 13 % 3 = 1 as its
            // last field. The benchmarks build the same id text when they write an arm, so both
            // formats have to change together.
            m_targets.targets.insert(devicedb::KvSignalTarget { QStringLiteral("pin[%1].pad[0]").arg(pin),
                                                                QStringLiteral("P%1.%2").arg(pin / 8).arg(pin % 8),
                                                                pin % 3 });
        }
    }

    // The same location that Zedo gives its personality.
    QString locationId() override { return QStringLiteral("zedo[0].zedo[0]"); }
    QString locationDisplayName(const QString &location) override { return location; }
    QString locationDisplayPath(const QString &location) override { return location; }
    QStringList locationAliases(const KvFitChipLocation &) override { return {}; }
    QString deviceId() override { return QStringLiteral("dev"); }
    QString instanceNameAt(const QString &) override { return {}; }
    // This answer, the empty search result and the failing lookup by name agree with each other:
    // the personality finds no other one in the design.
    bool hasPersonalityAt(const QString &) override { return false; }
    std::vector<config_hw::KvPersonalityRecord> findPersonalities(const QString &) override { return {}; }
    KvResultOrError<config_hw::KvPersonalityRecord> getPersonalityByName(const QString &) override
    {
        return KvError(-1, QStringLiteral("not found"));
    }
    KvResultOrError<KvFitChipLocation> resolveLocation(const QString &location) override
    {
        return KvFitChipLocation::parse(location);
    }
    // Both arguments are ignored, which is how each common port gets the same pins. The reference
    // is to a member, so it holds only while the context lives.
    const devicedb::KvSignalTargets &deviceResource(const QString &, const QString &) override { return m_targets; }
    QStringList signalConnections(const QString &) override { return {}; }
    void setSignalConnections(const QString &, const QStringList &) override { }
    // An arm that was never written yields an empty list.
    QStringList armConnections(const QString &, int arm) override { return m_arms.value(arm); }
    // The new list replaces the arm's earlier one. The key is the arm alone, without the block, so
    // one context can serve only one personality with a mux.
    void setArmConnections(const QString &, int arm, const QStringList &connections) override
    {
        m_arms.insert(arm, connections);
    }
    // Does nothing, so a write's time holds no work of a listening design.
    void paramChanged() override { }

private:
    devicedb::KvSignalTargets m_targets;
    QHash<int, QStringList> m_arms;
};

// Ids are the prefix and a number from 0: "SensorName" with a count of 64 gives SensorName0 to
// SensorName63, the ids the save benchmark writes.
KvPersonalityTemplateInfo::ParamTemplates stringParams(int count, const QString &prefix)
{
    KvPersonalityTemplateInfo::ParamTemplates params;
    for (int i = 0; i < count; ++i) {
        params.push_back(std::make_unique<KvParamTemplateString>(prefix + QString::number(i), "Name", "", "", "",
                                                                 "true", "true", "false"));
    }
    return params;
}

// Takes the list by value because it owns its templates through unique pointers; callers hand over
// a temporary or move theirs in.
std::unique_ptr<KvPersonalityTemplateInfo> makeTemplate(KvPersonalityTemplateInfo::ParamTemplates params)
{
    return std::make_unique<KvPersonalityTemplateInfo>(
        "tvk52zedo", "Zedo", "zedo", KvVersion(2, 0), "", std::unordered_map<QString, KvVersion>(),
        KvPersonalityDependencies(), std::unordered_map<QString, QString>(), std::move(params),
        std::vector<KvPersonalityDrc>(), KvPersonalityFirmware(), QFileInfo());
}

// The Zedo personality: the sensor count, 64 sensor names and the sensing mux of 64 arms over two common ports.
std::unique_ptr<KvPersonalityTemplateInfo> zedoTemplate()
{
    KvPersonalityTemplateInfo::ParamTemplates params = stringParams(sensorCount, QStringLiteral("SensorName"));
    std::vector<KvParamMuxArmTemplate> arms(sensorCount,
                                            KvParamMuxArmTemplate { "Sensor", "", "", "true", "false", "false" });
    // The id "sense" is what the Zedo constructor looks up and what the "sense#MUX#n" writes begin
    // with.
    params.push_back(std::make_unique<KvParamTemplateMux>("sense", "Sensing", "", QStringList({ "cmod[0]", "csh[0]" }),
                                                          std::move(arms), "", "false",
                                                          validation::KvConstraintTemplateList()));
    return makeTemplate(std::move(params));
}

// The order of the members matters: the personality is built from the pointer held by info, so
// info has to be declared first, and it is then destroyed last.
struct Zedo
{
    Zedo()
        : info(zedoTemplate())
        , personality(info.get(), KvFitChipLocation(QStringLiteral("zedo[0].zedo[0]")))
    {
        // The personality takes over the context, which from here on supplies the targets and
        // keeps the arm connections.
        personality.setDesignContext(std::make_unique<BenchDesignContext>());
        // The cast is unchecked and relies on zedoTemplate() making "sense" a mux. The pointer is
        // borrowed from the personality and must not outlive it.
        mux = static_cast<parameters::KvParamMux *>(personality.param(QStringLiteral("sense")));
    }

    // A new evaluation pass of the mux: it empties the cached choices.
    void startPass()
    {
        // Any expression the mux asks for gets an error item, so no expression is really computed
        // within the measured time.
        mux->evaluate([](const QString &, expressions::KvExprKind) {
            return expressions::KvExprItem(expressions::KvExprEval::instance().types().errorType(),
                                           QStringLiteral("no expressions here"));
        });
    }

    std::unique_ptr<KvPersonalityTemplateInfo> info;
    KvPersonality personality;
    parameters::KvParamMux *mux = nullptr;
};

void BM_SaveZedoPersonality(benchmark::State &state)
{
    Zedo zedo;
    int round = 0;
    for (auto _ : state) {
        // Every round writes other values, so each write stores and notifies.
        const int shift = round++ % 2;
        // Sensor 5 takes pin 10 in even rounds and pin 11 in odd ones. Doubling the number keeps
        // the pins of the two rounds apart, so no two arms share a pin, even halfway through a
        // round.
        for (int sensor = 0; sensor < sensorCount; ++sensor) {
            zedo.personality.setParamValue(QStringLiteral("sense#MUX#%1").arg(sensor),
                                           QStringLiteral("pin[%1].pad[0]").arg(sensor * 2 + shift));
            zedo.personality.setParamValue(QStringLiteral("SensorName%1").arg(sensor),
                                           QStringLiteral("Button%1_%2").arg(sensor).arg(shift));
        }
        // Without a new pass the validation could reuse the choices of the round before, and the
        // save would look cheaper than it is.
        zedo.startPass();
        benchmark::DoNotOptimize(zedo.mux->validate());
    }
}
BENCHMARK(BM_SaveZedoPersonality)->Unit(benchmark::kMillisecond);

// The arms are connected once, outside the loop. Each iteration pays for the evaluation and for
// building the choices anew; set against the benchmark after it, this shows what the reuse saves.
void BM_MuxValidateFirstInPass(benchmark::State &state)
{
    Zedo zedo;
    for (int sensor = 0; sensor < sensorCount; ++sensor)
        zedo.personality.setParamValue(QStringLiteral("sense#MUX#%1").arg(sensor),
                                       QStringLiteral("pin[%1].pad[0]").arg(sensor));
    for (auto _ : state) {
        zedo.startPass();
        benchmark::DoNotOptimize(zedo.mux->validate());
    }
}
BENCHMARK(BM_MuxValidateFirstInPass)->Unit(benchmark::kMicrosecond);

void BM_MuxValidateAgainInPass(benchmark::State &state)
{
    Zedo zedo;
    for (int sensor = 0; sensor < sensorCount; ++sensor)
        zedo.personality.setParamValue(QStringLiteral("sense#MUX#%1").arg(sensor),
                                       QStringLiteral("pin[%1].pad[0]").arg(sensor));
    // The pass and its first validation run before the loop and fill the choices, so the timed
    // calls only reuse them. Starting a pass inside the loop would turn this into the benchmark
    // above.
    zedo.startPass();
    zedo.mux->validate();
    for (auto _ : state)
        benchmark::DoNotOptimize(zedo.mux->validate());
}
BENCHMARK(BM_MuxValidateAgainInPass)->Unit(benchmark::kMicrosecond);

void BM_CreatePersonality300(benchmark::State &state)
{
    // The template is built once, untimed, and has to outlive the personalities that point to it.
    const auto info = makeTemplate(stringParams(300, QStringLiteral("p")));
    for (auto _ : state) {
        // The personality lives for one iteration, so its destruction is timed along with its
        // creation.
        KvPersonality personality(info.get(), KvFitChipLocation(QStringLiteral("blk[0]")));
        benchmark::DoNotOptimize(personality.paramIds().size());
    }
}
BENCHMARK(BM_CreatePersonality300)->Unit(benchmark::kMicrosecond);

void BM_ClonePersonality300(benchmark::State &state)
{
    const auto info = makeTemplate(stringParams(300, QStringLiteral("p")));
    KvPersonality personality(info.get(), KvFitChipLocation(QStringLiteral("blk[0]")));
    // Each parameter gets a value of its own first, such as "value of p7" for p7, so that the
    // clone has 300 set values to carry over and not just defaults.
    for (const QString &id : personality.paramIds())
        personality.setParamValue(id, QStringLiteral("value of ") + id);
    for (auto _ : state)
        benchmark::DoNotOptimize(personality.clone());
}
BENCHMARK(BM_ClonePersonality300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return orvia::bench::runCoreBenchmarks(argc, argv);
}
