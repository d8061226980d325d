/*
 * Expresses a one-value requirement as a KvConstraintChoice with a single option. The constructor
 * notes whether the text is a literal; instantiate then either uses it directly or evaluates it
 * for the location.
 */
#include "toolkit/personalities/KvParamConstraintTemplateFixed.h"

#include "toolkit/personalities/KvConstraintChoice.h"
#include "toolkit/personalities/KvParam.h"

namespace orvia::config_toolkit::validation {

using expressions::KvExprItem;
using expressions::KvExprKind;

KvParamConstraintTemplateFixed::KvParamConstraintTemplateFixed(const QString &paramId, KvOptionalSeverity severity,
                                                               const QString &reason, const QString &valid,
                                                               const QString &value)
    : KvParamConstraintTemplate(paramId, severity, reason, valid)
    , m_value(value)
{
    // Left unset for an expression, which is how instantiate tells the two cases apart, even when
    // the literal is an empty text.
    if (!parameters::KvParam::isExpression(value))
        m_literalValue = value;
}

KvParamConstraintTemplateFixed::~KvParamConstraintTemplateFixed() = default;

KvResultOrError<std::unique_ptr<KvConstraintBase>>
KvParamConstraintTemplateFixed::instantiate(const QString &deviceId, const QString &location,
                                            const parameters::KvParamEvaluator &evaluator) const
{
    QString value;
    if (m_literalValue) {
        value = *m_literalValue;
    } else {
        const KvExprItem item = evaluateAt(m_value, location, KvExprKind::STRING, evaluator);
        // Returns before any constraint is built, passing the evaluator's text on as the error
        // message.
        if (item.kind() == KvExprKind::ERROR)
            return KvError(-1, item.value().toString());
        value = item.value().toString();
    }
    // A value of 5 becomes the option list { 5 }.
    return std::unique_ptr<KvConstraintBase>(std::make_unique<KvConstraintChoice>(
        deviceId, location, paramId(), severity(), reasonText(location, evaluator), QStringList { value }));
}

} // namespace orvia::config_toolkit::validation
