// Load, save and edit of a configuration of 128 widgets, half of them 6x6 Mibo touchpads.
#include "bench/common/KvBenchSupport.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <vector>

using namespace orvia::plexa;
using orvia::config_toolkit::KvNotice;

namespace {

constexpr int widgetCount = 128;

// Every other widget is a 6x6 Mibo touchpad; the others go round the remaining types.
void fill(KvConfiguration &configuration)
{
    const KvEnum::WidgetType others[]
        = { KvEnum::WidgetType::ZEDO_BUTTON,         KvEnum::WidgetType::MIBO_BUTTON,
            KvEnum::WidgetType::LINEAR_SLIDER,       KvEnum::WidgetType::RADIAL_SLIDER,
            KvEnum::WidgetType::ZEDO_MATRIX_BUTTONS, KvEnum::WidgetType::MIBO_MATRIX_BUTTONS,
            KvEnum::WidgetType::ZEDO_TOUCHPAD,       KvEnum::WidgetType::PROXIMITY };
    for (int i = 0; i < widgetCount; ++i)
        configuration.widgetSet()->addWidget(i % 2 ? KvEnum::WidgetType::MIBO_TOUCHPAD : others[(i / 2) % 8],
                                             QString());
}

// A saved configuration file of the benchmark's widgets.
class Fixture : public orvia::bench::KvSavedConfiguration
{
public:
    Fixture()
        : KvSavedConfiguration(fill)
    {
    }
};

void BM_LoadConfiguration(benchmark::State &state)
{
    Fixture fixture;
    KvConfiguration configuration(2, 0);
    KvConfigManager manager(&configuration);
    for (auto _ : state) {
        if (manager.openFile(fixture.path).isFailure())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(configuration.widgetSet()->count());
    }
}
BENCHMARK(BM_LoadConfiguration)->Unit(benchmark::kMillisecond);

void BM_SaveConfiguration(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state) {
        fixture.configuration.setModified(true);
        if (fixture.manager.save().isFailure())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveConfiguration)->Unit(benchmark::kMillisecond);

// One widget property edit, then what the window and the model do after every edit: mark the document
// modified, ask whether its text differs from the saved one, and validate it into notices.
void BM_EditProperty(benchmark::State &state)
{
    Fixture fixture;
    KvWidget *widget = fixture.configuration.widgetSet()->at(widgetCount / 2);
    unsigned value = 41;
    for (auto _ : state) {
        widget->properties().noiseTh()->setValue(value);
        value = value == 41 ? 42 : 41;
        fixture.configuration.setModified(true);
        benchmark::DoNotOptimize(fixture.manager.isModified());
        std::vector<KvNotice> notices;
        fixture.configuration.collectNotices(notices);
        benchmark::DoNotOptimize(notices.size());
    }
}
BENCHMARK(BM_EditProperty)->Unit(benchmark::kMillisecond);

// The configuration's file text alone, which the modified check compares with the saved text.
void BM_ConfigurationText(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.manager.toXml());
    state.counters["bytes"] = double(fixture.manager.toXml().toUtf8().size());
}
BENCHMARK(BM_ConfigurationText)->Unit(benchmark::kMillisecond);

// A global setting edit: the configuration marks itself through its own connection.
void BM_EditGlobalProperty(benchmark::State &state)
{
    Fixture fixture;
    KvZedoProperties &zedo = *fixture.configuration.zedoProperties();
    unsigned value = 3;
    for (auto _ : state) {
        zedo.modClkDivider()->setValue(value);
        value = value == 3 ? 4 : 3;
        benchmark::DoNotOptimize(fixture.manager.isModified());
        std::vector<KvNotice> notices;
        fixture.configuration.collectNotices(notices);
        benchmark::DoNotOptimize(notices.size());
    }
}
BENCHMARK(BM_EditGlobalProperty)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return orvia::bench::runBenchmarks(argc, argv);
}
