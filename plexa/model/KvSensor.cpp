/*
 * Binds a measured channel to its widget and composes the full name from the widget's name at each
 * call.
 */
#include "plexa/model/KvSensor.h"

#include "plexa/model/KvWidget.h"

namespace orvia::plexa {

KvSensor::KvSensor(KvWidget *widget, const QString &name, QObject *parent)
    : QObject(parent)
    , m_widget(widget)
    , m_name(name)
    , m_properties(this)
{
}

QString KvSensor::fullName() const
{
    return QStringLiteral("%1_%2").arg(m_widget->name(), m_name);
}

} // namespace orvia::plexa

#include "moc_KvSensor.cpp"
