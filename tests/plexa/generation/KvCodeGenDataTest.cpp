/*
 * Checks the tables, counts and pointer texts that KvCodeGenData derives from a widget
 * configuration. Each test builds a configuration in memory, constructs the data from it and
 * compares the results; the data is computed while it is constructed, so widgets and properties
 * have to be in place before that. Pointers are C expressions held as text, looked up by electrode
 * or widget name, and the index in them is the running total of what earlier electrodes or widgets
 * put into the same table.
 */
#include "plexa/generation/KvCodeGenData.h"

#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"
#include "tests/plexa/generation/KvGenerationTestSupport.h"

#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::test;
using Type = KvEnum::WidgetType;

TEST(KvCodeGenData, EmptyConfigurationHasNoSlices)
{
    auto configuration = newConfiguration();
    const KvCodeGenData data(*configuration);
    // The counts are unsigned, so one that is not zero shows in the sum; no negative count can
    // cancel it.
    EXPECT_EQ(data.widgetCount + data.sensorCount + data.electrodeCount + data.diplexSize, 0u);
    EXPECT_TRUE(data.pinNames.empty());
    EXPECT_TRUE(data.widgetContextPointers.isEmpty());
    EXPECT_EQ(data.shieldPinConfigPointer, QStringLiteral("NULL"));
}

TEST(KvCodeGenData, ElectrodePinsFollowTheirPinLists)
{
    const struct
    {
        // A comma-separated list as the property stores it. "Dedicated pin" and the empty text
        // both stand for the electrode's own pin, other entries name the electrode whose pin is
        // shared.
        const char *pins;
        std::vector<const char *> expectedPins;
        const char *pointer;
        // A single shared name adds no entry and points at the existing one, index 0. A list needs
        // its pins side by side, because one pointer and a count describe them: "Dedicated
        // pin,Button0_Sns0" writes its own pin at 1 and a copy of Button0_Sns0 at 2, which gives
        // [1u] and 2. A name that no electrode has is left out of a list, so the last case copies
        // one pin to index 1 and counts 1.
        int count;
    } cases[] = {
        // The button's own pin comes first (index 0); the matrix's first column is the electrode under test.
        { "Dedicated pin", { "Button0_Sns0", "MatrixButtons0_Col0" }, "&kv_plexa_pinConfig[1u]", 1 },
        { "", { "Button0_Sns0", "MatrixButtons0_Col0" }, "&kv_plexa_pinConfig[1u]", 1 },
        { "Button0_Sns0", { "Button0_Sns0" }, "&kv_plexa_pinConfig[0u]", 1 },
        { "Dedicated pin,Button0_Sns0",
          { "Button0_Sns0", "MatrixButtons0_Col0", "Button0_Sns0" },
          "&kv_plexa_pinConfig[1u]",
          2 },
        { "Nowhere_Sns0,Button0_Sns0", { "Button0_Sns0", "Button0_Sns0" }, "&kv_plexa_pinConfig[1u]", 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pins);
        auto configuration = newConfiguration();
        addWidget(*configuration, Type::ZEDO_BUTTON);
        KvWidget *matrix = addWidget(*configuration, Type::ZEDO_MATRIX_BUTTONS);
        matrix->electrodes().at(0)->properties().pinsProperty()->setVariantValue(QString::fromLatin1(c.pins));
        const KvCodeGenData data(*configuration);
        // Only the start of the table is compared, because the pins of the matrix's other
        // electrodes follow. The table must hold at least as many names as the case expects.
        std::vector<QString> firstPins(data.pinNames.begin(),
                                       data.pinNames.begin() + static_cast<long>(c.expectedPins.size()));
        std::vector<QString> expected;
        for (const char *pin : c.expectedPins)
            expected.push_back(QString::fromLatin1(pin));
        EXPECT_EQ(firstPins, expected);
        EXPECT_EQ(data.electrodePinPointers.value(QStringLiteral("MatrixButtons0_Col0")),
                  QString::fromLatin1(c.pointer));
        EXPECT_EQ(data.electrodePinCounts.value(QStringLiteral("MatrixButtons0_Col0")), c.count);
        // This holds for the list with Nowhere_Sns0 too, since another pin of that list was found.
        EXPECT_TRUE(data.unresolvedSharedPins.empty());
    }
}

TEST(KvCodeGenData, ASharedPinPointsAtItsFirstOccurrenceWhateverTheOrder)
{
    auto configuration = newConfiguration();
    KvWidget *first = addWidget(*configuration, Type::ZEDO_BUTTON, QStringLiteral("Alpha"));
    addWidget(*configuration, Type::ZEDO_BUTTON, QStringLiteral("Beta"));
    // Alpha refers forward to a widget that comes after it, so the pointer can only be settled
    // once the dedicated pins of later widgets are known. Alpha itself adds no pin, which leaves
    // Beta_Sns0 alone at index 0.
    first->electrodes().at(0)->properties().pinsProperty()->setVariantValue(QStringLiteral("Beta_Sns0"));
    const KvCodeGenData data(*configuration);
    EXPECT_EQ(data.pinNames, std::vector<QString> { QStringLiteral("Beta_Sns0") });
    EXPECT_EQ(data.electrodePinPointers.value(QStringLiteral("Alpha_Sns0")), QStringLiteral("&kv_plexa_pinConfig[0u]"));
    EXPECT_EQ(data.electrodePinCounts.value(QStringLiteral("Alpha_Sns0")), 1);
}

TEST(KvCodeGenData, ASharedPinThatNoElectrodeHasIsReported)
{
    auto configuration = newConfiguration();
    KvWidget *button = addWidget(*configuration, Type::ZEDO_BUTTON);
    button->electrodes().at(0)->properties().pinsProperty()->setVariantValue(QStringLiteral("Gone_Sns0"));
    const KvCodeGenData data(*configuration);
    // The electrode gets no entry at all, not a "NULL" text, so a caller has to look at
    // unresolvedSharedPins.
    EXPECT_FALSE(data.electrodePinPointers.contains(QStringLiteral("Button0_Sns0")));
    ASSERT_EQ(data.unresolvedSharedPins.size(), 1u);
    EXPECT_EQ(data.unresolvedSharedPins[0].electrode, QStringLiteral("Button0_Sns0"));
    EXPECT_EQ(data.unresolvedSharedPins[0].pin, QStringLiteral("Gone_Sns0"));
}

TEST(KvCodeGenData, DiplexTablesInterleaveTheirElectrodes)
{
    const struct
    {
        int electrodes;
        // The table has two entries per electrode. The first half counts upwards, the second goes
        // in steps of three: for five electrodes 0, 3, then 1, 4, then 2. With three electrodes
        // each run has a single entry, so the second half equals the first.
        std::vector<int> table;
    } cases[] = {
        { 5, { 0, 1, 2, 3, 4, 0, 3, 1, 4, 2 } },
        { 3, { 0, 1, 2, 0, 1, 2 } },
        { 1, { 0, 0 } },
        { 0, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.electrodes);
        EXPECT_EQ(KvCodeGenData::diplexTable(c.electrodes), c.table);
    }

    auto configuration = newConfiguration();
    // Eight columns give each slider 2 * 8 = 16 entries, 32 together, so the table of the second
    // slider starts at index 16.
    for (int i = 0; i < 2; ++i) {
        KvWidget *slider = addWidget(*configuration, Type::LINEAR_SLIDER);
        slider->setColumnCount(8);
        slider->sensors().rebuild();
        slider->properties().diplexing()->setValue(true);
    }
    configuration->onWidgetLayoutChanged();
    const KvCodeGenData data(*configuration);
    EXPECT_EQ(data.diplexSize, 32u);
    EXPECT_EQ(data.diplexTablePointers.value(QStringLiteral("LinearSlider1")),
              QStringLiteral("&kv_plexa_diplexTable[16u]"));
    EXPECT_EQ(data.diplexTables.value(QStringLiteral("LinearSlider0")).size(), 16u);
}

TEST(KvCodeGenData, WidgetSlicesCountOnlyTheWidgetsThatUseThem)
{
    auto configuration = newConfiguration();
    addWidget(*configuration, Type::MIBO_TOUCHPAD);
    KvWidget *plain = addWidget(*configuration, Type::ZEDO_BUTTON);
    KvWidget *gestural = addWidget(*configuration, Type::ZEDO_TOUCHPAD);
    KvWidget *second = addWidget(*configuration, Type::MIBO_TOUCHPAD);
    // The pad is the third widget but the first with gestures. Its gesture slices therefore have
    // index 0, while its widget context has index 2.
    gestural->properties().gestureEnable()->setValue(true);
    gestural->properties().gesture1fFlickEnable()->setValue(true);
    second->properties().velocity()->setValue(30000);
    configuration->onWidgetLayoutChanged();
    const KvCodeGenData data(*configuration);

    EXPECT_EQ(data.gestureConfigPointers.value(gestural->name()), QStringLiteral("&kv_plexa_tuner.gestureConfig[0u]"));
    EXPECT_EQ(data.gestureContextPointers.value(gestural->name()), QStringLiteral("&kv_plexa_gestureContext[0u]"));
    EXPECT_EQ(data.gestureConfigPointers.value(plain->name()), QStringLiteral("NULL"));
    EXPECT_EQ(data.gestureWidgetCount, 1u);

    // The Mibo pads share one touch buffer, whose pointer has no index, but each has a touch
    // history of its own. The second Mibo pad gets history 1 although it is the fourth widget.
    EXPECT_EQ(data.miboTouchBufferPointers.value(QStringLiteral("Touchpad0")),
              QStringLiteral("&kv_plexa_miboTouchBuffer"));
    EXPECT_EQ(data.miboTouchBufferPointers.value(second->name()), QStringLiteral("&kv_plexa_miboTouchBuffer"));
    EXPECT_EQ(data.miboTouchHistoryPointers.value(second->name()), QStringLiteral("&kv_plexa_miboTouchHistory[1u]"));
    EXPECT_EQ(data.miboTouchHistoryVelocities.size(), 2u);
    EXPECT_EQ(data.miboTouchHistoryVelocities.back(), 30000);
    EXPECT_TRUE(data.miboTouchBufferEnable);

    // Sensor contexts follow the sensors of the widgets before: 36 of the Mibo pad, 1 of the button.
    EXPECT_EQ(data.sensorContextPointers.value(gestural->name()), QStringLiteral("&kv_plexa_tuner.sensorContext[37u]"));
    EXPECT_EQ(data.widgetContextPointers.value(gestural->name()), QStringLiteral("&kv_plexa_tuner.widgetContext[2u]"));
    // 6 columns and 6 rows make the Mibo pad's 36 sensors from only 12 electrodes; with the
    // button's one, 13 electrodes come before this pad.
    EXPECT_EQ(data.electrodeConfigPointers.value(gestural->name()), QStringLiteral("&kv_plexa_electrodeConfig[13u]"));
}
