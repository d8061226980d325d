/*
 * Checks how the typed plexa properties take in values, signal changes and turn into display text
 * or generated code. A property holds a current value beside a default and a project value. Edits
 * enter through setVariantValue(), which can refuse them, while register readings enter through
 * setIntValue() under looser rules. A QSignalSpy on valueChanged, cleared or created just before
 * the step of interest, shows whether listeners would be told.
 */
#include "plexa/model/KvProperties.h"
#include "plexa/model/KvPropertyBool.h"
#include "plexa/model/KvPropertyClockSource.h"
#include "plexa/model/KvPropertyDouble.h"
#include "plexa/model/KvPropertyEnum.h"
#include "plexa/model/KvPropertyInt.h"
#include "plexa/model/KvPropertyString.h"
#include "plexa/model/KvPropertyStringList.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::common;

TEST(KvPropertyInt, IgnoresValuesOutsideItsRangeWithoutASignal)
{
    KvPropertyInt property(QStringLiteral("N"), QStringLiteral("n"), 128, nullptr);
    property.setRange(1, 128);
    QSignalSpy changed(&property, &KvProperty::valueChanged);
    // The rows share one property, so each starts from the value the previous row left. The second
    // "5" expects no signal because 5 replaces 5.
    const struct
    {
        QVariant input;
        // Return value of setVariantValue(). It is true even for 0 and 129, which the range 1 to
        // 128 keeps out; here just the invalid QVariant is reported as refused.
        bool accepted;
        unsigned value;
        int emitted;
    } cases[] = {
        { QVariant(0u), true, 128, 0 },
        { QVariant(129u), true, 128, 0 },
        { QVariant(QStringLiteral("5")), true, 5, 1 },
        { QVariant(QStringLiteral("5")), true, 5, 0 },
        { QVariant(QStringLiteral("abc")), true, 5, 0 }, // no number reads as 0, below the range
        { QVariant(QStringLiteral("-3")), true, 5, 0 },
        { QVariant(), false, 5, 0 },
        { QVariant(1u), true, 1, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toString().toStdString());
        changed.clear();
        EXPECT_EQ(property.setVariantValue(c.input), c.accepted);
        EXPECT_EQ(property.get(), c.value);
        EXPECT_EQ(changed.count(), c.emitted);
    }
    property.setIntValue(0); // register readings are not range-checked
    EXPECT_EQ(property.get(), 0u);
    EXPECT_EQ(property.codeText(), QStringLiteral("0u"));
    EXPECT_EQ(KvPropertyInt(QStringLiteral("X"), QString(), 0, nullptr).maximum(), 2147483647u);
}

TEST(KvPropertyInt, ProjectAndDefaultValues)
{
    KvPropertyInt property(QStringLiteral("N"), QString(), 10, nullptr);
    property.setValue(20);
    EXPECT_TRUE(property.isChanged());
    EXPECT_TRUE(property.isNotDefault());
    property.storeProjectValue();
    EXPECT_FALSE(property.isChanged());
    EXPECT_EQ(property.projectValueText(), QStringLiteral("20"));
    property.setValue(30);
    // Created after setValue(30), so it counts just the two restores: 30 to 20, then 20 to 10.
    QSignalSpy changed(&property, &KvProperty::valueChanged);
    property.restoreProjectValue();
    EXPECT_EQ(property.get(), 20u);
    property.restoreDefaultValue();
    EXPECT_EQ(property.get(), 10u);
    EXPECT_EQ(changed.count(), 2);
}

TEST(KvPropertyDouble, ScalesRoundsAndRefusesOutOfRangeAndNaN)
{
    KvPropertyDouble property(QStringLiteral("FINGER_CP"), QString(), 1.5, 1000.0, nullptr);
    // The limits are floats widened to double. 20.48f is about 20.4799995, slightly below 20.48,
    // so accepting the text "20.48" further down needs a range check that allows for float
    // precision; a plain double comparison would refuse it.
    property.setRange(double(0.02f), double(20.48f));
    EXPECT_EQ(property.intValue(), 1500u);
    EXPECT_EQ(property.codeText(), QStringLiteral("1500u"));
    QSignalSpy changed(&property, &KvProperty::valueChanged);
    // A reading is divided by the factor 1000, so 2500 becomes 2.5, and no signal is sent for it.
    property.setIntValue(2500);
    EXPECT_DOUBLE_EQ(property.get(), 2.5);
    EXPECT_EQ(changed.count(), 0);

    EXPECT_TRUE(property.setVariantValue(QStringLiteral("20.48")));
    EXPECT_TRUE(property.setVariantValue(QStringLiteral("0.02")));
    EXPECT_FALSE(property.setVariantValue(QStringLiteral("20.5")));
    EXPECT_FALSE(property.setVariantValue(QStringLiteral("abc")));
    EXPECT_FALSE(property.setVariantValue(QStringLiteral("nan")));
    EXPECT_FALSE(property.setVariantValue(QStringLiteral("inf")));
    EXPECT_DOUBLE_EQ(property.get(), 0.02);

    KvPropertyDouble wide(QStringLiteral("W"), QString(), 0, 1, nullptr);
    wide.setValue(1234567.8);
    // value() carries text with six significant digits, so 1234567.8 loses its tail, while
    // defaultValue() stays a real double.
    EXPECT_EQ(wide.value().toString(), QStringLiteral("1.23457e+06"));
    wide.setValue(0.1);
    EXPECT_EQ(wide.valueText(), QStringLiteral("0.1"));
    EXPECT_EQ(wide.defaultValue().type(), QVariant::Double);
}

TEST(KvPropertyBool, TextsAndCode)
{
    KvPropertyBool property(QStringLiteral("B"), QString(), false, nullptr);
    EXPECT_EQ(property.codeText(), QStringLiteral("KV_PLEXA_DISABLE"));
    EXPECT_EQ(property.valueText(), QStringLiteral("false"));
    EXPECT_TRUE(property.setVariantValue(QStringLiteral("true")));
    EXPECT_EQ(property.codeText(), QStringLiteral("KV_PLEXA_ENABLE"));
    EXPECT_EQ(property.intValue(), 1u);
    property.setIntValue(0);
    EXPECT_FALSE(property.get());
}

TEST(KvPropertyStringList, PadsToItsCountAndKeepsLongerLists)
{
    // With a count of 3, a single entry is repeated, so "40" fills all three places. Two entries
    // are topped up with the default 32, and empty text becomes three defaults. Longer lists are
    // not cut, and the gap in "40,,41" stays because it already counts as an entry.
    const struct
    {
        const char *text;
        const char *value;
    } cases[] = {
        { "40", "40,40,40" },     { "40,41", "40,41,32" }, { "", "32,32,32" },
        { "1,2,3,4", "1,2,3,4" }, { "40,,41", "40,,41" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        KvPropertyStringList property(QStringLiteral("IDAC0"), QString(), QStringLiteral("32"), nullptr);
        property.setCount(3);
        EXPECT_TRUE(property.setVariantValue(QString::fromLatin1(c.text)));
        EXPECT_EQ(property.value().toString(), QLatin1String(c.value));
        EXPECT_EQ(property.selectedItems().join(QLatin1Char(',')), QLatin1String(c.value));
    }
}

TEST(KvPropertyStringList, ResizingBringsStoredProjectEntriesBack)
{
    KvPropertyStringList property(QStringLiteral("IDAC0"), QString(), QStringLiteral("32"), nullptr);
    property.setCount(3);
    property.setVariantValue(QStringLiteral("40,41,42"));
    property.storeProjectValue();
    // Shrinking cuts the current value to "40". Growing again appends the default 32 instead of
    // the lost 41 and 42, but the project value was stored in full and shows its three entries
    // again.
    property.setCount(1);
    EXPECT_EQ(property.value().toString(), QStringLiteral("40"));
    property.setCount(3);
    EXPECT_EQ(property.value().toString(), QStringLiteral("40,32,32"));
    EXPECT_EQ(property.projectValue().toString(), QStringLiteral("40,41,42"));
    EXPECT_EQ(property.defaultValue().toString(), QStringLiteral("32,32,32"));
}

TEST(KvPropertyEnum, UnknownKeysSelectZeroAndTextsComeFromTheTable)
{
    KvPropertyEnum<KvEnum::IdacGain> gain(QStringLiteral("G"), QString(), KvEnum::IdacGain::GAIN_2400,
                                          KvEnumTable<KvEnum::IdacGain>::instance(), nullptr);
    EXPECT_EQ(gain.items().size(), 6);
    EXPECT_EQ(gain.value().toString(), QStringLiteral("GAIN_2400"));
    EXPECT_EQ(gain.valueText(), QStringLiteral("Index 4 - 2400 nA"));
    EXPECT_EQ(gain.codeText(), QStringLiteral("KV_PLEXA_IDAC_GAIN_4"));
    // Input is matched against key names, not indexes. "4" is the index of GAIN_2400 but not a
    // key, so the selection falls back to GAIN_37.
    EXPECT_TRUE(gain.setVariantValue(QStringLiteral("4")));
    EXPECT_EQ(gain.get(), KvEnum::IdacGain::GAIN_37);

    KvPropertyClockSource clock(QStringLiteral("C"), QString(), KvEnum::ClockSource::AUTO, senseClockSourceTable(),
                                nullptr);
    EXPECT_EQ(clock.items().last().text, QStringLiteral("Auto"));
    EXPECT_TRUE(clock.setVariantValue(QStringLiteral("HWTH")));
    EXPECT_EQ(clock.get(), KvEnum::ClockSource::DIRECT);
}

TEST(KvPropertyClockSource, AutoKeepsItsValueAndShowsTheReadSource)
{
    KvPropertyClockSource clock(QStringLiteral("C"), QString(), KvEnum::ClockSource::AUTO, senseClockSourceTable(),
                                nullptr);
    QSignalSpy changed(&clock, &KvProperty::valueChanged);
    // 0x81 is 0x80 plus 1, and 1 alone reads as SSC6 below. While AUTO is selected the reading
    // changes just the display text, so the user's choice survives. With DIRECT selected, the
    // reading 1 replaces the value and is signalled.
    clock.setIntValue(0x81);
    EXPECT_EQ(clock.get(), KvEnum::ClockSource::AUTO);
    EXPECT_EQ(clock.displayText(), QStringLiteral("SSC6"));
    EXPECT_EQ(changed.count(), 0);

    clock.setValue(KvEnum::ClockSource::DIRECT);
    changed.clear();
    clock.setIntValue(1);
    EXPECT_EQ(clock.get(), KvEnum::ClockSource::SSC6);
    EXPECT_EQ(changed.count(), 1);
}

TEST(KvProperty, ErrorsAreSeparatedByLineFeeds)
{
    KvPropertyString property(QStringLiteral("S"), QString(), QString(), nullptr);
    property.addError(QStringLiteral("one"));
    property.addError(QStringLiteral("two"));
    EXPECT_EQ(property.errorText(), QStringLiteral("one\ntwo"));
    property.clearError();
    EXPECT_TRUE(property.errorText().isEmpty());
}
