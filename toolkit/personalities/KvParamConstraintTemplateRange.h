/*
 * Keeps each number of a range in two forms: the declared text and, where that is not an
 * expression, its converted value. instantiate prefers the converted value and falls back to the
 * text.
 */
#pragma once

#include "toolkit/personalities/KvParamConstraintTemplate.h"

namespace orvia::config_toolkit::validation {

// Requires a number within [min, max], suggesting the preferred one.
class KvParamConstraintTemplateRange : public KvParamConstraintTemplate
{
public:
    KvParamConstraintTemplateRange(const QString &paramId, KvOptionalSeverity severity, const QString &reason,
                                   const QString &valid, const QString &minimum, const QString &maximum,
                                   const QString &preferred);
    ~KvParamConstraintTemplateRange() override;

    KvResultOrError<std::unique_ptr<KvConstraintBase>>
    instantiate(const QString &deviceId, const QString &location,
                const parameters::KvParamEvaluator &evaluator) const override;

    const QString &minimum() const { return m_minimum; }
    const QString &maximum() const { return m_maximum; }
    const QString &preferred() const { return m_preferred; }

private:
    QString m_minimum;
    QString m_maximum;
    QString m_preferred;
    // Filled in the constructor only; an unset bound sends instantiate to the matching text.
    std::optional<double> m_literalMinimum;
    std::optional<double> m_literalMaximum;
    // Also unset when the preferred text is empty, so m_preferred has to be checked as well before
    // evaluating.
    std::optional<double> m_literalPreferred;
};

} // namespace orvia::config_toolkit::validation
