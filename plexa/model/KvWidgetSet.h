#pragma once

#include "plexa/model/KvEnum.h"
#include "plexa/model/KvObjectSet.h"
#include "plexa/model/KvWidget.h"
#include "base/KvError.h"

#include <functional>

namespace orvia::plexa {

class KvGeneralProperties;

// The configuration's widgets in their order (the order of the editor's table, the file and the generated
// code): unique default names, name checks, and the questions whether any widget passes a test.
class KvWidgetSet : public common::KvObjectSet<KvWidget>
{
    Q_OBJECT

public:
    using Predicate = std::function<bool(const KvWidget *)>;

    explicit KvWidgetSet(QObject *parent);
    ~KvWidgetSet() override;

    // Creates and appends a widget; an empty name takes the type's default name, a name that breaks the naming
    // rules is dropped and leaves the widget nameless.
    KvWidget *addWidget(KvEnum::WidgetType type, const QString &name,
                        KvWidget::Contents contents = KvWidget::Contents::Default);
    // The first of stem0, stem1, ... that no widget bears exactly.
    QString defaultName(KvEnum::WidgetType type) const;
    // The stem of the type's default names, such as "Button"; throws for an unknown type.
    static QString typeStem(KvEnum::WidgetType type);
    // Fails when a widget already bears the name, ignoring case (the widget being renamed included).
    config_toolkit::KvError checkUniqueName(const QString &name) const;
    // The widget with exactly this name, or null.
    KvWidget *findByName(const QString &name) const;
    // Whether the predicate holds for any widget.
    bool matches(const Predicate &predicate) const;

    bool hasZedoWidgets() const;
    bool hasMiboWidgets() const;
    bool hasAdaptiveFilter() const;
    bool hasBallisticMultiplier() const;
    bool hasRawCountFilter(const KvGeneralProperties &general) const;
    bool hasPositionFilter() const;
    bool hasZedoPositionFilter() const;
    bool hasMiboPositionFilter() const;
    bool hasZedoButton() const;
    bool hasZedoMatrix() const;
    bool hasZedoSlider() const;
    bool hasZedoTouchpad() const;
    bool hasZedoProximity() const;
    bool hasMiboButton() const;
    bool hasMiboMatrix() const;
    bool hasMiboTouchpad() const;
    bool hasCentroid5x5() const;
    bool hasZedoLinearSlider() const;
    bool hasZedoRadialSlider() const;
    bool hasZedoDiplexSlider() const;
    bool hasGestures() const;
    bool hasPositionOrMatrixWidgets() const;
    bool hasProximity() const;
    bool hasNonProximityWidgets() const;
    bool hasSliderOrTouchpad() const;
    bool hasDiplexSlider() const;
    bool hasRowWidgets() const;
    bool hasTouchpad() const;
};

} // namespace orvia::plexa
