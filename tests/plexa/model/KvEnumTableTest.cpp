/*
 * Checks the tables that tie each enum value to its name, macro key and display text, and the
 * conversions built on them. The expected tables are written out by hand and passed to
 * expectTable, which compares prefix, order and content and then looks each value up in both
 * directions. The remaining tests cover the edges: unknown names, values a table leaves out, items
 * carried in a QVariant, and direct key conversion through KvEnum. The tables are reached through
 * shared accessors, and the tests only read them.
 */
#include "plexa/model/KvEnumTable.h"

#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::common;

namespace {

// One expected row. The value is written out because it need not match the row's position: AUTO is
// 128 but stands at index 7 of the sense clock table, and the scan resolutions start at 6.
struct Item
{
    int value;
    const char *name;
    const char *key;
    const char *text;
};

// T is deduced from the table pointer, so tables from named functions and from instance() go
// through the same checks. The expected rows must be in the table's own order, since they are
// compared index by index.
template<typename T> void expectTable(KvEnumTable<T> *table, const char *prefix, std::vector<Item> expected)
{
    // Several tables use the plain prefix KV_PLEXA, so a failure there is pinned down by the
    // second trace, which adds the row's name.
    SCOPED_TRACE(prefix);
    EXPECT_EQ(table->prefix(), QLatin1String(prefix));
    const QVector<KvEnumItem> items = table->items();
    // A size mismatch has to stop here, before expected is indexed. ASSERT leaves just this
    // helper, so the tables after it are still checked.
    ASSERT_EQ(items.size(), int(expected.size()));
    for (int i = 0; i < items.size(); ++i) {
        const Item &e = expected[std::size_t(i)];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(items[i].value.toString(), QLatin1String(e.name));
        EXPECT_EQ(items[i].key, QLatin1String(e.key));
        EXPECT_EQ(items[i].text, QLatin1String(e.text));
        // The lookup goes by name because keys repeat within a table: ZEDO_BUTTON and MIBO_BUTTON
        // share the key BUTTON_E.
        EXPECT_EQ(int(table->valueOf(QLatin1String(e.name))), e.value);
        // A macro name is prefix, underscore and key. HWTH in the tuning table gives
        // KV_PLEXA_ZEDO_SS_HWTH_EN, built from the key and not from the enumerator's name.
        EXPECT_EQ(table->macroName(T(e.value)), QLatin1String(prefix) + QLatin1Char('_') + QLatin1String(e.key));
        EXPECT_EQ(table->text(T(e.value)), QLatin1String(e.text));
    }
}

} // namespace

TEST(KvEnumTable, TablesHoldTheirItemsInValueOrder)
{
    // The Zedo and Mibo variants of a widget share key and text, so both buttons give
    // KV_PLEXA_WD_BUTTON_E. The macro name alone cannot lead back to the widget type.
    expectTable(KvEnumTable<KvEnum::WidgetType>::instance(), "KV_PLEXA_WD",
                { { 0, "ZEDO_BUTTON", "BUTTON_E", "Button" },
                  { 1, "MIBO_BUTTON", "BUTTON_E", "Button" },
                  { 2, "LINEAR_SLIDER", "LINEAR_SLIDER_E", "Linear Slider" },
                  { 3, "RADIAL_SLIDER", "RADIAL_SLIDER_E", "Radial Slider" },
                  { 4, "ZEDO_MATRIX_BUTTONS", "MATRIX_BUTTON_E", "Matrix Buttons" },
                  { 5, "MIBO_MATRIX_BUTTONS", "MATRIX_BUTTON_E", "Matrix Buttons" },
                  { 6, "ZEDO_TOUCHPAD", "TOUCHPAD_E", "Touchpad" },
                  { 7, "MIBO_TOUCHPAD", "TOUCHPAD_E", "Touchpad" },
                  { 8, "PROXIMITY", "PROXIMITY_E", "Proximity" } });
    expectTable(KvEnumTable<KvEnum::SensingMode>::instance(), "KV_PLEXA_SENSE_METHOD",
                { { 0, "ZEDO", "ZEDO_E", "Zedo (Self-cap)" }, { 1, "MIBO", "MIBO_E", "Mibo (Mutual-cap)" } });
    expectTable(KvEnumTable<KvEnum::ElectrodeType>::instance(), "KV_PLEXA_ELTD_TYPE",
                { { 0, "SELF", "SELF_E", "Self-cap" },
                  { 1, "MUT_RX", "MUT_RX_E", "Mutual-cap Rx" },
                  { 2, "MUT_TX", "MUT_TX_E", "Mutual-cap Tx" } });
    expectTable(KvEnumTable<KvEnum::TuningMode>::instance(), "KV_PLEXA_ZEDO_SS",
                { { 0, "DISABLE", "DIS", "Manual tuning" },
                  { 1, "HW", "HW_EN", "Kalibra (Hardware parameters only)" },
                  { 2, "HWTH", "HWTH_EN", "Kalibra (Full Auto-Tune)" } });
    expectTable(senseClockSourceTable(), "KV_PLEXA_CLK_SOURCE",
                { { 0, "DIRECT", "DIRECT", "Direct" },
                  { 1, "SSC6", "SSC6", "SSC6" },
                  { 2, "SSC7", "SSC7", "SSC7" },
                  { 3, "SSC9", "SSC9", "SSC9" },
                  { 4, "SSC10", "SSC10", "SSC10" },
                  { 5, "PRS8", "PRS8", "PRS8" },
                  { 6, "PRS12", "PRS12", "PRS12" },
                  { 128, "AUTO", "AUTO_MASK", "Auto" } });
    // Same prefix and sources as the sense clock table but without PRS8 and PRS12. The lookup test
    // below relies on these two being absent.
    expectTable(txClockSourceTable(), "KV_PLEXA_CLK_SOURCE",
                { { 0, "DIRECT", "DIRECT", "Direct" },
                  { 1, "SSC6", "SSC6", "SSC6" },
                  { 2, "SSC7", "SSC7", "SSC7" },
                  { 3, "SSC9", "SSC9", "SSC9" },
                  { 4, "SSC10", "SSC10", "SSC10" },
                  { 128, "AUTO", "AUTO_MASK", "Auto" } });
    std::vector<Item> resolutions;
    static const char *names[] = { "RES6BIT",  "RES7BIT",  "RES8BIT",  "RES9BIT",  "RES10BIT", "RES11BIT",
                                   "RES12BIT", "RES13BIT", "RES14BIT", "RES15BIT", "RES16BIT" };
    static const char *texts[] = { "6 bits",  "7 bits",  "8 bits",  "9 bits",  "10 bits", "11 bits",
                                   "12 bits", "13 bits", "14 bits", "15 bits", "16 bits" };
    // Value and array index differ by 6: 6 bits is entry 0 and 16 bits is entry 10. Name and key
    // are the same string here, so the macro for 6 bits is KV_PLEXA_RES6BIT.
    for (int bits = 6; bits <= 16; ++bits)
        resolutions.push_back({ bits, names[bits - 6], names[bits - 6], texts[bits - 6] });
    expectTable(KvEnumTable<KvEnum::ScanResolution>::instance(), "KV_PLEXA", resolutions);
    expectTable(KvEnumTable<KvEnum::SensorConnection>::instance(), "KV_PLEXA_SNS_CONNECTION",
                { { 0, "GROUND", "GROUND", "Ground" },
                  { 1, "HIGHZ", "HIGHZ", "High-Z" },
                  { 2, "SHIELD", "SHIELD", "Shield" } });
    expectTable(KvEnumTable<KvEnum::IdacConfig>::instance(), "KV_PLEXA_IDAC",
                { { 0, "SOURCING", "SOURCING", "IDAC sourcing" }, { 1, "SINKING", "SINKING", "IDAC sinking" } });
    // The key is just the index digit, while the name carries the current, so the enumerator's
    // name cannot be used to form the macro.
    expectTable(KvEnumTable<KvEnum::IdacGain>::instance(), "KV_PLEXA_IDAC_GAIN",
                { { 0, "GAIN_37", "0", "Index 0 - 37.5 nA" },
                  { 1, "GAIN_75", "1", "Index 1 - 75 nA" },
                  { 2, "GAIN_300", "2", "Index 2 - 300 nA" },
                  { 3, "GAIN_600", "3", "Index 3 - 600 nA" },
                  { 4, "GAIN_2400", "4", "Index 4 - 2400 nA" },
                  { 5, "GAIN_4800", "5", "Index 5 - 4800 nA" } });
    expectTable(KvEnumTable<KvEnum::ShieldDelay>::instance(), "KV_PLEXA_SH_DELAY",
                { { 0, "DELAY_0NS", "0NS", "No delay" },
                  { 1, "DELAY_5NS", "5NS", "5 ns" },
                  { 2, "DELAY_10NS", "10NS", "10 ns" },
                  { 3, "DELAY_20NS", "20NS", "20 ns" } });
    expectTable(KvEnumTable<KvEnum::InitSwitchRes>::instance(), "KV_PLEXA_INIT_SW_RES",
                { { 0, "LOW", "LOW", "Low" }, { 1, "MEDIUM", "MEDIUM", "Medium" }, { 2, "HIGH", "HIGH", "High" } });
    expectTable(KvEnumTable<KvEnum::ShieldSwitchRes>::instance(), "KV_PLEXA_SHIELD_SW_RES",
                { { 0, "LOW", "LOW", "Low" },
                  { 1, "MEDIUM", "MEDIUM", "Medium" },
                  { 2, "HIGH", "HIGH", "High" },
                  { 3, "LOW_EMI", "LOW_EMI", "Low EMI" } });
    expectTable(KvEnumTable<KvEnum::IirBaselineFilter>::instance(), "KV_PLEXA",
                { { 0, "STANDARD", "STANDARD", "Standard" }, { 1, "PERFORMANCE", "PERFORMANCE", "Performance" } });
    expectTable(KvEnumTable<KvEnum::AverageSampleSize>::instance(), "KV_PLEXA",
                { { 0, "SAMPLE_2", "SAMPLE_2", "2-sample" }, { 1, "SAMPLE_4", "SAMPLE_4", "4-sample" } });
    expectTable(KvEnumTable<KvEnum::CentroidType>::instance(), "KV_PLEXA",
                { { 0, "ZEDO3X3", "ZEDO3X3", "3x3 centroid" }, { 1, "ZEDO5X5", "ZEDO5X5", "5x5 centroid" } });
    expectTable(
        KvEnumTable<KvEnum::CentroidMultiplier>::instance(), "KV_PLEXA",
        { { 0, "SNS_NUM_MINUS_1", "SNS_NUM_MINUS_1", "SNS_NUM_MINUS_1" }, { 1, "SNS_NUM", "SNS_NUM", "SNS_NUM" } });
    // The two reference tables have identical rows and differ in prefix, which is what separates
    // KV_PLEXA_IREF_SRSS from KV_PLEXA_VREF_SRSS.
    expectTable(currentReferenceTable(), "KV_PLEXA_IREF",
                { { 0, "SRSS", "SRSS", "SRSS" }, { 1, "PASS", "PASS", "PASS" } });
    expectTable(voltageReferenceTable(), "KV_PLEXA_VREF",
                { { 0, "SRSS", "SRSS", "SRSS" }, { 1, "PASS", "PASS", "PASS" } });
    // Names here are in mixed case and keys in upper case. As lookups are case-sensitive, Sync has
    // to be spelled as the enumerator and not as its key.
    expectTable(KvEnumTable<KvEnum::ReadMode>::instance(), "KV_PLEXA",
                { { 0, "Async", "ASYNC", "Asynchronized" }, { 1, "Sync", "SYNC", "Synchronized" } });
}

TEST(KvEnumTable, LooksUpNamesExactlyAndMissingValuesEmpty)
{
    auto *widgets = KvEnumTable<KvEnum::WidgetType>::instance();
    EXPECT_EQ(widgets->valueOf(QStringLiteral("zedo_button")), KvEnum::WidgetType::ZEDO_BUTTON);
    // An unknown name yields ZEDO_BUTTON, the value 0, with no sign of failure. This line shows
    // that case matters, since a lookup that ignored case would return PROXIMITY.
    EXPECT_EQ(widgets->valueOf(QStringLiteral("proximity")), KvEnum::WidgetType::ZEDO_BUTTON);
    EXPECT_EQ(widgets->valueOf(QStringLiteral("PROXIMITY")), KvEnum::WidgetType::PROXIMITY);

    auto *tx = txClockSourceTable();
    // PRS8 is a valid ClockSource but not a row of this table. Text and variant come back empty,
    // so a caller can tell a missing row by the invalid variant.
    EXPECT_TRUE(tx->text(KvEnum::ClockSource::PRS8).isEmpty());
    EXPECT_FALSE(tx->variant(KvEnum::ClockSource::PRS8).isValid());
    const KvEnumItem missing = tx->item(KvEnum::ClockSource::PRS12);
    EXPECT_FALSE(missing.value.isValid());
    EXPECT_TRUE(missing.key.isEmpty());
    EXPECT_TRUE(missing.text.isEmpty());
    // With no key to append, the macro name ends after the underscore. It is not an empty string,
    // so testing for emptiness does not reveal a missing row.
    EXPECT_EQ(tx->macroName(KvEnum::ClockSource::PRS8), QStringLiteral("KV_PLEXA_CLK_SOURCE_"));
    EXPECT_EQ(KvEnumTable<KvEnum::IdacGain>::instance()->macroName(KvEnum::IdacGain::GAIN_600),
              QStringLiteral("KV_PLEXA_IDAC_GAIN_3"));
}

TEST(KvEnumItem, TravelsInVariantsAndBuildsFromAVariantAlone)
{
    KvEnumItem::metaTypeId();
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<KvEnumItem>()), "orvia::plexa::common::KvEnumItem");
    // Built from a variant alone, the item takes the variant's string form as both key and text,
    // so it can be shown without a table.
    const KvEnumItem fromNumber(QVariant(2));
    EXPECT_EQ(fromNumber.value.toInt(), 2);
    EXPECT_EQ(fromNumber.key, QStringLiteral("2"));
    EXPECT_EQ(fromNumber.text, QStringLiteral("2"));
    // The item is stored in a QVariant and taken out again, which works because its type is
    // declared to Qt's meta-type system.
    const QVariant travelled = QVariant::fromValue(KvEnumItem(QVariant(QStringLiteral("v")), "k", "t"));
    EXPECT_EQ(travelled.value<KvEnumItem>().key, QStringLiteral("k"));
}

TEST(KvEnum, WidgetTypeAndElectrodeKindKeys)
{
    EXPECT_EQ(KvEnum::keyOf(KvEnum::WidgetType::MIBO_TOUCHPAD), QStringLiteral("MIBO_TOUCHPAD"));
    EXPECT_EQ(KvEnum::keyOf(KvEnum::ElectrodeKind::Column), QStringLiteral("Column"));
    EXPECT_EQ(KvEnum::fromKey<KvEnum::ElectrodeKind>(QStringLiteral("Row")), KvEnum::ElectrodeKind::Row);
    // Keys must match exactly. An unknown one falls back to a fixed enumerator, Sensor for this
    // enum and ZEDO_BUTTON for the widget types.
    EXPECT_EQ(KvEnum::fromKey<KvEnum::ElectrodeKind>(QStringLiteral("row")), KvEnum::ElectrodeKind::Sensor);
    // A key qualified with its scope counts as unknown too, although PROXIMITY alone is a widget
    // type.
    EXPECT_EQ(KvEnum::fromKey<KvEnum::WidgetType>(QStringLiteral("KvEnum::PROXIMITY")),
              KvEnum::WidgetType::ZEDO_BUTTON);
    // The opposite direction has no fallback value: a number without an enumerator gives an empty
    // key.
    EXPECT_TRUE(KvEnum::keyOf(static_cast<KvEnum::WidgetType>(42)).isEmpty());
}
