/*
 * Gives tab forms checked access to properties by id, so that a wrong id or type fails with a
 * throw at lookup rather than as a null pointer later; also chains keyboard focus and tests the
 * tuning state.
 */
#include "plexa/ui/KvTabBase.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvProperties.h"
#include "plexa/model/KvPropertyInt.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <stdexcept>

namespace orvia::plexa::tool {

KvTabBase::KvTabBase(KvConfiguration *configuration, QWidget *parent)
    : common::KvTabWrapper(parent)
    , configuration(configuration)
{
}

common::KvProperty *KvTabBase::property(const common::KvProperties *set, const char *id)
{
    common::KvProperty *found = set->findProperty(QString::fromLatin1(id));
    if (!found)
        throw std::runtime_error(std::string("Missing property ") + id);
    return found;
}

common::KvPropertyInt *KvTabBase::intProperty(const common::KvProperties *set, const char *id)
{
    auto *found = qobject_cast<common::KvPropertyInt *>(property(set, id));
    // A missing id has already thrown in property(), so null here means another property type.
    if (!found)
        throw std::runtime_error(std::string("Property is not an integer: ") + id);
    return found;
}

void KvTabBase::setTabOrder(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        // Qt links widgets in pairs: A, B, C gives A to B, then B to C.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

bool KvTabBase::isKalibraFullActive() const
{
    return configuration->widgetSet()->hasZedoWidgets() && configuration->zedoProperties()->isKalibraFull();
}

} // namespace orvia::plexa::tool

#include "moc_KvTabBase.cpp"
