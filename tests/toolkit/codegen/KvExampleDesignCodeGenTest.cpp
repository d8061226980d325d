#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvAmuxBusModel.h"
#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"
#include "tests/toolkit/codegen/KvExampleDesignGeneration.h"
#include "tests/toolkit/fitter/KvExampleChip.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

using orvia::test::generateExampleDesign;
using orvia::test::MuxCommons;

struct ExampleDesign
{
    const char *name;
    const char *file;
    MuxCommons commons;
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
    QTemporaryDir dir;
    const QDir output(dir.filePath(QStringLiteral("GeneratedSource")));
    const std::vector<QFileInfo> files = generateExampleDesign(
        QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + design.file, design.commons, output);
    ASSERT_FALSE(files.empty());
    orvia::test::expectGeneratedTexts(output, design.expected);
    orvia::test::expectSourcesCompile(files, output);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleDesignCodeGenTest,
    ::testing::Values(
        ExampleDesign { "Touch",
                        "touch.orvia",
                        { { "zedo[0].zedo[0]:sensors", "zedo[0].zedo[0].sense[0]" } },
                        // P2.1's pad closes onto one of the buses.
                        { { "kvcfg_routing.c", "_CTL = (1u << 17);\n" },
                          { "kvcfg_zedo.h", "#define touch_TEMPLATE \"tvk52zedo\"" } } },
        ExampleDesign { "TwoDevices",
                        "two-devices.orvia",
                        {},
                        { { "kvcfg_zedo.h", "#define tvk52zedo_0_ENABLED 1U\n" },
                          { "kvcfg_routing.c", "\tHSIOM_AMUXA_CTL = (1u << 3);\n" } } },
        ExampleDesign {
            "TriggersAndDsi",
            "triggers-dsi.orvia",
            {},
            { { "kvcfg_tcpwm.h", "#define ticker_TEMPLATE \"tvk5counter\"" },
              { "kvcfg_routing.c", "\tKv_TrigMux_Select(TRIG1_OUT_ZEDO_START, false, TRIGGER_TYPE_EDGE);\n" },
              { "kvcfg_routing.h", "#define ioss_0_HSIOM P3_1_GPIO_DSI\n" },
              // The shield reaches pin P2.0 on segment 1 of bus A over the bus A half of the bridge.
              { "kvcfg_routing.c", "\tHSIOM_AMUXA_CTL = (1u << 16);\n\tHSIOM_AMUX_SPLIT_CTL0 = 0x01 |\n\t\t0x02;\n" },
              // The timer block's personality carries the block's alias as its instance name.
              { "kvcfg_routing.h", "#define timers_tr_start_1_TRIGGER_OUT TRIG2_OUT_TCPWM0_START1\n" } } }),
    [](const ::testing::TestParamInfo<ExampleDesign> &info) { return std::string(info.param.name); });

struct TouchBoardVariant
{
    const char *name;
    std::function<void(QString &)> edit;
    // The routing failure, or empty where the board routes and the channel senses every row over this bus.
    std::string failure;
    char sensedBus;
    // The rows' pads, and the pads closed besides them: a pad whose switch a locked route names, or a free pad that
    // joins bus A to bus B on the way to a locked switch.
    QSet<int> sensingPads = { 8, 10, 16, 17, 18, 19, 20, 21 };
    QSet<int> otherPads = {};
};

// Replaces each text of the pairs within the arm of the pin, which must hold it.
void editArm(QString &design, const char *pin, const std::vector<std::pair<const char *, const char *>> &replacements)
{
    const int port = design.indexOf(QStringLiteral("<Port name=\"%1\"/>").arg(QLatin1String(pin)));
    ASSERT_GT(port, 0) << pin;
    const int end = design.indexOf(QStringLiteral("</Arm>"), port);
    QString arm = design.mid(port, end - port);
    for (const auto &[from, to] : replacements) {
        ASSERT_TRUE(arm.contains(QLatin1String(from))) << pin << ": " << from;
        arm.replace(QLatin1String(from), QLatin1String(to));
    }
    design.replace(port, end - port, arm);
}

class TouchBoardRoutingTest : public ::testing::TestWithParam<TouchBoardVariant>
{
};

// The example board's sensing mux, as stored and with its locked routes changed or dropped, either routes every
// sensing pin onto the Zedo channel's sense input in hardware (the generated code closes every switch the pin's
// signal passes, selects the bus the pins are on, and closes no switch of a pad the design does not name), or fails
// to route with a message: never a row that the channel does not sense.
TEST_P(TouchBoardRoutingTest, EverySensingPinReachesTheSenseInputOrTheRoutingFails)
{
    const TouchBoardVariant &variant = GetParam();
    QString design
        = QString::fromUtf8(orvia::test::readFile(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch-board.orvia")));
    variant.edit(design);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("touch-board.orvia"));
    orvia::test::writeFile(path, design.toUtf8());
    const QDir output(dir.filePath(QStringLiteral("GeneratedSource")));
    QString failure;
    const auto files
        = generateExampleDesign(path, { { "zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[1]" } }, output, &failure);
    if (!variant.failure.empty()) {
        EXPECT_TRUE(files.empty());
        EXPECT_EQ(failure.toStdString(), variant.failure);
        return;
    }
    ASSERT_FALSE(files.empty()) << failure.toStdString();

    const QString source = orvia::test::generatedBodyOf(output.filePath(QStringLiteral("kvcfg_routing.c")));
    orvia::test::KvAmuxBusModel hardware(source, QString::fromUtf8(orvia::test::readFile(QStringLiteral(
                                                     KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/"
                                                                   "include/kv_device_headers.h"))));
    EXPECT_EQ(hardware.sensedBus(), QLatin1Char(variant.sensedBus)) << source.toStdString();
    // One select write per row, each naming the bus.
    QStringList selects;
    for (int row = 0; row < 8; ++row)
        selects << QStringLiteral("ZEDO_SENSE_SEL_AMUX%1").arg(QLatin1Char(variant.sensedBus));
    EXPECT_EQ(hardware.selectWrites(), selects) << source.toStdString();
    for (const int pad : variant.sensingPads)
        EXPECT_TRUE(hardware.sensed(pad)) << "pad " << pad << "\n" << source.toStdString();
    QSet<int> unnamedPads = hardware.closedPads();
    EXPECT_TRUE(unnamedPads.subtract(variant.sensingPads).subtract(variant.otherPads).isEmpty())
        << source.toStdString();
    EXPECT_FALSE(hardware.shieldSwitchWritten()) << source.toStdString();
    const QString header = orvia::test::generatedBodyOf(output.filePath(QStringLiteral("kvcfg_routing.h")));
    const std::pair<const char *, int> unnamedPins[] = { { "port_0_pin", 0 },
                                                         { "port_1_pin_1", 9 },
                                                         { "port_1_pin_3", 11 },
                                                         { "port_2_pin_6", 22 },
                                                         { "port_2_pin_7", 23 } };
    for (const auto &[unnamed, pad] : unnamedPins) {
        if (!variant.otherPads.contains(pad)) {
            EXPECT_FALSE(header.contains(QString::fromUtf8(unnamed))) << header.toStdString();
        }
    }
}

// A copy of the library whose channel select takes both bits of the channel's sense terminal as one input of one
// value (a multi-bit input) onto bus A. Each row routed to both bits of the sense terminal crosses the select by
// both bits, which the one value joins at once: the board routes, every select write names bus A, and the channel
// senses every row.
TEST(TouchBoardMultiBitSelect, RowsReachBothSenseBitsOverOneSelectValue)
{
    QTemporaryDir copy;
    orvia::test::KvExampleLibrary library(copy);
    library.patch(QStringLiteral("connectivity/zedo.xml"),
                  QStringLiteral("<Input wire=\"sense_a[$idx]\" value=\"ZEDO_SENSE_SEL_AMUXA\"/>\n"
                                 "        <Input wire=\"sense_b[$idx]\" value=\"ZEDO_SENSE_SEL_AMUXB\"/>\n"
                                 "        <Output wire=\"sense_bus[`${$idx * 2}`:`${$idx * 2 + 1}`]\""),
                  QStringLiteral("<Input wire=\"sense_bus[`${$idx * 2}`:`${$idx * 2 + 1}`]\" "
                                 "value=\"ZEDO_SENSE_SEL_AMUXA\"/>\n"
                                 "        <Output wire=\"sense_a[$idx]\""));
    QTemporaryDir dir;
    const QDir output(dir.filePath(QStringLiteral("GeneratedSource")));
    QString failure;
    const auto files = generateExampleDesign(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch-board.orvia"),
                                             { { "zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[0]" },
                                               { "zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[1]" } },
                                             output, &failure, &library);
    ASSERT_FALSE(files.empty()) << failure.toStdString();
    const QString source = orvia::test::generatedBodyOf(output.filePath(QStringLiteral("kvcfg_routing.c")));
    orvia::test::KvAmuxBusModel hardware(source, QString::fromUtf8(orvia::test::readFile(QStringLiteral(
                                                     KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/"
                                                                   "include/kv_device_headers.h"))));
    EXPECT_EQ(hardware.sensedBus(), QLatin1Char('A')) << source.toStdString();
    ASSERT_FALSE(hardware.selectWrites().isEmpty());
    for (const QString &write : hardware.selectWrites())
        EXPECT_EQ(write, QStringLiteral("ZEDO_SENSE_SEL_AMUXA"));
    for (const int pad : { 8, 10, 16, 17, 18, 19, 20, 21 })
        EXPECT_TRUE(hardware.sensed(pad)) << "pad " << pad << "\n" << source.toStdString();
}

const std::string twoBusesFailure
    = "mux 'zedo[0].sense_mux[0]' selects one input at a time, and the net needs both 'zedo[0].sense_a[0]' and "
      "'zedo[0].sense_b[0]'";

// A copy of the library whose channel select writes its two outputs, the two bits of the channel's sense terminal,
// in two fields of the select register (bit 0 and bit 1). The board's rows keep their locks onto bus A towards bit 1,
// and Button0's row is locked onto bus B towards bit 0: each field takes one input, so the board routes, every write
// of bit 0 selects bus B and every write of bit 1 selects bus A. With one field for both bits the mux would select
// one input for both, and the net is refused.
TEST(TouchBoardSelectFieldPerOutput, EachBitOfTheSenseTerminalSelectsItsOwnBus)
{
    const QString path = QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch-board.orvia");
    const MuxCommons bothBits { { "zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[0]" },
                                { "zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[1]" } };
    for (const bool twoFields : { true, false }) {
        SCOPED_TRACE(twoFields ? "two fields" : "one field");
        QTemporaryDir copy;
        orvia::test::KvExampleLibrary library(copy);
        if (twoFields)
            library.patch(
                QStringLiteral("connectivity/zedo.xml"),
                QStringLiteral("<Output wire=\"sense_bus[`${$idx * 2}`:`${$idx * 2 + 1}`]\" "
                               "register=\"ZEDO_SENSE_SEL`${$idx}`\" shift=\"0\" mask=\"0x1u\""),
                QStringLiteral("<Output wire=\"sense_bus[`${$idx * 2}`]\" register=\"ZEDO_SENSE_SEL`${$idx}`\" "
                               "shift=\"0\" mask=\"0x1u\" generateCode=\"true\"/>\n"
                               "        <Output wire=\"sense_bus[`${$idx * 2 + 1}`]\" "
                               "register=\"ZEDO_SENSE_SEL`${$idx}`\" shift=\"1\" mask=\"0x2u\""));
        QString design = QString::fromUtf8(orvia::test::readFile(path));
        editArm(design, "ioss[0].port[1].pin[2]",
                { { "<LockedRoute common=\"zedo[0].zedo[0].sense[1]\">",
                    "<LockedRoute common=\"zedo[0].zedo[0].sense[0]\">\n"
                    "                            <Switch name=\"ioss0_pad_amuxb_10\"/>\n"
                    "                            <Switch name=\"zedo_sense_b0\"/>\n"
                    "                        </LockedRoute>\n"
                    "                        <LockedRoute common=\"zedo[0].zedo[0].sense[1]\">" } });
        QTemporaryDir dir;
        const QString edited = dir.filePath(QStringLiteral("touch-board.orvia"));
        orvia::test::writeFile(edited, design.toUtf8());
        const QDir output(dir.filePath(QStringLiteral("GeneratedSource")));
        QString failure;
        const auto files = generateExampleDesign(edited, bothBits, output, &failure, &library);
        if (!twoFields) {
            EXPECT_TRUE(files.empty());
            EXPECT_EQ(failure.toStdString(), "Cannot route net 'ioss[0].port[1].pin[2]': " + twoBusesFailure);
            continue;
        }
        ASSERT_FALSE(files.empty()) << failure.toStdString();
        const QString source = orvia::test::generatedBodyOf(output.filePath(QStringLiteral("kvcfg_routing.c")));
        static const QRegularExpression write(QStringLiteral(
            "ZEDO_SENSE_SEL0 = \\(ZEDO_SENSE_SEL0 & ~(0x[12]u)\\) \\| \\((ZEDO_SENSE_SEL_AMUX[AB]) << ([01])\\);"));
        QStringList bit0, bit1;
        for (auto match = write.globalMatch(source); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const bool first = found.captured(1) == QLatin1String("0x1u");
            EXPECT_EQ(found.captured(3), first ? QLatin1String("0") : QLatin1String("1")) << source.toStdString();
            (first ? bit0 : bit1) << found.captured(2);
        }
        EXPECT_FALSE(bit0.isEmpty()) << source.toStdString();
        EXPECT_FALSE(bit1.isEmpty()) << source.toStdString();
        for (const QString &value : bit0)
            EXPECT_EQ(value, QStringLiteral("ZEDO_SENSE_SEL_AMUXB")) << source.toStdString();
        for (const QString &value : bit1)
            EXPECT_EQ(value, QStringLiteral("ZEDO_SENSE_SEL_AMUXA")) << source.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, TouchBoardRoutingTest,
    ::testing::Values(
        TouchBoardVariant { "AsStored", [](QString &) {}, {}, 'A' },
        // Button0's row locked onto bus B while the other rows stay on bus A: the channel senses one bus.
        TouchBoardVariant { "OneRowOnBusB",
                            [](QString &design) {
                                editArm(design, "ioss[0].port[1].pin[2]",
                                        { { "ioss0_pad_amuxa_10", "ioss0_pad_amuxb_10" },
                                          { "zedo_sense_a0", "zedo_sense_b0" } });
                            },
                            "Cannot route net 'ioss[0].port[1].pin[2]': " + twoBusesFailure, 0 },
        // P2.0's row reaches segment 0 of bus B over the bus B half of the bridge.
        TouchBoardVariant { "OneRowOverTheBusBBridge",
                            [](QString &design) {
                                editArm(design, "ioss[0].port[2].pin[0]",
                                        { { "amuxt0_aa_", "amuxt0_bb_" },
                                          { "ioss0_pad_amuxa_16", "ioss0_pad_amuxb_16" },
                                          { "zedo_sense_a0", "zedo_sense_b0" } });
                            },
                            "Cannot route net 'ioss[0].port[2].pin[0]': " + twoBusesFailure, 0 },
        // Button0's row moves from P1.2 to P1.4 under the lock of P1.2's pad. The design model would drop that lock,
        // made for P1.2; routed straight from the file, as here, the lock holds, and P1.4 reaches P1.2's pad, free
        // now, over bus B and its locked switch onto bus A.
        TouchBoardVariant { "RowMovedOffItsLock",
                            [](QString &design) {
                                const QString pin = QStringLiteral("<Port name=\"ioss[0].port[1].pin[2]\"/>");
                                ASSERT_EQ(design.count(pin), 1);
                                design.replace(pin, QStringLiteral("<Port name=\"ioss[0].port[1].pin[4]\"/>"));
                            },
                            {},
                            'A',
                            { 8, 12, 16, 17, 18, 19, 20, 21 },
                            { 10 } },
        TouchBoardVariant { "EveryRowOnBusB",
                            [](QString &design) {
                                design.replace(QStringLiteral("amuxt0_aa_"), QStringLiteral("amuxt0_bb_"))
                                    .replace(QStringLiteral("_pad_amuxa_"), QStringLiteral("_pad_amuxb_"))
                                    .replace(QStringLiteral("zedo_sense_a0"), QStringLiteral("zedo_sense_b0"));
                            },
                            {},
                            'B' },
        // Every row but Cmod's (P1.0) locked onto bus B, Cmod's unlocked: Cmod's row takes bus B too.
        TouchBoardVariant { "EveryRowButCmodOnBusB",
                            [](QString &design) {
                                design.replace(QStringLiteral("amuxt0_aa_"), QStringLiteral("amuxt0_bb_"))
                                    .replace(QStringLiteral("_pad_amuxa_"), QStringLiteral("_pad_amuxb_"))
                                    .replace(QStringLiteral("zedo_sense_a0"), QStringLiteral("zedo_sense_b0"));
                                const int port
                                    = design.indexOf(QStringLiteral("<Port name=\"ioss[0].port[1].pin[0]\"/>"));
                                ASSERT_GT(port, 0);
                                const int start = design.indexOf(QStringLiteral("<LockedRoute"), port);
                                const int end = design.indexOf(QStringLiteral("</LockedRoute>"), start);
                                ASSERT_LT(end, design.indexOf(QStringLiteral("</Arm>"), port));
                                design.remove(start, end + int(qstrlen("</LockedRoute>")) - start);
                            },
                            {},
                            'B' },
        // The port-2 rows lock their routes onto the bridge of bus B while their pads are on bus A: the way through
        // the bridge to the channel's bus-A input crosses between the buses over free pads (P2.6 on segment 1, P0.0
        // on segment 0), never over another row's pad.
        TouchBoardVariant { "BusBBridgeLockedForBusAPads",
                            [](QString &design) {
                                ASSERT_TRUE(design.contains(QStringLiteral("amuxt0_aa_")));
                                design.replace(QStringLiteral("amuxt0_aa_"), QStringLiteral("amuxt0_bb_"));
                            },
                            {},
                            'A',
                            { 8, 10, 16, 17, 18, 19, 20, 21 },
                            { 0, 22 } },
        TouchBoardVariant { "NoLockedRoute",
                            [](QString &design) {
                                const QRegularExpression locked(
                                    QStringLiteral("\\s*<LockedRoute[^>]*>.*?</LockedRoute>"),
                                    QRegularExpression::DotMatchesEverythingOption);
                                ASSERT_TRUE(design.contains(locked));
                                design.remove(locked);
                            },
                            {},
                            'A' }),
    [](const ::testing::TestParamInfo<TouchBoardVariant> &info) { return std::string(info.param.name); });

} // namespace
