/*
 * Pins down the property sets of a configuration: their ids, names, defaults, ranges and groups,
 * and how a change in one property is announced. The first tests compare whole sets with tables,
 * so adding, removing or reordering a property means changing the table too. The later ones follow
 * a value through its life: it is set, refused or stored, then reset by assign() or announced by
 * the property, its set and the groups that list it. Some members are kept out of a set's list on
 * purpose, and the last tests check that they still work as members.
 */
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvPositionProperties.h"
#include "plexa/model/KvPropertyGroup.h"
#include "plexa/model/KvPropertyInt.h"
#include "plexa/model/KvPropertyString.h"
#include "plexa/model/KvSensor.h"
#include "plexa/model/KvSensorProperties.h"
#include "plexa/model/KvSensorSet.h"
#include "plexa/model/KvTunerProperties.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvZedoProperties.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia::plexa;
using namespace orvia::plexa::common;

namespace {

// One expected property. The limits are compared only when the property is a KvPropertyInt, so the
// zeros in rows for switches and named choices are just fillers.
struct Row
{
    const char *id;
    const char *name;
    const char *value; // the file text of the default
    unsigned minimum; // integers only
    unsigned maximum;
};

// As a maximum, 0 means that no upper limit was set, and expectRows() then expects 2147483647. A
// real maximum of 0 cannot be written in these tables.
constexpr unsigned kNoRange = 0;

// Checks ids, names, defaults and integer ranges of a set's property list, in order.
void expectRows(const KvProperties &set, const std::vector<Row> &rows)
{
    // The loop below indexes both lists with the same counter, so a different size must stop here.
    // ASSERT leaves only this helper; the calling test goes on with its next check.
    ASSERT_EQ(set.properties().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        const KvProperty *property = set.properties()[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(property->id(), QLatin1String(row.id));
        EXPECT_EQ(property->name(), QLatin1String(row.name));
        EXPECT_EQ(property->value().toString(), QLatin1String(row.value));
        // A new set has to hold the default as its project value too, otherwise an untouched
        // property would count as changed.
        EXPECT_EQ(property->projectValue().toString(), QLatin1String(row.value));
        // The cast gives null for other kinds of property, which skips the limits. For example,
        // REGULAR_IIR_RC_N is checked for 1 to 128, while the enum and switch rows end after the
        // value checks.
        if (const auto *integer = qobject_cast<const KvPropertyInt *>(property)) {
            EXPECT_EQ(integer->minimum(), row.minimum);
            EXPECT_EQ(integer->maximum(), row.maximum == kNoRange ? 2147483647u : row.maximum);
        }
    }
}

// Gives "title:count" for each group, such as "Mibo hardware parameters:1". The count shows when a
// property has moved between groups, but not which one it was.
QStringList groupTitles(const KvProperties &set)
{
    QStringList titles;
    for (const KvPropertyGroup *group : set.groups())
        titles << group->titleProperty()->name() + QStringLiteral(":%1").arg(group->properties().size());
    return titles;
}

} // namespace

TEST(KvGeneralProperties, PropertiesDefaultsRangesAndGroups)
{
    KvGeneralProperties set;
    EXPECT_EQ(set.id(), QStringLiteral("GeneralProperties"));
    EXPECT_EQ(set.titleProperty()->name(), QStringLiteral("General properties"));
    expectRows(set,
               {
                   { "REGULAR_RC_IIR_FILTER_EN", "Enable regular IIR filter", "false", 0, 0 },
                   { "REGULAR_IIR_RC_N", "Regular IIR filter raw count coefficient", "128", 1, 128 },
                   { "REGULAR_RC_MEDIAN_FILTER_EN", "Enable regular median filter", "false", 0, 0 },
                   { "REGULAR_RC_AVERAGE_FILTER_EN", "Enable regular average filter", "false", 0, 0 },
                   { "REGULAR_RC_AVERAGE_SAMPLE_SIZE", "Regular average filter sample size", "SAMPLE_4", 0, 0 },
                   { "PROX_RC_IIR_FILTER_EN", "Enable proximity IIR filter", "false", 0, 0 },
                   { "PROX_IIR_RC_N", "Proximity IIR filter raw count coefficient", "128", 1, 128 },
                   { "PROX_RC_MEDIAN_FILTER_EN", "Enable proximity median filter", "false", 0, 0 },
                   { "PROX_RC_AVERAGE_FILTER_EN", "Enable proximity average filter", "false", 0, 0 },
                   { "PROX_RC_AVERAGE_SAMPLE_SIZE", "Proximity average filter sample size", "SAMPLE_4", 0, 0 },
                   { "REGULAR_IIR_BL_N", "Regular widget baseline coefficient", "1", 1, 255 },
                   { "REGULAR_IIR_BL_TYPE", "Regular widget baseline type", "PERFORMANCE", 0, 0 },
                   { "PROX_IIR_BL_N", "Proximity widget baseline coefficient", "1", 1, 255 },
                   { "PROX_IIR_BL_TYPE", "Proximity widget baseline type", "PERFORMANCE", 0, 0 },
                   { "MULTI_FREQ_SCAN_EN", "Enable multi-frequency scan", "false", 0, 0 },
                   { "SENSOR_AUTO_RESET_EN", "Enable sensor auto-reset", "false", 0, 0 },
                   { "SLIDER_MULTIPLIER", "Slider centroid multiplier method", "SNS_NUM_MINUS_1", 0, 0 },
                   { "TOUCHPAD_MULTIPLIER", "Touchpad centroid multiplier method", "SNS_NUM_MINUS_1", 0, 0 },
                   { "BLOCK_ANALOG_WAKEUP_DELAY_US", "Analog wakeup delay", "25", 0, kNoRange },
                   { "VREF_SOURCE", "Voltage reference source", "SRSS", 0, 0 },
                   { "IREF_SOURCE", "Current reference source", "SRSS", 0, 0 },
                   { "PROX_TOUCH_COEFF", "Proximity touch coefficient", "300", 0, kNoRange },
                   { "NUM_CENTROIDS", "Number of reported centroids", "1", 0, kNoRange },
               });
    // The groups hold 5 + 5 + 4 + 8 = 22 properties while the set lists 23, so one property is in
    // the list without belonging to a group.
    EXPECT_EQ(
        groupTitles(set),
        QStringList({ "Regular widget raw count filter parameters:5", "Proximity widget raw count filter parameters:5",
                      "Baseline IIR filter parameters:4", "Advanced parameters:8" }));
    set.vrefSource()->setValue(KvEnum::ReferenceSource::PASS);
    set.irefSource()->setValue(KvEnum::ReferenceSource::PASS);
    // codeText() is the name written for generated code and differs from the file text in the
    // tables: the default "SAMPLE_4" becomes "KV_PLEXA_SAMPLE_4".
    EXPECT_EQ(set.vrefSource()->codeText(), QStringLiteral("KV_PLEXA_VREF_PASS"));
    EXPECT_EQ(set.irefSource()->codeText(), QStringLiteral("KV_PLEXA_IREF_PASS"));
    EXPECT_EQ(set.regularRcAverageSampleSize()->codeText(), QStringLiteral("KV_PLEXA_SAMPLE_4"));
}

TEST(KvZedoProperties, PropertiesDefaultsRangesAndGroups)
{
    KvZedoProperties set;
    EXPECT_EQ(set.id(), QStringLiteral("ZedoProperties"));
    expectRows(set,
               {
                   { "ZEDO_AUTOTUNE", "Zedo Tuning Mode", "HWTH", 0, 0 },
                   { "ZEDO_MOD_CLK_DIVIDER", "Zedo modulator clock divider", "2", 1, 255 },
                   { "ZEDO_INACTIVE_SNS_CONNECTION", "Zedo Inactive sensor connection", "GROUND", 0, 0 },
                   { "ZEDO_CHARGE_TRANSFER", "Zedo IDAC sensing configuration", "SOURCING", 0, 0 },
                   { "ZEDO_IDAC_ROW_COL_ALIGN_EN", "Align IDAC rows and columns", "true", 0, 0 },
                   { "ZEDO_IDAC_AUTOCAL_EN", "Enable Zedo IDAC auto-calibration", "true", 0, 0 },
                   { "ZEDO_IDAC_AUTOGAIN_EN", "Enable Zedo IDAC Gain Auto", "true", 0, 0 },
                   { "ZEDO_IDAC_GAIN_INIT_INDEX", "Zedo IDAC Gain Auto default index", "GAIN_2400", 0, 0 },
                   { "ZEDO_IDAC_MIN", "Zedo IDAC minimal value", "20", 0, kNoRange },
                   { "ZEDO_IDAC_COMP_EN", "Enable compensation IDAC", "true", 0, 0 },
                   { "ZEDO_RAWCOUNT_CAL_LEVEL", "Zedo raw count calibration level", "85", 0, kNoRange },
                   { "ZEDO_VREF_CUSTOM", "Specify custom Zedo reference voltage", "false", 0, 0 },
                   { "ZEDO_VREF", "Zedo reference voltage (mV)", "1219", 0, kNoRange },
                   { "ZEDO_SHIELD_EN", "Enable Zedo shield electrode", "false", 0, 0 },
                   { "ZEDO_SHIELD_TANK_EN", "Enable Zedo shield tank electrode", "false", 0, 0 },
                   { "ZEDO_SHIELD_DELAY", "Zedo shield delay", "DELAY_0NS", 0, 0 },
                   { "ZEDO_TOTAL_SHIELD_COUNT", "Total shield count", "1", 0, kNoRange },
                   { "ZEDO_INIT_SWITCH_RES", "Zedo init switch resistance", "MEDIUM", 0, 0 },
                   { "ZEDO_SHIELD_SWITCH_RES", "Zedo shield switch resistance", "MEDIUM", 0, 0 },
                   { "ZEDO_FINE_INIT_TIME", "Zedo fine initialization time", "10", 0, kNoRange },
                   { "ZEDO_CALIBRATION_ERROR", "Zedo calibration error", "10", 0, kNoRange },
                   { "ZEDO_R_CONST", "Sensor resistance in series used by Kalibra", "1000", 0, kNoRange },
                   { "ZEDO_MFS_DIVIDER_OFFSET_F1", "Zedo MFS divider offset F1", "1", 0, kNoRange },
                   { "ZEDO_MFS_DIVIDER_OFFSET_F2", "Zedo MFS divider offset F2", "2", 0, kNoRange },
               });
    // Here 2 + 11 + 4 + 7 = 24 equals the number of rows above, unlike in the general set.
    EXPECT_EQ(groupTitles(set),
              QStringList({ "Zedo hardware parameters:2", "Zedo general parameters:11", "Zedo shield parameters:4",
                            "Zedo advanced parameters:7" }));
    EXPECT_EQ(set.autotune()->codeText(), QStringLiteral("KV_PLEXA_ZEDO_SS_HWTH_EN"));
    // Integers are written with the unsigned suffix, so the default 2 becomes "2u".
    EXPECT_EQ(set.modClkDivider()->codeText(), QStringLiteral("2u"));
    // Full tuning counts as enabled too, while "HW" is enabled without being full. "HWTH_EN" comes
    // right after "HWTH" on the same object, so its two false results also show that this text
    // does not leave the earlier mode in place.
    const struct
    {
        const char *mode;
        bool full;
        bool enabled;
    } modes[]
        = { { "DISABLE", false, false }, { "HW", false, true }, { "HWTH", true, true }, { "HWTH_EN", false, false } };
    for (const auto &m : modes) {
        SCOPED_TRACE(m.mode);
        set.autotune()->setVariantValue(QString::fromLatin1(m.mode));
        EXPECT_EQ(set.isKalibraFull(), m.full);
        EXPECT_EQ(set.isKalibraEnabled(), m.enabled);
    }
}

TEST(KvMiboProperties, PropertiesDefaultsChoicesAndGroups)
{
    KvMiboProperties set;
    EXPECT_EQ(set.id(), QStringLiteral("MiboProperties"));
    expectRows(set,
               {
                   { "MIBO_MOD_CLK_DIVIDER", "Mibo modulator clock divider", "2", 1, 255 },
                   { "MIBO_MAX_FINGERS", "Number of reported fingers", "3", 0, kNoRange },
                   { "MIBO_IDAC_GAIN_INIT_INDEX", "Mibo IDAC Gain Auto default index", "GAIN_300", 0, 0 },
                   { "MIBO_IDAC_AUTOCAL_EN", "Enable Mibo IDAC auto-calibration", "true", 0, 0 },
                   { "MIBO_RAWCOUNT_CAL_LEVEL", "Mibo raw count calibration level", "40", 0, kNoRange },
                   { "MIBO_INIT_SWITCH_RES", "Mibo init switch resistance", "MEDIUM", 0, 0 },
                   { "MIBO_SCAN_SWITCH_RES", "Mibo scan switch resistance", "LOW", 0, 0 },
                   { "MIBO_INIT_SHIELD_SWITCH_RES", "Mibo init shield switch resistance", "MEDIUM", 0, 0 },
                   { "MIBO_SCAN_SHIELD_SWITCH_RES", "Mibo scan shield switch resistance", "LOW", 0, 0 },
                   { "MIBO_FINE_INIT_TIME", "Mibo fine initialization time", "10", 0, kNoRange },
                   { "MIBO_CALIBRATION_ERROR", "Mibo calibration error", "20", 0, kNoRange },
                   { "MIBO_MFS_DIVIDER_OFFSET_F1", "Mibo MFS divider offset F1", "1", 0, kNoRange },
                   { "MIBO_MFS_DIVIDER_OFFSET_F2", "Mibo MFS divider offset F2", "2", 0, kNoRange },
               });
    EXPECT_EQ(groupTitles(set),
              QStringList({ "Mibo hardware parameters:1", "Mibo general parameters:4", "Mibo advanced parameters:8" }));
    const QVector<KvEnumItem> fingers = set.maxFingers()->items();
    // Asserted because the loop reads entries 0 to 2. Entry i stands for i + 1 fingers, so there
    // is no choice for zero.
    ASSERT_EQ(fingers.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fingers[i].value.toInt(), i + 1);
        EXPECT_EQ(fingers[i].text, QString::number(i + 1));
    }
    QSignalSpy changed(set.maxFingers(), &KvProperty::valueChanged);
    // The choices do not limit the value: 4 is not among them, yet it is stored and announced
    // once.
    set.maxFingers()->setValue(4);
    EXPECT_EQ(set.maxFingers()->get(), 4u);
    EXPECT_EQ(changed.count(), 1);

    // The same text gives 3 on the shield property and 0 on the other one, so neither the text nor
    // its number may be carried over between the two.
    set.scanShieldSwitchRes()->setVariantValue(QStringLiteral("LOW_EMI"));
    EXPECT_EQ(int(set.scanShieldSwitchRes()->get()), 3);
    set.scanSwitchRes()->setVariantValue(QStringLiteral("LOW_EMI"));
    EXPECT_EQ(int(set.scanSwitchRes()->get()), 0);
}

TEST(KvPropertySets, DividersAcceptOnlyOneTo255)
{
    KvZedoProperties zedo;
    KvMiboProperties mibo;
    for (KvPropertyInt *divider : { zedo.modClkDivider(), mibo.modClkDivider() }) {
        SCOPED_TRACE(divider->id().toStdString());
        // The values just outside each end. A refused value leaves the default 2 in place instead
        // of being moved to the nearest limit.
        for (const char *refused : { "0", "256" }) {
            divider->setVariantValue(QString::fromLatin1(refused));
            EXPECT_EQ(divider->get(), 2u);
        }
        // The spy starts after the refused values, so it counts only the two accepted ones, 255
        // and 1, which are also the two ends of the range.
        QSignalSpy changed(divider, &KvProperty::valueChanged);
        divider->setValue(255);
        divider->setValue(1);
        EXPECT_EQ(divider->get(), 1u);
        EXPECT_EQ(changed.count(), 2);
    }
}

TEST(KvPropertySets, AssignRestoresDefaultsWithoutSignals)
{
    KvZedoProperties zedo;
    // Moves the value, the project value and the range away from their defaults. The default 2
    // lies outside the new range 5 to 10, so assign() has to bring back the range as well as the
    // value.
    zedo.modClkDivider()->setValue(9);
    zedo.modClkDivider()->storeProjectValue();
    zedo.modClkDivider()->setRange(5, 10);
    zedo.autotune()->setValue(KvEnum::TuningMode::DISABLE);
    zedo.mfsDividerOffsetF1()->setVisible(false);
    QSignalSpy zedoChanged(&zedo, &KvProperties::propertyValueChanged);
    zedo.assign(KvZedoProperties());
    EXPECT_EQ(zedoChanged.count(), 0);
    EXPECT_EQ(zedo.modClkDivider()->get(), 2u);
    EXPECT_EQ(zedo.modClkDivider()->projectGet(), 2u);
    EXPECT_EQ(zedo.modClkDivider()->minimum(), 1u);
    EXPECT_EQ(zedo.modClkDivider()->maximum(), 255u);
    // Visibility is not part of what assign() copies: the property was hidden before and stays
    // hidden, although it is visible in a new set.
    EXPECT_FALSE(zedo.mfsDividerOffsetF1()->isVisible());
    // Value and project value must be reset together. If only the value went back to 2, the stored
    // 9 would make the divider look changed.
    for (const KvProperty *property : zedo.properties())
        EXPECT_FALSE(property->isChanged()) << property->id().toStdString();

    KvMiboProperties mibo;
    mibo.maxFingers()->setValue(1);
    mibo.assign(KvMiboProperties());
    // The list of choices has to survive the copy, because an editor would otherwise have nothing
    // to offer.
    EXPECT_EQ(mibo.maxFingers()->items().size(), 3);
    EXPECT_EQ(mibo.maxFingers()->get(), 3u);

    KvGeneralProperties general;
    general.numCentroids()->setValue(5);
    QSignalSpy generalChanged(&general, &KvProperties::propertyValueChanged);
    general.assign(KvGeneralProperties());
    EXPECT_EQ(general.numCentroids()->get(), 1u);
    EXPECT_EQ(generalChanged.count(), 0);
}

TEST(KvPropertySets, MultiFrequencyScanShowsTheDividerOffsets)
{
    KvConfiguration configuration(2, 0);
    // True comes first, then false on the same configuration, so the offsets are seen to appear
    // and also to go away again.
    for (bool multiFrequency : { true, false }) {
        configuration.generalProperties()->multiFreqScanEn()->setValue(multiFrequency);
        // Visibility is worked out in updateProperties() from the configuration passed in, so both
        // sets are updated after the switch is changed.
        configuration.zedoProperties()->updateProperties(configuration, false);
        configuration.miboProperties()->updateProperties(configuration, false);
        for (KvPropertyInt *offset : { configuration.zedoProperties()->mfsDividerOffsetF1(),
                                       configuration.zedoProperties()->mfsDividerOffsetF2(),
                                       configuration.miboProperties()->mfsDividerOffsetF1(),
                                       configuration.miboProperties()->mfsDividerOffsetF2() })
            EXPECT_EQ(offset->isVisible(), multiFrequency);
        // A property that does not depend on the scan mode must stay visible in both rounds.
        EXPECT_TRUE(configuration.zedoProperties()->autotune()->isVisible());
    }
}

TEST(KvProperties, GroupsListAndAnnounceThroughTheOwner)
{
    KvGeneralProperties set;
    // The first group holds the regular filter parameters, including the IIR switch changed below.
    // A property from another group would leave this group's spy at zero.
    KvPropertyGroup *group = set.groups().front();
    EXPECT_EQ(group->id(), set.id());
    QSignalSpy ownerChanged(&set, &KvProperties::propertyValueChanged);
    QSignalSpy groupChanged(group, &KvProperties::propertyValueChanged);
    set.regularRcIirFilterEn()->setValue(true);
    // The set and its group each announce the change once; listing the property in both must not
    // lead to a second signal from the set.
    EXPECT_EQ(ownerChanged.count(), 1);
    EXPECT_EQ(groupChanged.count(), 1);
    EXPECT_EQ(set.findProperty(QStringLiteral("NUM_CENTROIDS")), set.numCentroids());
    // Ids are compared with case, so a lower-case spelling finds nothing and the result is null.
    EXPECT_EQ(set.findProperty(QStringLiteral("num_centroids")), nullptr);

    QSignalSpy stored(&set, &KvProperties::proValuesStored);
    set.storeProjectValues();
    EXPECT_EQ(stored.count(), 1);
    // Removes the signal from the IIR switch, so that the next count contains only what
    // onConfigLoaded() sends.
    ownerChanged.clear();
    set.onConfigLoaded();
    // Loading announces each of the 23 listed properties once, though no value is altered here.
    // Receivers must cope with a signal that brings the same value again.
    EXPECT_EQ(ownerChanged.count(), 23);
}

// A set hears of a change before the property's own receivers, whether it owns the property or only lists it, and
// hears nothing while the property or the set is blocked; a set that ends before a property it only lists is never
// told again.
// A sensor's display groups are built when first asked for; they then list and announce as groups built at once.
TEST(KvProperties, GroupsBuiltOnFirstUseListAndAnnounceTheirProperties)
{
    KvWidget widget(KvEnum::WidgetType::ZEDO_BUTTON);
    KvSensorProperties &set = widget.sensors().at(0)->properties();
    QStringList ids;
    for (const KvProperty *property : set.properties())
        ids << property->id();
    EXPECT_EQ(ids,
              QStringList({ "IDAC0", "IDAC1", "IDAC2", "RAW0", "RAW1", "RAW2", "BSLN0", "BSLN1", "BSLN2", "DIFF",
                            "STATUS", "NEG_BSLN_RST_CNT", "BSLN_EXT" }));
    // This has to run before groupTitles(), which calls groups() and so builds the groups.
    EXPECT_TRUE(set.findChildren<KvPropertyGroup *>().isEmpty());

    EXPECT_EQ(groupTitles(set),
              QStringList({ "Sensing parameters:3", "Raw values:3", "Bsln values:3", "Runtime data:4" }));
    // The groups are children of the set, made in the order in which they are listed;
    // findChildren() returns them in that same order.
    const QList<KvPropertyGroup *> children = set.findChildren<KvPropertyGroup *>();
    EXPECT_EQ(set.groups(), std::vector<KvPropertyGroup *>(children.begin(), children.end()));
    KvPropertyGroup *raw = set.groups()[1];
    EXPECT_EQ(raw->properties().front(), set.rawCount(0));
    QSignalSpy ownerChanged(&set, &KvProperties::propertyValueChanged);
    QSignalSpy groupChanged(raw, &KvProperties::propertyValueChanged);
    // The third raw value belongs to the group at index 1. One signal from each side shows that
    // groups built late are connected once, not twice.
    set.rawCount(2)->setValue(7);
    EXPECT_EQ(ownerChanged.count(), 1);
    EXPECT_EQ(groupChanged.count(), 1);
}

TEST(KvProperties, AnnouncesChangesOfOwnedAndListedProperties)
{
    // Crosses ownership with blocking. Blocking the property silences both sides, while blocking
    // the set silences only the set: the property's own receivers still hear the change.
    const struct
    {
        const char *name;
        bool ownedBySet;
        bool blockProperty;
        bool blockSet;
        int setAnnouncements;
        int propertyAnnouncements;
    } cases[] = {
        { "owned", true, false, false, 1, 1 },
        { "listed only", false, false, false, 1, 1 },
        { "owned, property blocked", true, true, false, 0, 0 },
        { "listed only, property blocked", false, true, false, 0, 0 },
        { "owned, set blocked", true, false, true, 0, 1 },
        { "listed only, set blocked", false, false, true, 0, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the set, so it is destroyed after it. It is the parent of a property
        // that is only listed, which lets that property outlive the set.
        QObject elsewhere;
        auto set = std::make_unique<KvProperties>(QStringLiteral("Set"), QStringLiteral("Set"), nullptr);
        // With the set as parent, the property is deleted along with it; otherwise it belongs to
        // the outer object and addProperty() merely lists it.
        auto *property = new KvPropertyInt(QStringLiteral("N"), QStringLiteral("N"), 0,
                                           c.ownedBySet ? static_cast<QObject *>(set.get()) : &elsewhere);
        set->addProperty(property);
        QStringList heard;
        QObject::connect(set.get(), &KvProperties::propertyValueChanged, [&heard] { heard << "set"; });
        QObject::connect(property, &KvProperty::valueChanged, [&heard] { heard << "property"; });
        {
            // A QSignalBlocker on a null pointer does nothing, so one block serves the six cases.
            // The inner scope lifts the blocking before the results are checked.
            const QSignalBlocker propertyBlocker(c.blockProperty ? static_cast<QObject *>(property) : nullptr);
            const QSignalBlocker setBlocker(c.blockSet ? static_cast<QObject *>(set.get()) : nullptr);
            property->setValue(7);
        }
        EXPECT_EQ(heard.count(QStringLiteral("set")), c.setAnnouncements);
        EXPECT_EQ(heard.count(QStringLiteral("property")), c.propertyAnnouncements);
        // The order can be compared only when both were heard. The set must come first, so that a
        // receiver of the property finds the set already informed.
        if (c.setAnnouncements > 0 && c.propertyAnnouncements > 0) {
            EXPECT_EQ(heard, QStringList({ "set", "property" }));
        }
        // An owned property is gone once the set is, so only the listed one can be tried. Setting
        // 8 after the set has ended must not reach the dead set, and the value must still be
        // stored.
        if (!c.ownedBySet) {
            set.reset();
            property->setValue(8);
            EXPECT_EQ(property->get(), 8u);
        }
    }
}

TEST(KvProperties, TitlePropertyNamesTheSetAndIsReadOnly)
{
    KvProperties set(QStringLiteral("SetId"), QStringLiteral("Set title"), nullptr);
    KvPropertyString *title = set.titleProperty();
    ASSERT_NE(title, nullptr);
    // Asking again returns the same object rather than a new one, and the set is its parent, so
    // callers must not delete it.
    EXPECT_EQ(set.titleProperty(), title);
    EXPECT_EQ(title->id(), QStringLiteral("SetId"));
    EXPECT_EQ(title->name(), QStringLiteral("Set title"));
    EXPECT_FALSE(title->isEditable());
    EXPECT_EQ(title->parent(), &set);
    EXPECT_EQ(set.id(), QStringLiteral("SetId"));
}

TEST(KvTunerProperties, ListsSevenAndKeepsTwoAsMembers)
{
    KvTunerProperties set;
    QStringList ids;
    for (const KvProperty *property : set.properties())
        ids << property->id();
    EXPECT_EQ(
        ids, QStringList({ "CONFIG_ID", "DEVICE_ID", "HW_CLOCK", "TUNER_CMD", "SCAN_COUNTER", "STATUS", "TUNER_CNT" }));
    // These two exist as members but are not in the list, so a search by id returns null and code
    // that walks properties() never meets them.
    EXPECT_EQ(set.findProperty(QStringLiteral("TUNER_ST")), nullptr);
    EXPECT_EQ(set.findProperty(QStringLiteral("READ_MODE")), nullptr);
    EXPECT_EQ(set.readMode()->get(), KvEnum::ReadMode::Sync);
    EXPECT_EQ(set.readMode()->codeText(), QStringLiteral("KV_PLEXA_SYNC"));

    KvConfiguration configuration(2, 0);
    set.updateProperties(configuration, false);
    // Hidden and read-only are separate states: the command is hidden here but can still be
    // edited.
    EXPECT_FALSE(set.tunerCmd()->isVisible());
    EXPECT_TRUE(set.tunerCmd()->isEditable());
    EXPECT_TRUE(set.deviceId()->isEditable());
    EXPECT_TRUE(set.hwClock()->isVisible());
    // tunerSt is checked with the listed ones, because updateProperties() must also cover a member
    // that is not in the list.
    for (KvPropertyInt *readOnly : { set.configId(), set.tunerSt(), set.scanCounter(), set.status(), set.tunerCnt() }) {
        EXPECT_TRUE(readOnly->isVisible());
        EXPECT_FALSE(readOnly->isEditable());
    }
    // The read mode is not in properties(), so an assign() that copied only the listed properties
    // would leave it at Async.
    set.readMode()->setValue(KvEnum::ReadMode::Async);
    set.assign(KvTunerProperties());
    EXPECT_EQ(set.readMode()->get(), KvEnum::ReadMode::Sync);
}

TEST(KvPositionProperties, FourReadOnlyMembersAndNoList)
{
    KvPositionProperties set(nullptr, 3, nullptr);
    // With an empty list, nothing that works through properties() touches the four values; they
    // are reached by their accessors alone.
    EXPECT_TRUE(set.properties().empty());
    EXPECT_EQ(set.index(), 3);
    const QStringList ids = { "X", "Y", "Z", "ID" };
    // Steps through the ids alongside the members, so both lists must stay in the order X, Y, Z,
    // ID.
    int i = 0;
    for (KvPropertyInt *member : { set.x(), set.y(), set.z(), set.touchId() }) {
        EXPECT_EQ(member->id(), ids[i++]);
        EXPECT_EQ(member->get(), 0u);
        EXPECT_FALSE(member->isEditable());
        EXPECT_EQ(set.findProperty(member->id()), nullptr);
    }
}
