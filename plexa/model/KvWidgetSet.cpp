/*
 * Holds the widgets in order and answers questions about them by walking items() from the front. A
 * new widget comes in through addWidget, which gives it a name, if need be one built by
 * defaultName from typeStem, and then appends it. The yes-or-no queries hand a small test to
 * matches, which stops at the first widget that passes. No answer is stored in this class, so a
 * query reflects the widgets as they are at the moment of the call.
 */
#include "plexa/model/KvWidgetSet.h"

#include "plexa/model/KvGeneralProperties.h"

#include <QSet>

#include <stdexcept>

namespace orvia::plexa {

using config_toolkit::KvError;
using Type = KvEnum::WidgetType;

KvWidgetSet::KvWidgetSet(QObject *parent)
    : common::KvObjectSet<KvWidget>(parent)
{
}

KvWidgetSet::~KvWidgetSet() = default;

KvWidget *KvWidgetSet::addWidget(KvEnum::WidgetType type, const QString &name, KvWidget::Contents contents)
{
    auto *widget = new KvWidget(type, contents, this);
    // The name is set before append, so the widget does not join the set still waiting for its
    // name. A name passed in is not compared with the others here; a caller that needs uniqueness
    // asks checkUniqueName first.
    widget->setName(name.isEmpty() ? defaultName(type) : name);
    append(widget);
    return widget;
}

QString KvWidgetSet::defaultName(KvEnum::WidgetType type) const
{
    const QString stem = typeStem(type);
    // Collecting the names once keeps the search below to set lookups. Names such as "ButtonLeft"
    // get in too, but they equal no candidate and do no harm.
    QSet<QString> taken;
    for (const KvWidget *widget : items()) {
        if (widget->name().startsWith(stem))
            taken.insert(widget->name());
    }
    // Gaps are filled: with Button0 and Button2 taken, i = 0 is refused and i = 1 gives Button1.
    // The loop needs no upper bound, as n taken names can refuse at most n candidates.
    for (int i = 0;; ++i) {
        const QString candidate = stem + QString::number(i);
        if (!taken.contains(candidate))
            return candidate;
    }
}

QString KvWidgetSet::typeStem(KvEnum::WidgetType type)
{
    // The Zedo and Mibo kinds of a widget share a stem and so one number series: a Mibo button
    // added after Button0 becomes Button1. The stems are translated, so default names follow the
    // interface language.
    switch (type) {
    case Type::ZEDO_BUTTON:
    case Type::MIBO_BUTTON:
        return tr("Button");
    case Type::LINEAR_SLIDER:
        return tr("LinearSlider");
    case Type::RADIAL_SLIDER:
        return tr("RadialSlider");
    case Type::ZEDO_MATRIX_BUTTONS:
    case Type::MIBO_MATRIX_BUTTONS:
        return tr("MatrixButtons");
    case Type::ZEDO_TOUCHPAD:
    case Type::MIBO_TOUCHPAD:
        return tr("Touchpad");
    case Type::PROXIMITY:
        return tr("Proximity");
    }
    // Reached only by a value without a case above. A new widget type needs its case here, or
    // defaultName and addWidget with an empty name will throw for it.
    throw std::runtime_error("Unhandled widget type");
}

KvError KvWidgetSet::checkUniqueName(const QString &name) const
{
    for (const KvWidget *widget : items()) {
        // Looser than findByName: with "Button0" in the set, "BUTTON0" is refused here although
        // findByName finds nothing for it.
        if (widget->name().compare(name, Qt::CaseInsensitive) == 0)
            return KvError::failure(tr("Widget with name %1 already exists"), name);
    }
    return KvError::success();
}

KvWidget *KvWidgetSet::findByName(const QString &name) const
{
    for (KvWidget *widget : items()) {
        if (widget->name() == name)
            return widget;
    }
    return nullptr;
}

bool KvWidgetSet::matches(const Predicate &predicate) const
{
    // An empty set gives false without calling the predicate. The predicate must hold a callable,
    // since an empty std::function throws when called.
    for (const KvWidget *widget : items()) {
        if (predicate(widget))
            return true;
    }
    return false;
}

bool KvWidgetSet::hasZedoWidgets() const
{
    return matches([](const KvWidget *w) { return w->isZedo(); });
}

bool KvWidgetSet::hasMiboWidgets() const
{
    return matches([](const KvWidget *w) { return w->isMibo(); });
}

bool KvWidgetSet::hasAdaptiveFilter() const
{
    return matches([](const KvWidget *w) { return w->properties().aiirFilter()->get(); });
}

bool KvWidgetSet::hasBallisticMultiplier() const
{
    return matches([](const KvWidget *w) { return w->properties().ballisticMult()->get(); });
}

bool KvWidgetSet::hasRawCountFilter(const KvGeneralProperties &general) const
{
    // Capturing by reference is enough because matches runs the test before it returns and does
    // not keep it.
    return matches([&general](const KvWidget *w) { return w->isRawCountFilterEnabled(general); });
}

bool KvWidgetSet::hasPositionFilter() const
{
    return matches([](const KvWidget *w) { return w->properties().hasPositionFilter(); });
}

bool KvWidgetSet::hasZedoPositionFilter() const
{
    // Both conditions must hold for the same widget. Joining hasZedoWidgets() and
    // hasPositionFilter() instead would also be true for a Zedo widget without the filter beside a
    // Mibo widget with it.
    return matches([](const KvWidget *w) { return w->isZedo() && w->properties().hasPositionFilter(); });
}

bool KvWidgetSet::hasMiboPositionFilter() const
{
    return matches([](const KvWidget *w) { return w->isMibo() && w->properties().hasPositionFilter(); });
}

bool KvWidgetSet::hasZedoButton() const
{
    return matches([](const KvWidget *w) { return w->isZedoButton(); });
}

bool KvWidgetSet::hasZedoMatrix() const
{
    return matches([](const KvWidget *w) { return w->isZedoMatrix(); });
}

bool KvWidgetSet::hasZedoSlider() const
{
    return matches([](const KvWidget *w) { return w->isZedo() && w->isSlider(); });
}

bool KvWidgetSet::hasZedoTouchpad() const
{
    return matches([](const KvWidget *w) { return w->isZedoTouchpad(); });
}

bool KvWidgetSet::hasZedoProximity() const
{
    return matches([](const KvWidget *w) { return w->isZedo() && w->isProximity(); });
}

bool KvWidgetSet::hasMiboButton() const
{
    return matches([](const KvWidget *w) { return w->isMiboButton(); });
}

bool KvWidgetSet::hasMiboMatrix() const
{
    return matches([](const KvWidget *w) { return w->isMiboMatrix(); });
}

bool KvWidgetSet::hasMiboTouchpad() const
{
    return matches([](const KvWidget *w) { return w->isMiboTouchpad(); });
}

bool KvWidgetSet::hasCentroid5x5() const
{
    return matches([](const KvWidget *w) { return w->isCentroid5x5(); });
}

bool KvWidgetSet::hasZedoLinearSlider() const
{
    return matches([](const KvWidget *w) { return w->isZedo() && w->isLinearSlider(); });
}

bool KvWidgetSet::hasZedoRadialSlider() const
{
    return matches([](const KvWidget *w) { return w->isZedo() && w->isRadialSlider(); });
}

bool KvWidgetSet::hasZedoDiplexSlider() const
{
    return matches([](const KvWidget *w) { return w->isZedo() && w->isDiplexed(); });
}

bool KvWidgetSet::hasGestures() const
{
    return matches([](const KvWidget *w) { return w->isGestureEnabled(); });
}

bool KvWidgetSet::hasPositionOrMatrixWidgets() const
{
    return matches([](const KvWidget *w) { return w->isPositionOrMatrix(); });
}

bool KvWidgetSet::hasProximity() const
{
    return matches([](const KvWidget *w) { return w->isProximity(); });
}

bool KvWidgetSet::hasNonProximityWidgets() const
{
    // Not the opposite of hasProximity: a set with a proximity widget and a button answers true to
    // both, and an empty set answers false to both.
    return matches([](const KvWidget *w) { return !w->isProximity(); });
}

bool KvWidgetSet::hasSliderOrTouchpad() const
{
    return matches([](const KvWidget *w) { return w->isSliderOrTouchpad(); });
}

bool KvWidgetSet::hasDiplexSlider() const
{
    return matches([](const KvWidget *w) { return w->isDiplexed(); });
}

bool KvWidgetSet::hasRowWidgets() const
{
    return matches([](const KvWidget *w) { return w->hasRows(); });
}

bool KvWidgetSet::hasTouchpad() const
{
    return matches([](const KvWidget *w) { return w->isTouchpad(); });
}

} // namespace orvia::plexa

#include "moc_KvWidgetSet.cpp"
