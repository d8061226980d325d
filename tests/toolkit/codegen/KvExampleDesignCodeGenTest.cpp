#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"
#include "tests/toolkit/codegen/KvRoutedCodeGenDevice.h"
#include "tests/toolkit/codegen/KvRoutedExampleDevice.h"
#include "tests/toolkit/fitter/KvExampleChip.h"
#include "toolkit/codegen/KvCodeGen.h"
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;
using orvia::test::KvRoutedCodeGenDevice;
using orvia::test::KvRoutedExampleDevice;

// One device of an example design as the design file stores it.
struct ExampleDesignDevice
{
    QString part;
    QHash<QString, QStringList> aliases;
    std::vector<KvRoutedCodeGenDevice::Placed> placed;
    projmgmt::KvDesignFileElementNetlist netlist;
};

// The personality firmware the example templates contribute, reduced to their instance's ENABLED define and one
// define of its own, so that every placed personality shows in its group's files.
personalities::KvPersonalityFirmware exampleFirmware(const QString &templateName)
{
    personalities::KvPersonalityFirmware items;
    items.defines = { { personalities::KvPersonalityFwDefine(QStringLiteral("`${INST_NAME}`_TEMPLATE"),
                                                             QStringLiteral("\"") + templateName + QStringLiteral("\""),
                                                             QStringLiteral("true"), QStringLiteral("false"), QString(),
                                                             QStringLiteral("true")),
                        QStringLiteral("true") } };
    return items;
}

// Reads the devices of an example design: part, block aliases, placed personalities (named after their first
// alias, else after their template) and netlist.
std::vector<std::unique_ptr<ExampleDesignDevice>> readExampleDesign(const QString &path)
{
    std::vector<std::unique_ptr<ExampleDesignDevice>> devices;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return devices;
    }
    QXmlStreamReader reader(&file);
    int version = 0;
    QString location;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto attribute = [&](const char *name) { return reader.attributes().value(QLatin1String(name)).toString(); };
        if (reader.name() == QLatin1String("Design")) {
            version = attribute("version").toInt();
        } else if (reader.name() == QLatin1String("Device")) {
            devices.push_back(std::make_unique<ExampleDesignDevice>());
            devices.back()->part = attribute("mpn");
        } else if (reader.name() == QLatin1String("Block")) {
            location = attribute("location");
        } else if (reader.name() == QLatin1String("Alias")) {
            devices.back()->aliases[location] << attribute("value");
        } else if (reader.name() == QLatin1String("Personality")) {
            const QStringList aliases = devices.back()->aliases.value(location);
            const QString templateName = attribute("template");
            const QString instance = aliases.isEmpty()
                ? templateName + QLatin1Char('_') + QString::number(devices.back()->placed.size())
                : aliases.front();
            devices.back()->placed.push_back({ location, instance, aliases, exampleFirmware(templateName), {} });
        } else if (reader.name() == QLatin1String("Netlist")) {
            devices.back()->netlist.readXml(reader, version);
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return devices;
}

struct ExampleDesign
{
    const char *name;
    const char *file;
    // The common terminal each mux's personality gives it, by mux key.
    std::vector<std::pair<const char *, const char *>> commons;
    std::vector<std::pair<QString, QString>> expected;
};

class ExampleDesignCodeGenTest : public ::testing::TestWithParam<ExampleDesign>
{
};

// As a new user would: an example design, routed by the router on the example library, generates sources that
// compile.
TEST_P(ExampleDesignCodeGenTest, RoutesAndCompiles)
{
    const ExampleDesign &design = GetParam();
    const auto devices = readExampleDesign(QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + design.file);
    ASSERT_FALSE(devices.empty());

    orvia::test::KvExampleLibrary library;
    std::vector<std::unique_ptr<KvRoutedExampleDevice>> routed;
    std::vector<std::unique_ptr<KvRoutedCodeGenDevice>> codeGenDevices;
    std::vector<IKvCodeGenDevice *> deviceList;
    KvDesignRoutingData routing;
    for (const auto &device : devices) {
        SCOPED_TRACE(device->part.toStdString());
        config_hw::KvDesignNetlist netlist;
        for (const auto &net : device->netlist.nets())
            netlist.addNet(net);
        for (const auto &mux : device->netlist.muxes()) {
            for (const auto &[key, common] : design.commons) {
                if (mux->name == QString::fromUtf8(key))
                    mux->commonLocations = { config_hw::KvFitChipLocation::fromString(QString::fromUtf8(common)) };
            }
            netlist.addMux(mux);
        }
        routed.push_back(std::make_unique<KvRoutedExampleDevice>(library, device->part));
        ASSERT_TRUE(routed.back()->isOpen());
        const QString failure = routed.back()->route(netlist);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        const std::string id = "dev" + std::to_string(routed.size() - 1);
        routing[id] = routed.back()->routes();
        codeGenDevices.push_back(
            std::make_unique<KvRoutedCodeGenDevice>(id, *routed.back(), device->placed, device->aliases));
        deviceList.push_back(codeGenDevices.back().get());
    }

    QTemporaryDir dir;
    const QDir output(dir.filePath(QStringLiteral("GeneratedSource")));
    const auto result = KvCodeGen(deviceList, {}, output).generate(routing, {});
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    orvia::test::expectGeneratedTexts(output, design.expected);
    orvia::test::expectSourcesCompile(result.value(), output);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleDesignCodeGenTest,
    ::testing::Values(
        ExampleDesign { "Touch",
                        "touch.orvia",
                        { { "zedo[0].zedo[0]:sensors", "zedo[0].zedo[0].sense[0]" } },
                        { { "kvcfg_routing.c", "\tHSIOM_AMUXA_CTL = " },
                          { "kvcfg_zedo.h", "#define touch_TEMPLATE \"tvk52zedo\"" } } },
        ExampleDesign { "TwoDevices",
                        "two-devices.orvia",
                        {},
                        { { "kvcfg_zedo.h", "#define tvk52zedo_0_ENABLED 1U\n" },
                          { "kvcfg_routing.c", "\tHSIOM_AMUXA_CTL = (1u << 3);\n" } } },
        ExampleDesign { "TriggersAndDsi",
                        "triggers-dsi.orvia",
                        {},
                        { { "kvcfg_tcpwm.h", "#define ticker_TEMPLATE \"tvk5counter\"" },
                          { "kvcfg_routing.c", "\tKv_TrigMux_Select(TRIG1_OUT_ZEDO_START, false, TRIGGER_TYPE_EDGE);\n" },
                          { "kvcfg_routing.h", "#define ioss_0_HSIOM P3_1_GPIO_DSI\n" },
                          // The timer block's personality carries the block's alias as its instance name.
                          { "kvcfg_routing.h", "#define timers_tr_start_1_TRIGGER_OUT TRIG2_OUT_TCPWM0_START1\n" } } }),
    [](const ::testing::TestParamInfo<ExampleDesign> &info) { return std::string(info.param.name); });

} // namespace
