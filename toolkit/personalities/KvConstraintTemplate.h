#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/personalities/KvConnectionRule.h"
#include "toolkit/personalities/KvConstraintBase.h"
#include "toolkit/personalities/KvParamConstraintTemplate.h"
#include "toolkit/personalities/KvParamEvaluator.h"

#include <QRegularExpression>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvia::config_toolkit::validation {

// One "Constraint" declaration of a signal or block template: which connected locations it applies to (a pattern
// matched against the whole location text), whether it applies at all, the rule it puts on connections and the
// parameter requirements it instantiates for each connected location.
class KvConstraintTemplate
{
public:
    using ParamTemplates = std::vector<std::unique_ptr<KvParamConstraintTemplate>>;

    KvConstraintTemplate(int action, const QString &targetLocation, const QString &valid,
                         ParamTemplates paramTemplates);
    KvConstraintTemplate(const KvConstraintTemplate &) = delete;
    KvConstraintTemplate &operator=(const KvConstraintTemplate &) = delete;
    ~KvConstraintTemplate();

    bool isValid(const parameters::KvParamEvaluator &evaluator) const;
    // The target pattern anchored at both ends; none when its expression fails.
    std::optional<QRegularExpression> targetPattern(const parameters::KvParamEvaluator &evaluator) const;
    std::optional<parameters::KvConnectionRule> locationRule(const parameters::KvParamEvaluator &evaluator) const;
    // The constraints on the personality at the location; none when the declaration does not apply there.
    std::vector<std::unique_ptr<KvConstraintBase>> instantiate(const QString &deviceId, const QString &location,
                                                               const parameters::KvParamEvaluator &evaluator) const;

    int action() const { return m_action; }
    const QString &targetLocation() const { return m_targetLocation; }
    const QString &valid() const { return m_valid; }
    const ParamTemplates &paramTemplates() const { return m_paramTemplates; }

    // "ACCEPT" and "DENY" exactly; every other text is REQUIRE.
    static int parseConstraintAction(const QString &text);
    // A connected location whose text may be spliced into constraint expressions: it must parse, and consist of
    // segments whose names are letters, digits and "_" only, each with its index in brackets.
    static KvResultOrError<fitter::fitlib::KvFitChipLocation> parseLocation(const QString &text);

private:
    int m_action;
    QString m_targetLocation;
    QString m_valid;
    ParamTemplates m_paramTemplates;
    std::optional<bool> m_literalValid;
    std::optional<QRegularExpression> m_literalPattern;
};

} // namespace orvia::config_toolkit::validation
