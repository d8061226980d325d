/*
 * Routes whole designs on the example library, generates their C sources and checks these by
 * expected fragments, by running the C compiler and, for some designs, against golden files. A
 * design is a plain record; RoutedDesignRun opens the library, routes the devices in its
 * constructor and then hands them to the code generator in generate(). A constructor returns
 * nothing, so the tests have to look at the failure text before they call generate(). One more
 * test breaks a mux condition and checks that only the routing files are lost.
 */
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvCCompiler.h"
#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"
#include "tests/toolkit/codegen/KvRoutedCodeGenDevice.h"
#include "tests/toolkit/codegen/KvRoutedExampleDevice.h"
#include "tests/toolkit/fitter/KvExampleChip.h"
#include "toolkit/codegen/KvCodeGen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;
using namespace orvia::config_toolkit::personalities;
using orvia::test::KvRoutedCodeGenDevice;
using orvia::test::KvRoutedExampleDevice;

// A timer personality's firmware with one item of every form, as the example timer template gives them: a guarded
// include, public and overriding defines, a constant public structure with members (one left out), a private
// variable, a public function that uses it, an init instruction and a configuration tool.
KvPersonalityFirmware timerFirmware()
{
    // The instance name is left as a placeholder in these texts, so one set of items serves each
    // timer: placed as Timer0, the instruction below comes out as Timer0_start();.
    KvPersonalityFirmware items;
    items.includes = { { KvPersonalityFwInclude("kv_tcpwm.h", "", "false"), "true" } };
    items.defines = {
        { KvPersonalityFwDefine("`${INST_NAME}`_PERIOD", "1000U", "true", "false", "", "true"), "true" },
        { KvPersonalityFwDefine("`${INST_NAME}`_CC0", "250U", "true", "true", "", "false"), "true" },
        { KvPersonalityFwDefine("`${INST_NAME}`_CC1", "750U", "false", "true", "", "false"), "true" },
        { KvPersonalityFwDefine("`${INST_NAME}`_UNUSED", "0U", "true", "false", "", "false"), "false" },
    };
    // The members take their values from the defines above by name, so the structure compiles only
    // if both are expanded with the same instance name: for Timer0, period becomes Timer0_PERIOD,
    // which is 1000U.
    const std::vector<KvPersonalityFwStructMember> members { { "period", "`${INST_NAME}`_PERIOD", "true" },
                                                             { "compare0", "`${INST_NAME}`_CC0", "true" },
                                                             { "compare1", "`${INST_NAME}`_CC1", "true" },
                                                             { "runMode", "2U", "false" } };
    items.variables = {
        { KvPersonalityFwVariable("`${INST_NAME}`_config", "kv_tcpwm_config_t", "", members, "false", "true", "true",
                                  "", "true"),
          "true" },
        { KvPersonalityFwVariable("`${INST_NAME}`_count", "uint32_t", "0", {}, "false", "false", "false", "",
                                  "false"),
          "true" },
    };
    // The body counts up the private variable and passes the address of the public structure, so
    // in the generated source both have to be declared ahead of this function.
    items.functions = { { KvPersonalityFwFunction("`${INST_NAME}`_start", "void %1(void)",
                                                  "\t`${INST_NAME}`_count++;\n\tkv_tcpwm_start(&`${INST_NAME}`_config);",
                                                  "true", "", "false"),
                          "true" } };
    // This call makes the init code depend on the function above; the expected text of
    // kvcfg_tcpwm.c looks for it with its leading tab.
    items.instructions = { { KvPersonalityFwInstruction("`${INST_NAME}`_start();", "", "false"), "true" } };
    items.tools = { { KvPersonalityFwTool("zedocalc", { "--period", "1000" }), "true" } };
    return items;
}

KvPersonalityFirmware touchFirmware()
{
    KvPersonalityFirmware items;
    // The ENABLED define that the expected texts look for is not listed here:
    // KvRoutedCodeGenDevice::personalities() puts it in front of these.
    items.defines = { { KvPersonalityFwDefine("`${INST_NAME}`_SENSORS", "2U", "true", "false", "", "true"), "true" } };
    return items;
}

// The layout keeps pointers and copies no text, so it has to be filled from string literals or
// from text that lives as long.
struct MuxLayout
{
    const char *key;
    const char *common;
    std::vector<const char *> arms;
};

// Each inner list of nets holds the ports of one net. In the designs below the driving port comes
// first, as in tr_overflow before tr_start.
struct DeviceLayout
{
    QString part;
    std::vector<std::vector<const char *>> nets;
    std::vector<MuxLayout> muxes;
    std::vector<KvRoutedCodeGenDevice::Placed> placed;
    QHash<QString, QStringList> blockAliases;
};

// The texts are matched against the raw library file, so XML entities are written here just as
// they stand in the file. To insert something, the new text repeats the old one beside the
// addition.
struct LibraryPatch
{
    QString file; // within the family folder
    QString from;
    QString to;
};

// The name also serves as the test's name and as the end of the golden folder's name, so it has to
// be unique and may hold only letters, digits and underscores.
struct RoutedDesign
{
    QString name;
    std::vector<DeviceLayout> devices;
    std::vector<LibraryPatch> patches;
    // A notice of this severity joins the run: 1 a warning, 0 an error; none when negative.
    int noticeSeverity = -1;
    // (file name, text) pairs the generated files must hold.
    std::vector<std::pair<QString, QString>> expected;
};

// A notice text with quotes and a backslash, which the generated directives must keep.
QString noticeMessage()
{
    return QStringLiteral("Pin \"P1.0\" drives \\ two \"sensors\"");
}

// The netlist owns its records and indexes, so it is handed out whole rather than copied.
std::unique_ptr<config_hw::KvDesignNetlist> netlistOf(const DeviceLayout &device)
{
    // Nets are added before muxes, each in the order of the layout.
    auto netlist = std::make_unique<config_hw::KvDesignNetlist>();
    for (const auto &ports : device.nets)
        netlist->addNet(orvia::test::designNet(ports));
    for (const MuxLayout &mux : device.muxes)
        netlist->addMux(orvia::test::designMux(mux.key, mux.common, mux.arms));
    return netlist;
}

// Routes every device of the design on the example library (or a patched copy of it) and generates its sources
// into the folder; the generated files, or the failure.
class RoutedDesignRun
{
public:
    // Stops at the first device that can't be opened or routed and leaves the reason in failure.
    // Devices handled before it stay in the lists, so an object with a failure text holds only
    // part of the design.
    explicit RoutedDesignRun(const RoutedDesign &design)
    {
        // Patches are applied to a copy in a temporary folder, so the shared example library stays
        // unchanged for the other tests. A design without patches reads the library directly.
        if (!design.patches.empty()) {
            m_library = std::make_unique<orvia::test::KvExampleLibrary>(m_copy);
            for (const LibraryPatch &patch : design.patches)
                m_library->patch(patch.file, patch.from, patch.to);
        } else {
            m_library = std::make_unique<orvia::test::KvExampleLibrary>();
        }
        int number = 0;
        for (const DeviceLayout &device : design.devices) {
            auto routed = std::make_unique<KvRoutedExampleDevice>(*m_library, device.part);
            if (!routed->isOpen()) {
                failure = QStringLiteral("cannot open ") + device.part;
                return;
            }
            // The netlist is a temporary that lives until the end of this statement, so no pointer
            // to it may be kept here.
            const QString routeFailure = routed->route(*netlistOf(device));
            if (!routeFailure.isEmpty()) {
                failure = device.part + QStringLiteral(": ") + routeFailure;
                return;
            }
            // Devices are numbered from zero in layout order: dev0, then dev1. The same id keys
            // the routes and names the device, so the two have to be set together.
            const std::string id = "dev" + std::to_string(number++);
            m_routing[id] = routed->routes();
            // The device keeps a reference to the routed part. Moving the owning pointer into the
            // list afterwards is harmless to it, because the object itself stays at its address.
            m_devices.push_back(std::make_unique<KvRoutedCodeGenDevice>(id, *routed, device.placed, device.blockAliases));
            m_routed.push_back(std::move(routed));
        }
    }

    KvResultOrError<std::vector<QFileInfo>> generate(const QDir &output, int noticeSeverity)
    {
        // The generator gets plain pointers while this object keeps ownership, so the run has to
        // outlive the call.
        std::vector<IKvCodeGenDevice *> devices;
        for (const auto &device : m_devices)
            devices.push_back(device.get());
        std::vector<KvDesignNotice> notices;
        if (noticeSeverity >= 0) {
            KvDesignNotice notice;
            notice.severity = noticeSeverity;
            notice.message = noticeMessage();
            // The owner shows up in the generated directive in brackets after the message, as
            // (dev0: touch).
            notice.ownerPathDisplay = QStringLiteral("dev0: touch");
            notices.push_back(notice);
        }
        return KvCodeGen(devices, {}, output).generate(m_routing, notices);
    }

    // Empty when all devices were routed; otherwise generate() must not be called.
    QString failure;

private:
    // Members are destroyed from the last to the first, and the order here relies on that: the
    // devices refer to the routed parts and so go before them, then the library goes, and the
    // temporary folder that a patched library reads from is removed last.
    QTemporaryDir m_copy;
    std::unique_ptr<orvia::test::KvExampleLibrary> m_library;
    std::vector<std::unique_ptr<KvRoutedExampleDevice>> m_routed;
    std::vector<std::unique_ptr<KvRoutedCodeGenDevice>> m_devices;
    KvDesignRoutingData m_routing;
};

KvRoutedCodeGenDevice::Placed timer(const char *location, const char *instance, QStringList aliases = {})
{
    // No version requirements are set; a design that needs some adds them to the returned record.
    return { QString::fromUtf8(location), QString::fromUtf8(instance), std::move(aliases), timerFirmware(), {} };
}

KvRoutedCodeGenDevice::Placed touch(const char *instance, QStringList aliases = {})
{
    // The location is fixed because both example parts in use have their touch block there, so a
    // design can place one such personality on each device.
    return { QStringLiteral("zedo[0].zedo[0]"), QString::fromUtf8(instance), std::move(aliases), touchFirmware(), {} };
}

// A pin whose output enable and output are both driven through the digital signal interconnect. The output line of
// a pin (here line 1 of DSI 1) is a connection kind the DSI schema does not list, so it comes from a patched copy
// of the library.
std::vector<std::vector<const char *>> dsiNets()
{
    // Both nets end at the same pin. Its output and its enable therefore fold into one define,
    // udb_0_HSIOM with the value P3_1_DSI_DSI, and not into a DSI_GPIO and a GPIO_DSI one.
    return { { "udb[0].port_oe[1]", "ioss[0].oe[25]" }, { "udb[0].port_if[9]", "ioss[0].hsiom[800]" } };
}

// The matched text is the start of an existing connection. The replacement puts the new PORT_IF
// connection in front and ends with that same start, so the existing one is kept.
const LibraryPatch pinOutputOverDsi { "tvk52/wexel/dsis.kvdata", "<Connection type=\"OUT_T\"",
                                      "<Connection type=\"PORT_IF\" bit=\"1\" block=\"port\" inst=\"3\" "
                                      "signal=\"pin\" wire=\"1\"/><Connection type=\"OUT_T\"" };

// The channel's second sense terminal is reached only through the channel's sense mux, whose select register firmware
// writes while the channel is used.
const MuxLayout sensingMux { "zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[1]",
                           { "ioss[0].port[0].pin[2]", "ioss[0].port[1].pin[5]" } };

std::vector<RoutedDesign> routedDesigns()
{
    KvRoutedCodeGenDevice::Placed required = timer("tcpwm[0].cnt[0]", "Timer0");
    // The two versions cover both lengths. Version 2.1 is expected as a MAJOR and a MINOR define,
    // and 1.0.3 also gives PATCH 3. The name korpa-drivers becomes KORPA_DRIVERS, since a macro
    // name can't hold a hyphen.
    required.requirements = { { QStringLiteral("kvpdl"), KvVersion(2, 1) },
                              { QStringLiteral("korpa-drivers"), KvVersion(1, 0, 3) } };
    // Values are given by position: name, devices, patches, notice severity, expected texts;
    // within a device they are part, nets, muxes, placements and block aliases. In route_enable
    // the patch adds masks 0x10, 0x01 and 0x80 to one register. The first two are expected in a
    // single statement with 0x01 in front, while 0x80 is a FIRMWARE entry and stays out. In
    // two_devices_one_group the trigger connection and the analog switch line have to follow each
    // other directly, which fixes the order of the two kinds of routing code.
    return {
        { "no_personality", { { "TVK52A-32QFN", {}, {}, {}, {} } }, {}, -1, {} },
        { "error_notice", { { "TVK52A-32QFN", {}, { sensingMux }, {}, {} } }, {}, 0, {} },
        { "sensing_mux",
          { { "TVK52A-32QFN", {}, { sensingMux }, { touch("touch", { "touch", "sensing" }) }, {} } },
          {},
          -1,
          { { "kvcfg_routing.c", "\tHSIOM_AMUXA_CTL = " },
            { "kvcfg_routing.c", "\tZEDO_SENSE_SEL0 = (ZEDO_SENSE_SEL0 & ~0x1u) | (ZEDO_SENSE_SEL_AMUXA << 0);" },
            { "kvcfg_zedo.h", "#define sensing_ENABLED touch_ENABLED" } } },
        { "trigger_groups",
          { { "TVK52A-32QFN",
              { { "tcpwm[0].tr_overflow[0]", "tcpwm[0].tr_start[0]" },
                { "zedo[0].tr_done[0]", "zedo[0].tr_start[0]" },
                { "tcpwm[0].tr_overflow[1]", "tcpwm[0].tr_start[1]" } },
              {},
              {},
              { { QStringLiteral("tcpwm[0]"), { QStringLiteral("timers") } } } } },
          {},
          -1,
          { { "kvcfg_routing.c", "\tKv_TrigMux_Connect(TRIG0_IN_TCPWM0_OVF, TRIG0_OUT_TCPWM0_START, false, "
                                 "TRIGGER_TYPE_EDGE);\n" },
            { "kvcfg_routing.c", "\tKv_TrigMux_Connect(TRIG0_IN_ZEDO_DONE, TRIG0_OUT_ONE2ONE, false, "
                                 "TRIGGER_TYPE_LEVEL);\n" },
            { "kvcfg_routing.c", "\tKv_TrigMux_Select(TRIG1_OUT_ZEDO_START, false, TRIGGER_TYPE_EDGE);\n" },
            // The OTHER group gets no driver call, but its lines are named.
            { "kvcfg_routing.h", "#define tcpwm_0_tr_start_1_TRIGGER_OUT TRIG2_OUT_TCPWM0_START1\n"
                                 "#define timers_tr_start_1_TRIGGER_OUT tcpwm_0_tr_start_1_TRIGGER_OUT\n" } } },
        { "dsi_pins",
          { { "TVK52A-32QFN", dsiNets(), {}, {}, {} } },
          { pinOutputOverDsi },
          -1,
          { { "kvcfg_routing.h", "#define udb_0_HSIOM P3_1_DSI_DSI\n" } } },
        { "route_enable",
          { { "TVK52A-32QFN", {}, { sensingMux }, {}, {} } },
          { { "connectivity/ioss.xml", "sas_version=\"3\">",
              "sas_version=\"3\">\n    <Register name=\"IOSS_ROUTE_CTL\" mask=\"0x10\" control=\"ROUTE_ENABLE\"/>"
              "\n    <Register name=\"IOSS_ROUTE_CTL\" mask=\"0x01\" control=\"ROUTE_ENABLE\"/>"
              "\n    <Register name=\"IOSS_ROUTE_CTL\" mask=\"0x80\" control=\"FIRMWARE\"/>" } },
          -1,
          { { "kvcfg_routing.c", "\tIOSS_ROUTE_CTL |= 0x01 |\n\t\t0x10;\n" } } },
        { "two_devices_one_group",
          { { "TVK52A-32QFN",
              { { "tcpwm[0].tr_overflow[0]", "tcpwm[0].tr_start[0]" } },
              { sensingMux },
              { timer("tcpwm[0].cnt[0]", "TimerA"), touch("touchA") },
              {} },
            { "TVK52B-24QFN", dsiNets(), { sensingMux }, { touch("touchB") }, {} } },
          { pinOutputOverDsi },
          -1,
          { { "kvcfg_zedo.h", "#define touchA_ENABLED 1U\n" },
            { "kvcfg_zedo.h", "#define touchB_ENABLED 1U\n" },
            { "kvcfg_tcpwm.c", "\tTimerA_start();\n" },
            { "kvcfg_routing.c", "\tKv_TrigMux_Connect(TRIG0_IN_TCPWM0_OVF, TRIG0_OUT_TCPWM0_START, false, "
                                 "TRIGGER_TYPE_EDGE);\n\tHSIOM_AMUXA_CTL = " },
            { "kvcfg_routing.h", "#define udb_0_HSIOM P3_1_DSI_DSI\n" } } },
        { "every_item_form_and_requirements",
          { { "TVK52A-32QFN", {}, {}, { required, timer("tcpwm[0].cnt[1]", "Timer1", { "Timer1", "pwm" }) }, {} } },
          {},
          1,
          { { "kvcfg_tcpwm.h", "#define KVPDL_REQUIRED_MAJOR 2\n#define KVPDL_REQUIRED_MINOR 1\n" },
            { "kvcfg_tcpwm.h", "#define KORPA_DRIVERS_REQUIRED_PATCH 3\n" },
            { "kvcfg_tcpwm.c", "\tTimer0_start();\n" } } },
    };
}

// Adds nothing to its base; it gives the parameterized tests a suite name and access to
// GetParam().
class RoutedDesignCompileTest : public ::testing::TestWithParam<RoutedDesign>
{
};

TEST_P(RoutedDesignCompileTest, GeneratedSourcesCompile)
{
    const RoutedDesign &design = GetParam();
    RoutedDesignRun run(design);
    // The devices are complete only if this text is empty, so the test has to end here otherwise.
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    QTemporaryDir dir;
    // The subfolder is only named and not created, so the generator is also tested on an output
    // folder that doesn't exist yet.
    const QDir output(dir.filePath(QStringLiteral("GeneratedSource")));
    const auto result = run.generate(output, design.noticeSeverity);
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();

    // The fragments are checked before the compiler runs, so a wrong text is reported even when
    // the sources don't compile.
    orvia::test::expectGeneratedTexts(output, design.expected);
    // Warning lines are meant to warn; an error stops the compiler with its whole message.
    const QStringList options = design.noticeSeverity == 1 ? QStringList { QStringLiteral("-Wno-cpp") } : QStringList {};
    // Without the C++ escapes, each quote and each backslash of noticeMessage() has one more
    // backslash in front of it here, because the message now stands inside a C string.
    const QString errorLine = QStringLiteral("#error \"Pin \\\"P1.0\\\" drives \\\\ two \\\"sensors\\\" (dev0: touch)\"");
    // Severity -1 and 1 both have to give sources that compile; only an error notice goes on to
    // the loop below, where each source has to be refused.
    if (design.noticeSeverity != 0) {
        orvia::test::expectSourcesCompile(result.value(), output, options);
        return;
    }
    for (const QFileInfo &file : result.value()) {
        // Headers are not compiled alone; they are read through the sources that include them.
        if (file.suffix() != QLatin1String("c"))
            continue;
        const auto compiled
            = orvia::test::compileC(file.filePath(), { output.path(), orvia::test::dataPath("pdl") }, options);
        // This has to come before the next check: a compiler that never started hasn't passed
        // either, and the test would take that for the wanted refusal.
        ASSERT_TRUE(compiled.started) << "no C compiler";
        EXPECT_FALSE(compiled.passed) << file.fileName().toStdString();
        // The compiler may refuse a source for other reasons, so the output must also show the
        // directive with its text intact.
        EXPECT_TRUE(compiled.output.contains(errorLine)) << compiled.output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ExampleLibrary, RoutedDesignCompileTest, ::testing::ValuesIn(routedDesigns()),
                         [](const ::testing::TestParamInfo<RoutedDesign> &info) {
                             // The framework accepts only unique names made of letters, digits and
                             // underscores, so the design names have to keep to that.
                             return info.param.name.toStdString();
                         });

// A mux condition that calls isBlockUsed wrongly fails the routing group's step with the evaluator's message;
// nothing of the routing pair is written, the other groups are.
TEST(RoutedDesignConditionTest, WrongIsBlockUsedCallFailsTheRoutingPair)
{
    // The patch gives isBlockUsed a second argument. The sensing mux is routed so that the
    // condition is evaluated, and the touch personality gives another group, zedo, something to
    // write.
    const RoutedDesign design { "wrong_condition",
                                { { "TVK52A-32QFN", {}, { sensingMux }, { touch("touch") }, {} } },
                                { { "connectivity/zedo.xml", "isBlockUsed(&quot;zedo[0].zedo[$idx]&quot;)",
                                    "isBlockUsed(&quot;zedo[0]&quot;, &quot;zedo[0].zedo[$idx]&quot;)" } },
                                -1,
                                {} };
    RoutedDesignRun run(design);
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    QTemporaryDir dir;
    const QDir output(dir.path());
    const auto result = run.generate(output, design.noticeSeverity);
    // The failure doesn't mean an empty output folder: the checks below expect the files of the
    // group that succeeded.
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(result.message().contains(QStringLiteral("function 'isBlockUsed' requires exactly 1 arguments.")))
        << result.message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(output.filePath(QStringLiteral("kvcfg_routing.c"))));
    EXPECT_FALSE(QFileInfo::exists(output.filePath(QStringLiteral("kvcfg_routing.h"))));
    EXPECT_TRUE(QFileInfo::exists(output.filePath(QStringLiteral("kvcfg_zedo.h"))));
    // The main source must not name the init function of a pair that was not written, since
    // nothing would define it and the firmware would not link.
    EXPECT_FALSE(orvia::test::generatedBodyOf(output.filePath(QStringLiteral("kvcfg.c"))).contains(
        QStringLiteral("init_kvcfg_routing")));
}

// Routed designs pinned as a whole, comment headers included. Set KV_UPDATE_GOLDEN to rewrite them after a
// deliberate change of the generated text or of the example library.
TEST(RoutedDesignGoldenTest, GeneratedFilesMatch)
{
    // The designs are picked from the shared list by name, so a rename there has to be repeated
    // here, or that design is no longer compared.
    for (const RoutedDesign &design : routedDesigns()) {
        if (design.name != QLatin1String("sensing_mux") && design.name != QLatin1String("trigger_groups")
            && design.name != QLatin1String("two_devices_one_group"))
            continue;
        SCOPED_TRACE(design.name.toStdString());
        RoutedDesignRun run(design);
        ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
        QTemporaryDir dir;
        const auto result = run.generate(QDir(dir.path()), design.noticeSeverity);
        ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
        // For sensing_mux this is the folder golden/routed_sensing_mux in the test data.
        const QDir golden(orvia::test::dataPath(QStringLiteral("golden/routed_") + design.name));
        // Creates the golden folder itself, which a newly added design doesn't have yet; writing
        // the files needs it.
        if (qEnvironmentVariableIsSet("KV_UPDATE_GOLDEN"))
            golden.mkpath(QStringLiteral("."));
        QStringList generatedNames;
        for (const QFileInfo &file : result.value()) {
            generatedNames << file.fileName();
            const QByteArray generated = orvia::test::readFile(file.filePath());
            // With the variable set, the golden file is replaced just before it is read back, so
            // the comparison below holds for a successful write. A run in this mode doesn't check
            // the text.
            if (qEnvironmentVariableIsSet("KV_UPDATE_GOLDEN"))
                orvia::test::writeFile(golden.filePath(file.fileName()), generated);
            EXPECT_EQ(generated.toStdString(), orvia::test::readFile(golden.filePath(file.fileName())).toStdString())
                << file.fileName().toStdString();
        }
        // The folder listing comes sorted by name while the generator returns files in its own
        // order, so the names are sorted before they are compared.
        generatedNames.sort();
        // Comparing the names catches a golden file that is no longer generated, which the loop
        // above never reads. Update mode writes files but removes none, so such a file has to be
        // deleted by hand.
        EXPECT_EQ(golden.entryList(QDir::Files, QDir::Name), generatedNames);
    }
}

} // namespace
