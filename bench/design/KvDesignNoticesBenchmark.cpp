// Speed of one edit of a personality parameter as the editor makes it: the parameter is set and every notice of
// the design is read again. Both must fit one frame (16 ms) on designs of 1, 4 and 16 devices.
#include "shell/KvError.h"
#include "shell/KvVersion.h"
#include "toolkit/design/KvBackendEnvironment.h"
#include "toolkit/design/KvDesignManager.h"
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

// One example part with the touch personality placed at its sensing block, as the example touch design has it.
QByteArray touchDevice()
{
    return QByteArrayLiteral("        <Device mpn=\"TVK52A-32QFN\">\n"
                             "            <BlockConfig>\n"
                             "                <Block location=\"zedo[0].zedo[0]\">\n"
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
                             "            <Netlist/>\n"
                             "        </Device>\n");
}

QByteArray designText(int devices)
{
    QByteArray text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Design version=\"12\" xmlns=\"urn:orvia:config-toolkit:schemas:/xsd/kvdesignfile_v3\">\n"
                    "    <ToolInfo version=\"1.0.0\"/>\n    <Devices>\n");
    for (int i = 0; i < devices; ++i)
        text += touchDevice();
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
    explicit KvTouchDesign(int devices)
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
        if (!file.open(QIODevice::WriteOnly) || file.write(designText(devices)) < 0 || !file.commit())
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

} // namespace
