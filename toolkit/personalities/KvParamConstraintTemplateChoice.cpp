/*
 * Builds a KvConstraintChoice by settling each declared option for the connected location. Literal
 * options pass through untouched, expression options go through evaluateAt of the base class, and
 * the reason text is worked out only once all options have succeeded.
 */
#include "toolkit/personalities/KvParamConstraintTemplateChoice.h"

#include "toolkit/personalities/KvConstraintChoice.h"
#include "toolkit/personalities/KvParam.h"

namespace orvia::config_toolkit::validation {

using expressions::KvExprItem;
using expressions::KvExprKind;

KvParamConstraintTemplateChoice::KvParamConstraintTemplateChoice(const QString &paramId, KvOptionalSeverity severity,
                                                                 const QString &reason, const QString &valid,
                                                                 QStringList options)
    : KvParamConstraintTemplate(paramId, severity, reason, valid)
    , m_options(std::move(options))
{
}

KvParamConstraintTemplateChoice::~KvParamConstraintTemplateChoice() = default;

KvResultOrError<std::unique_ptr<KvConstraintBase>>
KvParamConstraintTemplateChoice::instantiate(const QString &deviceId, const QString &location,
                                             const parameters::KvParamEvaluator &evaluator) const
{
    QStringList values;
    // One failing option spoils the whole constraint, but the loop still runs to its end, so with
    // several failures the message of the last one is returned.
    KvError failure = KvError::success();
    for (const QString &option : m_options) {
        if (!parameters::KvParam::isExpression(option)) {
            // Order and duplicates are kept: literals a, a and an expression giving b yield a, a,
            // b.
            values.append(option);
            continue;
        }
        const KvExprItem item = evaluateAt(option, location, KvExprKind::STRING, evaluator);
        if (item.kind() == KvExprKind::ERROR)
            failure = KvError(-1, item.value().toString());
        else
            values.append(item.value().toString());
    }
    if (failure.code != 0)
        return failure;
    return std::unique_ptr<KvConstraintBase>(std::make_unique<KvConstraintChoice>(
        deviceId, location, paramId(), severity(), reasonText(location, evaluator), values));
}

} // namespace orvia::config_toolkit::validation
