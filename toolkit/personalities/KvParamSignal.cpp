/*
 * Presents a port's connections in the design as a choice value, the names joined by ";". Reads
 * and writes go through the design context, while the resolver combines the device's targets with
 * the evaluated constraints and the preferred flag to give choices. Evaluation has to run for
 * flags written as expressions and for constraints to take effect. A new value reaches the design
 * first, then modified() is emitted and the context is told.
 */
#include "toolkit/personalities/KvParamSignal.h"

#include "base/KvStringUtils.h"
#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/KvConstraintTemplate.h"

namespace orvia::config_toolkit::parameters {

using fitter::fitlib::KvFitChipLocation;

// The resolver gets a callback instead of the flag itself, so it sees the value that a later
// evaluation gives requirePreferred.
KvParamSignal::KvParamSignal(const personalities::KvParamTemplateSignal &paramTemplate, QObject *parent)
    : KvParamChoice(paramTemplate, parent)
    , m_template(&paramTemplate)
    , m_resolver(std::make_unique<KvParamConnectionResolver>([this] { return m_requirePreferred; },
                                                             &paramTemplate.constraints()))
{
    resolveFlag(paramTemplate.canBeEmpty(), m_canBeEmpty);
    if (isExpression(paramTemplate.requirePreferred()))
        appendStep([this](const KvParamEvaluator &evaluator) { return evaluateFlagExpression(evaluator); });
    else
        m_requirePreferred = stringToBool(paramTemplate.requirePreferred());
    if (!paramTemplate.constraints().empty()) {
        prependStep([this](const KvParamEvaluator &evaluator) {
            return m_resolver->update(designContext()->deviceId(), value(), evaluator);
        });
    }
    // Put in front after the constraint step and so run before it: choices cached under the
    // previous evaluation must be gone before the constraints are updated.
    prependStep([this](const KvParamEvaluator &) {
        m_resolver->clearChoiceCache();
        return KvError::success();
    });
}

KvParamSignal::~KvParamSignal() = default;

QStringList KvParamSignal::currentConnections() const
{
    // A port that does not resolve is not reported here; the lookup goes on with an empty location
    // text.
    const KvResultOrError<KvFitChipLocation> location = resolvedLocation();
    return designContext()->signalConnections(location.code == 0 ? location.value().text : QString());
}

const devicedb::KvSignalTargets &KvParamSignal::targets() const
{
    return designContext()->deviceResource(id(), m_template->allowedIp());
}

QString KvParamSignal::value() const
{
    return currentConnections().join(QLatin1Char(';'));
}

validation::KvConstraintList KvParamSignal::connections() const
{
    return m_resolver->connections();
}

KvError KvParamSignal::setValue(const QString &value)
{
    // Splitting an empty text would give one empty name instead of no names, so this case is
    // handled apart.
    const QStringList connections = value.isEmpty() ? QStringList() : value.split(QLatin1Char(';'));
    // The lists are compared in order, so "B;A" over "A;B" counts as a change. An unchanged value
    // succeeds even when the parameter is readonly.
    if (connections == currentConnections())
        return KvError::success();
    if (!editable())
        return KvError(-1, tr("Parameter '%1' is readonly and cannot be modified").arg(id()));
    designContext()->setSignalConnections(id(), connections);
    emit modified();
    designContext()->paramChanged();
    return KvError::success();
}

KvError KvParamSignal::applyValue(const QString &value)
{
    // Names that are not allowed are dropped without an error: if B is neither offered nor
    // connected, "A;B" is applied as "A". When no name is left, the signal is disconnected.
    const KvParamChoices allowed = choices();
    QStringList kept;
    for (const QString &name : value.split(QLatin1Char(';'))) {
        if (allowed.contains(name))
            kept.append(name);
    }
    return setValue(kept.join(QLatin1Char(';')));
}

KvParamChoices KvParamSignal::choices() const
{
    // The current connections are passed along so that they are listed even when the device's
    // targets lack them.
    return m_resolver->choicesWithValues(*designContext(), targets().targets, true, connectedValues());
}

QStringList KvParamSignal::connectedValues() const
{
    return value().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList KvParamSignal::reachableValues() const
{
    QStringList values;
    for (const devicedb::KvSignalTarget &target : targets().targets)
        values.append(target.resource);
    return values;
}

bool KvParamSignal::isMultiSelect() const
{
    // Both must hold: the port drives its targets and the template allows several.
    return targets().isDriver && m_template->multiSelect();
}

// The order matters: an allowed empty value passes at once, then come the number of connections,
// the support by the device and last the check of the base class. An empty value that is not
// allowed goes straight to the base class.
KvParamCheck KvParamSignal::checkValue(const QString &value) const
{
    KvParamCheck check;
    if (m_canBeEmpty && value.isEmpty())
        return check;
    if (!isMultiSelect() && value.contains(QLatin1Char(';'))) {
        QStringList paths;
        for (const QString &name : value.split(QLatin1Char(';')))
            paths.append(designContext()->locationDisplayPath(name));
        check.error = KvError(-1,
                              tr("Parameter '%1' can only be connected to a single port, but it is connected "
                                 "to: %2")
                                  .arg(name(), paths.join(tr(", "))));
        // Offers just the visible ports among those in the value, so that picking one leaves a
        // single connection.
        check.choices = selectableConnections(value);
        return check;
    }
    if (!value.isEmpty()) {
        // Uses the device's targets without adding the current connections as choices() does;
        // otherwise an unsupported port could pass merely by being connected.
        check.error = m_resolver->checkSupported(m_resolver->targetChoices(*designContext(), targets().targets, false),
                                                 value.split(QLatin1Char(';')));
        if (check.error.code != 0)
            return check;
    }
    return KvParamChoice::checkValue(value);
}

KvError KvParamSignal::checkHasValidValue() const
{
    // Returns the error without testing anything, so the caller must already know that no choice
    // exists.
    return KvError(-1,
                   tr("Signal '%1' requires a connection, but no connections are possible on the currently "
                      "selected device.")
                       .arg(name()));
}

bool KvParamSignal::autoConnectSingleChoice()
{
    if (m_canBeEmpty || !value().isEmpty())
        return false;
    const std::optional<QString> single = onlyVisibleChoice(choices());
    // A refused setValue(), as on a readonly signal, gives false like having no single choice
    // does.
    return single && setValue(*single).code == 0;
}

KvResultOrError<KvFitChipLocation> KvParamSignal::resolvedLocation() const
{
    return designContext()->resolveLocation(id());
}

KvError KvParamSignal::evaluateFlagExpression(const KvParamEvaluator &evaluator)
{
    // Builds the step and runs it at once with the given evaluator.
    return boolStep(m_template->requirePreferred(), [this](bool value) { m_requirePreferred = value; })(evaluator);
}

std::vector<std::pair<QString, QString>> KvParamSignal::selectableConnections(const QString &text) const
{
    const KvParamChoices offered = choices();
    std::vector<std::pair<QString, QString>> pairs;
    // Names keep the order of the text, and a repeated name gives a repeated pair.
    for (const QString &name : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const KvParamChoiceEntry *entry = offered.find(name);
        if (entry && entry->visible)
            pairs.emplace_back(name, entry->displayText);
    }
    return pairs;
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParamSignal.cpp"
