/*
 * Settings pages are built on a configuration and checked in both directions: a control is changed
 * and the property read, or a property is set and the control read. Controls are found by object
 * name and properties by their key. The pages take up the configuration's values when its load is
 * announced, so the cases call announceLoad before they work with the controls. Changes to the
 * widget set reach a page through onWidgetLayoutChanged, not through the removal or addition
 * itself. The pages are never shown, so visibility and focus are tested by other means than in a
 * real window.
 */
#include "plexa/model/KvPinModel.h"
#include "plexa/ui/KvGeneralTab.h"
#include "plexa/ui/KvMiboTab.h"
#include "plexa/ui/KvZedoTab.h"
#include "tests/plexa/ui/KvUiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::test;

namespace {

// Looks below the given page only, so two pages may use the same object name. The type must match
// as well as the name. A miss is reported with the name and returns null, which does not end the
// test by itself.
template<typename T> T *control(QWidget &page, const char *name)
{
    T *found = page.findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Visible to the page itself: the page is never shown, so isVisible would always be false.
bool shown(QWidget *widget)
{
    return !widget->isHidden();
}

} // namespace

TEST(KvTabBindings, ControlsAndPropertiesFollowEachOther)
{
    auto configuration = makeConfiguration({ WidgetType::ZEDO_BUTTON });
    plexa::tool::KvZedoTab page(configuration.get());
    announceLoad(*configuration);
    // Loading is no edit, so the flag is cleared here; that it is set at the end then comes from
    // the changes made below.
    configuration->setModified(false);

    // Check box: both ways.
    auto *autoCal = control<QCheckBox>(page, "checkBoxIdacAutoCalibrate");
    plexa::common::KvProperty *autoCalProperty = zedoProperty(*configuration, "ZEDO_IDAC_AUTOCAL_EN");
    ASSERT_EQ(autoCal->isChecked(), autoCalProperty->value().toBool());
    // Each step inverts the present state instead of writing a fixed one, because setting a check
    // box or group box to the state it already has emits no signal and would test nothing.
    autoCal->setChecked(!autoCal->isChecked());
    EXPECT_EQ(autoCalProperty->value().toBool(), autoCal->isChecked());
    autoCalProperty->setVariantValue(!autoCalProperty->value().toBool());
    EXPECT_EQ(autoCal->isChecked(), autoCalProperty->value().toBool());

    // Combo box: filled from the items, writes the item's value rather than its text.
    auto *delay = control<QComboBox>(page, "comboBoxShieldDelay");
    plexa::common::KvProperty *delayProperty = zedoProperty(*configuration, "ZEDO_SHIELD_DELAY");
    ASSERT_EQ(delay->count(), delayProperty->items().size());
    // Entry 2 is chosen by the control and entry 1 by the property, so neither direction can pass
    // on what the other has left behind.
    delay->setCurrentIndex(2);
    EXPECT_EQ(delayProperty->value(), delayProperty->items().at(2).value);
    delayProperty->setVariantValue(delayProperty->items().at(1).value);
    EXPECT_EQ(delay->currentIndex(), 1);

    // Group box and spin box.
    auto *shield = control<QGroupBox>(page, "groupBoxShieldEnable");
    plexa::common::KvProperty *shieldProperty = zedoProperty(*configuration, "ZEDO_SHIELD_EN");
    shield->setChecked(!shieldProperty->value().toBool());
    EXPECT_EQ(shieldProperty->value().toBool(), shield->isChecked());
    auto *count = control<QSpinBox>(page, "spinBoxShieldCount");
    count->setValue(3);
    EXPECT_EQ(zedoProperty(*configuration, "ZEDO_TOTAL_SHIELD_COUNT")->intValue(), 3u);
    zedoProperty(*configuration, "ZEDO_TOTAL_SHIELD_COUNT")->setVariantValue(5);
    EXPECT_EQ(count->value(), 5);
    EXPECT_TRUE(configuration->isModified());
}

TEST(KvTabBindings, LineEditWritesWhatTheValidatorLetsThroughAndTheModelKeepsItsRange)
{
    auto configuration = makeConfiguration({ WidgetType::ZEDO_BUTTON });
    plexa::tool::KvZedoTab page(configuration.get());
    announceLoad(*configuration);
    auto *divider = control<QLineEdit>(page, "lineEditModClockDivider");
    plexa::common::KvProperty *dividerProperty = zedoProperty(*configuration, "ZEDO_MOD_CLK_DIVIDER");
    EXPECT_EQ(divider->text(), dividerProperty->value().toString());

    divider->clear();
    // Typed keys go through the validator: "100" is let in and the fourth key is refused, so both
    // the text and the property stay at 100.
    QTest::keyClicks(divider, QStringLiteral("1000"));
    EXPECT_EQ(divider->text(), QStringLiteral("100"));
    EXPECT_EQ(dividerProperty->intValue(), 100u);

    // Values the model refuses leave the property as it was.
    for (const char *text : { "0", "999", "" }) {
        // setText is not checked by the validator, so these texts reach the binding itself. The
        // property must refuse them and keep 100, also for the empty text.
        divider->setText(QString::fromLatin1(text));
        EXPECT_EQ(dividerProperty->intValue(), 100u) << text;
    }

    dividerProperty->setVariantValue(12);
    EXPECT_EQ(divider->text(), QStringLiteral("12"));
}

// Once the editing ends, a refused value gives way to the model's: the field never shows what is not used.
TEST(KvTabBindings, LineEditShowsTheModelsValueAgainAfterARefusedEdit)
{
    // The texts are ones the field accepts while typing but the model does not take as a value.
    // They end in the two ways a user can finish an edit, by Enter or by leaving the field.
    const struct
    {
        const char *typed;
        bool byEnter;
    } cases[] = {
        { "0", true }, { "0", false }, { "00", true }, { "", true }, { "", false }, { "+", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.typed << (c.byEnter ? "\" and Enter" : "\" and leaving"));
        auto configuration = makeConfiguration({ WidgetType::ZEDO_BUTTON });
        plexa::tool::KvZedoTab page(configuration.get());
        announceLoad(*configuration);
        auto *divider = control<QLineEdit>(page, "lineEditModClockDivider");
        plexa::common::KvProperty *dividerProperty = zedoProperty(*configuration, "ZEDO_MOD_CLK_DIVIDER");
        // Starting from a known 7 makes it clear that the text shown at the end comes from the
        // model.
        dividerProperty->setVariantValue(7);

        // The field is emptied by key presses, so even the case that types nothing is a real edit
        // by the user.
        divider->selectAll();
        QTest::keyClick(divider, Qt::Key_Backspace);
        QTest::keyClicks(divider, QString::fromLatin1(c.typed));
        // While the editing goes on, the refused text must stay; putting the model's value back on
        // each key would make it impossible to clear the field and type a new number.
        EXPECT_EQ(divider->text(), QString::fromLatin1(c.typed));
        // QLineEdit holds back returnPressed and editingFinished for text its validator finds
        // incomplete and cannot fix up. A binding that relied on these signals alone would leave
        // such text standing.
        if (c.byEnter) {
            QTest::keyClick(divider, Qt::Key_Return);
        } else {
            // The page is not shown and the field has no real focus to lose, so the event is sent
            // to it directly.
            QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(divider, &leaving);
        }
        EXPECT_EQ(dividerProperty->intValue(), 7u);
        EXPECT_EQ(divider->text(), QStringLiteral("7"));
    }
}

TEST(KvTabBindings, ComboBoxWithoutMatchingEntryShowsNone)
{
    auto configuration = makeConfiguration({ WidgetType::MIBO_TOUCHPAD });
    plexa::tool::KvMiboTab page(configuration.get());
    auto *fingers = control<QComboBox>(page, "comboBoxMaxFingers");
    // Before the load is announced the three entries are already there but none is selected, so
    // the box does not pretend to show a value.
    EXPECT_EQ(fingers->currentIndex(), -1);
    EXPECT_EQ(fingers->count(), 3);
    announceLoad(*configuration);
    EXPECT_EQ(fingers->currentText(), miboProperty(*configuration, "MIBO_MAX_FINGERS")->value().toString());
    fingers->setCurrentIndex(2);
    EXPECT_EQ(miboProperty(*configuration, "MIBO_MAX_FINGERS")->intValue(), 3u);
}

TEST(KvGeneralTab, FilterGroupsFollowTheWidgetKinds)
{
    const struct
    {
        std::initializer_list<WidgetType> widgets;
        bool regular;
        bool proximity;
    } cases[] = {
        { {}, false, false },
        { { WidgetType::PROXIMITY }, false, true },
        { { WidgetType::ZEDO_BUTTON }, true, false },
        { { WidgetType::LINEAR_SLIDER, WidgetType::PROXIMITY }, true, true },
    };
    // The page is built anew for each case, so no group keeps its visibility from the widgets of
    // the case before.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.regular << c.proximity);
        auto configuration = makeConfiguration(c.widgets);
        plexa::tool::KvGeneralTab page(configuration.get());
        announceLoad(*configuration);
        // The outer group is needed by either kind of filter: with a proximity widget alone it
        // stays, and only the regular part inside is hidden. It goes away when there are no
        // widgets.
        EXPECT_EQ(shown(control<QGroupBox>(page, "groupBoxBaselineFilter")), c.regular || c.proximity);
        EXPECT_EQ(shown(control<QGroupBox>(page, "groupBoxRegularFilter")), c.regular);
        EXPECT_EQ(shown(control<QLineEdit>(page, "lineEditRegularBaselineCoeff")), c.regular);
        EXPECT_EQ(shown(control<QLabel>(page, "labelRegularBaselineCoeff")), c.regular);
        EXPECT_EQ(shown(control<QGroupBox>(page, "groupBoxProxFilter")), c.proximity);
        EXPECT_EQ(shown(control<QLineEdit>(page, "lineEditProxBaselineCoeff")), c.proximity);
    }
}

TEST(KvGeneralTab, SlotsKeepTextsAndEnablingCurrent)
{
    auto configuration = makeConfiguration({ WidgetType::ZEDO_BUTTON });
    plexa::tool::KvGeneralTab page(configuration.get());
    announceLoad(*configuration);
    auto *average = control<QCheckBox>(page, "checkBoxRegularAverageFilterEnable");
    plexa::common::KvProperty *size = generalProperty(*configuration, "REGULAR_RC_AVERAGE_SAMPLE_SIZE");
    size->setVariantValue(QStringLiteral("SAMPLE_2"));
    EXPECT_EQ(average->text(), QStringLiteral("Enable average filter (2-sample)"));
    size->setVariantValue(QStringLiteral("SAMPLE_4"));
    EXPECT_EQ(average->text(), QStringLiteral("Enable average filter (4-sample)"));
    // 7 matches no known sample size, so the text drops the part in brackets instead of keeping
    // the "4-sample" of the step before.
    size->setIntValue(7);
    EXPECT_EQ(average->text(), QStringLiteral("Enable average filter"));

    // The label is tied to the filter switch like its field, so both must be enabled together.
    generalProperty(*configuration, "REGULAR_RC_IIR_FILTER_EN")->setVariantValue(false);
    EXPECT_FALSE(control<QLineEdit>(page, "lineEditRegularIirFilterCoeff")->isEnabled());
    generalProperty(*configuration, "REGULAR_RC_IIR_FILTER_EN")->setVariantValue(true);
    EXPECT_TRUE(control<QLineEdit>(page, "lineEditRegularIirFilterCoeff")->isEnabled());
    EXPECT_TRUE(control<QLabel>(page, "labelRegularIirFilterCoeff")->isEnabled());

    // Under full auto-tune multi-frequency scan can be switched off but not on.
    auto *multiFrequency = control<QCheckBox>(page, "checkBoxMultiFreqScanEnable");
    // Off under "HWTH" gives a disabled box, since it could only be switched on. With "HW" it is
    // free and gets checked. Back under "HWTH" it stays enabled, because the user must still be
    // able to switch it off.
    generalProperty(*configuration, "MULTI_FREQ_SCAN_EN")->setVariantValue(false);
    zedoProperty(*configuration, "ZEDO_AUTOTUNE")->setVariantValue(QStringLiteral("HWTH"));
    EXPECT_FALSE(multiFrequency->isEnabled());
    zedoProperty(*configuration, "ZEDO_AUTOTUNE")->setVariantValue(QStringLiteral("HW"));
    EXPECT_TRUE(multiFrequency->isEnabled());
    multiFrequency->setChecked(true);
    zedoProperty(*configuration, "ZEDO_AUTOTUNE")->setVariantValue(QStringLiteral("HWTH"));
    EXPECT_TRUE(multiFrequency->isEnabled());
}

TEST(KvZedoTab, FullAutoTuneLocksTheIdacControlsOnceChangedAway)
{
    auto configuration = makeConfiguration({ WidgetType::ZEDO_BUTTON, WidgetType::MIBO_BUTTON });
    plexa::tool::KvZedoTab page(configuration.get());
    announceLoad(*configuration);
    auto *idacConfig = control<QComboBox>(page, "comboBoxIdacConfig");
    auto *autoCal = control<QCheckBox>(page, "checkBoxIdacAutoCalibrate");
    auto *tank = control<QCheckBox>(page, "checkBoxShieldTankEnable");

    // "HWTH" alone does not lock the controls. As long as the charge transfer is "SINKING" and the
    // calibration is off, they stay enabled so that the user can change them; with "SOURCING" and
    // calibration on, both are locked.
    zedoProperty(*configuration, "ZEDO_AUTOTUNE")->setVariantValue(QStringLiteral("HWTH"));
    zedoProperty(*configuration, "ZEDO_CHARGE_TRANSFER")->setVariantValue(QStringLiteral("SINKING"));
    zedoProperty(*configuration, "ZEDO_IDAC_AUTOCAL_EN")->setVariantValue(false);
    EXPECT_TRUE(idacConfig->isEnabled());
    EXPECT_TRUE(autoCal->isEnabled());
    zedoProperty(*configuration, "ZEDO_CHARGE_TRANSFER")->setVariantValue(QStringLiteral("SOURCING"));
    zedoProperty(*configuration, "ZEDO_IDAC_AUTOCAL_EN")->setVariantValue(true);
    EXPECT_FALSE(idacConfig->isEnabled());
    EXPECT_FALSE(autoCal->isEnabled());
    zedoProperty(*configuration, "ZEDO_AUTOTUNE")->setVariantValue(QStringLiteral("HW"));
    EXPECT_TRUE(idacConfig->isEnabled());
    EXPECT_TRUE(autoCal->isEnabled());

    // With Mibo widgets the shield tank needs the shield.
    zedoProperty(*configuration, "ZEDO_SHIELD_EN")->setVariantValue(false);
    EXPECT_FALSE(tank->isEnabled());
    // Index 1 is the Mibo button. With it gone the tank can be used although the shield is still
    // off, so the rule must be worked out again whenever the widgets change.
    configuration->widgetSet()->removeAt(1);
    configuration->onWidgetLayoutChanged();
    EXPECT_TRUE(tank->isEnabled());

    // Removing the last Zedo widget ends full auto-tune at the next layout change.
    zedoProperty(*configuration, "ZEDO_AUTOTUNE")->setVariantValue(QStringLiteral("HWTH"));
    // The lock must be in force here, or the enabled box after the removal would prove nothing.
    // Charge transfer and calibration still have the values set above.
    EXPECT_FALSE(autoCal->isEnabled());
    // After the earlier removal the Zedo button is the only widget left, so this empties the set.
    // Nothing writes "ZEDO_AUTOTUNE" here: the layout change alone has to release the lock.
    configuration->widgetSet()->removeAt(0);
    configuration->onWidgetLayoutChanged();
    EXPECT_TRUE(autoCal->isEnabled());
}

TEST(KvZedoTab, ShieldControlsRebuildThePinTable)
{
    auto configuration = makeConfiguration({ WidgetType::ZEDO_BUTTON });
    plexa::tool::KvZedoTab page(configuration.get());
    announceLoad(*configuration);
    auto *shield = control<QGroupBox>(page, "groupBoxShieldEnable");
    // The shield is switched off first, whatever its initial state, to get a row count to compare
    // with.
    shield->setChecked(false);
    const int withoutShield = configuration->pinModel()->rowCount();
    shield->setChecked(true);
    // The rows are counted right after the controls change, so the pin model has to be rebuilt at
    // once and not at the next load.
    control<QSpinBox>(page, "spinBoxShieldCount")->setValue(2);
    EXPECT_GT(configuration->pinModel()->rowCount(), withoutShield);
}

TEST(KvSettingsPages, ModulatorClockReadsNotAvailableWithoutAPeripheralClock)
{
    auto configuration = makeConfiguration({ WidgetType::MIBO_BUTTON });
    plexa::tool::KvZedoTab zedo(configuration.get());
    plexa::tool::KvMiboTab mibo(configuration.get());
    announceLoad(*configuration);
    auto *zedoClock = control<QLabel>(zedo, "labelModClockFreqValue");
    // Both pages name this label alike; the search stays within the page passed in, so each clock
    // is read from its own page.
    auto *miboClock = control<QLabel>(mibo, "labelModClockFreqValue");
    EXPECT_EQ(zedoClock->text(), QStringLiteral("N/A"));
    configuration->setPeripheralClock(48000000);
    // The load is announced again after the clock has been set, and the dividers are changed after
    // that.
    emit configuration->designLoaded();
    zedoProperty(*configuration, "ZEDO_MOD_CLK_DIVIDER")->setVariantValue(4);
    miboProperty(*configuration, "MIBO_MOD_CLK_DIVIDER")->setVariantValue(2);
    // The text is the clock divided by the page's own divider and by 1000: 48000000 / 4 / 1000 =
    // 12000, and with a divider of 2 it is 24000. Each page must use its own divider although they
    // share the configuration.
    EXPECT_EQ(zedoClock->text(), QStringLiteral("12000"));
    EXPECT_EQ(miboClock->text(), QStringLiteral("24000"));
}

TEST(KvMiboTab, ReportedFingersNeedAMiboTouchpad)
{
    auto configuration = makeConfiguration({ WidgetType::MIBO_BUTTON });
    plexa::tool::KvMiboTab page(configuration.get());
    announceLoad(*configuration);
    auto *fingers = control<QComboBox>(page, "comboBoxMaxFingers");
    EXPECT_FALSE(fingers->isEnabled());
    EXPECT_FALSE(control<QLabel>(page, "labelMaxFingers")->isEnabled());
    // Disabled does not mean empty: after the load the box still shows the property's value,
    // unlike before a load, when no entry is selected.
    EXPECT_NE(fingers->currentIndex(), -1);
    configuration->widgetSet()->addWidget(WidgetType::MIBO_TOUCHPAD, QString());
    // Adding the widget changes only the set; this call makes the page look at the widgets again
    // and enable the box.
    configuration->onWidgetLayoutChanged();
    EXPECT_TRUE(fingers->isEnabled());
}
