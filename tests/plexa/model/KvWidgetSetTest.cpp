/*
 * Checks the widget set: how it names and finds widgets, answers questions about its contents and
 * owns what it holds. Default names use a stem shared by the Zedo and Mibo variants of a widget,
 * plus a number. The predicates go by the types and property values of the widgets present, so
 * they change as the tests add widgets or switch properties. The set deletes widgets that are
 * replaced or removed, so pointers to them must not be used afterwards.
 */
#include "plexa/model/KvWidgetSet.h"

#include "plexa/model/KvGeneralProperties.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace orvia::plexa;
using Type = KvEnum::WidgetType;

TEST(KvWidgetSet, DefaultNamesFillGapsAndShareStems)
{
    KvWidgetSet set(nullptr);
    EXPECT_EQ(set.addWidget(Type::ZEDO_BUTTON, QString())->name(), QStringLiteral("Button0"));
    EXPECT_EQ(set.addWidget(Type::ZEDO_BUTTON, QString())->name(), QStringLiteral("Button1"));
    // Both button types use the stem "Button" and therefore count through the same numbers.
    EXPECT_EQ(set.addWidget(Type::MIBO_BUTTON, QString())->name(), QStringLiteral("Button2"));
    // Button0 and Button2 remain, so the next default name takes the free number 1 instead of
    // going on to 3.
    set.removeAt(1);
    EXPECT_EQ(set.defaultName(Type::MIBO_BUTTON), QStringLiteral("Button1"));
    set.addWidget(Type::ZEDO_TOUCHPAD, QStringLiteral("touchpad0"));
    // The search for a free number compares exact case, so "touchpad0" does not occupy
    // "Touchpad0". checkUniqueName(), in contrast, ignores case.
    EXPECT_EQ(set.defaultName(Type::MIBO_TOUCHPAD), QStringLiteral("Touchpad0"));
    EXPECT_EQ(KvWidgetSet::typeStem(Type::LINEAR_SLIDER), QStringLiteral("LinearSlider"));
    EXPECT_EQ(KvWidgetSet::typeStem(Type::RADIAL_SLIDER), QStringLiteral("RadialSlider"));
    EXPECT_EQ(KvWidgetSet::typeStem(Type::MIBO_MATRIX_BUTTONS), QStringLiteral("MatrixButtons"));
    EXPECT_EQ(KvWidgetSet::typeStem(Type::PROXIMITY), QStringLiteral("Proximity"));
    EXPECT_THROW(KvWidgetSet::typeStem(static_cast<Type>(9)), std::runtime_error);
}

TEST(KvWidgetSet, NamesAreCheckedIgnoringCaseAndFoundExactly)
{
    KvWidgetSet set(nullptr);
    set.addWidget(Type::ZEDO_TOUCHPAD, QStringLiteral("Touchpad0"));
    const auto result = set.checkUniqueName(QStringLiteral("TOUCHPAD0"));
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(), QStringLiteral("Widget with name TOUCHPAD0 already exists"));
    EXPECT_TRUE(set.checkUniqueName(QStringLiteral("Touchpad1")).isSuccess());
    EXPECT_EQ(set.findByName(QStringLiteral("touchpad0")), nullptr);
    EXPECT_EQ(set.findByName(QStringLiteral("Touchpad0")), set.at(0));
    // A name that breaks the rules does not stop the widget from being added; it ends up in the
    // set with an empty name.
    EXPECT_TRUE(set.addWidget(Type::ZEDO_BUTTON, QStringLiteral("1abc"))->name().isEmpty());
}

TEST(KvWidgetSet, Predicates)
{
    KvWidgetSet set(nullptr);
    KvGeneralProperties general;
    EXPECT_FALSE(set.hasZedoWidgets());
    EXPECT_FALSE(set.hasNonProximityWidgets());
    // The raw count filters are switched in the general settings, so this predicate needs them as
    // an argument and does not fit the table of plain predicates below.
    EXPECT_FALSE(set.hasRawCountFilter(general));
    set.addWidget(Type::PROXIMITY, QString());
    EXPECT_FALSE(set.hasNonProximityWidgets());
    EXPECT_TRUE(set.hasProximity());
    EXPECT_TRUE(set.hasZedoProximity());
    // Empties the set so that the proximity widget, which counts as a Zedo widget, cannot make a
    // predicate below true.
    set.clear();

    KvWidget *slider = set.addWidget(Type::LINEAR_SLIDER, QString());
    slider->properties().diplexing()->setValue(true);
    const struct
    {
        const char *name;
        bool (KvWidgetSet::*predicate)() const;
        bool expected;
    } cases[] = {
        { "hasZedoDiplexSlider", &KvWidgetSet::hasZedoDiplexSlider, true },
        { "hasDiplexSlider", &KvWidgetSet::hasDiplexSlider, true },
        { "hasZedoSlider", &KvWidgetSet::hasZedoSlider, true },
        { "hasZedoLinearSlider", &KvWidgetSet::hasZedoLinearSlider, true },
        { "hasZedoWidgets", &KvWidgetSet::hasZedoWidgets, true },
        { "hasSliderOrTouchpad", &KvWidgetSet::hasSliderOrTouchpad, true },
        { "hasPositionOrMatrixWidgets", &KvWidgetSet::hasPositionOrMatrixWidgets, true },
        { "hasNonProximityWidgets", &KvWidgetSet::hasNonProximityWidgets, true },
        { "hasMiboWidgets", &KvWidgetSet::hasMiboWidgets, false },
        { "hasRowWidgets", &KvWidgetSet::hasRowWidgets, false },
        { "hasZedoRadialSlider", &KvWidgetSet::hasZedoRadialSlider, false },
        { "hasTouchpad", &KvWidgetSet::hasTouchpad, false },
        { "hasGestures", &KvWidgetSet::hasGestures, false },
        { "hasPositionFilter", &KvWidgetSet::hasPositionFilter, false },
        { "hasCentroid5x5", &KvWidgetSet::hasCentroid5x5, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ((set.*c.predicate)(), c.expected) << c.name;

    // The adaptive filter also counts as a position filter. As the slider is a Zedo widget, just
    // the Zedo variant of that predicate turns true.
    slider->properties().aiirFilter()->setValue(true);
    EXPECT_TRUE(set.hasAdaptiveFilter());
    EXPECT_TRUE(set.hasZedoPositionFilter());
    EXPECT_FALSE(set.hasMiboPositionFilter());
    general.regularRcMedianFilterEn()->setValue(true);
    EXPECT_TRUE(set.hasRawCountFilter(general));

    KvWidget *touchpad = set.addWidget(Type::MIBO_TOUCHPAD, QString());
    EXPECT_TRUE(set.hasMiboTouchpad());
    EXPECT_TRUE(set.hasRowWidgets());
    touchpad->properties().ballisticMult()->setValue(true);
    EXPECT_TRUE(set.hasBallisticMultiplier());
    // The braces make an empty std::function, and calling one throws bad_function_call. The set
    // holds two widgets here, so there is something to call it on.
    EXPECT_THROW(set.matches({}), std::bad_function_call);
}

TEST(KvWidgetSet, ReplacingAndRemovingReleaseTheOldWidget)
{
    KvWidgetSet set(nullptr);
    // QPointer turns null when its object is destroyed. No event loop runs here, so the null
    // checks show that the widget is deleted during the call and not later.
    QPointer<KvWidget> old = set.addWidget(Type::ZEDO_BUTTON, QStringLiteral("Key"));
    // The conversion reads the old widget and finishes before replace() runs, so the old widget is
    // still alive while it is needed.
    set.replace(0, old->convertSensingMode(KvEnum::SensingMode::MIBO));
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(set.at(0)->type(), Type::MIBO_BUTTON);
    QPointer<KvWidget> converted = set.at(0);
    set.removeAt(0);
    EXPECT_TRUE(converted.isNull());
    EXPECT_EQ(set.count(), 0);
}
