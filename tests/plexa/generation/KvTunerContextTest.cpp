/*
 * Builds tuner contexts from small configurations and checks the memory layout, host access and
 * initializer text they yield. Two helpers turn the HTML register report back into strings, so
 * offsets and access flags are read from the rows that the report itself shows. Widgets and
 * property values go into the configuration before the context is constructed, because the checks
 * look at the tree built from it at that point. Sizes and offsets are literal byte counts, so a
 * changed structure member can shift several of them together.
 */
#include "plexa/generation/KvTunerContext.h"

#include "plexa/generation/KvCommonContext.h"
#include "plexa/generation/KvDefineWriter.h"
#include "plexa/generation/KvGestureConfig.h"
#include "plexa/generation/KvGestureConfigList.h"
#include "plexa/generation/KvPositionStructList.h"
#include "plexa/generation/KvRegister.h"
#include "plexa/generation/KvSensorContext.h"
#include "plexa/generation/KvSensorContextList.h"
#include "plexa/generation/KvWidgetContext.h"
#include "plexa/generation/KvWidgetContextList.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "tests/plexa/generation/KvGenerationTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::test;
using orvia::plexa::common::KvPropertyBool;
using Type = KvEnum::WidgetType;

namespace {

// Report rows of the tree as {name: "type size offset access reset"}.
QMap<QString, QString> rowsOf(const KvTunerContext &tuner)
{
    KvDefineWriter writer(1000);
    tuner.writeHtmlRows(writer, QString());
    QMap<QString, QString> rows;
    // The captures are type, name, size, offset, access and reset flag. The pattern allows no
    // space between cells, so different markup in the report leaves the map empty and lookups
    // return empty strings.
    static const QRegularExpression row(QStringLiteral(
        "<tr><td>(\\w+)</td><td>([^<]+)</td><td>(\\d+)</td><td>(\\d+)</td><td>(\\w+)</td><td>(\\w)</td></tr>"));
    auto matches = row.globalMatch(writer.text());
    while (matches.hasNext()) {
        const auto m = matches.next();
        // Callers pick fields with section by index: 0 type, 1 size, 2 offset, 3 access, 4 reset.
        // The pattern admits no space inside these five, so the indexes stay fixed. A name met
        // twice keeps its last row.
        rows.insert(m.captured(2),
                    QStringList { m.captured(1), m.captured(3), m.captured(4), m.captured(5), m.captured(6) }.join(
                        QLatin1Char(' ')));
    }
    return rows;
}

QString lastRowName(const KvTunerContext &tuner)
{
    KvDefineWriter writer(1000);
    tuner.writeHtmlRows(writer, QString());
    const QString text = writer.text();
    const int start = text.lastIndexOf(QStringLiteral("<tr>"));
    // Splitting at the opening cell tag puts the row start in part 0, the type in part 1 and the
    // name in part 2. The second split drops the closing tag and what follows it.
    return text.mid(start).section(QStringLiteral("<td>"), 2, 2).section(QStringLiteral("</td>"), 0, 0);
}

} // namespace

TEST(KvTunerContext, OneButtonLaysOutCommonWidgetAndSensorContexts)
{
    auto configuration = newConfiguration();
    addWidget(*configuration, Type::ZEDO_BUTTON);
    KvTunerContext tuner(configuration.get());
    // The blocks lie end to end: 40 bytes of common context, one widget of 48 up to 88, one sensor
    // of 10 up to 98. The total of 100 is 98 rounded up to a multiple of four.
    EXPECT_EQ(tuner.commonContext()->size, 40u);
    EXPECT_EQ(tuner.widgetContexts()->absoluteOffset, 40u);
    EXPECT_EQ(tuner.widgetContexts()->size, 48u);
    EXPECT_EQ(tuner.sensorContexts()->absoluteOffset, 88u);
    EXPECT_EQ(tuner.sensorContexts()->size, 10u);
    EXPECT_EQ(tuner.size, 100u);
    EXPECT_EQ(tuner.positions(), nullptr);
    EXPECT_EQ(tuner.gestureConfigs(), nullptr);
    EXPECT_EQ(tuner.positionCount(), 0);
    EXPECT_EQ(lastRowName(tuner), QStringLiteral("kv_plexa_tuner.sensorContext[0].bslnExt"));
    const auto rows = rowsOf(tuner);
    // Offset 97 is the last byte of the sensor block, 88 + 10 - 1. The padding up to 100 lies
    // behind this register and gets no row of its own.
    EXPECT_EQ(rows.value(QStringLiteral("kv_plexa_tuner.sensorContext[0].bslnExt")).section(QLatin1Char(' '), 2, 2),
              QStringLiteral("97"));
    EXPECT_EQ(rows.value(QStringLiteral("kv_plexa_tuner.commonContext.tunerCnt")).section(QLatin1Char(' '), 0, 2),
              QStringLiteral("uint8_t 1 38"));
    // The widget context starts at 40, so this member sits 44 bytes into it.
    EXPECT_EQ(rows.value(QStringLiteral("kv_plexa_tuner.widgetContext[0].wdTouch.numPosition"))
                  .section(QLatin1Char(' '), 2, 2),
              QStringLiteral("84"));
    // The identifier is padded with zeros to four hexadecimal digits: 0x2a reads 0x002a.
    EXPECT_EQ(tuner.configIdText(), QStringLiteral("0x%1").arg(configuration->configId(), 4, 16, QLatin1Char('0')));
}

TEST(KvTunerContext, EmptyConfigurationHasTheCommonContextOnly)
{
    auto configuration = newConfiguration();
    KvTunerContext tuner(configuration.get());
    // The map is keyed by name, so this counts distinct register names.
    EXPECT_EQ(rowsOf(tuner).size(), 15);
    EXPECT_EQ(tuner.size, 40u);
}

TEST(KvTunerContext, MultiFrequencyScanRepeatsTheSensorsPerChannel)
{
    auto configuration = newConfiguration();
    configuration->generalProperties()->multiFreqScanEn()->setValue(true);
    KvWidget *button = addWidget(*configuration, Type::ZEDO_BUTTON);
    addWidget(*configuration, Type::ZEDO_BUTTON);
    KvTunerContext tuner(configuration.get());
    // Two buttons with one sensor each, over three channels, give 2 * 3 = 6 contexts.
    ASSERT_EQ(tuner.sensorContexts()->count(), 6);
    const auto rows = rowsOf(tuner);
    EXPECT_TRUE(rows.contains(QStringLiteral("kv_plexa_tuner.sensorContext[5].raw")));
    // Widget contexts are not repeated per channel: the second still starts 48 bytes after the
    // first.
    EXPECT_EQ(tuner.widgetContexts()->elements().at(1)->absoluteOffset
                  - tuner.widgetContexts()->elements().at(0)->absoluteOffset,
              48u);

    const KvSensorProperties &p = button->sensors().at(0)->properties();
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        // Contexts are grouped by channel and then by sensor, so the first button's stand at 0, 2
        // and 4.
        const KvSensorContext &context = *tuner.sensorContexts()->elements().at(channel * 2);
        EXPECT_EQ(context.sensorName(), QStringLiteral("Button0_Sns0"));
        const auto reg = [&context](int i) { return static_cast<const KvRegister *>(context.children().at(i).get()); };
        EXPECT_EQ(reg(0)->boundProperty, p.rawCount(channel));
        EXPECT_EQ(reg(1)->boundProperty, p.baseline(channel));
        // Registers 2 and 6 exist in the contexts of every channel but are bound to a property in
        // channel 0 alone.
        EXPECT_EQ(reg(2)->boundProperty == nullptr, channel != 0);
        EXPECT_EQ(reg(6)->boundProperty == nullptr, channel != 0);
        EXPECT_EQ(reg(5)->boundProperty, p.idacProperty(channel));
    }
}

TEST(KvTunerContext, PositionsAreAddressedPerWidget)
{
    auto configuration = newConfiguration();
    configuration->generalProperties()->numCentroids()->setValue(3);
    addWidget(*configuration, Type::LINEAR_SLIDER);
    addWidget(*configuration, Type::ZEDO_TOUCHPAD);
    addWidget(*configuration, Type::ZEDO_BUTTON);
    KvTunerContext tuner(configuration.get());
    ASSERT_NE(tuner.positions(), nullptr);
    // The slider takes the three centroids, the touchpad two and the button none: 3 + 2 + 0 = 5.
    EXPECT_EQ(tuner.positionCount(), 5);
    KvDefineWriter writer(1000);
    tuner.writeMemberInitializers(writer, 4);
    const QString text = writer.text();
    // A widget's first index is the sum of the counts before it, so the slider starts at 0 and the
    // touchpad at 3. The button has no positions and gets NULL with a count of 0.
    EXPECT_TRUE(text.contains(QStringLiteral("                .ptrPosition = &kv_plexa_tuner.position[0u],\n"
                                             "                .numPosition = 3,\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("                .ptrPosition = &kv_plexa_tuner.position[3u],\n"
                                             "                .numPosition = 2,\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("                .ptrPosition = NULL,\n"
                                             "                .numPosition = 0,\n")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("    .commonContext = {\n        .configId = 0x")));
}

TEST(KvTunerContext, HostAccessFollowsTheTuningMode)
{
    const char *thresholds[]
        = { "fingerTh", "proxTh", "lowBslnRst", "noiseTh", "nNoiseTh", "hysteresis", "onDebounce" };
    // The autotune mode matters for the ZEDO button: HWTH makes its thresholds read-only, and
    // DISABLE makes the finger capacitance read-only instead. The MIBO button under HWTH has the
    // same access as the ZEDO button under DISABLE.
    const struct
    {
        Type type;
        KvEnum::TuningMode mode;
        const char *thresholdAccess;
        const char *fingerCapAccess;
    } cases[] = {
        { Type::ZEDO_BUTTON, KvEnum::TuningMode::HWTH, "RO", "RW" },
        { Type::ZEDO_BUTTON, KvEnum::TuningMode::HW, "RW", "RW" },
        { Type::ZEDO_BUTTON, KvEnum::TuningMode::DISABLE, "RW", "RO" },
        { Type::MIBO_BUTTON, KvEnum::TuningMode::HWTH, "RW", "RO" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.mode));
        auto configuration = newConfiguration();
        configuration->zedoProperties()->autotune()->setValue(c.mode);
        addWidget(*configuration, c.type);
        // The temporary context lives until the end of this statement, which is enough because
        // rowsOf returns text copied out of it.
        const auto rows = rowsOf(KvTunerContext(configuration.get()));
        const auto access = [&rows](const char *member) {
            return rows.value(QStringLiteral("kv_plexa_tuner.widgetContext[0].") + QLatin1String(member))
                .section(QLatin1Char(' '), 3, 3);
        };
        for (const char *member : thresholds)
            EXPECT_EQ(access(member).toStdString(), c.thresholdAccess) << member;
        EXPECT_EQ(access("fingerCap").toStdString(), c.fingerCapAccess);
        // The clock source is chosen by the middleware while it is AUTO.
        EXPECT_EQ(access("snsClkSource"), QStringLiteral("RO"));
        EXPECT_EQ(rows.value(QStringLiteral("kv_plexa_tuner.widgetContext[0].fingerTh")).section(QLatin1Char(' '), 4),
                  QStringLiteral("N"));
        EXPECT_EQ(rows.value(QStringLiteral("kv_plexa_tuner.widgetContext[0].onDebounce")).section(QLatin1Char(' '), 4),
                  QStringLiteral("Y"));
    }
}

TEST(KvTunerContext, GesturesGetAMaskAndAConfigurationEach)
{
    auto configuration = newConfiguration();
    addWidget(*configuration, Type::ZEDO_BUTTON);
    KvWidgetProperties &p = addWidget(*configuration, Type::ZEDO_TOUCHPAD)->properties();
    p.gestureEnable()->setValue(true);
    // These are switched off first so that the mask depends on the three flags set below and not
    // on defaults.
    for (KvPropertyBool *gesture : { p.gesture1fClickDragEnable(), p.gesture2fSingleClickEnable(),
                                     p.gesture1fScrollEnable(), p.gesture2fScrollEnable(), p.gesture1fEdgeSwipeEnable(),
                                     p.gesture1fFlickEnable(), p.gesture1fRotateEnable(), p.gesture2fZoomEnable() })
        gesture->setValue(false);
    p.gesture1fSingleClickEnable()->setValue(true);
    p.gesture1fDoubleClickEnable()->setValue(true);
    p.gestureFilteringEnable()->setValue(true);
    configuration->onWidgetLayoutChanged();
    // 0x8003 has bits 0, 1 and 15 set, as many bits as there are flags enabled above.
    EXPECT_EQ(KvGestureConfig::gestureMask(*configuration->widgetSet()->at(1)), 0x8003u);
    KvTunerContext tuner(configuration.get());
    ASSERT_NE(tuner.gestureConfigs(), nullptr);
    // The button brings no gesture configuration, so two widgets give one entry.
    EXPECT_EQ(tuner.gestureConfigs()->count(), 1);
    EXPECT_EQ(tuner.gestureConfigs()->elements().at(0)->size, 36u);
    KvDefineWriter writer(1000);
    tuner.writeMemberInitializers(writer, 4);
    EXPECT_TRUE(writer.text().contains(QStringLiteral("            .gestureEnableMask = 0x8003,\n")));
}
