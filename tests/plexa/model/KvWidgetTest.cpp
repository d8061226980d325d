/*
 * Checks a single widget: the electrodes and sensors its type creates, resizing, IDAC lists,
 * names, sensing mode conversion and the numbers handed to code generation. Zedo widgets have one
 * sensor per electrode, while Mibo matrices and touchpads have one per crossing of a column and a
 * row. Column and row counts change the electrodes, and the tests then call sensors().rebuild()
 * before relying on the sensors. IDAC values exist both as a list on the column electrode and as
 * single values on the sensors, and an edit on either side reaches the other.
 */
#include "plexa/model/KvWidget.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvPropertyGroup.h"
#include "plexa/model/KvZedoProperties.h"

#include <gtest/gtest.h>
#include <memory>

using namespace orvia::plexa;
using namespace orvia::plexa::common;
using Type = KvEnum::WidgetType;

namespace {

QStringList electrodeNames(const KvWidget &widget)
{
    QStringList names;
    for (const KvElectrode *electrode : widget.electrodes().items())
        names << electrode->name();
    return names;
}

QStringList sensorNames(const KvWidget &widget)
{
    QStringList names;
    for (const KvSensor *sensor : widget.sensors().items())
        names << sensor->name();
    return names;
}

// Reads the list as text, with one comma-separated entry per sensor of a column electrode.
QString idacText(KvElectrode *electrode, int channel = 0)
{
    return electrode->properties().idacProperty(channel)->value().toString();
}

} // namespace

TEST(KvWidget, DefaultElectrodesAndSensorsOfEveryType)
{
    const struct
    {
        Type type;
        const char *electrodes;
        int sensors;
        int columns;
        int rows;
        KvEnum::SensingMode mode;
    } cases[] = {
        { Type::ZEDO_BUTTON, "Sns0", 1, 1, 0, KvEnum::SensingMode::ZEDO },
        { Type::MIBO_BUTTON, "Rx0,Tx", 1, 1, 1, KvEnum::SensingMode::MIBO },
        { Type::LINEAR_SLIDER, "Sns0,Sns1,Sns2,Sns3,Sns4", 5, 5, 0, KvEnum::SensingMode::ZEDO },
        { Type::RADIAL_SLIDER, "Sns0,Sns1,Sns2,Sns3,Sns4", 5, 5, 0, KvEnum::SensingMode::ZEDO },
        { Type::ZEDO_MATRIX_BUTTONS, "Col0,Col1,Row0,Row1", 4, 2, 2, KvEnum::SensingMode::ZEDO },
        { Type::MIBO_MATRIX_BUTTONS, "Rx0,Rx1,Tx0,Tx1", 4, 2, 2, KvEnum::SensingMode::MIBO },
        { Type::ZEDO_TOUCHPAD, "Col0,Col1,Col2,Col3,Col4,Col5,Row0,Row1,Row2,Row3,Row4,Row5", 12, 6, 6,
          KvEnum::SensingMode::ZEDO },
        { Type::MIBO_TOUCHPAD, "Rx0,Rx1,Rx2,Rx3,Rx4,Rx5,Tx0,Tx1,Tx2,Tx3,Tx4,Tx5", 36, 6, 6, KvEnum::SensingMode::MIBO },
        { Type::PROXIMITY, "Sns0", 1, 1, 0, KvEnum::SensingMode::ZEDO },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(KvEnum::keyOf(c.type).toStdString());
        KvWidget widget(c.type);
        EXPECT_EQ(widget.sensingMode(), c.mode);
        EXPECT_EQ(electrodeNames(widget).join(QLatin1Char(',')), QLatin1String(c.electrodes));
        EXPECT_EQ(widget.sensors().count(), c.sensors);
        EXPECT_EQ(widget.columnCount(), c.columns);
        EXPECT_EQ(widget.rowCount(), c.rows);
        // Default names come from KvWidgetSet, so a widget built on its own has none.
        EXPECT_TRUE(widget.name().isEmpty());
    }
    EXPECT_THROW(KvWidget(static_cast<Type>(9)), std::runtime_error);
}

TEST(KvWidget, ElectrodeTypesAndSensorNames)
{
    KvWidget zedoMatrix(Type::ZEDO_MATRIX_BUTTONS);
    EXPECT_EQ(sensorNames(zedoMatrix), QStringList({ "Col0", "Col1", "Row0", "Row1" }));
    for (const KvElectrode *electrode : zedoMatrix.electrodes().items())
        EXPECT_EQ(electrode->type(), KvEnum::ElectrodeType::SELF);

    KvWidget miboMatrix(Type::MIBO_MATRIX_BUTTONS);
    // The sensors run through the rows of one column before moving to the next. sensorAt() takes
    // the column first, so (0, 1) is Rx0_Tx1.
    EXPECT_EQ(sensorNames(miboMatrix), QStringList({ "Rx0_Tx0", "Rx0_Tx1", "Rx1_Tx0", "Rx1_Tx1" }));
    EXPECT_EQ(miboMatrix.electrodes().at(0)->type(), KvEnum::ElectrodeType::MUT_RX);
    EXPECT_EQ(miboMatrix.electrodes().at(2)->type(), KvEnum::ElectrodeType::MUT_TX);
    EXPECT_EQ(miboMatrix.sensors().sensorAt(0, 1)->name(), QStringLiteral("Rx0_Tx1"));

    KvWidget button(Type::MIBO_BUTTON);
    // A Mibo button has one Tx for its sensors, so the sensor is named after the Rx electrode
    // alone.
    EXPECT_EQ(sensorNames(button), QStringList({ "Rx0" }));

    KvWidget zedoButton(Type::ZEDO_BUTTON);
    zedoButton.setName(QStringLiteral("Button0"));
    EXPECT_EQ(zedoButton.electrodes().at(0)->fullName(), QStringLiteral("Button0_Sns0"));
    EXPECT_EQ(zedoButton.sensors().at(0)->fullName(), QStringLiteral("Button0_Sns0"));

    // Caught by hand because the message matters as well as the exception type. FAIL() returns
    // from the test, so a call that does not throw cannot pass unnoticed.
    try {
        miboMatrix.electrodes().addElectrode(KvEnum::ElectrodeKind::Sensor, QStringLiteral("Sns0"));
        FAIL() << "a Sensor pad in a Mibo widget must be refused";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Invalid combination of sensing mode and electrode kind");
    }
    // The refusal leaves no half-added electrode behind.
    EXPECT_EQ(miboMatrix.electrodes().count(), 4);
}

TEST(KvWidget, ResizingInsertsColumnsBeforeRowsAndContinuesNumbering)
{
    KvWidget matrix(Type::ZEDO_MATRIX_BUTTONS);
    matrix.setColumnCount(3);
    // The new column goes in front of the rows instead of at the end, so row indexes move up by
    // one: Row0 is now electrode 3.
    EXPECT_EQ(electrodeNames(matrix), QStringList({ "Col0", "Col1", "Col2", "Row0", "Row1" }));

    KvWidget slider(Type::LINEAR_SLIDER);
    // Marks the fifth electrode with a pin setting. After shrinking to 3 and growing to 5, the
    // default "Dedicated pin" shows that Sns4 is a new electrode and not the old one brought back.
    slider.electrodes().at(4)->properties().pinsProperty()->setVariantValue(QStringLiteral("Slider0_Sns1"));
    slider.setColumnCount(3);
    EXPECT_EQ(electrodeNames(slider), QStringList({ "Sns0", "Sns1", "Sns2" }));
    slider.setColumnCount(5);
    slider.sensors().rebuild();
    EXPECT_EQ(electrodeNames(slider), QStringList({ "Sns0", "Sns1", "Sns2", "Sns3", "Sns4" }));
    EXPECT_EQ(slider.electrodes().at(4)->properties().pinsProperty()->value().toString(),
              QStringLiteral("Dedicated pin"));
    EXPECT_EQ(slider.sensors().count(), 5);
    // Removed electrodes are released at once, not kept as hidden children.
    EXPECT_EQ(slider.electrodes().findChildren<KvElectrode *>(QString(), Qt::FindDirectChildrenOnly).size(), 5);
}

TEST(KvWidget, IdacListsFollowTheSensorsBothWays)
{
    KvWidget matrix(Type::MIBO_MATRIX_BUTTONS);
    matrix.setColumnCount(2);
    matrix.setRowCount(4);
    // Creates the sensors for the two new rows. The lists below have four entries because column
    // Rx0 now crosses four rows.
    matrix.sensors().rebuild();
    KvElectrode *rx0 = matrix.electrodes().at(0);
    EXPECT_EQ(idacText(rx0), QStringLiteral("32,32,32,32"));

    rx0->properties().idacProperty(0)->setVariantValue(QStringLiteral("40,41"));
    // Two entries are given for four sensors, so the rest are filled with the default 32, and
    // sensor (0, 1) receives the second entry.
    EXPECT_EQ(idacText(rx0), QStringLiteral("40,41,32,32"));
    EXPECT_EQ(matrix.sensors().sensorAt(0, 1)->properties().idacProperty(0)->get(), 41u);

    // A single entry is spread over the whole column, so the four sensors of Rx0 get 45.
    rx0->properties().idacProperty(0)->setVariantValue(QStringLiteral("45"));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(matrix.sensors().sensorAt(0, row)->properties().idacProperty(0)->get(), 45u);

    // The other direction: row 2 of column 1 is the third entry of Rx1's list. Channel 1 has a
    // list of its own, so channel 0 is not involved.
    matrix.sensors().sensorAt(1, 2)->properties().idacProperty(1)->setValue(40);
    EXPECT_EQ(idacText(matrix.electrodes().at(1), 1), QStringLiteral("32,32,40,32"));

    // Refused entries come back as the sensor's value, so both sides agree.
    rx0->properties().idacProperty(0)->setVariantValue(QStringLiteral("300,abc,7"));
    // The column held 45 before. 300 is too large, so the first sensor keeps 45; "abc" reads as 0,
    // which is accepted; 7 is taken as it is; the missing fourth entry becomes the default 32.
    EXPECT_EQ(idacText(rx0), QStringLiteral("45,0,7,32"));

    KvElectrode *tx0 = matrix.electrodes().at(2);
    EXPECT_EQ(idacText(tx0), QStringLiteral("32"));

    // 256 is out of range, so the sensor keeps its 32 and the list does not change.
    matrix.sensors().sensorAt(0, 0)->properties().idacProperty(2)->setValue(256);
    EXPECT_EQ(idacText(rx0, 2), QStringLiteral("32,32,32,32"));
}

TEST(KvWidget, NameRules)
{
    const QString tooLong = QString(257, QLatin1Char('a'));
    const struct
    {
        QString name;
        // Null marks a valid name. An empty name is valid too, as is one of exactly 256
        // characters.
        const char *error;
    } cases[] = {
        { QStringLiteral("_1st"), nullptr },
        { QStringLiteral("Button_2"), nullptr },
        { QString(), nullptr },
        { QString(256, QLatin1Char('a')), nullptr },
        { QStringLiteral("2nd"), "Widget name should not start with a digit" },
        { QStringLiteral("my button"), "Widget name should contain only letters and digits" },
        { QStringLiteral("Bouton_é"), "Widget name should contain only ASCII symbols" },
        { QStringLiteral("a-b"), "Widget name should contain only letters and digits" },
        { tooLong, "Widget name length should not exceed 256 characters" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        const auto result = KvWidget::validateName(c.name);
        if (!c.error) {
            EXPECT_TRUE(result.isSuccess());
            continue;
        }
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.message(), QString::fromUtf8(c.error));
        KvWidget widget(Type::ZEDO_BUTTON);
        widget.setName(QStringLiteral("Old"));
        // setName() applies the same rules as validateName() and keeps the previous name when they
        // fail.
        EXPECT_TRUE(widget.setName(c.name).isFailure());
        EXPECT_EQ(widget.name(), QStringLiteral("Old"));
    }
}

TEST(KvWidget, ElementCountMinimums)
{
    // The minimum depends on the type: 3 for a slider, 2 for a matrix and 1 for a button or
    // proximity widget.
    EXPECT_FALSE(KvWidget::isValidElementCount(Type::LINEAR_SLIDER, 2));
    EXPECT_TRUE(KvWidget::isValidElementCount(Type::LINEAR_SLIDER, 3));
    EXPECT_FALSE(KvWidget::isValidElementCount(Type::MIBO_MATRIX_BUTTONS, 1));
    EXPECT_TRUE(KvWidget::isValidElementCount(Type::MIBO_MATRIX_BUTTONS, 2));
    EXPECT_FALSE(KvWidget::isValidElementCount(Type::ZEDO_BUTTON, 0));
    EXPECT_TRUE(KvWidget::isValidElementCount(Type::PROXIMITY, 1));
    EXPECT_THROW(KvWidget::isValidElementCount(static_cast<Type>(12), 5), std::runtime_error);
}

TEST(KvWidget, SensingModeConversion)
{
    KvWidget matrix(Type::ZEDO_MATRIX_BUTTONS);
    matrix.setName(QStringLiteral("Keys"));
    matrix.setColumnCount(3);
    matrix.setRowCount(4);
    matrix.sensors().rebuild();
    matrix.properties().noiseTh()->setValue(99);
    // The converted widget is a new object without a parent, so the caller owns it until something
    // such as KvWidgetSet::replace() takes it over.
    std::unique_ptr<KvWidget> converted(matrix.convertSensingMode(KvEnum::SensingMode::MIBO));
    EXPECT_EQ(converted->type(), Type::MIBO_MATRIX_BUTTONS);
    EXPECT_EQ(converted->name(), QStringLiteral("Keys"));
    EXPECT_EQ(electrodeNames(*converted), QStringList({ "Rx0", "Rx1", "Rx2", "Tx0", "Tx1", "Tx2", "Tx3" }));
    // 3 columns times 4 rows, so the sizes survive the conversion while the sensor count follows
    // the Mibo rule.
    EXPECT_EQ(converted->sensors().count(), 12);
    // The name and size are carried over but the property values are not: the 99 set above gives
    // way to the default 40.
    EXPECT_EQ(converted->properties().noiseTh()->get(), 40u);
    EXPECT_EQ(converted->parent(), nullptr);

    KvWidget button(Type::ZEDO_BUTTON);
    button.setColumnCount(3);
    std::unique_ptr<KvWidget> miboButton(button.convertSensingMode(KvEnum::SensingMode::MIBO));
    // The three columns share one Tx, which gives four electrodes but three sensors.
    EXPECT_EQ(electrodeNames(*miboButton), QStringList({ "Rx0", "Rx1", "Rx2", "Tx" }));
    EXPECT_EQ(miboButton->sensors().count(), 3);

    KvWidget mibo(Type::MIBO_BUTTON);
    try {
        // Asking for the mode the widget already has is an error, not a copy. The unique_ptr would
        // free the result if the call returned one.
        std::unique_ptr<KvWidget>(mibo.convertSensingMode(KvEnum::SensingMode::MIBO));
        FAIL();
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Unhandled widget sensing mode conversion");
    }
    KvWidget proximity(Type::PROXIMITY);
    // Callers can ask first; convertSensingMode() throws a different message for a type that has
    // no counterpart in the other mode.
    EXPECT_FALSE(proximity.canConvertSensingMode());
    try {
        std::unique_ptr<KvWidget>(proximity.convertSensingMode(KvEnum::SensingMode::MIBO));
        FAIL();
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Widget type doesn't support sensing mode conversion");
    }
}

TEST(KvWidget, GestureEnabledNeedsTheMasterAndOneKindSwitch)
{
    KvWidget touchpad(Type::MIBO_TOUCHPAD);
    EXPECT_FALSE(touchpad.isGestureEnabled());
    touchpad.properties().gestureEnable()->setValue(true);
    // The master switch is enough here because at least one gesture kind is on by default.
    EXPECT_TRUE(touchpad.isGestureEnabled());
    for (KvProperty *property : touchpad.properties().groups().back()->properties()) {
        // Picks the switches by the end of their id, leaving the master on, so a new kind that
        // follows the naming is turned off too.
        if (property->id().endsWith(QLatin1String("_ENABLE")) && property->id() != QLatin1String("GESTURE_ENABLE"))
            property->setVariantValue(QStringLiteral("false"));
    }
    // Filtering is not a gesture kind, so turning it on beside the master does not make gestures
    // count as enabled.
    touchpad.properties().gestureFilteringEnable()->setValue(true);
    EXPECT_FALSE(touchpad.isGestureEnabled());
}

TEST(KvWidget, ValuesForCodeGeneration)
{
    KvConfiguration configuration(2, 0);

    KvWidget touchpad(Type::ZEDO_TOUCHPAD);
    touchpad.properties().centroidType()->setValue(KvEnum::CentroidType::ZEDO5X5);
    touchpad.properties().twoFingerDetection()->setValue(true);
    EXPECT_EQ(touchpad.maxTouchCount(configuration), 2u);
    // The lowest hex digit is the touch count 2; the remaining 0x1C0 is flags.
    EXPECT_EQ(touchpad.centroidConfig(configuration), 0x1C2u);
    EXPECT_EQ(touchpad.debounceCount(), 1u);

    KvWidget slider(Type::LINEAR_SLIDER);
    configuration.generalProperties()->numCentroids()->setValue(0);
    slider.properties().ballisticMult()->setValue(true);
    // With no centroids the whole word is 0, even though the ballistic multiplier is on. With one
    // centroid it becomes 1 + 0x08, and the multiplier SNS_NUM adds 0x100.
    EXPECT_EQ(slider.centroidConfig(configuration), 0u);
    configuration.generalProperties()->numCentroids()->setValue(1);
    EXPECT_EQ(slider.centroidConfig(configuration), 1u + 0x08);
    configuration.generalProperties()->sliderMultiplier()->setValue(KvEnum::CentroidMultiplier::SNS_NUM);
    EXPECT_EQ(slider.centroidConfig(configuration), 1u + 0x08 + 0x100);

    slider.properties().medianFilter()->setValue(true);
    slider.properties().jitterFilter()->setValue(true);
    // The low byte 0x11 has one bit for each of the two filters that are on; the 3 above it starts
    // at bit 8.
    EXPECT_EQ(slider.positionFilterConfig(), 0x311u);
    KvWidget iirSlider(Type::RADIAL_SLIDER);
    iirSlider.properties().iirFilter()->setValue(true);
    EXPECT_EQ(iirSlider.positionFilterConfig(), 0x02u | (1u << 8) | (128u << 16));
    EXPECT_EQ(iirSlider.maxTouchCount(configuration), 1u);

    KvWidget button(Type::ZEDO_BUTTON);
    button.properties().medianFilter()->setValue(true);
    button.properties().iirFilter()->setValue(true);
    EXPECT_EQ(button.maxTouchCount(configuration), 0u);
    EXPECT_EQ(button.centroidConfig(configuration), 0u);
    // The configuration word is 0 because a button has no position, but the history size still
    // follows the two filter switches.
    EXPECT_EQ(button.positionFilterConfig(), 0u);
    EXPECT_EQ(button.positionFilterHistorySize(), 3u);
    EXPECT_EQ(button.xResolution(), 0u);

    KvWidget proximity(Type::PROXIMITY);
    proximity.setColumnCount(3);
    // The sizes below are multiplied by the sensor count, so the three sensors have to exist
    // first.
    proximity.sensors().rebuild();
    KvGeneralProperties &general = *configuration.generalProperties();
    general.proxRcIirFilterEn()->setValue(true);
    general.proxRcAverageFilterEn()->setValue(true);
    general.regularRcMedianFilterEn()->setValue(true);
    // 3 sensors with 4 entries each. The debounce count of 6 is 2 per sensor, and the low IIR
    // history of 3 is 1 per sensor.
    EXPECT_EQ(proximity.rawFilterHistorySize(general), 12u);
    EXPECT_EQ(proximity.debounceCount(), 6u);
    EXPECT_EQ(proximity.iirHistoryLowSize(general), 3u);
    EXPECT_EQ(proximity.rawFilterConfig(general), 4u | 0x80 | 0x200 | 0x400 | 0x1000);
    // The same general settings give the button a different word: it takes the regular median
    // filter and none of the proximity filters.
    EXPECT_EQ(button.rawFilterConfig(general), 2u | 0x10);

    KvWidget miboTouchpad(Type::MIBO_TOUCHPAD);
    // A Mibo touchpad takes its touch count from the Mibo settings, whereas the Zedo touchpad
    // above was set through its own twoFingerDetection.
    configuration.miboProperties()->maxFingers()->setValue(2);
    EXPECT_EQ(miboTouchpad.maxTouchCount(configuration), 2u);
    EXPECT_EQ(miboTouchpad.debounceCount(), 0u);
    EXPECT_EQ(miboTouchpad.xResolution(), 300u);
    EXPECT_EQ(miboTouchpad.yResolution(), 300u);
}
