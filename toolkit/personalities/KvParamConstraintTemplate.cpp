/*
 * Turns the valid and reason texts of a constraint declaration into a flag and a message for one
 * connected location. The constructor settles literal texts once, since they are the same for each
 * location. Expression texts stay as written and go through evaluateAt on each query, because
 * their result can depend on the location.
 */
#include "toolkit/personalities/KvParamConstraintTemplate.h"

#include "base/KvStringUtils.h"
#include "toolkit/personalities/KvParam.h"

namespace orvia::config_toolkit::validation {

using expressions::KvExprItem;
using expressions::KvExprKind;

KvParamConstraintTemplate::KvParamConstraintTemplate(const QString &paramId, KvOptionalSeverity severity,
                                                     const QString &reason, const QString &valid)
    : m_paramId(paramId)
    , m_severity(severity)
    , m_reason(reason)
    , m_valid(valid)
{
    if (!parameters::KvParam::isExpression(reason))
        m_literalReason = reason;
    if (!parameters::KvParam::isExpression(valid))
        m_literalValid = stringToBool(valid);
}

KvParamConstraintTemplate::~KvParamConstraintTemplate() = default;

bool KvParamConstraintTemplate::isValid(const QString &location, const parameters::KvParamEvaluator &evaluator) const
{
    if (m_literalValid)
        return *m_literalValid;
    const KvExprItem item = evaluateAt(m_valid, location, KvExprKind::BOOL, evaluator);
    // A failed evaluation counts as not valid, and its error text is dropped here.
    return item.kind() != KvExprKind::ERROR && item.value().toBool();
}

QString KvParamConstraintTemplate::reasonText(const QString &location,
                                              const parameters::KvParamEvaluator &evaluator) const
{
    if (m_literalReason)
        return *m_literalReason;
    const KvExprItem item = evaluateAt(m_reason, location, KvExprKind::STRING, evaluator);
    // A failed evaluation only leaves the reason empty, so a subclass can still build its
    // constraint.
    return item.kind() == KvExprKind::ERROR ? QString() : item.value().toString();
}

QString KvParamConstraintTemplate::substituteRefLocation(const QString &text, const QString &location)
{
    // Works on a copy because QString::replace edits in place. At X1, f(REF_LOCATION) becomes
    // f(X1), with no quotes added.
    QString result = text;
    return result.replace(QLatin1String("REF_LOCATION"), location);
}

KvExprItem KvParamConstraintTemplate::evaluateAt(const QString &text, const QString &location, KvExprKind kind,
                                                 const parameters::KvParamEvaluator &evaluator)
{
    return evaluator(substituteRefLocation(text, location), kind);
}

} // namespace orvia::config_toolkit::validation
