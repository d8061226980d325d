/*
 * Turns one constraint declaration into a connection rule or into concrete parameter constraints
 * for a connected location. Literal validity and pattern texts are converted once, in the
 * constructor; expression texts go to the caller's evaluator on each call. Both locationRule and
 * instantiate ask isValid first and targetPattern second, and a negative or failed answer gives an
 * empty result instead of an error. parseLocation is separate: it vets a location text before that
 * text is used inside expressions.
 */
#include "toolkit/personalities/KvConstraintTemplate.h"

#include "base/KvStringUtils.h"
#include "toolkit/personalities/KvParam.h"

#include <QCoreApplication>
#include <QDebug>

namespace orvia::config_toolkit::validation {

using expressions::KvExprItem;
using expressions::KvExprKind;
using fitter::fitlib::KvFitChipLocation;

namespace {

QRegularExpression anchored(const QString &pattern)
{
    // "\z" matches only at the very end of the text, whereas "$" would also match before a final
    // newline.
    return QRegularExpression(QStringLiteral("\\A") + pattern + QStringLiteral("\\z"));
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // isLetterOrNumber also accepts letters outside ASCII, such as accented ones, so the code
        // limit of 127 is needed to keep them out.
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
            return false;
    }
    return true;
}

// The text that the segments spell; a parsed text that differs from it carries something else besides.
QString spelled(const KvFitChipLocation &location)
{
    // Names a and b with indices 0 and 3 give "a[0].b[3]". The loop runs over the names, so there
    // must be an index for each name. Both arguments go into one arg call, which keeps a "%2"
    // inside a name from being replaced in turn.
    QStringList parts;
    for (std::size_t i = 0; i < location.names.size(); ++i)
        parts.append(QStringLiteral("%1[%2]").arg(location.names[i], QString::number(location.indices[i])));
    return parts.join(QLatin1Char('.'));
}

} // namespace

KvConstraintTemplate::KvConstraintTemplate(int action, const QString &targetLocation, const QString &valid,
                                           ParamTemplates paramTemplates)
    : m_action(action)
    , m_targetLocation(targetLocation)
    , m_valid(valid)
    , m_paramTemplates(std::move(paramTemplates))
{
    // Each optional is filled only for literal text; left unset, it tells isValid and
    // targetPattern that the text is an expression and must be evaluated.
    if (!parameters::KvParam::isExpression(valid))
        m_literalValid = stringToBool(valid);
    if (!parameters::KvParam::isExpression(targetLocation))
        m_literalPattern = anchored(targetLocation);
}

KvConstraintTemplate::~KvConstraintTemplate() = default;

bool KvConstraintTemplate::isValid(const parameters::KvParamEvaluator &evaluator) const
{
    if (m_literalValid)
        return *m_literalValid;
    const KvExprItem item = evaluator(m_valid, KvExprKind::BOOL);
    // A failed evaluation counts as "does not apply", so an unusable validity expression switches
    // the declaration off.
    return item.kind() != KvExprKind::ERROR && item.value().toBool();
}

std::optional<QRegularExpression>
KvConstraintTemplate::targetPattern(const parameters::KvParamEvaluator &evaluator) const
{
    if (m_literalPattern)
        return m_literalPattern;
    const KvExprItem item = evaluator(m_targetLocation, KvExprKind::STRING);
    // The error item carries its message as its value. Callers take the empty result to mean that
    // the declaration matches no location.
    if (item.kind() == KvExprKind::ERROR) {
        qDebug().noquote() << QStringLiteral("Unable to evaluate constraint location: %1").arg(item.value().toString());
        return std::nullopt;
    }
    return anchored(item.value().toString());
}

std::optional<parameters::KvConnectionRule>
KvConstraintTemplate::locationRule(const parameters::KvParamEvaluator &evaluator) const
{
    // Validity comes first, so the location expression of a declaration that does not apply is not
    // evaluated and logs nothing.
    if (!isValid(evaluator))
        return std::nullopt;
    std::optional<QRegularExpression> pattern = targetPattern(evaluator);
    if (!pattern)
        return std::nullopt;
    return parameters::KvConnectionRule { m_action, *pattern };
}

std::vector<std::unique_ptr<KvConstraintBase>>
KvConstraintTemplate::instantiate(const QString &deviceId, const QString &location,
                                  const parameters::KvParamEvaluator &evaluator) const
{
    std::vector<std::unique_ptr<KvConstraintBase>> constraints;
    if (!isValid(evaluator))
        return constraints;
    const std::optional<QRegularExpression> pattern = targetPattern(evaluator);
    if (!pattern || !pattern->match(location).hasMatch())
        return constraints;
    for (const auto &paramTemplate : m_paramTemplates) {
        // Each parameter template has its own validity, checked after that of the declaration, so
        // one declaration can yield constraints for some of its parameters only.
        if (!paramTemplate->isValid(location, evaluator))
            continue;
        KvResultOrError<std::unique_ptr<KvConstraintBase>> constraint
            = paramTemplate->instantiate(deviceId, location, evaluator);
        // A template that fails is logged and skipped; the remaining ones are still instantiated,
        // so the result may be shorter than the list of templates.
        if (constraint.code != 0)
            qDebug().noquote() << constraint.message();
        else
            constraints.push_back(std::move(constraint.value()));
    }
    return constraints;
}

int KvConstraintTemplate::parseConstraintAction(const QString &text)
{
    if (text == QLatin1String("ACCEPT"))
        return parameters::KvConnectionRule::ACCEPT;
    if (text == QLatin1String("DENY"))
        return parameters::KvConnectionRule::DENY;
    return parameters::KvConnectionRule::REQUIRE;
}

KvResultOrError<KvFitChipLocation> KvConstraintTemplate::parseLocation(const QString &text)
{
    KvResultOrError<KvFitChipLocation> location = KvFitChipLocation::parse(text);
    if (location.code != 0)
        return location;
    // Spelling the parsed segments again exposes whatever the parse dropped or normalised: "a[03]"
    // can never pass, because index 3 is spelled "a[3]".
    bool plain = spelled(location.value()) == text;
    for (const QString &name : location.value().names)
        plain = plain && isPlainName(name);
    if (!plain)
        return KvError(-1,
                       QCoreApplication::translate("orvia::config_toolkit::validation::KvConstraintTemplate",
                                                   "'%1' is not a plain location.")
                           .arg(text));
    return location;
}

} // namespace orvia::config_toolkit::validation
