#pragma once

#include "toolkit/personalities/KvConstraintSeverity.h"

#include <QMap>
#include <QString>

namespace orvia::config_toolkit::validation {

// A requirement that a connection puts on one parameter of the personality at the connected location.
class KvConstraintBase
{
public:
    KvConstraintBase(const QString &deviceId, const QString &location, const QString &paramId,
                     KvOptionalSeverity severity, const QString &reason);
    KvConstraintBase(const KvConstraintBase &) = delete;
    KvConstraintBase &operator=(const KvConstraintBase &) = delete;

    // Whether any value can satisfy it.
    virtual bool isSatisfiable() const;
    // A value that satisfies it, for a fix-up.
    virtual QString suggestedValue() const;
    // Whether the target personality's values (parameter id → value text) satisfy it.
    virtual bool isSatisfied(const QMap<QString, QString> &values) const;
    virtual ~KvConstraintBase();

    const QString &deviceId() const { return m_deviceId; }
    const QString &paramId() const { return m_paramId; }
    const QString &location() const { return m_location; }
    const KvOptionalSeverity &severity() const { return m_severity; }
    const QString &reason() const { return m_reason; }

private:
    QString m_deviceId;
    QString m_paramId;
    QString m_location;
    KvOptionalSeverity m_severity;
    QString m_reason;
};

} // namespace orvia::config_toolkit::validation
