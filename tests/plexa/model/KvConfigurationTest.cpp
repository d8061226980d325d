/*
 * Exercises KvConfiguration as a whole model: each test builds its own configuration, usually adds
 * widgets, changes values in the property groups and reads back what follows. Validation goes
 * through messagesOf, whose collectNotices call both returns the messages and refreshes the error
 * texts on the properties, so the tests read error texts only after it. Pin selections are cleaned
 * up by updateLayout or onWidgetLayoutChanged, whereas a change to a position count rebuilds the
 * position sets at once while its signals are live. The tests share nothing but the constant
 * message texts.
 */
#include "plexa/model/KvConfiguration.h"

#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvPositionProperties.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <QEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::common;
using orvia::config_toolkit::KvNotice;
using Type = KvEnum::WidgetType;

namespace {

// Runs one validation pass and returns the messages in the order they were reported, so callers
// compare order as well as content. The checks are EXPECTs, not ASSERTs: a notice that fails one
// is still added, and the caller's list comparison still shows it.
QStringList messagesOf(KvConfiguration &configuration)
{
    std::vector<KvNotice> notices;
    configuration.collectNotices(notices);
    QStringList messages;
    for (const KvNotice &notice : notices) {
        EXPECT_EQ(notice.type, orvia::config_toolkit::errorNoticeType());
        EXPECT_TRUE(notice.owner);
        EXPECT_TRUE(notice.fixups.empty());
        messages << notice.message;
    }
    return messages;
}

// These texts are compared character for character, so a wording change in the model has to be
// repeated here.
const QString multiFrequencyMessage = QStringLiteral("The multi-frequency scan is incompatible with Kalibra");
const QString sinkingMessage = QStringLiteral("IDAC sinking mode is incompatible with Kalibra");
const QString autoCalibrationMessage
    = QStringLiteral("IDAC auto-calibration should be enabled when Kalibra mode is selected");
const QString shieldTankMessage
    = QStringLiteral("Shield tank electrode cannot be enabled when Mibo sensing mode is used");
// Adjacent literals are joined with nothing between them, so the space that ends the first piece
// is part of the expected text.
const QString zedoClockMessage = QStringLiteral(
    "Zedo Modulator clock frequency should not exceed 50 MHz: increase Zedo modulator clock divider on Zedo Settings "
    "tab");
const QString miboClockMessage = QStringLiteral(
    "Mibo Modulator clock frequency should not exceed 50 MHz: increase Mibo modulator clock divider on Mibo Settings "
    "tab");

} // namespace

TEST(KvConfiguration, AnEmptyConfigurationHasNoNoticesAndIdentifierZero)
{
    KvConfiguration configuration(2, 0);
    EXPECT_TRUE(configuration.isEmpty());
    EXPECT_EQ(configuration.configId(), 0);
    configuration.generalProperties()->multiFreqScanEn()->setValue(true);
    // Plants a stale error by hand. The pass must remove it even when it reports nothing, or a
    // solved problem would stay marked on its property. The scan flag set above raises no message
    // because there are no widgets; with a button present the same flag is reported.
    configuration.generalProperties()->multiFreqScanEn()->addError(QStringLiteral("old"));
    EXPECT_TRUE(messagesOf(configuration).isEmpty());
    EXPECT_TRUE(configuration.generalProperties()->multiFreqScanEn()->errorText().isEmpty());
}

// Takes one configuration through the three tuning modes and checks which rules stay active in
// each. Values set in earlier steps remain set, so a message that disappears does so because of
// the mode, not because its cause was undone.
TEST(KvConfiguration, ValidationMessagesInOrderAndOnTheirProperties)
{
    KvConfiguration configuration(2, 0);
    configuration.widgetSet()->addWidget(Type::ZEDO_BUTTON, QString());
    KvZedoProperties &zedo = *configuration.zedoProperties();
    // The tuning mode is left at its initial value, under which both this flag and sinking mode
    // conflict with Kalibra.
    configuration.generalProperties()->multiFreqScanEn()->setValue(true);
    zedo.chargeTransfer()->setValue(KvEnum::IdacConfig::SINKING);
    EXPECT_EQ(messagesOf(configuration), QStringList({ multiFrequencyMessage, sinkingMessage }));
    zedo.idacAutocalEn()->setValue(false);
    EXPECT_EQ(messagesOf(configuration),
              QStringList({ multiFrequencyMessage, sinkingMessage, autoCalibrationMessage }));
    // A property can take part in several rules: the tuning mode collects all three messages,
    // joined by line breaks in reporting order, while the charge transfer setting carries just its
    // own.
    EXPECT_EQ(zedo.autotune()->errorText(),
              multiFrequencyMessage + QLatin1Char('\n') + sinkingMessage + QLatin1Char('\n') + autoCalibrationMessage);
    EXPECT_EQ(zedo.chargeTransfer()->errorText(), sinkingMessage);

    // Hardware-only tuning keeps the auto-calibration rule alone. The scan flag and sinking mode
    // are still set but no longer conflict.
    zedo.autotune()->setValue(KvEnum::TuningMode::HW);
    EXPECT_EQ(messagesOf(configuration), QStringList({ autoCalibrationMessage }));
    EXPECT_TRUE(zedo.chargeTransfer()->errorText().isEmpty());

    // Manual tuning lifts the remaining Kalibra rule. The shield tank is then accepted beside a
    // Zedo button and is reported once a Mibo widget joins it.
    zedo.autotune()->setValue(KvEnum::TuningMode::DISABLE);
    zedo.shieldEn()->setValue(true);
    zedo.shieldTankEn()->setValue(true);
    EXPECT_TRUE(messagesOf(configuration).isEmpty());
    configuration.widgetSet()->addWidget(Type::MIBO_BUTTON, QString());
    EXPECT_EQ(messagesOf(configuration), QStringList({ shieldTankMessage }));
    EXPECT_EQ(zedo.shieldTankEn()->errorText(), shieldTankMessage);
}

// The limit applies to the peripheral clock divided by the modulator divider, and exactly 50 MHz
// is still allowed. At 100 MHz the initial divider of 2 gives 50 MHz and passes; a divider of 1
// gives 100 MHz and is reported.
TEST(KvConfiguration, ModulatorClockLimits)
{
    KvConfiguration configuration(2, 0);
    configuration.widgetSet()->addWidget(Type::ZEDO_BUTTON, QString());
    configuration.setPeripheralClock(100000000);
    EXPECT_TRUE(messagesOf(configuration).isEmpty());
    configuration.zedoProperties()->modClkDivider()->setValue(1);
    EXPECT_EQ(messagesOf(configuration), QStringList({ zedoClockMessage }));
    configuration.widgetSet()->addWidget(Type::MIBO_TOUCHPAD, QString());
    configuration.miboProperties()->modClkDivider()->setValue(1);
    EXPECT_EQ(messagesOf(configuration), QStringList({ zedoClockMessage, miboClockMessage }));
    EXPECT_EQ(configuration.miboProperties()->modClkDivider()->errorText(), miboClockMessage);
    // With a clock of 0 there is no frequency above the limit, so both messages go although both
    // dividers are still 1.
    configuration.setPeripheralClock(0);
    EXPECT_TRUE(messagesOf(configuration).isEmpty());
}

TEST(KvConfiguration, FingerCapacitanceRangeDependsOnTheTuningMode)
{
    KvConfiguration configuration(2, 0);
    KvWidget *button = configuration.widgetSet()->addWidget(Type::ZEDO_BUTTON, QStringLiteral("Key"));
    KvWidget *mibo = configuration.widgetSet()->addWidget(Type::MIBO_BUTTON, QStringLiteral("MiboKey"));
    // 5.0 is outside the 0.1 to 1 range checked below, yet it is not reported: the range rule
    // passes over this Mibo button.
    mibo->properties().fingerCp()->setValue(5.0);
    // The upper bound belongs to the range: 1.0 passes and 1.1 fails.
    button->properties().fingerCp()->setValue(1.0);
    EXPECT_TRUE(messagesOf(configuration).isEmpty());
    button->properties().fingerCp()->setValue(1.1);
    const QString message
        = QStringLiteral("Finger capacitance value for widget Key is out of range. The valid range is from 0.1 to 1");
    EXPECT_EQ(messagesOf(configuration), QStringList({ message }));
    EXPECT_EQ(button->properties().fingerCp()->errorText(), message);
    // Hardware-only tuning switches to the range 0.02 to 20.48, so the unchanged 1.1 becomes valid
    // and its error text is cleared. 0.01 then falls below the new lower bound.
    configuration.zedoProperties()->autotune()->setValue(KvEnum::TuningMode::HW);
    EXPECT_TRUE(messagesOf(configuration).isEmpty());
    EXPECT_TRUE(button->properties().fingerCp()->errorText().isEmpty());
    button->properties().fingerCp()->setValue(0.01);
    EXPECT_EQ(messagesOf(configuration),
              QStringList({ QStringLiteral("Finger capacitance value for widget Key is out of range. The valid range "
                                           "is from 0.02 to 20.48") }));
    // Manual tuning drops the range check altogether: 0.01 would fail either range but raises
    // nothing.
    configuration.zedoProperties()->autotune()->setValue(KvEnum::TuningMode::DISABLE);
    EXPECT_TRUE(messagesOf(configuration).isEmpty());
}

TEST(KvConfiguration, IdentifierIsTheWeightedSumOfTheWidgetTerms)
{
    KvConfiguration configuration(2, 0);
    configuration.widgetSet()->addWidget(Type::MIBO_TOUCHPAD, QString());
    configuration.widgetSet()->addWidget(Type::LINEAR_SLIDER, QString());
    const quint16 tuning = 2; // HWTH
    // Five terms for each widget, in the order the widgets were added. The second of each five
    // equals the widget type's enum value, 7 for MIBO_TOUCHPAD and 2 for LINEAR_SLIDER.
    const quint16 terms[] = { 36, 7, tuning, 1, 1, 5, 2, tuning, 1, 1 };
    quint16 expected = 0;
    quint16 weight = KvConfiguration::configIdSeed;
    for (quint16 term : terms) {
        // Product and sum are both cut to 16 bits, so the identifier wraps modulo 65536. The
        // weight grows by one per term, from the seed for 36 to the seed plus 9 for the last 1,
        // which makes the result depend on the order of the terms and not just on their values.
        expected = quint16(expected + quint16(term * weight));
        ++weight;
    }
    EXPECT_EQ(configuration.configId(), expected);
    EXPECT_NE(configuration.configId(), 0);
}

TEST(KvConfiguration, ComputedTexts)
{
    KvConfiguration configuration(2, 0);
    EXPECT_EQ(configuration.modClockFrequencyText(0), QStringLiteral("N/A"));
    configuration.setPeripheralClock(48000000);
    // A divider of 0 has no quotient, so the text stays N/A even with a clock set. With divider 3,
    // 48000000 Hz / 3 = 16000000 Hz, shown in kHz as 16000.
    EXPECT_EQ(configuration.modClockFrequencyText(0), QStringLiteral("N/A"));
    EXPECT_EQ(configuration.modClockFrequencyText(3), QStringLiteral("16000"));
    EXPECT_EQ(configuration.frequencyChannelCount(), 1);
    configuration.generalProperties()->multiFreqScanEn()->setValue(true);
    EXPECT_EQ(configuration.frequencyChannelCount(), 3);
    // Auto-calibration is kept separately for each sensing mode: switching it off for Mibo leaves
    // Zedo on.
    configuration.miboProperties()->idacAutocalEn()->setValue(false);
    EXPECT_TRUE(configuration.isIdacAutoCalibration(KvEnum::SensingMode::ZEDO));
    EXPECT_FALSE(configuration.isIdacAutoCalibration(KvEnum::SensingMode::MIBO));
    // Values outside the enum must throw instead of falling through to some default answer. 9 is
    // one past PROXIMITY, the last widget type.
    EXPECT_THROW(configuration.isIdacAutoCalibration(static_cast<KvEnum::SensingMode>(5)), std::runtime_error);
    EXPECT_THROW(configuration.positionCount(static_cast<Type>(9), false), std::runtime_error);
    EXPECT_EQ(configuration.centroidMultiplierMethod(Type::RADIAL_SLIDER), KvEnum::CentroidMultiplier::SNS_NUM);
    EXPECT_FALSE(configuration.hasRawCountFilter(true));
    // The argument chooses between proximity and other widgets, so a proximity filter changes the
    // answer for true and leaves false alone.
    configuration.generalProperties()->proxRcMedianFilterEn()->setValue(true);
    EXPECT_TRUE(configuration.hasRawCountFilter(true));
    EXPECT_FALSE(configuration.hasRawCountFilter(false));
}

TEST(KvConfiguration, PositionSetsFollowTheCountsAndAreReleased)
{
    KvConfiguration configuration(2, 0);
    KvWidget *slider = configuration.widgetSet()->addWidget(Type::LINEAR_SLIDER, QString());
    KvWidget *diplexed = configuration.widgetSet()->addWidget(Type::LINEAR_SLIDER, QString());
    KvWidget *touchpad = configuration.widgetSet()->addWidget(Type::MIBO_TOUCHPAD, QString());
    KvWidget *button = configuration.widgetSet()->addWidget(Type::ZEDO_BUTTON, QString());
    diplexed->properties().diplexing()->setValue(true);
    // Setting the diplexing flag is followed by a layout change, so the flag is in force before
    // the centroid count is raised. The count of 2 then reaches the plain slider, while the
    // diplexed one is held at 1 and the button has no positions.
    configuration.onWidgetLayoutChanged();
    configuration.generalProperties()->numCentroids()->setValue(2);
    EXPECT_EQ(slider->properties().positionProperties().size(), 2u);
    EXPECT_EQ(diplexed->properties().positionProperties().size(), 1u);
    EXPECT_EQ(button->properties().positionProperties().size(), 0u);
    configuration.miboProperties()->maxFingers()->setValue(1);
    ASSERT_EQ(touchpad->properties().positionProperties().size(), 1u);
    // QPointer becomes null when its object is destroyed. No event loop runs here, so the null
    // check below shows that the rebuild deletes the old set immediately, not through deleteLater.
    QPointer<KvPositionProperties> old = touchpad->properties().positionProperties().front();
    configuration.miboProperties()->maxFingers()->setValue(3);
    EXPECT_TRUE(old.isNull());
    ASSERT_EQ(touchpad->properties().positionProperties().size(), 3u);
    EXPECT_EQ(touchpad->properties().positionProperties()[2]->index(), 2);
    // Counts the real QObject children, which would exceed 3 if the previous set were dropped from
    // the list but left under the widget.
    EXPECT_EQ(touchpad->findChildren<KvPositionProperties *>().size(), 3);
}

// Announcing a load reaches both position counts; the sets are still built once, with the loaded counts.
TEST(KvConfiguration, AnnouncedLoadBuildsThePositionSetsOnce)
{
    KvConfiguration configuration(2, 0);
    KvWidget *slider = configuration.widgetSet()->addWidget(Type::LINEAR_SLIDER, QString());
    KvWidget *touchpad = configuration.widgetSet()->addWidget(Type::MIBO_TOUCHPAD, QString());
    configuration.updateLayout();
    {
        // A load reads the values with the sets' signals blocked.
        const QSignalBlocker general(configuration.generalProperties()->numCentroids());
        const QSignalBlocker mibo(configuration.miboProperties()->maxFingers());
        configuration.generalProperties()->numCentroids()->setValue(2);
        configuration.miboProperties()->maxFingers()->setValue(3);
    }
    // Counts the children a widget gains. Qt delivers ChildAdded at the moment a child gets its
    // parent, so the totals are complete as soon as the call under test returns.
    struct KvChildCount : QObject
    {
        int added = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            added += event->type() == QEvent::ChildAdded ? 1 : 0;
            return false;
        }
    } sliderChildren, touchpadChildren;
    // Installed after the first updateLayout and the blocked value changes, so the counters start
    // at 0 and see just what the load creates. Building twice would give 4 and 6 where 2 and 3 are
    // expected.
    slider->installEventFilter(&sliderChildren);
    touchpad->installEventFilter(&touchpadChildren);

    configuration.onConfigLoaded();
    EXPECT_EQ(slider->properties().positionProperties().size(), 2u);
    EXPECT_EQ(touchpad->properties().positionProperties().size(), 3u);
    EXPECT_EQ(sliderChildren.added, 2);
    EXPECT_EQ(touchpadChildren.added, 3);

    // Outside a load a count change still rebuilds at once.
    configuration.miboProperties()->maxFingers()->setValue(1);
    EXPECT_EQ(touchpad->properties().positionProperties().size(), 1u);
}

TEST(KvConfiguration, PinSelectionsKeepDedicatedPinAndDropVanishedRows)
{
    KvConfiguration configuration(2, 0);
    KvWidget *slider = configuration.widgetSet()->addWidget(Type::LINEAR_SLIDER, QStringLiteral("Slider0"));
    configuration.updateLayout();
    common::KvPropertyStringList *pins = slider->electrodes().at(1)->properties().pinsProperty();
    // Three kinds of entry: the electrode's own pin, a sensor that exists, and one that belongs to
    // no widget. The clean-up removes the last and keeps the order of the others.
    pins->setVariantValue(QStringLiteral("Dedicated pin,Slider0_Sns4,Gone_Sns0"));
    configuration.updateLayout();
    EXPECT_EQ(pins->value().toString(), QStringLiteral("Dedicated pin,Slider0_Sns4"));
    // The dedicated entry resolves to the electrode's own sensor, here Slider0_Sns1 for electrode
    // 1.
    EXPECT_EQ(slider->electrodes().at(1)->properties().selectedPins(), QStringList({ "Slider0_Sns1", "Slider0_Sns4" }));
    // Four columns leave Slider0_Sns0 to Slider0_Sns3, so the selected Slider0_Sns4 no longer
    // exists. The sensors are rebuilt before the layout change is announced, because the clean-up
    // compares selections with the current sensors.
    slider->setColumnCount(4);
    slider->sensors().rebuild();
    configuration.onWidgetLayoutChanged();
    EXPECT_EQ(pins->value().toString(), QStringLiteral("Dedicated pin"));
    pins->setVariantValue(QStringLiteral("Slider0_Sns3"));
    configuration.updateLayout();
    EXPECT_FALSE(slider->electrodes().at(1)->properties().usesDedicatedPin());
    // Electrode 3 gives up its dedicated pin, and with it Slider0_Sns3 stops being selectable. The
    // next clean-up therefore takes away the one entry electrode 1 had, though the sensor count
    // has not changed.
    slider->electrodes().at(3)->properties().pinsProperty()->setVariantValue(QStringLiteral("Slider0_Sns0"));
    configuration.updateLayout();
    // Emptied by the clean-up, the list reads as its default item again.
    EXPECT_EQ(pins->value().toString(), QStringLiteral("Dedicated pin"));
    EXPECT_TRUE(slider->electrodes().at(1)->properties().usesDedicatedPin());
}

TEST(KvConfiguration, SignalsModificationAndReset)
{
    KvConfiguration configuration(2, 0);
    QSignalSpy layout(&configuration, &KvConfiguration::widgetLayoutChanged);
    configuration.widgetSet()->addWidget(Type::ZEDO_BUTTON, QString());
    configuration.onWidgetLayoutChanged();
    EXPECT_TRUE(configuration.isModified());
    // Adding the widget emits nothing by itself; the single signal comes from
    // onWidgetLayoutChanged.
    EXPECT_EQ(layout.count(), 1);
    configuration.setModified(false);
    configuration.zedoProperties()->vref()->setValue(1000);
    EXPECT_TRUE(configuration.isModified());
    configuration.setModified(false);
    configuration.widgetSet()->at(0)->properties().noiseTh()->setValue(12);
    EXPECT_FALSE(configuration.isModified()); // widget edits are marked by the editor

    configuration.zedoProperties()->modClkDivider()->setValue(7);
    // The spy is attached after the divider was set to 7, so a count of 0 means that reset
    // restores the value 2 without announcing it.
    QSignalSpy values(configuration.zedoProperties(), &KvProperties::propertyValueChanged);
    configuration.reset();
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(configuration.zedoProperties()->modClkDivider()->get(), 2u);
    EXPECT_TRUE(configuration.isEmpty());

    QSignalSpy loaded(&configuration, &KvConfiguration::configLoaded);
    configuration.onConfigLoaded();
    EXPECT_EQ(loaded.count(), 1);
}
