/*
 * Carries the option list as declared, expressions included, so that one template can be
 * instantiated for several locations, each call producing its own constraint.
 */
#pragma once

#include "toolkit/personalities/KvParamConstraintTemplate.h"

#include <QStringList>

namespace orvia::config_toolkit::validation {

// Requires one of a list of option texts.
class KvParamConstraintTemplateChoice : public KvParamConstraintTemplate
{
public:
    KvParamConstraintTemplateChoice(const QString &paramId, KvOptionalSeverity severity, const QString &reason,
                                    const QString &valid, QStringList options);
    ~KvParamConstraintTemplateChoice() override;

    KvResultOrError<std::unique_ptr<KvConstraintBase>>
    instantiate(const QString &deviceId, const QString &location,
                const parameters::KvParamEvaluator &evaluator) const override;

    const QStringList &options() const { return m_options; }

private:
    // Stays unevaluated; instantiate collects its results in a separate list and leaves this one
    // alone.
    QStringList m_options;
};

} // namespace orvia::config_toolkit::validation
