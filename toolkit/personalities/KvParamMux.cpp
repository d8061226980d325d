/*
 * Models a parameter made of several arms that draw on one shared set of targets. The mux has no
 * value of its own; each arm holds its connections as a text separated by semicolons.
 * commonTargets intersects what the template's common ports reach, armChoices turns the result
 * into choices through the resolver, and validate checks each arm's connections against them.
 * Steps registered in the constructor refill arm fields and constraints and drop the cached
 * targets and choices.
 */
#include "toolkit/personalities/KvParamMux.h"

#include "base/KvStringUtils.h"
#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/KvConstraintTemplate.h"

#include <algorithm>
#include <iterator>

namespace orvia::config_toolkit::parameters {

using fitter::fitlib::KvFitChipLocation;

// The resolver gets a callback rather than the flag itself, so it sees the value
// m_requirePreferred has at the time of the call, including one set by a later evaluation.
KvParamMux::KvParamMux(const personalities::KvParamTemplateMux &paramTemplate, QObject *parent)
    : KvParam(paramTemplate, parent)
    , m_template(&paramTemplate)
    , m_resolver(std::make_unique<KvParamConnectionResolver>([this] { return m_requirePreferred; },
                                                             &paramTemplate.constraints()))
{
    const std::vector<personalities::KvParamMuxArmTemplate> &armTemplates = paramTemplate.arms();
    for (std::size_t i = 0; i < armTemplates.size(); ++i) {
        // Arms are held by pointer, so growing the vector does not move them and the addresses
        // captured by the steps stay good.
        m_arms.push_back(std::make_unique<KvParamMuxArm>(this, armTemplates[i], int(i)));
        addArmSteps(*m_arms.back(), armTemplates[i]);
        connect(m_arms.back().get(), &KvParamMuxArm::modified, this, &KvParamMux::armModified);
    }
    resolveFlag(paramTemplate.requirePreferred(), m_requirePreferred);
    if (!paramTemplate.constraints().empty()) {
        for (const auto &arm : m_arms) {
            KvParamMuxArm *armPointer = arm.get();
            // The arm's value is read when the step runs, not when it is registered, so each pass
            // works with the current connections.
            prependStep([this, armPointer](const KvParamEvaluator &evaluator) {
                return m_resolver->update(designContext()->deviceId(), armPointer->value(), evaluator);
            });
        }
    }
    // Registered last and put at the front, so it runs ahead of the steps above. Targets and
    // choices are dropped together because the choice cache is keyed by the annotate flag alone
    // and would not notice a changed target set.
    prependStep([this](const KvParamEvaluator &) {
        m_resolver->clearChoiceCache();
        m_commonTargets.reset();
        return KvError::success();
    });
}

// Each step goes to the front, so one arm's steps run name, group, desc, inSummary, visible, canBeEmpty.
void KvParamMux::addArmSteps(KvParamMuxArm &arm, const personalities::KvParamMuxArmTemplate &armTemplate)
{
    const std::pair<const QString *, bool *> flags[] = { { &armTemplate.canBeEmpty, &arm.m_canBeEmpty },
                                                         { &armTemplate.visible, &arm.m_visible },
                                                         { &armTemplate.inSummary, &arm.m_inSummary } };
    for (const auto &flag : flags) {
        bool *field = flag.second;
        // A literal text gets no step. The step captures the field's address by value, as the loop
        // variable is gone by the time it runs.
        if (isExpression(*flag.first))
            prependStep(boolStep(*flag.first, [field](bool value) { *field = value; }));
    }
    const std::pair<const QString *, QString *> texts[] = { { &armTemplate.description, &arm.m_description },
                                                            { &armTemplate.group, &arm.m_group },
                                                            { &armTemplate.name, &arm.m_name } };
    for (const auto &text : texts) {
        QString *field = text.second;
        if (isExpression(*text.first))
            prependStep(stringStep(*text.first, [field](const QString &value) { *field = value; }));
    }
}

KvParamMux::~KvParamMux()
{
    // Released while the mux is still whole: the resolver's callback reads a member of the mux,
    // and the arms were built with a pointer to it.
    m_resolver.reset();
    m_arms.clear();
}

QString KvParamMux::value() const
{
    return QString();
}

validation::KvConstraintList KvParamMux::connections() const
{
    return m_resolver->connections();
}

// Connections are set on the arms, so both setters of the mux refuse with an error and change
// nothing.
KvError KvParamMux::setValue(const QString &)
{
    return KvError(-1, QStringLiteral("Invalid function"));
}

KvError KvParamMux::applyValue(const QString &)
{
    return KvError(-1, QStringLiteral("Invalid function"));
}

const KvParamConnectionResolver::Targets &KvParamMux::commonTargets() const
{
    // Computed on first use and kept until the reset step runs. An empty result is kept too, since
    // the optional is then set.
    if (m_commonTargets)
        return *m_commonTargets;
    // The intersection of what the common ports reach; an empty running set takes the next port's set instead.
    KvParamConnectionResolver::Targets targets;
    for (const QString &port : m_template->commonPorts()) {
        const KvParamConnectionResolver::Targets &reached
            = designContext()->deviceResource(port, m_template->allowedIp()).targets;
        if (targets.empty()) {
            targets = reached;
            continue;
        }
        KvParamConnectionResolver::Targets common;
        // Both inputs must be sorted by the same Less that is passed here, which the Targets type
        // ensures. Ports reaching {A, B} and {B, C} leave {B}.
        std::set_intersection(targets.begin(), targets.end(), reached.begin(), reached.end(),
                              std::inserter(common, common.end()), devicedb::KvSignalTargets::Less());
        targets = std::move(common);
    }
    return m_commonTargets.emplace(std::move(targets));
}

KvParamChoices KvParamMux::armChoices(bool annotate) const
{
    // Collects the connections of all arms, so that a value outside the common targets still gets
    // an entry, though an invisible one.
    QStringList currentValues;
    for (const auto &arm : m_arms)
        currentValues += arm->value().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return m_resolver->choicesWithValues(*designContext(), commonTargets(), annotate, currentValues);
}

// Fills in a connection where there is no real choice. It stops at the first arm that must not be
// empty and has exactly one visible choice, so a call sets at most one arm: with 3, 1 and 1
// visible choices, the second arm is set and the third is not reached. The result is true only if
// that arm accepted the value.
bool KvParamMux::applyMuxArmConnections()
{
    for (const auto &arm : m_arms) {
        if (arm->canBeEmpty())
            continue;
        std::vector<KvParamChoiceEntry> visible = arm->choices();
        visible.erase(std::remove_if(visible.begin(), visible.end(),
                                     [](const KvParamChoiceEntry &entry) { return !entry.visible; }),
                      visible.end());
        if (visible.size() == 1)
            return arm->setValue(visible.front().value).code == 0;
    }
    return false;
}

std::vector<KvParamIssue> KvParamMux::validate() const
{
    // Fetched once for all arms, without annotations, as only the values and their visibility
    // matter here.
    const KvParamChoices choices = armChoices(false);
    std::vector<KvParamIssue> issues;
    for (const auto &arm : m_arms) {
        // Empty parts are skipped, so "a;;b" gives a and b, and a lone ";" counts as an empty
        // list.
        const QStringList connections = arm->value().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (connections.isEmpty() && !arm->canBeEmpty()) {
            const KvError result(-1,
                                 QObject::tr("The connection list for signal \"%1\" can't be empty").arg(arm->name()));
            issues.push_back(KvParamIssue { result.code, result.message(), arm->armId(), {} });
            continue;
        }
        for (const QString &connection : connections) {
            // Being listed is not enough: unsupported targets and current values outside the
            // common targets are present as invisible entries.
            const KvParamChoiceEntry *entry = choices.find(connection);
            if (entry && entry->visible)
                continue;
            // Asked about one connection at a time, so each bad one gets its own issue. The
            // resolver's message takes precedence; if it reports no error, the general message is
            // used, so the connection is still reported.
            KvError result = m_resolver->checkSupported(choices, { connection });
            if (result.code == 0)
                result = KvError(-1,
                                 QObject::tr("The connection \"%1\" for signal \"%2\" is missing or invalid")
                                     .arg(connection, arm->name()));
            issues.push_back(KvParamIssue { result.code, result.message(), arm->armId(), {} });
        }
    }
    return issues;
}

KvLocationTextSet KvParamMux::resolvedLocations() const
{
    KvLocationTextSet locations(8);
    locations.max_load_factor(1.0f);
    // Covers the common ports only, not the arms' connections. A port that can't be resolved is
    // left out without an error, so the result may hold fewer locations than there are ports.
    for (const QString &port : m_template->commonPorts()) {
        const KvResultOrError<KvFitChipLocation> location = designContext()->resolveLocation(port);
        if (location.code == 0)
            locations.insert(location.value());
    }
    return locations;
}

void KvParamMux::armModified()
{
    // Passes a change in an arm on as a change of the mux, so listeners need not connect to each
    // arm.
    emit modified();
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParamMux.cpp"
