#include "toolkit/fitter/router/KvRouteSetSatSearch.h"

#include "toolkit/fitter/router/KvConnectionSearch.h"
#include "toolkit/fitter/router/KvMuxSelectCheck.h"
#include "toolkit/fitter/router/KvRouteSatSearch.h"
#include "toolkit/fitter/router/KvRouteSetNarrowing.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRouteStates.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"
#include "toolkit/fitter/router/KvSatFormula.h"

#include <algorithm>
#include <map>
#include <set>

namespace orvia::config_toolkit::fitter::router {

KvRouteSetSatSearch::KvRouteSetSatSearch(const KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets,
                                         const std::vector<std::vector<KvRouteRequest>> &requests,
                                         const Routes &guesses, KvSatFormula::Aim aim)
    : m_graph(graph)
    , m_nets(nets)
    , m_requests(requests)
    , m_guesses(guesses)
    , m_aim(aim)
{
}

KvRouteSetSatSearch::~KvRouteSetSatSearch() = default;

KvRouteSetSatSearch::Result KvRouteSetSatSearch::decide(std::uint64_t maxWork, std::uint64_t buildingAtMost,
                                                        std::uint64_t workCap)
{
    if (m_stage == Stage::Decided)
        return m_decided;
    const auto decided = [this](KvSearchOutcome outcome) {
        m_stage = Stage::Decided;
        m_decided.outcome = outcome;
        m_decided.work = work();
        return m_decided;
    };
    Result stopped;
    if (m_stage == Stage::Nothing) {
        // A formula cut off while it was built is built anew by a later call.
        m_parts.clear();
        m_buildWork = 0;
        m_narrowingWork = 0;
        m_formula = std::make_unique<KvSatFormula>(m_aim);
        const KvSearchOutcome built = buildConnections(std::min(maxWork, buildingAtMost), workCap);
        if (built != KvSearchOutcome::Found) {
            if (built == KvSearchOutcome::NoneExists)
                return decided(built);
            stopped.work = work();
            return stopped;
        }
        // The formulas kept to part of the graph to find a routing are not narrowed: there no model shows nothing,
        // and the narrowing serves the proofs.
        if (m_aim == KvSatFormula::Aim::Decide) {
            const KvSearchOutcome narrowed = narrowStates(maxWork, workCap);
            if (narrowed == KvSearchOutcome::NoneExists)
                return decided(narrowed);
            if (narrowed == KvSearchOutcome::Stopped) {
                stopped.work = work();
                return stopped;
            }
            m_formula->weighVariables(KvRouteShares::narrowedVariableWeight);
        }
        m_stage = Stage::Built;
        const bool encoded = encode(maxWork, workCap);
        if (!encoded) {
            m_stage = Stage::Nothing;
            stopped.work = work();
            return stopped;
        }
        m_stage = Stage::Encoded;
    }
    Result result = solve(maxWork, workCap);
    if (result.outcome != KvSearchOutcome::Stopped) {
        m_stage = Stage::Decided;
        m_decided = result;
    }
    return result;
}

std::uint64_t KvRouteSetSatSearch::work() const
{
    return m_buildWork + m_narrowingWork + (m_formula ? m_formula->work() : 0);
}

KvSearchOutcome KvRouteSetSatSearch::buildConnections(std::uint64_t maxWork, std::uint64_t workCap)
{
    for (std::size_t n = 0; n < m_nets.size(); ++n) {
        // The connections in the net's own order, so that the formula is the same whichever order the net lists them.
        for (const std::size_t c : KvConnectionSearch::searchOrder(m_graph, *m_nets[n])) {
            Part part;
            part.net = int(n);
            part.connection = &(*m_nets[n])[c];
            part.states = std::make_unique<KvRouteStates>(m_graph, m_requests[n][c]);
            const bool holdsTargets = part.states->build(workCap - std::min(workCap, work()));
            m_buildWork += std::uint64_t(part.states->stateCount() + part.states->stepCount());
            if (part.states->cutShort())
                return KvSearchOutcome::Stopped;
            if (!holdsTargets)
                return KvSearchOutcome::NoneExists;
            m_parts.push_back(std::move(part));
            if (work() >= maxWork)
                return KvSearchOutcome::Stopped;
        }
    }
    return KvSearchOutcome::Found;
}

KvSearchOutcome KvRouteSetSatSearch::narrowStates(std::uint64_t maxWork, std::uint64_t workCap)
{
    std::vector<KvRouteSetNarrowing::Connection> connections;
    for (const Part &part : m_parts)
        connections.push_back({ part.net, part.states.get() });
    KvRouteSetNarrowing narrowing(m_graph, m_nets.size(), std::move(connections));
    const bool routable = narrowing.narrow(maxWork - std::min(maxWork, m_buildWork),
                                           workCap - std::min(workCap, m_buildWork));
    m_narrowingWork = narrowing.work();
    if (!routable)
        return KvSearchOutcome::NoneExists;
    // A formula encoded once the work has reached maxWork would be cut off within its first connection's rules.
    return narrowing.stopped() || work() >= maxWork ? KvSearchOutcome::Stopped : KvSearchOutcome::Found;
}

bool KvRouteSetSatSearch::encode(std::uint64_t maxWork, std::uint64_t workCap)
{
    m_formula->capWork(workCap - std::min(workCap, m_buildWork + m_narrowingWork));
    for (Part &part : m_parts) {
        part.search = std::make_unique<KvRouteSatSearch>(*part.states, *m_formula);
        part.search->encode();
        if (m_formula->rulesCutShort())
            return false;
        const auto guess = m_guesses.find(part.connection);
        if (guess == m_guesses.end() || !part.search->suggestTree(guess->second))
            part.search->suggestRoute();
        if (work() >= maxWork)
            return false;
    }
    encodeCapacities();
    encodeSelectValues();
    return !m_formula->rulesCutShort();
}

void KvRouteSetSatSearch::encodeCapacities()
{
    // Per cost owner, per net: the literals of the states of the net's connections on the owner's group.
    std::map<int, std::map<int, std::vector<int>>> statesByOwner;
    for (const Part &part : m_parts) {
        for (int s = 0; s < part.states->stateCount(); ++s) {
            const KvRoutingNode *owner = part.states->state(s).node->costOwner;
            statesByOwner[owner->id][part.net].push_back(part.search->stateLiteral(s));
        }
    }
    const auto &nodes = m_graph.nodes();
    for (const auto &[ownerId, byNet] : statesByOwner) {
        const int capacity = nodes[std::size_t(ownerId)]->capacity;
        if (int(byNet.size()) <= capacity)
            continue;
        // A net uses the owner where one of its states on the group is held.
        std::vector<int> users;
        for (const auto &[net, literals] : byNet) {
            const int uses = m_formula->newVariable();
            for (const int literal : literals)
                m_formula->addClause({ -literal, uses });
            users.push_back(uses);
        }
        m_formula->atMost(users, capacity);
    }
}

void KvRouteSetSatSearch::encodeSelectValues()
{
    // Per select field (mux and field): the crossings that take it, with the steps into and out of the mux and the
    // value, and the nets and connections crossing it. Keyed by node numbers, never addresses, so that the clauses
    // come in the same order in every run.
    struct Crossing
    {
        const Part *part;
        int into;
        int out;
        int value;
    };
    struct Field
    {
        const KvRoutingNode *owner = nullptr;
        std::vector<Crossing> crossings;
        std::set<int> nets;
        std::set<const KvRoutingConnection *> connections;
        std::set<int> values;
    };
    std::map<std::pair<int, int>, Field> fields;
    for (const Part &part : m_parts) {
        part.states->forEachCrossing([&](int into, int out, const KvMuxSelection::Choice &choice) {
            Field &field = fields[{ choice.mux->id, choice.field ? choice.field->id : -1 }];
            field.owner = choice.mux->costOwner;
            field.crossings.push_back({ &part, into, out, choice.value->id });
            field.nets.insert(part.net);
            field.connections.insert(part.connection);
            field.values.insert(choice.value->id);
        });
    }
    // A field holds one value. Only two routes can take two values of it: two connections of one net, or of two
    // nets where the mux's owner lets more than one pass (elsewhere its capacity keeps the second net off).
    for (const auto &[key, field] : fields) {
        const bool sharedInANet = field.connections.size() > field.nets.size();
        const bool sharedByNets = field.nets.size() > 1 && field.owner->capacity > 1;
        if (field.values.size() < 2 || !(sharedInANet || sharedByNets))
            continue;
        std::map<int, int> variables;
        for (const Crossing &crossing : field.crossings) {
            int &value = variables[crossing.value];
            if (value == 0)
                value = m_formula->newVariable();
            m_formula->addClause({ -crossing.part->search->stepLiteral(crossing.into),
                                   -crossing.part->search->stepLiteral(crossing.out), value });
        }
        std::vector<int> values;
        for (const auto &[input, variable] : variables)
            values.push_back(variable);
        m_formula->atMostOne(values);
    }
}

KvRouteSetSatSearch::Result KvRouteSetSatSearch::solve(std::uint64_t maxWork, std::uint64_t workCap)
{
    const std::uint64_t before = m_buildWork + m_narrowingWork;
    m_formula->boundWork(maxWork - std::min(maxWork, before), workCap - std::min(workCap, before));
    Result result;
    for (;;) {
        const KvSearchOutcome answer = m_formula->solve();
        if (answer == KvSearchOutcome::NoneExists) {
            const bool exact
                = std::all_of(m_parts.begin(), m_parts.end(), [](const Part &part) { return part.search->isExact(); });
            result.outcome = exact ? KvSearchOutcome::NoneExists : KvSearchOutcome::Stopped;
            break;
        }
        if (answer != KvSearchOutcome::Found)
            break;
        // Every part reads the model, then each refuses what its own rules let through.
        for (Part &part : m_parts)
            part.search->readModel();
        bool refused = false;
        for (Part &part : m_parts)
            refused = part.search->refuseModel() || refused;
        if (refused)
            continue;
        Routes routes;
        for (Part &part : m_parts) {
            KvRoutingTree tree = part.search->takeTree();
            if (!part.search->isLegal(tree)) {
                part.search->barTree();
                refused = true;
                continue;
            }
            routes.emplace(part.connection, std::move(tree));
        }
        if (refused)
            continue;
        if (!clashingNets(m_nets, routes).empty()) {
            // Not a rule the clauses miss, as the states held include every route's; barred all the same, so that
            // no model is taken twice.
            for (Part &part : m_parts)
                part.search->barTree();
            continue;
        }
        result.outcome = KvSearchOutcome::Found;
        result.routes = std::move(routes);
        break;
    }
    result.work = work();
    return result;
}

std::unordered_set<const KvRoutingNet *>
KvRouteSetSatSearch::clashingNets(const std::vector<const KvRoutingNet *> &nets, const Routes &routes)
{
    std::unordered_set<const KvRoutingNet *> clashing;
    for (const KvMuxSelectCheck::SetClash &clash : KvMuxSelectCheck::findSetClashes(nets, routes))
        clashing.insert(clash.nets.begin(), clash.nets.end());
    std::unordered_map<const KvRoutingNode *, std::unordered_set<const KvRoutingNet *>> usersOf;
    for (const KvRoutingNet *net : nets) {
        for (const KvRoutingConnection &connection : *net) {
            for (const auto &entry : routes.at(&connection).children)
                usersOf[entry.first->costOwner].insert(net);
        }
    }
    for (const auto &[owner, users] : usersOf) {
        if (int(users.size()) > owner->capacity)
            clashing.insert(users.begin(), users.end());
    }
    return clashing;
}

} // namespace orvia::config_toolkit::fitter::router
