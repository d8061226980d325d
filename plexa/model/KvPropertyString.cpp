/*
 * Holds a free text whose current, project and default forms are the stored strings themselves;
 * setVariantValue goes through setValue, so an equal text announces nothing.
 */
#include "plexa/model/KvPropertyString.h"

namespace orvia::plexa::common {

KvPropertyString::KvPropertyString(const QString &id, const QString &name, const QString &value, QObject *parent)
    : KvPropertyImpl<QString>(id, name, value, parent)
{
}

bool KvPropertyString::setVariantValue(const QVariant &value)
{
    if (!value.canConvert<QString>())
        return false;
    setValue(value.toString());
    return true;
}

QVariant KvPropertyString::value() const
{
    return QVariant(m_value);
}

QVariant KvPropertyString::projectValue() const
{
    return QVariant(m_projectValue);
}

QVariant KvPropertyString::defaultValue() const
{
    return QVariant(m_defaultValue);
}

// A text has no numeric form, so a code written here is dropped and intValue reports 0 whatever
// text is held.
void KvPropertyString::setIntValue(unsigned) { }

unsigned KvPropertyString::intValue() const
{
    return 0;
}

QString KvPropertyString::codeText() const
{
    return m_value;
}

} // namespace orvia::plexa::common

#include "moc_KvPropertyString.cpp"
