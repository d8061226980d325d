// Speed of one edit of a personality parameter as the editor makes it: the parameter is set and every notice of
// the design is read again. Both must fit one frame (16 ms) on designs of 1, 4 and 16 devices. And the routing of
// every device of the same designs, which should grow with the routed connections alone.
#include "base/KvError.h"
#include "base/KvVersion.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/IKvFitterDevice.h"
#include "toolkit/design/KvDesignDeviceContext.h"
#include "toolkit/design/KvDesignManager.h"
#include "toolkit/design/KvPreplacedFitter.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/personalities/KvDeviceRegistry.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"
#include "toolkit/projmgmt/KvDesignFile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace orvia::config_toolkit;
using config_hw::KvDesignManager;

namespace {

const QString exampleLibrary = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport");
const QString touchLocation = QStringLiteral("zedo[0].zedo[0]");

// One example part with the given blocks and netlist, and the touch personality placed at its sensing block, as the
// example touch design has it.
QByteArray touchPart(const QByteArray &blocks, const QByteArray &netlist)
{
    return "        <Device mpn=\"TVK52A-32QFN\">\n"
           "            <BlockConfig>\n"
        + blocks
        + "                <Block location=\"zedo[0].zedo[0]\">\n"
          "                    <Alias value=\"touch\"/>\n"
          "                    <Personality template=\"tvk52zedo\" version=\"1.0\">\n"
          "                        <Param id=\"SensorCount\" value=\"2\"/>\n"
          "                        <Param id=\"CapacitorCount\" value=\"1\"/>\n"
          "                        <Param id=\"periClkFreq\" value=\"24000000\"/>\n"
          "                        <Param id=\"SensorName0\" value=\"button0\"/>\n"
          "                        <Param id=\"SensorName1\" value=\"slider_left\"/>\n"
          "                    </Personality>\n"
          "                </Block>\n"
          "            </BlockConfig>\n"
        + netlist + "        </Device>\n";
}

QByteArray touchDevice()
{
    return touchPart(QByteArray(), QByteArrayLiteral("            <Netlist/>\n"));
}

// The example touch board's part: two pins with their ports' pin personalities besides the touch personality,
// whose sensing mux reaches one pin by a locked route and the other by a route the router finds.
QByteArray touchBoardDevice()
{
    return touchPart(
        QByteArrayLiteral("                <Block location=\"ioss[0].port[1].pin[0]\"><Alias value=\"button0\"/>"
                          "</Block>\n"
                          "                <Block location=\"ioss[0].port[1].pin[2]\"><Alias value=\"slider_left\"/>"
                          "</Block>\n"
                          "                <Block location=\"ioss[0].port[1]\">\n"
                          "                    <Personality template=\"tvk5gpio\" version=\"1.0\"/>\n"
                          "                </Block>\n"
                          "                <Block location=\"ioss[0].port[2]\">\n"
                          "                    <Personality template=\"tvk5gpio\" version=\"1.0\"/>\n"
                          "                </Block>\n"),
        QByteArrayLiteral("            <Netlist>\n"
                          "                <Mux name=\"sense\" location=\"zedo[0].zedo[0]\">\n"
                          "                    <Arm>\n"
                          "                        <Port name=\"ioss[0].port[1].pin[0]\"/>\n"
                          "                        <LockedRoute common=\"zedo[0].zedo[0].sense[0]\">\n"
                          "                            <Switch name=\"ioss0_pad_amuxa_8\"/>\n"
                          "                            <Switch name=\"zedo_sense_a0\"/>\n"
                          "                        </LockedRoute>\n"
                          "                    </Arm>\n"
                          "                    <Arm><Port name=\"ioss[0].port[1].pin[2]\"/></Arm>\n"
                          "                </Mux>\n"
                          "            </Netlist>\n"));
}

QByteArray designText(int devices, const QByteArray &device)
{
    QByteArray text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Design version=\"12\" xmlns=\"urn:orvia:config-toolkit:schemas:/xsd/kvdesignfile_v3\">\n"
                    "    <ToolInfo version=\"1.0.0\"/>\n    <Devices>\n");
    for (int i = 0; i < devices; ++i)
        text += device;
    return text + "    </Devices>\n    <Libraries>\n"
                  "        <Library name=\"korpa\" version=\"1.1.2\"/>\n"
                  "        <Library name=\"personalities\" version=\"1.0\"/>\n"
                  "    </Libraries>\n    <ConfiguratorData/>\n</Design>\n";
}

// The example library as the backend sets it up (every example part supported, the example templates loaded) and
// a design of `devices` touch devices written to a temporary folder and opened by the design manager.
class KvTouchDesign
{
public:
    explicit KvTouchDesign(int devices, const QByteArray &device = touchDevice())
        : m_paths(QDir(exampleLibrary))
    {
        const QByteArray kits = qgetenv("KV_SUPPORTED_KITS");
        qputenv("KV_SUPPORTED_KITS", "TVK5-EVK,TVK5-MOD-KIT");
        content::findSupportedKits(m_registry, QDir(exampleLibrary + "/libraries/korpa-1.0/devices"), nullptr);
        qputenv("KV_SUPPORTED_KITS", kits);
        m_environment.pathUtils = &m_paths;
        m_environment.templateManager = &m_templates;
        m_environment.supportedKits = &m_registry;
        m_environment.schemaRegistry = &m_schemas;
        m_environment.toolProgramsAllowed = true;
        content::loadPersonalityTemplates(m_templates, m_paths, m_environment);

        const QString path = m_folder.filePath(QStringLiteral("touch.orvia"));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(designText(devices, device)) < 0 || !file.commit())
            qFatal("Cannot write the benchmark design");
        auto opened = projmgmt::openDesignFile(QFileInfo(path), m_environment);
        if (opened.isFailure())
            qFatal("Cannot open the benchmark design: %s", qPrintable(opened.message()));
        manager = std::make_unique<KvDesignManager>(std::move(opened.value()), &m_environment);
        if (manager->getDeviceIds().size() != devices)
            qFatal("The benchmark design lacks devices");
    }

private:
    QTemporaryDir m_folder;
    content::KvDeviceRegistry m_registry;
    content::KvExplicitLocationPathUtils m_paths;
    content::KvPersonalityTemplateManager m_templates { personalities::KvTemplateUpgradeMap() };
    xml_utils::KvXmlSchemaRegistry m_schemas { KvVersion(1, 0) };
    KvBackendEnvironment m_environment;

public:
    std::unique_ptr<KvDesignManager> manager;
};

// One parameter of the last device's touch personality changes, between two values in turn, and the notices of
// the whole design are read again.
void setParameterAndReadNotices(benchmark::State &state, const QString &parameter, const QString &first,
                                const QString &second)
{
    const int devices = int(state.range(0));
    KvTouchDesign design(devices);
    const QString device = design.manager->getDeviceIds().constLast();
    bool useFirst = true;
    for (auto _ : state) {
        const KvError set = design.manager->setParameter(device, touchLocation, parameter, useFirst ? first : second);
        if (set.isFailure()) {
            state.SkipWithError(qPrintable(set.message()));
            break;
        }
        benchmark::DoNotOptimize(design.manager->getAllNotices());
        useFirst = !useFirst;
    }
    state.counters["devices"] = devices;
}

// A parameter no other one depends on.
void setCapacitorCountAndReadNotices(benchmark::State &state)
{
    setParameterAndReadNotices(state, QStringLiteral("CapacitorCount"), QStringLiteral("1"), QStringLiteral("2"));
}
BENCHMARK(setCapacitorCountAndReadNotices)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// A parameter the sensor names and the library tool's scan period depend on.
void setSensorCountAndReadNotices(benchmark::State &state)
{
    setParameterAndReadNotices(state, QStringLiteral("SensorCount"), QStringLiteral("2"), QStringLiteral("3"));
}
BENCHMARK(setSensorCountAndReadNotices)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// Every device of the design routed afresh (its evaluation done beforehand, outside the measured time). The
// counter "per_connection" is the time per routed connection: linear routing keeps it level from 1 to 16 devices.
void routeEveryDevice(benchmark::State &state)
{
    const int devices = int(state.range(0));
    KvTouchDesign design(devices, touchBoardDevice());
    KvDesignManager &manager = *design.manager;
    const QStringList ids = manager.getDeviceIds();
    double connections = 0;
    for (auto _ : state) {
        state.PauseTiming();
        manager.preplacedFitter().markEvaluatorsDirty();
        for (const QString &id : ids)
            manager.deviceContext(id).evaluator->evaluateAll();
        state.ResumeTiming();
        connections = 0;
        for (const QString &id : ids) {
            const auto &routing = manager.preplacedFitter().deviceRouting(manager.deviceContext(id).fitterDevice());
            if (routing.error.isFailure()) {
                state.SkipWithError(qPrintable(routing.error.message()));
                return;
            }
            connections += double(routing.routes.size());
        }
    }
    state.counters["devices"] = devices;
    state.counters["connections"] = connections;
    state.counters["per_connection"] = benchmark::Counter(connections * double(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(routeEveryDevice)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
