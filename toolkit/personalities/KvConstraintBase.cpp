/*
 * Supplies defaults that describe a requirement nothing can meet: no satisfying value, a null
 * suggestion and a failed check whatever the values are. A derived class that leaves out one of
 * the three queries therefore counts as unsatisfied, not as met.
 */
#include "toolkit/personalities/KvConstraintBase.h"

namespace orvia::config_toolkit::validation {

KvConstraintBase::KvConstraintBase(const QString &deviceId, const QString &location, const QString &paramId,
                                   KvOptionalSeverity severity, const QString &reason)
    : m_deviceId(deviceId)
    , m_paramId(paramId)
    , m_location(location)
    , m_severity(severity)
    , m_reason(reason)
{
}

KvConstraintBase::~KvConstraintBase() = default;

bool KvConstraintBase::isSatisfiable() const
{
    return false;
}

QString KvConstraintBase::suggestedValue() const
{
    return QString();
}

bool KvConstraintBase::isSatisfied(const QMap<QString, QString> &) const
{
    return false;
}

} // namespace orvia::config_toolkit::validation
