/*
 * Reads a parameter's text as a number and checks it against bounds that are themselves allowed
 * values.
 */
#include "toolkit/personalities/KvConstraintRange.h"

namespace orvia::config_toolkit::validation {

KvConstraintRange::KvConstraintRange(const QString &deviceId, const QString &location, const QString &paramId,
                                     KvOptionalSeverity severity, const QString &reason, double minimum, double maximum,
                                     std::optional<double> preferred)
    : KvConstraintBase(deviceId, location, paramId, severity, reason)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_preferred(preferred)
{
}

bool KvConstraintRange::isSatisfiable() const
{
    // Equal bounds still leave one value, so only a maximum below the minimum is unsatisfiable.
    return m_maximum >= m_minimum;
}

QString KvConstraintRange::suggestedValue() const
{
    // For bounds 1 to 5, a preferred 3 is suggested as "3", while a preferred 7 or none falls back
    // to the minimum, "1".
    const bool preferredFits = m_preferred && m_minimum <= *m_preferred && *m_preferred <= m_maximum;
    return QString::number(preferredFits ? *m_preferred : m_minimum, 'g', 6);
}

bool KvConstraintRange::isSatisfied(const QMap<QString, QString> &values) const
{
    const auto found = values.constFind(paramId());
    if (found == values.constEnd())
        return false;
    const double value = found->toDouble();
    return m_minimum <= value && value <= m_maximum;
}

} // namespace orvia::config_toolkit::validation
