#pragma once

#include "toolkit/personalities/KvConstraintBase.h"

#include <optional>

namespace orvia::config_toolkit::validation {

// The constrained parameter's number must lie within [minimum, maximum]; the preferred number, when it lies
// within, is the suggestion.
class KvConstraintRange : public KvConstraintBase
{
public:
    KvConstraintRange(const QString &deviceId, const QString &location, const QString &paramId,
                      KvOptionalSeverity severity, const QString &reason, double minimum, double maximum,
                      std::optional<double> preferred);

    bool isSatisfiable() const override;
    QString suggestedValue() const override;
    bool isSatisfied(const QMap<QString, QString> &values) const override;

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    const std::optional<double> &preferred() const { return m_preferred; }

private:
    double m_minimum;
    double m_maximum;
    std::optional<double> m_preferred;
};

} // namespace orvia::config_toolkit::validation
