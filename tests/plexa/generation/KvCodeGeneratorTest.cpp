/*
 * Checks the sections of C text that KvCodeGenerator writes for a configuration, one section per
 * method, such as the widget table, the macros and the design checks. The tests finish a
 * configuration first, construct a generator on it and then ask for sections. Short sections are
 * compared as whole texts; from long ones the helpers member(), membersOf() and define() pick
 * single values with regular expressions, or the lines are counted and looked up by position. A
 * value the helpers don't find comes back as an empty text, which matches none of the expected
 * values.
 */
#include "plexa/generation/KvCodeGenerator.h"

#include "plexa/generation/KvCodeGenData.h"
#include "plexa/generation/KvTunerContext.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "base/KvNoticeType.h"
#include "tests/plexa/generation/KvGenerationTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::test;
using Type = KvEnum::WidgetType;

namespace {

// The value of the member initialiser ".member = value," of a section.
QString member(const QString &section, const char *name)
{
    // The anchors work per line because of the multiline option, and the dot before the name keeps
    // "type" from matching ".wdType". The last comma is cut off, so ".pinCmod = 0xFF," gives
    // "0xFF". A line that opens a nested structure, such as ".ballisticConfig = {", has no comma
    // at its end and does not match. Only the first match in the section counts.
    const QRegularExpression pattern(QStringLiteral("^ *\\.%1 = (.*),$").arg(QLatin1String(name)),
                                     QRegularExpression::MultilineOption);
    return pattern.match(section).captured(1);
}

// Returns the values in the order of the text, so for a member written once per widget the list
// index is the widget's index.
QStringList membersOf(const QString &section, const char *name)
{
    const QRegularExpression pattern(QStringLiteral("^ *\\.%1 = (.*),$").arg(QLatin1String(name)),
                                     QRegularExpression::MultilineOption);
    QStringList values;
    auto matches = pattern.globalMatch(section);
    while (matches.hasNext())
        values << matches.next().captured(1);
    return values;
}

// The value of "#define KV_PLEXA_<name>".
QString define(const QString &section, const QString &name)
{
    // The blank required after the name keeps a name from matching a longer one that starts with
    // it, such as PAD_RX0 in PAD_RX0_TX1_ID. The value may hold no blanks and must end its line.
    const QRegularExpression pattern(QStringLiteral("^#define KV_PLEXA_%1 +(\\S+)$").arg(name),
                                     QRegularExpression::MultilineOption);
    return pattern.match(section).captured(1);
}

} // namespace

TEST(KvCodeGenerator, EmptyConfigurationKeepsTheBracesAndCountsNothing)
{
    auto configuration = newConfiguration();
    KvCodeGenerator generator(*configuration);
    EXPECT_TRUE(generator.electrodeConfig().isEmpty());
    EXPECT_TRUE(generator.widgetConfig().isEmpty());
    EXPECT_TRUE(generator.shieldPinConfig().isEmpty());
    // The heading and its blank line stay even when there are no names to list.
    EXPECT_EQ(generator.hMacros().toStdString(), "/*Widget names */\n\n");
    EXPECT_EQ(define(generator.cMacros(), QStringLiteral("WIDGET_COUNT")), QStringLiteral("(0u)"));
    // Counts line ends, so a macro that is added to or dropped from this section changes the
    // number.
    EXPECT_EQ(generator.cMacros().count(QLatin1Char('\n')), 18);
    EXPECT_EQ(member(generator.context(), "ptrShieldPinConfig"), QStringLiteral("NULL"));
    const QString common = generator.commonConfig();
    for (const char *name : { "zedoEn", "miboEn", "zedoShieldEn", "zedoIdacAutocalEn", "miboIdacAutocalEn" })
        EXPECT_EQ(member(common, name), QStringLiteral("KV_PLEXA_DISABLE")) << name;
    for (const char *name : { "portCmod", "portCsh", "portCintA", "portCintB" })
        EXPECT_EQ(member(common, name), QStringLiteral("NULL")) << name;
    // An unused pin is not NULL like an unused port: pins are numbers, and 0xFF marks Cmod as not
    // used.
    EXPECT_EQ(member(common, "pinCmod"), QStringLiteral("0xFF"));
    EXPECT_EQ(member(common, "zedoAutotuneEn"), QStringLiteral("KV_PLEXA_ZEDO_SS_DIS"));
    // The leading line end closes the list of errors, which is empty here. Without widgets no
    // capacitor or sensor checks follow, so the check of the CPU clock comes first.
    EXPECT_TRUE(generator.designMacros().startsWith(QStringLiteral("\n#if !defined(KV_PLEXA_CPU_CLK)\n")));

    const GeneratedSources sources = generateSources(*configuration);
    // The array keeps its braces although it has no elements.
    EXPECT_TRUE(sources.source.contains(QStringLiteral("kv_plexa_electrodeConfig[KV_PLEXA_ELTD_COUNT] =\n{\n};\n")));
    EXPECT_TRUE(sources.header.contains(QStringLiteral("* Version: 2.0\n")));
    EXPECT_TRUE(sources.source.contains(QStringLiteral("* Version: 2.0\n")));
}

TEST(KvCodeGenerator, HeaderAndSourceOfOneGeneratorShareTheirValues)
{
    auto configuration = newConfiguration();
    addWidget(*configuration, Type::ZEDO_BUTTON);
    KvCodeGenerator generator(*configuration);
    // The values are computed once, before the first line is processed, and both lines then take
    // the same ones. Computed anew per line, the date could differ between the header and the
    // source.
    generator.fillValues(QStringLiteral("kvcfg_plexa"));
    QString first = QStringLiteral("`$FULL_DATE` `$TUNER_CONTEXT`");
    // Replaces the markers inside the string it is given, which is why each line needs its own
    // variable.
    generator.processLine(first);
    QString second = QStringLiteral("`$FULL_DATE` `$TUNER_CONTEXT`");
    generator.processLine(second);
    EXPECT_EQ(first, second);
    // Two lines left unprocessed would be equal as well; this shows that the marker was really
    // replaced.
    EXPECT_TRUE(first.contains(QStringLiteral(".configId = 0x")));
}

TEST(KvCodeGenerator, WidgetTableHasFortyEightLinesPerWidgetInOrder)
{
    auto configuration = newConfiguration();
    addWidget(*configuration, Type::ZEDO_BUTTON);
    addWidget(*configuration, Type::MIBO_BUTTON);
    addWidget(*configuration, Type::PROXIMITY);
    // The two coefficients differ, so the table shows which of them a widget takes: 20 for the
    // proximity widget, 30 for both buttons.
    configuration->generalProperties()->proxIirRcN()->setValue(20);
    configuration->generalProperties()->regularIirRcN()->setValue(30);
    KvCodeGenerator generator(*configuration);
    const QString table = generator.widgetConfig();
    const QStringList lines = linesOf(table);
    // The lines are read by index below, so a table of another length has to end the test here.
    ASSERT_EQ(lines.size(), 3 * 48);
    EXPECT_EQ(lines[0], QStringLiteral("    { /* Button0 */"));
    EXPECT_EQ(lines[48], QStringLiteral("    { /* Button1 */"));
    EXPECT_EQ(lines[96], QStringLiteral("    { /* Proximity0 */"));
    EXPECT_EQ(lines[47], QStringLiteral("    },"));
    EXPECT_EQ(lines[22], QStringLiteral("        .ballisticConfig = {"));
    // Members of the nested structure are indented by twelve blanks, four more than the widget's
    // own members.
    EXPECT_EQ(lines[23].left(12), QStringLiteral("            "));
    EXPECT_EQ(membersOf(table, "wdType"),
              QStringList({ QStringLiteral("KV_PLEXA_WD_BUTTON_E"), QStringLiteral("KV_PLEXA_WD_BUTTON_E"),
                            QStringLiteral("KV_PLEXA_WD_PROXIMITY_E") }));
    EXPECT_EQ(
        membersOf(table, "senseMethod"),
        QStringList({ QStringLiteral("KV_PLEXA_SENSE_METHOD_ZEDO_E"), QStringLiteral("KV_PLEXA_SENSE_METHOD_MIBO_E"),
                      QStringLiteral("KV_PLEXA_SENSE_METHOD_ZEDO_E") }));
    EXPECT_EQ(membersOf(table, "iirCoeff"),
              QStringList({ QStringLiteral("30u"), QStringLiteral("30u"), QStringLiteral("20u") }));
    EXPECT_EQ(membersOf(table, "ptrWdContext").at(2), QStringLiteral("&kv_plexa_tuner.widgetContext[2u]"));
}

TEST(KvCodeGenerator, ElectrodeTableFollowsEachWidgetsElectrodes)
{
    auto configuration = newConfiguration();
    addWidget(*configuration, Type::MIBO_MATRIX_BUTTONS);
    KvCodeGenerator generator(*configuration);
    const QString table = generator.electrodeConfig();
    // Columns come before rows: first the two Rx electrodes, then the two Tx electrodes of the
    // matrix.
    EXPECT_EQ(
        membersOf(table, "type"),
        QStringList({ QStringLiteral("KV_PLEXA_ELTD_TYPE_MUT_RX_E"), QStringLiteral("KV_PLEXA_ELTD_TYPE_MUT_RX_E"),
                      QStringLiteral("KV_PLEXA_ELTD_TYPE_MUT_TX_E"), QStringLiteral("KV_PLEXA_ELTD_TYPE_MUT_TX_E") }));
    EXPECT_TRUE(table.startsWith(QStringLiteral("    { /* MatrixButtons0_Rx0 */\n"
                                                "        .ptrPin = &kv_plexa_pinConfig[0u],\n"
                                                "        .type = KV_PLEXA_ELTD_TYPE_MUT_RX_E,\n"
                                                "        .numPins = 1u,\n"
                                                "    },\n")));
}

TEST(KvCodeGenerator, DesignChecksListNoticesCapacitorsAndSensors)
{
    auto configuration = newConfiguration();
    // Hardware tuning together with switched-off auto-calibration is a validation error, and the
    // design checks turn it into an #error line.
    configuration->zedoProperties()->autotune()->setValue(KvEnum::TuningMode::HW);
    configuration->zedoProperties()->idacAutocalEn()->setValue(false);
    addWidget(*configuration, Type::ZEDO_BUTTON);
    KvCodeGenerator generator(*configuration);
    const QStringList lines = linesOf(generator.designMacros());
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("#error IDAC auto-calibration should be enabled when Kalibra mode is selected"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("#if !defined(Cmod_PORT) || !defined(Cmod_PIN) || !defined(Cmod_PORT_NUM)"));
    EXPECT_EQ(lines[6], QStringLiteral("#if !defined(Button0_Sns0_PORT) || !defined(Button0_Sns0_PIN)"));
    EXPECT_EQ(lines[10], QStringLiteral("#if !defined(KV_PLEXA_CPU_CLK)"));
    EXPECT_EQ(lines[11], QStringLiteral("#error CPU clock frequency is not set: missing #define KV_PLEXA_CPU_CLK"));
}

TEST(KvCodeGenerator, CommonConfigurationFollowsSensingMethodsAndShield)
{
    {
        // Without a Zedo widget the Zedo capacitor falls back to its unused values, while the two
        // Mibo capacitors get the macros of their pins.
        SCOPED_TRACE("Mibo only");
        auto configuration = newConfiguration();
        addWidget(*configuration, Type::MIBO_TOUCHPAD);
        const QString common = KvCodeGenerator(*configuration).commonConfig();
        EXPECT_EQ(member(common, "zedoEn"), QStringLiteral("KV_PLEXA_DISABLE"));
        EXPECT_EQ(member(common, "miboEn"), QStringLiteral("KV_PLEXA_ENABLE"));
        EXPECT_EQ(member(common, "portCmodNum"), QStringLiteral("0u"));
        EXPECT_EQ(member(common, "pinCmod"), QStringLiteral("0xFF"));
        EXPECT_EQ(member(common, "zedoAutotuneEn"), QStringLiteral("KV_PLEXA_ZEDO_SS_DIS"));
        EXPECT_EQ(member(common, "portCintA"), QStringLiteral("CintA_PORT"));
        EXPECT_EQ(member(common, "pinCintB"), QStringLiteral("CintB_PIN"));
        // The target is written even though Zedo is off. It is compared with the property's own
        // text, so a change of the default does not break the test.
        EXPECT_EQ(member(common, "zedoRawTarget"), configuration->zedoProperties()->rawcountCalLevel()->codeText());
    }
    {
        // The shield is on but its tank capacitor is not, so the Csh members stay at zero or NULL.
        // Its unused pin is "0u", unlike the 0xFF of an unused Cmod.
        SCOPED_TRACE("shield without tank");
        auto configuration = newConfiguration();
        configuration->zedoProperties()->shieldEn()->setValue(true);
        configuration->zedoProperties()->totalShieldCount()->setValue(3);
        // The reference voltage is written only when the custom one is chosen; the configuration
        // at the end of this test leaves it unchosen and gets "0u".
        configuration->zedoProperties()->vrefCustom()->setValue(true);
        configuration->zedoProperties()->vref()->setValue(1219);
        addWidget(*configuration, Type::ZEDO_BUTTON);
        KvCodeGenerator generator(*configuration);
        const QString common = generator.commonConfig();
        EXPECT_EQ(member(common, "portCsh"), QStringLiteral("NULL"));
        EXPECT_EQ(member(common, "portCshNum"), QStringLiteral("0u"));
        EXPECT_EQ(member(common, "pinCsh"), QStringLiteral("0u"));
        EXPECT_EQ(member(common, "zedoCTankShieldEn"), QStringLiteral("KV_PLEXA_DISABLE"));
        EXPECT_EQ(member(common, "zedoShieldNumPin"), QStringLiteral("3u"));
        EXPECT_EQ(member(common, "zedoShieldEn"), QStringLiteral("KV_PLEXA_ENABLE"));
        EXPECT_EQ(member(common, "zedoVref"), QStringLiteral("1219u"));
        EXPECT_EQ(member(common, "portCmod"), QStringLiteral("Cmod_PORT"));
        EXPECT_EQ(member(generator.context(), "ptrShieldPinConfig"), QStringLiteral("&kv_plexa_shieldPinConfig[0u]"));
        // Three shield pins of four lines each.
        EXPECT_EQ(linesOf(generator.shieldPinConfig()).size(), 12);
        EXPECT_EQ(define(generator.cMacros(), QStringLiteral("SHIELD_PIN_COUNT")), QStringLiteral("(3u)"));
    }
    {
        SCOPED_TRACE("shield count beyond the pin table, as a hand-edited file may give");
        auto configuration = newConfiguration();
        configuration->zedoProperties()->shieldEn()->setValue(true);
        // The largest signed 32-bit number. The count is held to 99 both in the common
        // configuration and in the macro; the two have to agree, because one describes the size of
        // the table the other one declares.
        configuration->zedoProperties()->totalShieldCount()->setValue(2147483647u);
        addWidget(*configuration, Type::ZEDO_BUTTON);
        KvCodeGenerator generator(*configuration);
        EXPECT_EQ(member(generator.commonConfig(), "zedoShieldNumPin"), QStringLiteral("99u"));
        EXPECT_EQ(define(generator.cMacros(), QStringLiteral("SHIELD_PIN_COUNT")), QStringLiteral("(99u)"));
        std::vector<orvia::config_toolkit::KvNotice> notices;
        configuration->collectNotices(notices);
        // front() below needs an element, so an empty list must end the test here.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.front().type, orvia::config_toolkit::warningNoticeStyle());
        EXPECT_EQ(notices.front().message,
                  QStringLiteral("The total shield count 2147483647 is more than the 99 shield pins a configuration "
                                 "can have: 99 shield pins are used."));
        // A warning, not a validation error: the design checks start with their empty line, no "#error" before it.
        EXPECT_FALSE(generator.designMacros().contains(QStringLiteral("#error The total shield count")));
        EXPECT_TRUE(generator.designMacros().startsWith(QLatin1Char('\n')));
    }
    auto configuration = newConfiguration();
    addWidget(*configuration, Type::ZEDO_BUTTON);
    const QString common = KvCodeGenerator(*configuration).commonConfig();
    EXPECT_EQ(member(common, "zedoVref"), QStringLiteral("0u"));
    // The first and the last row stand for the whole gain table, together with the line count at
    // the end.
    EXPECT_TRUE(common.contains(QStringLiteral("    .idacGainTable = {\n        {0x01000000u,   37500u},\n")));
    EXPECT_TRUE(common.contains(QStringLiteral("        {0x03800000u, 4800000u},\n    },\n")));
    EXPECT_EQ(linesOf(common).size(), 78);
}

TEST(KvCodeGenerator, SmallSectionsFollowTheirTables)
{
    auto configuration = newConfiguration();
    for (int i = 0; i < 2; ++i) {
        KvWidget *pad = addWidget(*configuration, Type::MIBO_TOUCHPAD);
        // The velocities differ so that the order of the table's rows shows: it has to be the
        // order of the widgets.
        pad->properties().velocity()->setValue(i == 0 ? 45000 : 30000);
    }
    KvWidget *slider = addWidget(*configuration, Type::LINEAR_SLIDER);
    slider->properties().diplexing()->setValue(true);
    configuration->onWidgetLayoutChanged();
    KvCodeGenerator generator(*configuration);
    EXPECT_EQ(generator.miboTouchConfig().toStdString(),
              "        { .velocity = 45000, },\n        { .velocity = 30000, },\n");
    // The slider has five electrodes by default, so each half of its diplex table is a line of
    // five numbers under a comment with the widget's name.
    EXPECT_EQ(generator.diplexTable().toStdString(),
              "        /* LinearSlider0 */\n"
              "        0u, 1u, 2u, 3u, 4u,\n"
              "        0u, 3u, 1u, 4u, 2u,\n");
    const QStringList tuner = linesOf(generator.tunerStruct());
    EXPECT_EQ(tuner.size(), 4);
    EXPECT_EQ(
        tuner.value(3),
        QStringLiteral("    kv_stc_plexa_position_t position[%1];").arg(generator.tunerContext().positionCount()));
    // Two pads and a slider make three contexts.
    EXPECT_EQ(tuner.value(1), QStringLiteral("    kv_stc_plexa_widget_context_t widgetContext[3];"));
}

TEST(KvCodeGenerator, IdentifierMacrosNameWidgetsSensorsNodesAndElements)
{
    auto configuration = newConfiguration();
    addWidget(*configuration, Type::ZEDO_BUTTON);
    KvWidget *pad = addWidget(*configuration, Type::MIBO_TOUCHPAD, QStringLiteral("Pad"));
    // Three columns and two rows give six sensors, PAD_SNS0 to PAD_SNS5.
    pad->setColumnCount(3);
    pad->setRowCount(2);
    pad->sensors().rebuild();
    configuration->onWidgetLayoutChanged();
    const QString macros = KvCodeGenerator(*configuration).hMacros();
    const struct
    {
        const char *name;
        // Sensor numbers start again in each widget, so the pad's last is 5 despite the button
        // before it. A node's number is its column times the two rows plus its row: RX1_TX0 gives
        // 1 * 2 + 0 = 2 and RX2_TX1 gives 2 * 2 + 1 = 5. Electrodes count the three columns first,
        // which makes TX0 number 3 and TX1 number 4. The widget's name is written in capitals.
        const char *value;
    } cases[] = {
        { "BUTTON0_WDGT_ID", "(0u)" }, { "PAD_WDGT_ID", "(1u)" },    { "BUTTON0_SNS0_ID", "(0u)" },
        { "PAD_SNS5_ID", "(5u)" },     { "PAD_RX0_TX1_ID", "(1u)" }, { "PAD_RX1_TX0_ID", "(2u)" },
        { "PAD_RX2_TX1_ID", "(5u)" },  { "PAD_RX2_ID", "(2u)" },     { "PAD_TX0_ID", "(3u)" },
        { "PAD_TX1_ID", "(4u)" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(define(macros, QLatin1String(c.name)).toStdString(), c.value) << c.name;
    EXPECT_TRUE(macros.contains(QStringLiteral("/* Pad node names */\n")));
    EXPECT_FALSE(macros.contains(QStringLiteral("#error")));
}

TEST(KvCodeGenerator, MemoryOptimisationFollowsTheTuningMode)
{
    const struct
    {
        KvEnum::TuningMode mode;
        // Whether the configuration has a Zedo button or a Mibo one. Without a Zedo widget the
        // tuning mode has no effect and Kalibra counts as disabled, as the last row shows.
        bool zedo;
        // One of the three macros is 1 in each row: HWTH asks for the full variant, HW for the
        // hardware one and DISABLE for none.
        const char *full;
        const char *hw;
        const char *disabled;
    } cases[] = {
        { KvEnum::TuningMode::HW, true, "(0u)", "(1u)", "(0u)" },
        { KvEnum::TuningMode::HWTH, true, "(1u)", "(0u)", "(0u)" },
        { KvEnum::TuningMode::DISABLE, true, "(0u)", "(0u)", "(1u)" },
        { KvEnum::TuningMode::HWTH, false, "(0u)", "(0u)", "(1u)" },
    };
    for (const auto &c : cases) {
        // Two rows have the mode HWTH; the added 10 tells them apart in the trace.
        SCOPED_TRACE(static_cast<int>(c.mode) + (c.zedo ? 10 : 0));
        auto configuration = newConfiguration();
        configuration->zedoProperties()->autotune()->setValue(c.mode);
        addWidget(*configuration, c.zedo ? Type::ZEDO_BUTTON : Type::MIBO_BUTTON);
        const QString macros = KvCodeGenerator(*configuration).memoryOptimizationMacros();
        EXPECT_EQ(define(macros, QStringLiteral("KALIBRA_FULL_EN")).toStdString(), c.full);
        EXPECT_EQ(define(macros, QStringLiteral("KALIBRA_HW_EN")).toStdString(), c.hw);
        EXPECT_EQ(define(macros, QStringLiteral("KALIBRA_DISABLED")).toStdString(), c.disabled);
        EXPECT_TRUE(macros.startsWith(QStringLiteral("/* Sensing Methods */\n")));
        // The section must not bring a blank line of its own at the end.
        EXPECT_FALSE(macros.endsWith(QStringLiteral("\n\n")));
    }
    auto configuration = newConfiguration();
    configuration->zedoProperties()->autotune()->setValue(KvEnum::TuningMode::DISABLE);
    configuration->generalProperties()->multiFreqScanEn()->setValue(true);
    addWidget(*configuration, Type::ZEDO_TOUCHPAD);
    KvCodeGenerator generator(*configuration);
    const QString macros = generator.cMacros();
    EXPECT_EQ(define(generator.memoryOptimizationMacros(), QStringLiteral("MULTI_FREQUENCY_SCAN_EN")),
              QStringLiteral("(1u)"));
    const quint32 raw = generator.codeGenData().rawHistorySize;
    // With the scan at multiple frequencies the raw history needs three times the room. The size
    // in the generator's data stays that of a single frequency and is multiplied only in the
    // macro.
    EXPECT_EQ(define(macros, QStringLiteral("RAW_HISTORY_SIZE")), QStringLiteral("(%1u)").arg(3 * raw));
}
