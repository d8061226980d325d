/*
 * Checks which properties a widget, electrode or sensor shows, under which names, and which of
 * them can be edited. These states depend on the widget type and on the general, Zedo and Mibo
 * settings of one KvConfiguration. Changing a setting does not carry over here by itself: the
 * tests change it, call updateProperties() and then read the result. Visibility and editability
 * are separate states, so a property can be visible but locked, or hidden but editable.
 */
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvElectrodeProperties.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvPropertyGroup.h"
#include "plexa/model/KvSensorProperties.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::common;
using Type = KvEnum::WidgetType;

namespace {

// The ids of the set's visible properties, in list order.
QStringList visibleIds(const KvProperties &set)
{
    QStringList ids;
    for (const KvProperty *property : set.properties()) {
        if (property->isVisible())
            ids << property->id();
    }
    return ids;
}

// GoogleTest builds a new fixture for each test, so widgets and settings changed in one test do
// not reach the next.
class WidgetPropertiesTest : public ::testing::Test
{
protected:
    // Adds the widget to the configuration's own set and updates the layout, so that the widget is
    // part of the configuration before its properties are read.
    KvWidget *add(Type type, const QString &name = QString())
    {
        KvWidget *widget = configuration.widgetSet()->addWidget(type, name);
        configuration.updateLayout();
        return widget;
    }
    // Recomputes names, visibility and editability from the current settings. The returned
    // reference is to the widget's own properties, so a reference kept from an earlier call shows
    // the new state after the next call.
    KvWidgetProperties &updated(KvWidget *widget)
    {
        widget->properties().updateProperties(configuration, false);
        return widget->properties();
    }

    KvConfiguration configuration { 2, 0 };
};

} // namespace

TEST_F(WidgetPropertiesTest, ZedoButtonShowsItsHardwareAndThresholds)
{
    KvWidget *button = add(Type::ZEDO_BUTTON);
    KvWidgetProperties &properties = updated(button);
    EXPECT_EQ(properties.maxPosX()->name(), QStringLiteral("Maximum position"));
    // The position limit can be read on a button although MAX_POS_X is missing from the visible
    // list below; a hidden property still has its name and range.
    EXPECT_EQ(properties.maxPosX()->maximum(), 1024u);
    EXPECT_EQ(properties.snsClk()->name(), QStringLiteral("Sense clock divider"));
    EXPECT_EQ(properties.fingerTh()->name(), QStringLiteral("Finger threshold"));
    EXPECT_EQ(properties.idacGainIndex()->get(), KvEnum::IdacGain::GAIN_2400);
    EXPECT_EQ(properties.idacMod0()->name(), QStringLiteral("Modulator IDAC"));
    // Comparing the whole list checks the order and also that nothing else is visible, such as the
    // filters or the IDACs of other channels.
    EXPECT_EQ(visibleIds(properties),
              QStringList({ "SNS_CLK", "SNS_CLK_SOURCE", "RESOLUTION", "IDAC_MOD0", "IDAC_GAIN_INDEX", "FINGER_TH",
                            "NOISE_TH", "NNOISE_TH", "LOW_BSLN_RST", "HYSTERESIS", "ON_DEBOUNCE" }));
    // Tuning mode HWTH and auto-calibration are the defaults: the values belong to Kalibra.
    EXPECT_FALSE(properties.snsClk()->isEditable());
    EXPECT_EQ(properties.snsClk()->displayText(), QStringLiteral("Set by Kalibra"));
    EXPECT_EQ(properties.idacMod0()->displayText(), QStringLiteral("Auto-calibrated"));
    EXPECT_EQ(properties.snsClkFreq()->get(), QStringLiteral("Set by Kalibra"));
}

TEST_F(WidgetPropertiesTest, MiboTouchpadShowsItsOwnSet)
{
    KvWidget *touchpad = add(Type::MIBO_TOUCHPAD);
    KvWidgetProperties &properties = updated(touchpad);
    // The default gain depends on the sensing method: GAIN_300 here, GAIN_2400 on the Zedo button.
    EXPECT_EQ(properties.idacGainIndex()->get(), KvEnum::IdacGain::GAIN_300);
    // Gestures are off by default, so GESTURE_ENABLE is the one gesture property in the list.
    EXPECT_EQ(
        visibleIds(properties),
        QStringList({ "MAX_POS_X",          "MAX_POS_Y",         "TX_CLK",        "TX_CLK_SOURCE", "NUM_CONV",
                      "IDAC_GAIN_INDEX",    "FINGER_TH",         "NOISE_TH",      "NNOISE_TH",     "LOW_BSLN_RST",
                      "HYSTERESIS",         "ON_DEBOUNCE",       "VELOCITY",      "IIR_FILTER",    "IIR_FILTER_COEFF",
                      "MEDIAN_FILTER",      "AVG_FILTER",        "JITTER_FILTER", "AIIR_FILTER",   "AIIR_NO_MOV_TH",
                      "AIIR_LITTLE_MOV_TH", "AIIR_LARGE_MOV_TH", "AIIR_MAXK",     "AIIR_MINK",     "AIIR_DIV_VAL",
                      "GESTURE_ENABLE" }));
    EXPECT_TRUE(properties.txClk()->isEditable());
    EXPECT_TRUE(properties.fingerTh()->isEditable());
    // The coefficient is visible from the start but stays locked until its filter is on and the
    // properties have been updated again.
    EXPECT_FALSE(properties.iirFilterCoeff()->isEditable());
    properties.iirFilter()->setValue(true);
    updated(touchpad);
    EXPECT_TRUE(properties.iirFilterCoeff()->isEditable());

    properties.gestureEnable()->setValue(true);
    updated(touchpad);
    int gestureVisible = 0;
    // The gesture properties are found by position, as the last group. If another group were added
    // behind them, this would count the wrong properties.
    for (const KvProperty *property : properties.groups().back()->properties())
        gestureVisible += property->isVisible() ? 1 : 0;
    EXPECT_EQ(gestureVisible, 30);
}

TEST_F(WidgetPropertiesTest, MultiFrequencyScanNamesTheModulatorIdacs)
{
    KvWidget *touchpad = add(Type::ZEDO_TOUCHPAD);
    configuration.generalProperties()->multiFreqScanEn()->setValue(true);
    KvWidgetProperties &properties = updated(touchpad);
    // With multi-frequency scan on, three channels need an IDAC each, so the channel number joins
    // the name and the properties for channels 1 and 2 appear. With it off, channel 0 remains and
    // loses the suffix.
    EXPECT_EQ(properties.idacMod0()->name(), QStringLiteral("Column modulator IDAC (Channel 0)"));
    EXPECT_EQ(properties.idacMod2()->name(), QStringLiteral("Column modulator IDAC (Channel 2)"));
    for (KvPropertyInt *idac : { properties.idacMod0(), properties.idacMod1(), properties.idacMod2(),
                                 properties.rowIdacMod0(), properties.rowIdacMod1(), properties.rowIdacMod2() })
        EXPECT_TRUE(idac->isVisible()) << idac->id().toStdString();
    configuration.generalProperties()->multiFreqScanEn()->setValue(false);
    updated(touchpad);
    EXPECT_EQ(properties.idacMod0()->name(), QStringLiteral("Column modulator IDAC"));
    EXPECT_EQ(properties.rowIdacMod0()->name(), QStringLiteral("Row modulator IDAC"));
    EXPECT_FALSE(properties.idacMod1()->isVisible());
    EXPECT_FALSE(properties.rowIdacMod2()->isVisible());
    EXPECT_TRUE(properties.rowIdacMod0()->isVisible());
}

TEST_F(WidgetPropertiesTest, CentroidAndKalibraDecideWhatIsEditable)
{
    KvWidget *touchpad = add(Type::ZEDO_TOUCHPAD);
    KvWidget *mibo = add(Type::MIBO_TOUCHPAD);
    KvWidgetProperties &properties = updated(touchpad);
    EXPECT_TRUE(properties.edgeVirtualSensorTh()->isVisible());
    EXPECT_FALSE(properties.edgeVirtualSensorTh()->isEditable());
    // Both settings change before one update, so the checks below hold for the pair and do not
    // tell which of them unlocks the thresholds.
    properties.centroidType()->setValue(KvEnum::CentroidType::ZEDO5X5);
    properties.edgeCorrection()->setValue(false);
    updated(touchpad);
    EXPECT_TRUE(properties.edgeVirtualSensorTh()->isEditable());
    EXPECT_TRUE(properties.edgePenultimateTh()->isEditable());

    // Tuning mode HW locks the clock but leaves the thresholds to the user; HWTH, set further
    // down, locks the thresholds as well.
    configuration.zedoProperties()->autotune()->setValue(KvEnum::TuningMode::HW);
    updated(touchpad);
    EXPECT_FALSE(properties.snsClk()->isEditable());
    EXPECT_FALSE(properties.snsClkSource()->isEditable());
    // Unlike the divider, the locked clock source has no replacement text.
    EXPECT_TRUE(properties.snsClkSource()->displayText().isEmpty());
    EXPECT_EQ(properties.rowSnsClkFreq()->get(), QStringLiteral("Set by Kalibra"));
    EXPECT_TRUE(properties.fingerTh()->isEditable());
    configuration.zedoProperties()->autotune()->setValue(KvEnum::TuningMode::HWTH);
    updated(touchpad);
    for (KvPropertyInt *threshold : { properties.fingerTh(), properties.noiseTh(), properties.onDebounce() })
        EXPECT_FALSE(threshold->isEditable());
    // The tuning mode belongs to the Zedo settings, so the Mibo widget keeps its clock and
    // thresholds editable even in HWTH. Its gain is locked by Mibo's own auto-calibration instead.
    KvWidgetProperties &miboProperties = updated(mibo);
    EXPECT_TRUE(miboProperties.txClk()->isEditable());
    EXPECT_TRUE(miboProperties.numConv()->isEditable());
    EXPECT_TRUE(miboProperties.fingerTh()->isEditable());
    EXPECT_FALSE(miboProperties.idacGainIndex()->isEditable());
    configuration.miboProperties()->idacAutocalEn()->setValue(false);
    updated(mibo);
    EXPECT_TRUE(miboProperties.idacGainIndex()->isEditable());
}

TEST_F(WidgetPropertiesTest, FrequencyTextsFollowThePeripheralClock)
{
    KvWidget *button = add(Type::ZEDO_BUTTON);
    // Tuning has to be off first. In the default mode HWTH the text would be "Set by Kalibra"
    // whatever the clock is.
    configuration.zedoProperties()->autotune()->setValue(KvEnum::TuningMode::DISABLE);
    configuration.setPeripheralClock(48000000);
    KvWidgetProperties &properties = updated(button);
    // 48,000,000 Hz divided by 32 is 1,500,000 Hz, which is 1500 when read in kHz.
    EXPECT_EQ(properties.snsClkFreq()->get(), QStringLiteral("1500"));
    // A clock of 0 gives no usable frequency, so the text becomes "N/A" instead of "0".
    configuration.setPeripheralClock(0);
    updated(button);
    EXPECT_EQ(properties.snsClkFreq()->get(), QStringLiteral("N/A"));
}

TEST_F(WidgetPropertiesTest, GesturesShowOnlyOnGesturalWidgets)
{
    const struct
    {
        Type type;
        bool shown;
    } cases[]
        = { { Type::LINEAR_SLIDER, true },  { Type::ZEDO_TOUCHPAD, true },       { Type::MIBO_TOUCHPAD, true },
            { Type::RADIAL_SLIDER, false }, { Type::ZEDO_BUTTON, false },        { Type::MIBO_MATRIX_BUTTONS, false },
            { Type::PROXIMITY, false },     { Type::ZEDO_MATRIX_BUTTONS, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(KvEnum::keyOf(c.type).toStdString());
        KvWidgetProperties &properties = updated(add(c.type));
        EXPECT_EQ(properties.gestureEnable()->isVisible(), c.shown);
        // Hidden even where gestures are offered, because the master switch gestureEnable is still
        // off.
        EXPECT_FALSE(properties.clickTimeoutMax()->isVisible());
    }
    // Widget 0 is the linear slider from the first row. A value above the limit is dropped, not
    // clamped: 65536 leaves the timeout at 2000, while 65535 is taken. In the same way 256 leaves
    // the angle at 45.
    KvWidgetProperties &gestureLimits = configuration.widgetSet()->at(0)->properties();
    gestureLimits.edgeTimeoutMax()->setValue(65536);
    EXPECT_EQ(gestureLimits.edgeTimeoutMax()->get(), 2000u);
    gestureLimits.edgeTimeoutMax()->setValue(65535);
    EXPECT_EQ(gestureLimits.edgeTimeoutMax()->get(), 65535u);
    gestureLimits.edgeAngleMax()->setValue(256);
    EXPECT_EQ(gestureLimits.edgeAngleMax()->get(), 45u);
}

TEST_F(WidgetPropertiesTest, FingerCapacitanceLimitsAndPositionFilters)
{
    KvWidget *slider = add(Type::LINEAR_SLIDER);
    KvWidgetProperties &properties = slider->properties();
    EXPECT_EQ(properties.fingerCp()->intValue(), 160u);
    EXPECT_TRUE(properties.fingerCp()->setVariantValue(QStringLiteral("20.48")));
    EXPECT_FALSE(properties.fingerCp()->setVariantValue(QStringLiteral("20.5")));
    EXPECT_FALSE(properties.hasPositionFilter());
    properties.jitterFilter()->setValue(true);
    EXPECT_TRUE(properties.hasPositionFilter());
    KvWidget *button = add(Type::ZEDO_BUTTON);
    // The same kind of switch that counts on the slider has no effect on a button, which reports
    // no position filter even with one turned on.
    button->properties().iirFilter()->setValue(true);
    EXPECT_FALSE(button->properties().hasPositionFilter());
}

TEST_F(WidgetPropertiesTest, ElectrodeAndSensorIdacsFollowTheSettings)
{
    KvWidget *button = add(Type::ZEDO_BUTTON, QStringLiteral("Button0"));
    KvWidget *matrix = add(Type::MIBO_MATRIX_BUTTONS, QStringLiteral("Keys"));
    KvElectrodeProperties &zedoElectrode = button->electrodes().at(0)->properties();
    KvElectrodeProperties &column = matrix->electrodes().at(0)->properties();
    // The default matrix has its electrodes in the order Rx0, Rx1, Tx0, Tx1, so index 2 is the
    // first row electrode.
    KvElectrodeProperties &row = matrix->electrodes().at(2)->properties();
    KvSensorProperties &zedoSensor = button->sensors().at(0)->properties();
    KvSensorProperties &miboSensor = matrix->sensors().at(0)->properties();
    // Must run after each change of settings, since the checks read states that updateProperties()
    // computes. The list type is spelled out because the pointers belong to two different classes.
    const auto updateAll = [&] {
        for (KvBaseProperties *set :
             std::initializer_list<KvBaseProperties *> { &zedoElectrode, &column, &row, &zedoSensor, &miboSensor })
            set->updateProperties(configuration, false);
    };
    updateAll();
    EXPECT_EQ(zedoElectrode.idacProperty(0)->name(), QStringLiteral("Compensation IDAC"));
    EXPECT_TRUE(zedoElectrode.idacProperty(0)->isVisible());
    EXPECT_FALSE(zedoElectrode.idacProperty(1)->isVisible());
    EXPECT_FALSE(zedoElectrode.idacProperty(0)->isEditable());
    EXPECT_EQ(zedoElectrode.idacProperty(0)->displayText(), QStringLiteral("Auto-calibrated"));
    EXPECT_EQ(column.idacProperty(0)->name(), QStringLiteral("IDAC values"));
    // A row electrode hides its IDAC list and holds a single default entry; the IDACs of the
    // matrix are shown on the columns.
    EXPECT_FALSE(row.idacProperty(0)->isVisible());
    EXPECT_EQ(row.idacProperty(0)->value().toString(), QStringLiteral("32"));
    EXPECT_EQ(miboSensor.idacProperty(0)->name(), QStringLiteral("IDAC"));
    // Channels run from 0 to 2. An index on either side of that yields a null pointer, so callers
    // have to check it.
    EXPECT_EQ(zedoElectrode.idacProperty(3), nullptr);
    EXPECT_EQ(zedoSensor.idacProperty(-1), nullptr);

    configuration.zedoProperties()->idacCompEn()->setValue(false);
    configuration.zedoProperties()->idacAutocalEn()->setValue(false);
    configuration.generalProperties()->multiFreqScanEn()->setValue(true);
    updateAll();
    // Turning compensation off hides the IDAC, and turning auto-calibration off unlocks it. Both
    // were changed, so it is now hidden and editable at once.
    EXPECT_FALSE(zedoElectrode.idacProperty(0)->isVisible());
    EXPECT_TRUE(zedoElectrode.idacProperty(0)->isEditable());
    for (int channel = 0; channel < 3; ++channel) {
        // Multi-frequency scan would bring up all three channels, but without compensation the
        // Zedo sensor shows none of them.
        EXPECT_FALSE(zedoSensor.idacProperty(channel)->isVisible());
        EXPECT_TRUE(column.idacProperty(channel)->isVisible());
        EXPECT_FALSE(column.idacProperty(channel)->isEditable()); // Mibo auto-calibration is still on
        EXPECT_EQ(column.idacProperty(channel)->name(), QStringLiteral("IDAC values (Channel %1)").arg(channel));
        EXPECT_EQ(miboSensor.idacProperty(channel)->name(), QStringLiteral("IDAC (Channel %1)").arg(channel));
    }
    EXPECT_FALSE(miboSensor.rawCount(0)->isVisible());
    EXPECT_EQ(miboSensor.baseline(2)->id(), QStringLiteral("BSLN2"));
    EXPECT_EQ(miboSensor.rawCount(1)->name(), QStringLiteral("Raw count 1"));
}
