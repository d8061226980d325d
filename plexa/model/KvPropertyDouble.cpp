/*
 * Holds a decimal value that registers and C code see as an integer, the value times the scale.
 * Editor and file input is checked against the range; register readings are not.
 */
#include "plexa/model/KvPropertyDouble.h"

#include <cmath>

namespace orvia::plexa::common {

namespace {

constexpr double rangeTolerance = 0.00001;

QVariant textOf(double value)
{
    // Six significant digits: 0.1234567 becomes "0.123457".
    return QVariant(QString::number(value, 'g', 6));
}

} // namespace

KvPropertyDouble::KvPropertyDouble(const QString &id, const QString &name, double value, double scale, QObject *parent)
    : KvPropertyImpl<double>(id, name, value, parent)
    , m_scale(scale)
{
}

bool KvPropertyDouble::setVariantValue(const QVariant &value)
{
    if (!value.canConvert<double>())
        return false;
    bool ok = false;
    const double x = value.toDouble(&ok);
    // A NaN would pass both limit comparisons and reach the generated code as garbage.
    if (!ok || std::isnan(x))
        return false;
    // With a maximum of 10, 10.000005 is accepted and stored unclamped, while 10.00002 is refused.
    if (m_minimum > x + rangeTolerance || x > m_maximum + rangeTolerance)
        return false;
    setValue(x);
    return true;
}

QVariant KvPropertyDouble::value() const
{
    return textOf(m_value);
}

QVariant KvPropertyDouble::projectValue() const
{
    return textOf(m_projectValue);
}

QVariant KvPropertyDouble::defaultValue() const
{
    return QVariant(m_defaultValue);
}

// The scale must not be 0. At scale 1000 a reading of 1500 gives 1.5, written without setValue.
void KvPropertyDouble::setIntValue(unsigned value)
{
    m_value = value / m_scale;
}

unsigned KvPropertyDouble::intValue() const
{
    // Rounding matters: 0.29 times 100 falls just below 29 in binary and a plain cast would give
    // 28.
    return static_cast<unsigned>(std::llround(m_scale * m_value));
}

QString KvPropertyDouble::codeText() const
{
    return QStringLiteral("%1u").arg(intValue());
}

void KvPropertyDouble::assign(const KvProperty &other)
{
    KvPropertyImpl<double>::assign(other);
    // A property of another class hands over no range or scale.
    if (const auto *same = qobject_cast<const KvPropertyDouble *>(&other)) {
        m_minimum = same->m_minimum;
        m_maximum = same->m_maximum;
        m_scale = same->m_scale;
    }
}

void KvPropertyDouble::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

} // namespace orvia::plexa::common

#include "moc_KvPropertyDouble.cpp"
