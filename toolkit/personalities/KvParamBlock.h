#pragma once

#include "toolkit/personalities/KvConnectionRule.h"
#include "toolkit/personalities/KvParamChoice.h"
#include "toolkit/personalities/KvParamTemplateBlock.h"

#include <vector>

namespace orvia::config_toolkit::parameters {

// Names another personality of the design, by its identifier name, among those whose location type path the
// template's block type matches. The constraints of the template follow the named personality.
class KvParamBlock : public KvParamChoice
{
    Q_OBJECT

public:
    explicit KvParamBlock(const personalities::KvParamTemplateBlock &paramTemplate, QObject *parent = nullptr);

    int kind() const override { return KvParamKind::Block; }
    validation::KvConstraintList connections() const override { return m_constraints; }
    const personalities::KvParamTemplateBlock *paramTemplate() const override { return m_template; }

    // Rebuilt from the design's personalities once after each evaluation pass.
    KvParamChoices choices() const override;
    KvParamCheck checkValue(const QString &value) const override;

    bool autoConnectSingleChoice();
    bool canBeEmpty() const { return m_canBeEmpty; }

private:
    KvError update(const QString &value, const KvParamEvaluator &evaluator);

    const personalities::KvParamTemplateBlock *m_template;
    bool m_canBeEmpty = false;
    mutable KvParamChoices m_blockChoices;
    mutable bool m_choicesStale = true;
    const validation::KvConstraintTemplateList *m_constraintTemplates;
    validation::KvConstraintList m_constraints;
    std::vector<KvConnectionRule> m_rules;
};

} // namespace orvia::config_toolkit::parameters
