/*
 * Converts a switch to and from variants, register numbers and C text.
 */
#include "plexa/model/KvPropertyBool.h"

namespace orvia::plexa::common {

KvPropertyBool::KvPropertyBool(const QString &id, const QString &name, bool value, QObject *parent)
    : KvPropertyImpl<bool>(id, name, value, parent)
{
}

bool KvPropertyBool::setVariantValue(const QVariant &value)
{
    if (!value.canConvert<bool>())
        return false;
    // For strings Qt takes empty, "0" and "false" as false and other text as true, so "no"
    // switches on.
    setValue(value.toBool());
    return true;
}

QVariant KvPropertyBool::value() const
{
    return QVariant(m_value);
}

QVariant KvPropertyBool::projectValue() const
{
    return QVariant(m_projectValue);
}

QVariant KvPropertyBool::defaultValue() const
{
    return QVariant(m_defaultValue);
}

// Writes the member directly, without setValue or a notification. Any nonzero reading counts as
// on: 2 is read back as 1.
void KvPropertyBool::setIntValue(unsigned value)
{
    m_value = value != 0;
}

unsigned KvPropertyBool::intValue() const
{
    return m_value ? 1 : 0;
}

QString KvPropertyBool::codeText() const
{
    return m_value ? QStringLiteral("KV_PLEXA_ENABLE") : QStringLiteral("KV_PLEXA_DISABLE");
}

} // namespace orvia::plexa::common

#include "moc_KvPropertyBool.cpp"
