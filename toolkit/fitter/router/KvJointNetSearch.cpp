#include "toolkit/fitter/router/KvJointNetSearch.h"

#include "toolkit/fitter/router/KvConnectionSearch.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::router {

KvJointNetSearch::KvJointNetSearch(const KvRoutingGraph &graph, const KvRoutingNet &net, std::size_t maxWork,
                                   std::size_t workCap)
    : m_graph(graph)
    , m_net(net)
    , m_maxWork(maxWork)
    , m_workCap(workCap)
    , m_routes(net.size())
{
    // Connections with locked resources first: they have the fewest routes, and the others keep to their values.
    m_order = KvConnectionSearch::searchOrder(graph, net);
}

KvSearchOutcome KvJointNetSearch::search()
{
    for (;;) {
        if (m_work >= std::min(m_maxWork, m_workCap) || m_cutAtCap)
            return KvSearchOutcome::Stopped;
        // The first connection whose route breaks the values decided since, or whose route still has values to
        // decide: earlier connections settle first, as a later one keeps to their values.
        std::size_t next = 0;
        std::size_t index = 0;
        bool open = false;
        for (; next < m_order.size(); ++next) {
            index = m_order[next];
            const KvRoutingTree &route = m_routes[index];
            if (!route.sourceNode || !keepsToAssignment(route))
                break;
            const std::vector<KvMuxSelection::Choice> choices = KvMuxSelection::choicesOf(route);
            open = std::any_of(choices.begin(), choices.end(), [&](const KvMuxSelection::Choice &choice) {
                return !isTrue({ choice, true });
            });
            if (open)
                break;
        }
        if (next == m_order.size())
            return KvSearchOutcome::Found;
        if (open) {
            if (!decideChoicesOf(m_routes[index]))
                return KvSearchOutcome::NoneExists;
            continue;
        }
        std::vector<int> reason;
        for (int at = 0; at < int(m_trail.size()); ++at)
            reason.push_back(at);
        KvRoutingTree tree;
        if (routeUnder(index, reason, tree, true)) {
            if (tree.searchStoppedAtBound)
                return KvSearchOutcome::Stopped;
            m_routes[index] = std::move(tree);
            continue;
        }
        if (tree.searchStoppedAtBound) {
            // A connection whose search under the values decided was cut short settles first from now on, from no
            // decision, so that the others keep to its values rather than it to theirs.
            m_order.erase(m_order.begin() + std::ptrdiff_t(next));
            m_order.insert(m_order.begin(), index);
            m_routes[index] = KvRoutingTree();
            undoTo(0);
            if (propagate() >= 0)
                return KvSearchOutcome::NoneExists;
            continue;
        }
        shrinkReason(index, reason);
        std::vector<Literal> literals;
        std::set<const KvRoutingNode *> muxes;
        for (const int at : reason) {
            literals.push_back(m_trail[std::size_t(at)].literal.negated());
            muxes.insert(m_trail[std::size_t(at)].literal.choice.mux);
        }
        m_routes[index] = KvRoutingTree();
        if (!resolveConflict(addClause(std::move(literals), std::move(muxes))))
            return KvSearchOutcome::NoneExists;
    }
}

bool KvJointNetSearch::routeUnder(std::size_t index, std::vector<int> &assignments, KvRoutingTree &tree,
                                  bool guessWhenCutShort)
{
    // Every search costs at least a look at the graph, so that the number of searches is bounded too: one that would
    // take the work past the cap is not begun, and counts as cut short.
    const std::size_t capLeft = m_workCap - std::min(m_work, m_workCap);
    if (m_graph.nodes().size() > capLeft || m_cutAtCap) {
        m_cutAtCap = true;
        tree = KvRoutingTree();
        tree.searchStoppedAtBound = true;
        return true;
    }
    ++m_searches;
    KvMuxSelection selection;
    for (const int at : assignments) {
        const Literal &literal = m_trail[std::size_t(at)].literal;
        if (literal.holds)
            selection.fix(literal.choice);
        else
            selection.bar(literal.choice);
    }
    std::set<KvMuxSelection::Choice> refused;
    selection.reportRefusalsTo(&refused);
    std::size_t work = 0;
    // Without a decision to take back, a search cut short would have nothing to learn from: it has the rest of the
    // bound.
    const std::size_t left = m_maxWork - std::min(m_work, m_maxWork);
    const std::size_t share = m_level > 0 ? std::min(left, m_maxWork / KvRouteShares::jointSearchUnderValues) : left;
    tree = KvConnectionSearch::findConnectionPath(m_graph, m_net[index], selection, share, &work, capLeft);
    m_work += std::max(work, m_graph.nodes().size());
    // Cut short at its share: the caller moves the connection first rather than learn from a search that showed
    // nothing, so that no refusal rests on it.
    if (tree.searchStoppedAtBound && guessWhenCutShort && share < left)
        return false;
    if (tree.sourceNode || tree.searchStoppedAtBound)
        return true;
    // What refused each step refused: the earliest of the given assignments that bars its value.
    std::set<int> causes;
    for (const KvMuxSelection::Choice &choice : refused) {
        for (const int at : assignments) {
            const Literal &literal = m_trail[std::size_t(at)].literal;
            if (literal.choice.key() == choice.key() && (literal.choice.value == choice.value) != literal.holds) {
                causes.insert(at);
                break;
            }
        }
    }
    assignments.assign(causes.begin(), causes.end());
    return false;
}

void KvJointNetSearch::shrinkReason(std::size_t index, std::vector<int> &reason)
{
    // The search reports every refusal it met, also those on ways that led nowhere; leaving out parts of the
    // reason, the latest first, and keeping what still leaves the connection without a route gives a reason that
    // reaches back no further than it must.
    std::size_t chunk = std::max<std::size_t>(1, reason.size() / 2);
    while (!reason.empty() && m_work < m_maxWork && !m_cutAtCap) {
        bool shrunk = false;
        for (std::size_t end = reason.size(); end > 0 && !shrunk;) {
            const std::size_t begin = end > chunk ? end - chunk : 0;
            std::vector<int> candidate(reason.begin(), reason.begin() + std::ptrdiff_t(begin));
            candidate.insert(candidate.end(), reason.begin() + std::ptrdiff_t(end), reason.end());
            KvRoutingTree tree;
            if (!routeUnder(index, candidate, tree, false)) {
                reason = std::move(candidate);
                shrunk = true;
            }
            end = begin;
        }
        if (!shrunk) {
            if (chunk == 1)
                return;
            chunk = std::max<std::size_t>(1, chunk / 2);
        }
        chunk = std::min(chunk, std::max<std::size_t>(1, reason.size() / 2));
    }
}

const KvRoutingNode *KvJointNetSearch::valueAt(int at) const
{
    return m_trail[std::size_t(at)].literal.choice.value;
}

int KvJointNetSearch::falsifierOf(const Literal &literal) const
{
    int earliest = -1;
    const auto consider = [&earliest](int at) { earliest = earliest < 0 ? at : std::min(earliest, at); };
    const auto value = m_valueAt.find(literal.choice.key());
    if (literal.holds) {
        if (value != m_valueAt.end() && valueAt(value->second) != literal.choice.value)
            consider(value->second);
        const auto barred = m_barredAt.find(literal.choice);
        if (barred != m_barredAt.end())
            consider(barred->second);
    } else if (value != m_valueAt.end() && valueAt(value->second) == literal.choice.value) {
        consider(value->second);
    }
    return earliest;
}

bool KvJointNetSearch::isTrue(const Literal &literal) const
{
    const auto value = m_valueAt.find(literal.choice.key());
    if (literal.holds)
        return value != m_valueAt.end() && valueAt(value->second) == literal.choice.value;
    return m_barredAt.count(literal.choice) != 0
        || (value != m_valueAt.end() && valueAt(value->second) != literal.choice.value);
}

void KvJointNetSearch::assign(const Literal &literal, int reason)
{
    const int at = int(m_trail.size());
    m_trail.push_back({ literal, m_level, reason });
    if (literal.holds)
        m_valueAt[literal.choice.key()] = at;
    else
        m_barredAt[literal.choice] = at;
}

void KvJointNetSearch::undoTo(int level)
{
    while (!m_trail.empty() && m_trail.back().level > level) {
        const Literal &literal = m_trail.back().literal;
        if (literal.holds)
            m_valueAt.erase(literal.choice.key());
        else
            m_barredAt.erase(literal.choice);
        m_trail.pop_back();
    }
    m_level = level;
}

int KvJointNetSearch::propagate()
{
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t c = 0; c < m_clauses.size(); ++c) {
            const std::vector<Literal> &literals = m_clauses[c].literals;
            const Literal *open = nullptr;
            int openCount = 0;
            bool satisfied = false;
            for (const Literal &literal : literals) {
                if (isTrue(literal)) {
                    satisfied = true;
                    break;
                }
                if (falsifierOf(literal) < 0) {
                    open = &literal;
                    ++openCount;
                }
            }
            if (satisfied || openCount > 1)
                continue;
            if (openCount == 0)
                return int(c);
            assign(*open, int(c));
            changed = true;
        }
    }
    return -1;
}

int KvJointNetSearch::addClause(std::vector<Literal> literals, std::set<const KvRoutingNode *> muxes)
{
    m_clauses.push_back({ std::move(literals), std::move(muxes) });
    return int(m_clauses.size()) - 1;
}

bool KvJointNetSearch::resolveConflict(int clause)
{
    while (clause >= 0) {
        std::vector<Literal> literals = m_clauses[std::size_t(clause)].literals;
        std::set<const KvRoutingNode *> muxes = m_clauses[std::size_t(clause)].muxes;
        int uip = -1;
        for (;;) {
            int deepest = 0;
            for (const Literal &literal : literals)
                deepest = std::max(deepest, m_trail[std::size_t(falsifierOf(literal))].level);
            if (deepest == 0) {
                m_disputed.insert(muxes.begin(), muxes.end());
                for (const Literal &literal : literals)
                    collectProofMuxes(m_trail[std::size_t(falsifierOf(literal))].reason);
                return false;
            }
            // A conflict of an earlier level is taken up there.
            if (deepest < m_level)
                undoTo(deepest);
            // The assignments of this level that make literals false; one of them left is the point to go back to.
            std::set<int> here;
            for (const Literal &literal : literals) {
                const int at = falsifierOf(literal);
                if (m_trail[std::size_t(at)].level == m_level)
                    here.insert(at);
            }
            const int latest = *here.rbegin();
            if (here.size() == 1) {
                uip = latest;
                break;
            }
            // The latest is implied (a decision opens its level): put its reason in its place.
            const Assigned &implied = m_trail[std::size_t(latest)];
            std::vector<Literal> resolved;
            for (const Literal &literal : literals) {
                if (falsifierOf(literal) != latest
                    && std::find(resolved.begin(), resolved.end(), literal) == resolved.end())
                    resolved.push_back(literal);
            }
            const Clause &reason = m_clauses[std::size_t(implied.reason)];
            for (const Literal &literal : reason.literals) {
                if (!(literal == implied.literal)
                    && std::find(resolved.begin(), resolved.end(), literal) == resolved.end())
                    resolved.push_back(literal);
            }
            muxes.insert(reason.muxes.begin(), reason.muxes.end());
            literals = std::move(resolved);
        }
        // The learnt clause: the assignment at the point negated, and the literals of earlier levels.
        const Literal asserted = m_trail[std::size_t(uip)].literal.negated();
        std::vector<Literal> learnt { asserted };
        int back = 0;
        for (const Literal &literal : literals) {
            const int at = falsifierOf(literal);
            if (at == uip)
                continue;
            back = std::max(back, m_trail[std::size_t(at)].level);
            if (std::find(learnt.begin(), learnt.end(), literal) == learnt.end())
                learnt.push_back(literal);
        }
        undoTo(back);
        const int learntIndex = addClause(std::move(learnt), std::move(muxes));
        assign(asserted, learntIndex);
        clause = propagate();
    }
    return true;
}

void KvJointNetSearch::collectProofMuxes(int clause)
{
    std::vector<int> pending { clause };
    std::set<int> seen;
    while (!pending.empty()) {
        const int next = pending.back();
        pending.pop_back();
        if (next < 0 || !seen.insert(next).second)
            continue;
        const Clause &reason = m_clauses[std::size_t(next)];
        m_disputed.insert(reason.muxes.begin(), reason.muxes.end());
        for (const Literal &literal : reason.literals) {
            const int at = falsifierOf(literal);
            if (at >= 0)
                pending.push_back(m_trail[std::size_t(at)].reason);
        }
    }
}

bool KvJointNetSearch::decideChoicesOf(const KvRoutingTree &tree)
{
    for (const KvMuxSelection::Choice &choice : KvMuxSelection::choicesOf(tree)) {
        const Literal literal { choice, true };
        if (isTrue(literal))
            continue;
        // Propagation after an earlier decision may have barred this value: the route is searched again.
        if (falsifierOf(literal) >= 0)
            return true;
        ++m_level;
        assign(literal, -1);
        const int conflict = propagate();
        if (conflict >= 0)
            return resolveConflict(conflict);
    }
    return true;
}

bool KvJointNetSearch::keepsToAssignment(const KvRoutingTree &tree) const
{
    const std::vector<KvMuxSelection::Choice> choices = KvMuxSelection::choicesOf(tree);
    return std::all_of(choices.begin(), choices.end(), [&](const KvMuxSelection::Choice &choice) {
        return falsifierOf({ choice, true }) < 0;
    });
}

std::vector<const KvRoutingNode *> KvJointNetSearch::disputedMuxes() const
{
    std::vector<const KvRoutingNode *> muxes(m_disputed.begin(), m_disputed.end());
    std::sort(muxes.begin(), muxes.end(), [](const KvRoutingNode *a, const KvRoutingNode *b) { return a->id < b->id; });
    return muxes;
}

} // namespace orvia::config_toolkit::fitter::router
