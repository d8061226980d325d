#pragma once

#include "base/KvError.h"
#include "toolkit/devicedb/KvSignalTargets.h"
#include "toolkit/personalities/KvConnectionRule.h"
#include "toolkit/personalities/KvConstraintList.h"
#include "toolkit/personalities/KvConstraintTemplateList.h"
#include "toolkit/personalities/KvParamChoices.h"
#include "toolkit/personalities/KvParamEvaluator.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace orvia::config_toolkit::personalities {
class IKvPersonalityDesignContext;
}

namespace orvia::config_toolkit::parameters {

// Works out, for a signal or mux parameter, which ports may be chosen, how they are shown, which the personality
// does not support, and which constraints the current connections impose on the connected blocks. The choices
// built from the device's targets are kept per annotate flag until the owner empties the cache at the start of
// each evaluation pass.
class KvParamConnectionResolver
{
public:
    using Targets = std::set<devicedb::KvSignalTarget, devicedb::KvSignalTargets::Less>;

    KvParamConnectionResolver(std::function<bool()> preferredOnly,
                              const validation::KvConstraintTemplateList *declarations);

    // Rebuilds the constraints and rules from the connections in the value; always succeeds.
    KvError update(const QString &deviceId, const QString &value, const KvParamEvaluator &evaluator);
    validation::KvConstraintList connections() const { return m_constraints; }
    const std::vector<KvConnectionRule> &rules() const { return m_rules; }
    void clearChoiceCache();

    // The targets as choices (annotated with their use when asked), unsupported ones made invisible.
    const KvParamChoices &targetChoices(personalities::IKvPersonalityDesignContext &context, const Targets &targets,
                                        bool annotate);
    // targetChoices plus the current values it lacks, as invisible entries shown by their display paths.
    KvParamChoices choicesWithValues(personalities::IKvPersonalityDesignContext &context, const Targets &targets,
                                     bool annotate, const QStringList &currentValues);
    QStringList unsupportedValues(const KvParamChoices &choices) const;
    KvError checkSupported(const KvParamChoices &choices, const QStringList &currentValues) const;

    // Whether the rules rule the location out; only the first rule's action decides.
    static bool isRuledOut(const QString &location, const std::vector<KvConnectionRule> &rules);

private:
    KvParamChoices buildChoices(personalities::IKvPersonalityDesignContext &context, const Targets &targets,
                                bool annotate) const;

    std::function<bool()> m_preferredOnly;
    const validation::KvConstraintTemplateList *m_declarations;
    validation::KvConstraintList m_constraints;
    std::vector<KvConnectionRule> m_rules;
    std::map<bool, KvParamChoices> m_choiceCache;
};

} // namespace orvia::config_toolkit::parameters
