/*
 * Supplies the tables that pair each enumeration value with a macro key and a translated display
 * text. Each accessor owns a function-local static table, hands it to filled() with its rows, and
 * returns a pointer to it. The rows are added on the first call only; later calls find the table
 * filled and return it unchanged. An enumeration with one table specialises instance(), while one
 * that needs two tables has a named free function for each. The pointers stay valid until the
 * statics are destroyed at program exit, and callers must not delete them.
 */
#include "plexa/model/KvEnumTable.h"

#include <initializer_list>

// Display texts are translated in the context of KvEnum's meta-object class name.
#define KV_ENUM_TEXT(text) QT_TRANSLATE_NOOP("orvia::plexa::KvEnum", text)

namespace orvia::plexa::common {

namespace {

// One table line in raw form. The text is still the untranslated source string, because
// KV_ENUM_TEXT only marks it for the translation tools; filled() does the lookup.
template<typename T> struct Row
{
    T value;
    const char *key;
    const char *text;
};

// Adds the rows when the table is still empty, in the order given, and returns the table.
template<typename T> KvEnumTable<T> *filled(KvEnumTable<T> &table, std::initializer_list<Row<T>> rows)
{
    // The check keeps repeated calls from adding the rows twice. It also means that the texts are
    // translated once, so they keep the language active at the first call.
    if (table.isEmpty()) {
        for (const Row<T> &row : rows)
            table.addItem(row.value, QString::fromLatin1(row.key), KvEnum::translate(row.text));
    }
    return &table;
}

using E = KvEnum;

} // namespace

// Keys and texts repeat here: the Zedo and Mibo buttons both have BUTTON_E and "Button", and the
// matrix buttons and touchpads are paired in the same way. Only the value tells such a pair apart,
// so a search by key or text cannot identify the widget type.
template<> KvEnumTable<E::WidgetType> *KvEnumTable<E::WidgetType>::instance()
{
    // Inside a member of the specialisation, the bare name KvEnumTable already means the table of
    // this enumeration, so no template argument is needed.
    static KvEnumTable table(QStringLiteral("KV_PLEXA_WD"));
    return filled(table,
                  {
                      { E::WidgetType::ZEDO_BUTTON, "BUTTON_E", KV_ENUM_TEXT("Button") },
                      { E::WidgetType::MIBO_BUTTON, "BUTTON_E", KV_ENUM_TEXT("Button") },
                      { E::WidgetType::LINEAR_SLIDER, "LINEAR_SLIDER_E", KV_ENUM_TEXT("Linear Slider") },
                      { E::WidgetType::RADIAL_SLIDER, "RADIAL_SLIDER_E", KV_ENUM_TEXT("Radial Slider") },
                      { E::WidgetType::ZEDO_MATRIX_BUTTONS, "MATRIX_BUTTON_E", KV_ENUM_TEXT("Matrix Buttons") },
                      { E::WidgetType::MIBO_MATRIX_BUTTONS, "MATRIX_BUTTON_E", KV_ENUM_TEXT("Matrix Buttons") },
                      { E::WidgetType::ZEDO_TOUCHPAD, "TOUCHPAD_E", KV_ENUM_TEXT("Touchpad") },
                      { E::WidgetType::MIBO_TOUCHPAD, "TOUCHPAD_E", KV_ENUM_TEXT("Touchpad") },
                      { E::WidgetType::PROXIMITY, "PROXIMITY_E", KV_ENUM_TEXT("Proximity") },
                  });
}

// The keys carry an _E ending that the enumerators lack: ZEDO goes with ZEDO_E. Neither name can
// stand in for the other.
template<> KvEnumTable<E::SensingMode> *KvEnumTable<E::SensingMode>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA_SENSE_METHOD"));
    return filled(table,
                  {
                      { E::SensingMode::ZEDO, "ZEDO_E", KV_ENUM_TEXT("Zedo (Self-cap)") },
                      { E::SensingMode::MIBO, "MIBO_E", KV_ENUM_TEXT("Mibo (Mutual-cap)") },
                  });
}

// These are the types that KvElectrode::typeOf() hands out: SELF for the Zedo mode, MUT_RX for a
// Mibo column and MUT_TX for a Mibo row.
template<> KvEnumTable<E::ElectrodeType> *KvEnumTable<E::ElectrodeType>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA_ELTD_TYPE"));
    return filled(table,
                  {
                      { E::ElectrodeType::SELF, "SELF_E", KV_ENUM_TEXT("Self-cap") },
                      { E::ElectrodeType::MUT_RX, "MUT_RX_E", KV_ENUM_TEXT("Mutual-cap Rx") },
                      { E::ElectrodeType::MUT_TX, "MUT_TX_E", KV_ENUM_TEXT("Mutual-cap Tx") },
                  });
}

// The keys are shortened or extended forms of the enumerators, such as DIS for DISABLE and HW_EN
// for HW, so they must be spelled out here and cannot be derived from the enumerator names.
template<> KvEnumTable<E::TuningMode> *KvEnumTable<E::TuningMode>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA_ZEDO_SS"));
    return filled(table,
                  {
                      { E::TuningMode::DISABLE, "DIS", KV_ENUM_TEXT("Manual tuning") },
                      { E::TuningMode::HW, "HW_EN", KV_ENUM_TEXT("Kalibra (Hardware parameters only)") },
                      { E::TuningMode::HWTH, "HWTH_EN", KV_ENUM_TEXT("Kalibra (Full Auto-Tune)") },
                  });
}

// A free function, because a template can have only one instance() specialisation per enumeration
// and ClockSource needs two tables with different rows.
KvEnumTable<E::ClockSource> *senseClockSourceTable()
{
    // Outside the class template the argument must be written out. AUTO is listed first although
    // its number, 128, is the highest: the table follows the order of the rows, not the numbers.
    static KvEnumTable<E::ClockSource> table(QStringLiteral("KV_PLEXA_CLK_SOURCE"));
    return filled(table,
                  {
                      { E::ClockSource::AUTO, "AUTO_MASK", KV_ENUM_TEXT("Auto") },
                      { E::ClockSource::DIRECT, "DIRECT", KV_ENUM_TEXT("Direct") },
                      { E::ClockSource::SSC6, "SSC6", KV_ENUM_TEXT("SSC6") },
                      { E::ClockSource::SSC7, "SSC7", KV_ENUM_TEXT("SSC7") },
                      { E::ClockSource::SSC9, "SSC9", KV_ENUM_TEXT("SSC9") },
                      { E::ClockSource::SSC10, "SSC10", KV_ENUM_TEXT("SSC10") },
                      { E::ClockSource::PRS8, "PRS8", KV_ENUM_TEXT("PRS8") },
                      { E::ClockSource::PRS12, "PRS12", KV_ENUM_TEXT("PRS12") },
                  });
}

// Offers the same sources as the sense clock table except PRS8 and PRS12. The two tables are
// separate objects, so a source meant for both must be added to both lists.
KvEnumTable<E::ClockSource> *txClockSourceTable()
{
    static KvEnumTable<E::ClockSource> table(QStringLiteral("KV_PLEXA_CLK_SOURCE"));
    return filled(table,
                  {
                      { E::ClockSource::AUTO, "AUTO_MASK", KV_ENUM_TEXT("Auto") },
                      { E::ClockSource::DIRECT, "DIRECT", KV_ENUM_TEXT("Direct") },
                      { E::ClockSource::SSC6, "SSC6", KV_ENUM_TEXT("SSC6") },
                      { E::ClockSource::SSC7, "SSC7", KV_ENUM_TEXT("SSC7") },
                      { E::ClockSource::SSC9, "SSC9", KV_ENUM_TEXT("SSC9") },
                      { E::ClockSource::SSC10, "SSC10", KV_ENUM_TEXT("SSC10") },
                  });
}

// The number behind each enumerator is the bit count itself, from 6 to 16. Zero is therefore no
// valid resolution, yet it is what KvEnum::fromKey() returns for an unknown name, and keyOf()
// turns it into an empty text.
template<> KvEnumTable<E::ScanResolution> *KvEnumTable<E::ScanResolution>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA"));
    return filled(table,
                  {
                      { E::ScanResolution::RES6BIT, "RES6BIT", KV_ENUM_TEXT("6 bits") },
                      { E::ScanResolution::RES7BIT, "RES7BIT", KV_ENUM_TEXT("7 bits") },
                      { E::ScanResolution::RES8BIT, "RES8BIT", KV_ENUM_TEXT("8 bits") },
                      { E::ScanResolution::RES9BIT, "RES9BIT", KV_ENUM_TEXT("9 bits") },
                      { E::ScanResolution::RES10BIT, "RES10BIT", KV_ENUM_TEXT("10 bits") },
                      { E::ScanResolution::RES11BIT, "RES11BIT", KV_ENUM_TEXT("11 bits") },
                      { E::ScanResolution::RES12BIT, "RES12BIT", KV_ENUM_TEXT("12 bits") },
                      { E::ScanResolution::RES13BIT, "RES13BIT", KV_ENUM_TEXT("13 bits") },
                      { E::ScanResolution::RES14BIT, "RES14BIT", KV_ENUM_TEXT("14 bits") },
                      { E::ScanResolution::RES15BIT, "RES15BIT", KV_ENUM_TEXT("15 bits") },
                      { E::ScanResolution::RES16BIT, "RES16BIT", KV_ENUM_TEXT("16 bits") },
                  });
}

// GROUND has the number 0, so it is also what KvEnum::fromKey() gives for a name it does not know.
template<> KvEnumTable<E::SensorConnection> *KvEnumTable<E::SensorConnection>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA_SNS_CONNECTION"));
    return filled(table,
                  {
                      { E::SensorConnection::GROUND, "GROUND", KV_ENUM_TEXT("Ground") },
                      { E::SensorConnection::HIGHZ, "HIGHZ", KV_ENUM_TEXT("High-Z") },
                      { E::SensorConnection::SHIELD, "SHIELD", KV_ENUM_TEXT("Shield") },
                  });
}

// Constructed with KV_PLEXA_IDAC, while the gain table below uses the longer KV_PLEXA_IDAC_GAIN;
// the two must not be mixed up.
template<> KvEnumTable<E::IdacConfig> *KvEnumTable<E::IdacConfig>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA_IDAC"));
    return filled(table,
                  {
                      { E::IdacConfig::SOURCING, "SOURCING", KV_ENUM_TEXT("IDAC sourcing") },
                      { E::IdacConfig::SINKING, "SINKING", KV_ENUM_TEXT("IDAC sinking") },
                  });
}

// The keys are plain digits equal to the enumerator's number, and the display text repeats that
// index. The enumerator names drop fractions: GAIN_37 is shown as 37.5 nA. A new gain needs its
// number, key and text index kept in step.
template<> KvEnumTable<E::IdacGain> *KvEnumTable<E::IdacGain>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA_IDAC_GAIN"));
    return filled(table,
                  {
                      { E::IdacGain::GAIN_37, "0", KV_ENUM_TEXT("Index 0 - 37.5 nA") },
                      { E::IdacGain::GAIN_75, "1", KV_ENUM_TEXT("Index 1 - 75 nA") },
                      { E::IdacGain::GAIN_300, "2", KV_ENUM_TEXT("Index 2 - 300 nA") },
                      { E::IdacGain::GAIN_600, "3", KV_ENUM_TEXT("Index 3 - 600 nA") },
                      { E::IdacGain::GAIN_2400, "4", KV_ENUM_TEXT("Index 4 - 2400 nA") },
                      { E::IdacGain::GAIN_4800, "5", KV_ENUM_TEXT("Index 5 - 4800 nA") },
                  });
}

// A key may begin with a digit, which a C++ enumerator may not, so DELAY_5NS goes with the key
// 5NS. The numbers are positions and not nanoseconds: 20 ns has the number 3.
template<> KvEnumTable<E::ShieldDelay> *KvEnumTable<E::ShieldDelay>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA_SH_DELAY"));
    return filled(table,
                  {
                      { E::ShieldDelay::DELAY_0NS, "0NS", KV_ENUM_TEXT("No delay") },
                      { E::ShieldDelay::DELAY_5NS, "5NS", KV_ENUM_TEXT("5 ns") },
                      { E::ShieldDelay::DELAY_10NS, "10NS", KV_ENUM_TEXT("10 ns") },
                      { E::ShieldDelay::DELAY_20NS, "20NS", KV_ENUM_TEXT("20 ns") },
                  });
}

// Has the same three levels as the shield switch table, but it is a separate enumeration, so a
// level added to one does not appear in the other.
template<> KvEnumTable<E::InitSwitchRes> *KvEnumTable<E::InitSwitchRes>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA_INIT_SW_RES"));
    return filled(table,
                  {
                      { E::InitSwitchRes::LOW, "LOW", KV_ENUM_TEXT("Low") },
                      { E::InitSwitchRes::MEDIUM, "MEDIUM", KV_ENUM_TEXT("Medium") },
                      { E::InitSwitchRes::HIGH, "HIGH", KV_ENUM_TEXT("High") },
                  });
}

// LOW_EMI comes last, with number 3, although its name suggests a place next to LOW; the first
// three rows keep the numbers they share with InitSwitchRes.
template<> KvEnumTable<E::ShieldSwitchRes> *KvEnumTable<E::ShieldSwitchRes>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA_SHIELD_SW_RES"));
    return filled(table,
                  {
                      { E::ShieldSwitchRes::LOW, "LOW", KV_ENUM_TEXT("Low") },
                      { E::ShieldSwitchRes::MEDIUM, "MEDIUM", KV_ENUM_TEXT("Medium") },
                      { E::ShieldSwitchRes::HIGH, "HIGH", KV_ENUM_TEXT("High") },
                      { E::ShieldSwitchRes::LOW_EMI, "LOW_EMI", KV_ENUM_TEXT("Low EMI") },
                  });
}

// Constructed with the bare KV_PLEXA, like the tables for resolution, sample size, centroid type,
// centroid multiplier and read mode. No key occurs in two of these tables, so a key still points
// to one setting.
template<> KvEnumTable<E::IirBaselineFilter> *KvEnumTable<E::IirBaselineFilter>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA"));
    return filled(table,
                  {
                      { E::IirBaselineFilter::STANDARD, "STANDARD", KV_ENUM_TEXT("Standard") },
                      { E::IirBaselineFilter::PERFORMANCE, "PERFORMANCE", KV_ENUM_TEXT("Performance") },
                  });
}

// Unlike the scan resolution, the number is not the amount it names: SAMPLE_2 is 0 and SAMPLE_4 is
// 1. Code that needs the sample count cannot cast the value to get it.
template<> KvEnumTable<E::AverageSampleSize> *KvEnumTable<E::AverageSampleSize>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA"));
    return filled(table,
                  {
                      { E::AverageSampleSize::SAMPLE_2, "SAMPLE_2", KV_ENUM_TEXT("2-sample") },
                      { E::AverageSampleSize::SAMPLE_4, "SAMPLE_4", KV_ENUM_TEXT("4-sample") },
                  });
}

// The numbers 0 and 1 only tell the two sizes apart; the grid size appears just in the names and
// texts.
template<> KvEnumTable<E::CentroidType> *KvEnumTable<E::CentroidType>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA"));
    return filled(table,
                  {
                      { E::CentroidType::ZEDO3X3, "ZEDO3X3", KV_ENUM_TEXT("3x3 centroid") },
                      { E::CentroidType::ZEDO5X5, "ZEDO5X5", KV_ENUM_TEXT("5x5 centroid") },
                  });
}

// The display texts equal the keys, yet they are marked and looked up like the others, so a
// translation can replace what is shown without touching the key.
template<> KvEnumTable<E::CentroidMultiplier> *KvEnumTable<E::CentroidMultiplier>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA"));
    return filled(table,
                  {
                      { E::CentroidMultiplier::SNS_NUM_MINUS_1, "SNS_NUM_MINUS_1", KV_ENUM_TEXT("SNS_NUM_MINUS_1") },
                      { E::CentroidMultiplier::SNS_NUM, "SNS_NUM", KV_ENUM_TEXT("SNS_NUM") },
                  });
}

// The current and voltage references share one enumeration and the same rows, but their tables are
// constructed with different texts, KV_PLEXA_IREF here and KV_PLEXA_VREF below. That is why each
// has a function of its own instead of instance().
KvEnumTable<E::ReferenceSource> *currentReferenceTable()
{
    static KvEnumTable<E::ReferenceSource> table(QStringLiteral("KV_PLEXA_IREF"));
    return filled(table,
                  {
                      { E::ReferenceSource::SRSS, "SRSS", KV_ENUM_TEXT("SRSS") },
                      { E::ReferenceSource::PASS, "PASS", KV_ENUM_TEXT("PASS") },
                  });
}

// Holds its own copy of the rows, so a new reference source has to be added here as well as in the
// current table if both should offer it.
KvEnumTable<E::ReferenceSource> *voltageReferenceTable()
{
    static KvEnumTable<E::ReferenceSource> table(QStringLiteral("KV_PLEXA_VREF"));
    return filled(table,
                  {
                      { E::ReferenceSource::SRSS, "SRSS", KV_ENUM_TEXT("SRSS") },
                      { E::ReferenceSource::PASS, "PASS", KV_ENUM_TEXT("PASS") },
                  });
}

// The keys are upper case while the enumerators are in mixed case: KvEnum::keyOf() gives "Async"
// and the key is "ASYNC". Since fromKey() compares exactly, passing it "SYNC" matches nothing and
// yields the value 0, which is Async.
template<> KvEnumTable<E::ReadMode> *KvEnumTable<E::ReadMode>::instance()
{
    static KvEnumTable table(QStringLiteral("KV_PLEXA"));
    return filled(table,
                  {
                      { E::ReadMode::Async, "ASYNC", KV_ENUM_TEXT("Asynchronized") },
                      { E::ReadMode::Sync, "SYNC", KV_ENUM_TEXT("Synchronized") },
                  });
}

} // namespace orvia::plexa::common
