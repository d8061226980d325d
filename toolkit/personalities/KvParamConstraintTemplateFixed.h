/*
 * Pairs the declared value text with a second copy that is set only when the text needs no
 * evaluation.
 */
#pragma once

#include "toolkit/personalities/KvParamConstraintTemplate.h"

namespace orvia::config_toolkit::validation {

// Requires exactly one value text.
class KvParamConstraintTemplateFixed : public KvParamConstraintTemplate
{
public:
    KvParamConstraintTemplateFixed(const QString &paramId, KvOptionalSeverity severity, const QString &reason,
                                   const QString &valid, const QString &value);
    ~KvParamConstraintTemplateFixed() override;

    KvResultOrError<std::unique_ptr<KvConstraintBase>>
    instantiate(const QString &deviceId, const QString &location,
                const parameters::KvParamEvaluator &evaluator) const override;

    const QString &value() const { return m_value; }

private:
    QString m_value;
    // Set in the constructor and left alone by instantiate; while it is unset, m_value has to be
    // evaluated for each location.
    std::optional<QString> m_literalValue;
};

} // namespace orvia::config_toolkit::validation
