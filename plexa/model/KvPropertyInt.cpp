/*
 * Holds one unsigned value together with its range. Variants pass through setVariantValue into
 * setValue, where the range check and the change announcement sit; setIntValue and assign write
 * the fields directly and bypass both.
 */
#include "plexa/model/KvPropertyInt.h"

#include <limits>

namespace orvia::plexa::common {

KvPropertyInt::KvPropertyInt(const QString &id, const QString &name, unsigned value, QObject *parent)
    : KvPropertyImpl<unsigned>(id, name, value, parent)
{
}

bool KvPropertyInt::setVariantValue(const QVariant &value)
{
    if (!value.canConvert<unsigned>())
        return false;
    // A number beyond 32 bits would wrap around into some unrelated value; it is out of range instead.
    const qulonglong number = value.toULongLong();
    if (number > std::numeric_limits<quint32>::max())
        return true;
    // The result true only says that the variant was convertible: with a maximum of 255, a value
    // of 300 is dropped in setValue and the call still returns true.
    setValue(static_cast<unsigned>(number));
    return true;
}

QVariant KvPropertyInt::value() const
{
    return QVariant(m_value);
}

QVariant KvPropertyInt::projectValue() const
{
    return QVariant(m_projectValue);
}

QVariant KvPropertyInt::defaultValue() const
{
    return QVariant(m_defaultValue);
}

void KvPropertyInt::setIntValue(unsigned value)
{
    m_value = value;
}

unsigned KvPropertyInt::intValue() const
{
    return m_value;
}

QString KvPropertyInt::codeText() const
{
    return QStringLiteral("%1u").arg(m_value);
}

void KvPropertyInt::assign(const KvProperty &other)
{
    // The range travels with the values. Both are copied straight into the fields, so the old
    // range cannot reject a new value.
    KvPropertyImpl<unsigned>::assign(other);
    if (const auto *same = qobject_cast<const KvPropertyInt *>(&other)) {
        m_minimum = same->m_minimum;
        m_maximum = same->m_maximum;
    }
}

void KvPropertyInt::setValue(const unsigned &value)
{
    if (value < m_minimum || value > m_maximum)
        return;
    KvPropertyImpl<unsigned>::setValue(value);
}

void KvPropertyInt::setRange(quint32 minimum, quint32 maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

} // namespace orvia::plexa::common

#include "moc_KvPropertyInt.cpp"
