/*
 * Builds a KvConstraintRange from two bounds and an optional preferred value, all declared as
 * texts. Literal texts are converted once in the constructor; expressions are evaluated on each
 * instantiate call, because they may name the location. A failed evaluation yields an error
 * instead of a constraint.
 */
#include "toolkit/personalities/KvParamConstraintTemplateRange.h"

#include "toolkit/personalities/KvConstraintRange.h"
#include "toolkit/personalities/KvParam.h"

namespace orvia::config_toolkit::validation {

using expressions::KvExprItem;
using expressions::KvExprKind;

namespace {

// An unset result means the text has to be evaluated later; it does not stand for zero.
std::optional<double> literalNumber(const QString &text)
{
    if (parameters::KvParam::isExpression(text))
        return std::nullopt;
    return text.toDouble();
}

} // namespace

KvParamConstraintTemplateRange::KvParamConstraintTemplateRange(const QString &paramId, KvOptionalSeverity severity,
                                                               const QString &reason, const QString &valid,
                                                               const QString &minimum, const QString &maximum,
                                                               const QString &preferred)
    : KvParamConstraintTemplate(paramId, severity, reason, valid)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_preferred(preferred)
    , m_literalMinimum(literalNumber(minimum))
    , m_literalMaximum(literalNumber(maximum))
    , m_literalPreferred(preferred.isEmpty() ? std::nullopt : literalNumber(preferred))
{
}

KvParamConstraintTemplateRange::~KvParamConstraintTemplateRange() = default;

KvResultOrError<std::unique_ptr<KvConstraintBase>>
KvParamConstraintTemplateRange::instantiate(const QString &deviceId, const QString &location,
                                            const parameters::KvParamEvaluator &evaluator) const
{
    // Each bound: its literal number, else its expression evaluated for the location; the first failure ends it.
    KvError failure = KvError::success();
    const auto number = [&](const std::optional<double> &literal, const QString &text) -> double {
        if (literal)
            return *literal;
        // Keeps the first error from being overwritten and spares further evaluator calls. If the
        // minimum fails, a literal maximum of 10 still comes back as 10 and a preferred expression
        // as 0, but the check after the calls discards them all.
        if (failure.code != 0)
            return 0;
        const KvExprItem item = evaluateAt(text, location, KvExprKind::FLOAT, evaluator);
        if (item.kind() == KvExprKind::ERROR) {
            failure = KvError(-1, item.value().toString());
            return 0;
        }
        return item.value().toDouble();
    };
    // The call order decides which error is reported: minimum, then maximum, then preferred.
    const double minimum = number(m_literalMinimum, m_minimum);
    const double maximum = number(m_literalMaximum, m_maximum);
    std::optional<double> preferred;
    // An empty preferred text leaves the optional unset, which keeps no preference distinct from a
    // preference of 0.
    if (m_literalPreferred || !m_preferred.isEmpty())
        preferred = number(m_literalPreferred, m_preferred);
    if (failure.code != 0)
        return failure;
    return std::unique_ptr<KvConstraintBase>(std::make_unique<KvConstraintRange>(
        deviceId, location, paramId(), severity(), reasonText(location, evaluator), minimum, maximum, preferred));
}

} // namespace orvia::config_toolkit::validation
