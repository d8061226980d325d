/*
 * Creates four integer properties that start at 0 and refuse editing, owned by the set as QObject
 * children. As none goes through addProperty, findProperty and storeProjectValues pass them by.
 */
#include "plexa/model/KvPositionProperties.h"

namespace orvia::plexa {

using common::KvPropertyInt;

namespace {

// Safe to call from the initializer list with this as parent, because base classes are built
// before members.
KvPropertyInt *readOnlyInt(const char *id, const QString &name, QObject *parent)
{
    auto *property = new KvPropertyInt(QLatin1String(id), name, 0, parent);
    property->setEditable(false);
    return property;
}

} // namespace

KvPositionProperties::KvPositionProperties(KvWidget *widget, int index, QObject *parent)
    : common::KvProperties(QStringLiteral("PositionProperties"), tr("Position properties"), parent)
    , m_widget(widget)
    , m_index(index)
    , m_x(readOnlyInt("X", tr("X touch"), this))
    , m_y(readOnlyInt("Y", tr("Y touch"), this))
    , m_z(readOnlyInt("Z", tr("Z touch"), this))
    , m_touchId(readOnlyInt("ID", tr("Touch ID"), this))
{
}

} // namespace orvia::plexa

#include "moc_KvPositionProperties.cpp"
