/*
 * Narrows the base constraint to a comparison of texts, not of numbers, so "1" and "1.0" are
 * different values here.
 */
#pragma once

#include "toolkit/personalities/KvConstraintBase.h"

#include <QStringList>

namespace orvia::config_toolkit::validation {

// The constrained parameter must hold exactly one of the allowed texts.
class KvConstraintChoice : public KvConstraintBase
{
public:
    KvConstraintChoice(const QString &deviceId, const QString &location, const QString &paramId,
                       KvOptionalSeverity severity, const QString &reason, QStringList allowedValues);

    bool isSatisfiable() const override;
    QString suggestedValue() const override;
    bool isSatisfied(const QMap<QString, QString> &values) const override;

    const QStringList &allowedValues() const { return m_allowedValues; }

private:
    // Fixed at construction; an empty list makes the constraint unsatisfiable and its suggestion a
    // null string.
    QStringList m_allowedValues;
};

} // namespace orvia::config_toolkit::validation
