/*
 * Compares a parameter's whole text with a list of allowed texts and offers the first of them as
 * the fix-up, so the order of the list matters.
 */
#include "toolkit/personalities/KvConstraintChoice.h"

namespace orvia::config_toolkit::validation {

KvConstraintChoice::KvConstraintChoice(const QString &deviceId, const QString &location, const QString &paramId,
                                       KvOptionalSeverity severity, const QString &reason, QStringList allowedValues)
    : KvConstraintBase(deviceId, location, paramId, severity, reason)
    , m_allowedValues(std::move(allowedValues))
{
}

bool KvConstraintChoice::isSatisfiable() const
{
    return !m_allowedValues.isEmpty();
}

QString KvConstraintChoice::suggestedValue() const
{
    return m_allowedValues.isEmpty() ? QString() : m_allowedValues.first();
}

bool KvConstraintChoice::isSatisfied(const QMap<QString, QString> &values) const
{
    // A parameter absent from the map fails, and letter case counts: with "On" allowed, "on" does
    // not satisfy.
    const auto found = values.constFind(paramId());
    return found != values.constEnd() && m_allowedValues.contains(*found);
}

} // namespace orvia::config_toolkit::validation
