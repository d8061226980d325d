#pragma once

// What the Plexa benchmarks share: the program's application set-up on the offscreen platform, and a large
// configuration saved to a file of its own.
#include "plexa/generation/KvPlexaGenerators.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"
#include "resources/KvResources.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <functional>

namespace orvia::bench {

// Adds `count` touchpads of side x side electrodes, Zedo and Mibo in turn (Mibo first when miboFirst).
inline void addTouchpads(plexa::KvConfiguration &configuration, int count, unsigned side, bool miboFirst)
{
    for (int i = 0; i < count; ++i) {
        const bool mibo = (i % 2 == 0) == miboFirst;
        plexa::KvWidget *pad = configuration.widgetSet()->addWidget(
            mibo ? plexa::KvEnum::WidgetType::MIBO_TOUCHPAD : plexa::KvEnum::WidgetType::ZEDO_TOUCHPAD, QString());
        pad->setColumnCount(side);
        pad->setRowCount(side);
        pad->sensors().rebuild();
    }
}

// A configuration made by `fill` and saved to a temporary file, as the program would have saved it.
class KvSavedConfiguration
{
public:
    explicit KvSavedConfiguration(const std::function<void(plexa::KvConfiguration &)> &fill)
        : manager(&configuration)
    {
        manager.newConfiguration();
        fill(configuration);
        configuration.onWidgetLayoutChanged();
        path = directory.filePath(QStringLiteral("bench.kvplexa"));
        if (manager.saveAs(path).isFailure())
            qFatal("Cannot save the benchmark configuration");
    }

    QTemporaryDir directory;
    QString path;
    plexa::KvConfiguration configuration { 2, 0 };
    plexa::KvConfigManager manager;
};

// Runs the registered benchmarks inside an application set up as the program sets itself up, offscreen.
inline int runBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Plexa Configurator"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0.1483"));
    config_toolkit::initToolkitResources();
    config_toolkit::initPlexaResources();
    plexa::KvPlexaGenerators::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace orvia::bench
