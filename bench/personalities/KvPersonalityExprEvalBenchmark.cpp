// The personality evaluator over 200 personalities of 50 expression parameters each: a cold evaluation, a cached
// one and one after markDirty (chains kept), and one edit of a Zedo-like personality as the tool makes it. An
// editable parameter evaluates its default once and keeps the value; computed (read-only) parameters with
// visibility expressions, as real templates hold them, are evaluated again on every pass after markDirty.
#include "bench/common/KvCoreBenchmarks.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

namespace {

using namespace orvia::config_toolkit;
using personalities::KvPersonality;
using personalities::KvPersonalityExprEval;
using personalities::KvPersonalityTemplateInfo;

enum class Params { Editable, Computed };

// A computed parameter reads the one before it by name and a function of its location, and is shown only while
// the one before it is not negative.
std::unique_ptr<personalities::KvParamTemplateString> paramTemplate(int i, Params kind)
{
    const QString id = QStringLiteral("p%1").arg(i);
    if (kind == Params::Editable)
        return std::make_unique<personalities::KvParamTemplateString>(
            id, QStringLiteral("P %1").arg(i), QStringLiteral("G"), QString(),
            QStringLiteral("`${%1 * 2 + getInstNumber(\"cnt\")}`").arg(i), QStringLiteral("true"),
            QStringLiteral("true"), QStringLiteral("false"));
    const QString previous = i == 0 ? QStringLiteral("1") : QStringLiteral("p%1").arg(i - 1);
    return std::make_unique<personalities::KvParamTemplateString>(
        id, QStringLiteral("P %1").arg(i), QStringLiteral("G"), QString(),
        QStringLiteral("`${%1 * 2 + getInstNumber(\"cnt\")}`").arg(previous),
        QStringLiteral("`${%1 >= 0}`").arg(previous), QStringLiteral("false"), QStringLiteral("false"));
}

std::unique_ptr<KvPersonalityTemplateInfo> templateOf(int parameters, Params kind)
{
    KvPersonalityTemplateInfo::ParamTemplates params;
    for (int i = 0; i < parameters; ++i)
        params.push_back(paramTemplate(i, kind));
    return std::make_unique<KvPersonalityTemplateInfo>(
        QStringLiteral("bench"), QStringLiteral("Bench"), QStringLiteral("Bench"), KvVersion { 1, 0, -1, -1 }, QString(),
        std::unordered_map<QString, KvVersion>(), personalities::KvPersonalityDependencies(),
        std::unordered_map<QString, QString>(), std::move(params), std::vector<personalities::KvPersonalityDrc>(),
        personalities::KvPersonalityFirmware(), QFileInfo());
}

// 200 timer personalities on the example device.
struct Device
{
    explicit Device(int count = 200, int parameters = 50, Params kind = Params::Editable)
        : info(templateOf(parameters, kind))
    {
        device = std::move(devicedb::KvDcDevice::open(
                                QDir(QStringLiteral(KV_SOURCE_DIR
                                                    "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/"
                                                    "TVK52A-32QFN")),
                                &cache)
                                .value());
        devicedb::KvLocationNode *tcpwm = root.addChild(QStringLiteral("tcpwm"), 0, QStringLiteral("tcpwm"));
        for (int i = 0; i < count; ++i) {
            tcpwm->addChild(QStringLiteral("cnt"), i, QStringLiteral("cnt"));
            stored.push_back(std::make_unique<KvPersonality>(
                info.get(), fitter::fitlib::KvFitChipLocation::fromString(QStringLiteral("tcpwm[0].cnt[%1]").arg(i))));
        }
    }

    std::unique_ptr<KvPersonalityExprEval> evaluator()
    {
        return std::make_unique<KvPersonalityExprEval>(
            &root, device.get(), QStringLiteral("dev0"), QStringLiteral("M1"), nullptr,
            KvPersonalityExprEval::IpBlockTable(), QFileInfo(),
            [this] {
                std::vector<const KvPersonality *> list;
                for (const auto &personality : stored)
                    list.push_back(personality.get());
                return list;
            },
            nullptr);
    }

    devicedb::KvDeviceDbCache cache;
    std::unique_ptr<devicedb::KvDcDevice> device;
    devicedb::KvLocationNode root;
    std::unique_ptr<KvPersonalityTemplateInfo> info;
    std::vector<std::unique_ptr<KvPersonality>> stored;
};

void BM_EvaluateAllCold(benchmark::State &state)
{
    Device device;
    for (auto _ : state) {
        auto evaluator = device.evaluator();
        benchmark::DoNotOptimize(evaluator->evaluateAll());
    }
}
BENCHMARK(BM_EvaluateAllCold)->Unit(benchmark::kMillisecond);

void BM_EvaluateAllCached(benchmark::State &state)
{
    Device device;
    auto evaluator = device.evaluator();
    evaluator->evaluateAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluator->evaluateAll());
}
BENCHMARK(BM_EvaluateAllCached)->Unit(benchmark::kMillisecond);

void BM_EvaluateAllAfterMarkDirty(benchmark::State &state, Params kind)
{
    Device device(200, 50, kind);
    auto evaluator = device.evaluator();
    evaluator->evaluateAll();
    for (auto _ : state) {
        evaluator->markDirty();
        benchmark::DoNotOptimize(evaluator->evaluateAll());
    }
}
BENCHMARK_CAPTURE(BM_EvaluateAllAfterMarkDirty, editable, Params::Editable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvaluateAllAfterMarkDirty, computed, Params::Computed)->Unit(benchmark::kMillisecond);

// One personality of the Zedo template's size (about 40 parameters): the tool sets a value and evaluates again.
void BM_ToolEditOfOnePersonality(benchmark::State &state)
{
    Device device(1, 40);
    auto evaluator = device.evaluator();
    evaluator->evaluateAll();
    KvPersonality &zedo = *device.stored.front();
    int value = 0;
    for (auto _ : state) {
        zedo.setParamValue(QStringLiteral("p3"), QString::number(++value % 7));
        evaluator->markDirty();
        benchmark::DoNotOptimize(evaluator->evaluateAll());
    }
}
BENCHMARK(BM_ToolEditOfOnePersonality)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return orvia::bench::runCoreBenchmarks(argc, argv);
}
