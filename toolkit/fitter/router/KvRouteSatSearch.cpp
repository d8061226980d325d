#include "toolkit/fitter/router/KvRouteSatSearch.h"

#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteCheck.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"
#include "toolkit/fitter/router/KvSatFormula.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::router {

namespace {

// The conflicts of the first call of a decision, on the formula that counts branches.
constexpr std::uint64_t kCountedConflicts = 1000;

// Up to this many steps out of a state, a pair of them taken marks it branching clause by clause.
constexpr int kPairwiseBranching = 6;

// A state per direction (INPUT, OUTPUT, IN_OUT) and side a mux is entered by.
constexpr int kSlotsPerNode = 6;

// Whether a route at the mux, coming from previous, came in by one of its inputs (KvRoutingGraph::edgesOf).
bool cameInByInput(const KvRoutingNode *mux, const KvRoutingNode *previous)
{
    return std::any_of(mux->muxInputEdges.begin(), mux->muxInputEdges.end(), [&](const KvRoutingEdge *edge) {
        return (edge->from == previous && edge->to == mux) || (edge->to == previous && edge->from == mux);
    });
}

} // namespace

KvRouteSatSearch::KvRouteSatSearch(const KvRoutingGraph &graph, const KvRouteSearch::Request &request,
                                   KvSatFormula &formula)
    : m_graph(graph)
    , m_request(request)
    , m_targets(request.required)
    , m_nodeCount(graph.nodes().size())
    , m_nodeWords(wordsForNodes(m_nodeCount))
    , m_formula(formula)
{
    m_targets.insert(m_targets.end(), request.ports.begin(), request.ports.end());
}

KvRouteSatSearch::~KvRouteSatSearch() = default;

KvRouteSatSearch::Result KvRouteSatSearch::decide(const KvRoutingGraph &graph, const KvRouteSearch::Request &request,
                                                  std::uint64_t conflictBudget, std::uint64_t maxWork)
{
    // A route to one port is a path, which the plain formula already bounds to one step out of every state.
    const bool onePort = std::all_of(request.ports.begin(), request.ports.end(),
                                     [&request](const KvRoutingNode *port) { return port == request.ports.front(); });
    if (onePort)
        return decideOn(graph, request, false, conflictBudget, maxWork);
    // A short call on the formula that counts branches first: it refutes in hundreds of conflicts what the plain
    // formula needs hundreds of thousands for, while the plain one finds routes on large formulas sooner.
    const std::uint64_t counted = std::min(conflictBudget, kCountedConflicts);
    Result first = decideOn(graph, request, true, counted, maxWork);
    if (first.outcome != Outcome::Unknown || counted == conflictBudget || first.work >= maxWork)
        return first;
    Result result = decideOn(graph, request, false, conflictBudget - std::min(conflictBudget, first.conflicts),
                             maxWork - first.work);
    result.conflicts += first.conflicts;
    result.work += first.work;
    result.solves += first.solves;
    return result;
}

KvRouteSatSearch::Result KvRouteSatSearch::decideOn(const KvRoutingGraph &graph,
                                                    const KvRouteSearch::Request &request, bool countBranches,
                                                    std::uint64_t conflictBudget, std::uint64_t maxWork)
{
    KvSatFormula formula;
    KvRouteSatSearch search(graph, request, formula);
    if (!search.buildStates()) {
        Result none;
        none.outcome = Outcome::NoRoute;
        return none;
    }
    search.encode(countBranches);
    search.suggestRoute();
    return search.run(conflictBudget, maxWork);
}

bool KvRouteSatSearch::buildStates()
{
    if (!m_request.source || m_request.ports.empty())
        return false;
    m_stateKey.assign(m_nodeCount * kSlotsPerNode, -1);
    m_allowed.assign(m_nodeCount, -1);
    m_isPort.assign(m_nodeCount, 0);
    int portNodes = 0;
    for (const KvRoutingNode *port : m_request.ports) {
        portNodes += m_isPort[std::size_t(port->id)] ? 0 : 1;
        m_isPort[std::size_t(port->id)] = 1;
    }
    m_portNodes = portNodes;
    m_onePort = portNodes == 1;
    stateOf(m_request.source, m_request.direction, false);
    for (int s = 0; s < int(m_states.size()); ++s) {
        m_outBegin.push_back(int(m_steps.size()));
        addStepsFrom(s);
    }
    m_outBegin.push_back(int(m_steps.size()));
    indexStepsIn();
    keepStatesLeadingToPorts();
    linkStatesOfNodes();
    return statesHoldTargets();
}

bool KvRouteSatSearch::statesHoldTargets() const
{
    return !m_states.empty() && std::all_of(m_targets.begin(), m_targets.end(), [this](const KvRoutingNode *target) {
        return m_firstState[std::size_t(target->id)] >= 0;
    });
}

int KvRouteSatSearch::stateOf(KvRoutingNode *node, int direction, bool byInput)
{
    int &state = m_stateKey[std::size_t(node->id * kSlotsPerNode + direction * 2 + (byInput ? 1 : 0))];
    if (state < 0) {
        state = int(m_states.size());
        m_states.push_back({ node, direction, byInput, -1 });
    }
    return state;
}

void KvRouteSatSearch::addStepsFrom(int state)
{
    // Copied: stateOf may grow the list.
    const State at = m_states[std::size_t(state)];
    KvRoutingNode *node = at.node;
    const KvRoutingNode::EdgeList *lists[] = { &node->plainEdges, &node->muxInputEdges, &node->muxOutputEdges };
    if (node->isMux)
        lists[at.byInput ? 1 : 2] = nullptr;
    const int first = int(m_steps.size());
    for (const KvRoutingNode::EdgeList *edges : lists) {
        if (!edges)
            continue;
        for (const KvRoutingEdge *edge : *edges) {
            const auto [next, direction] = KvRouteSearch::crossEdge(*edge, node, at.direction);
            if (!next || next == node || next == m_request.source || !mayEnter(next)
                || (m_request.step && !m_request.step(node, next)))
                continue;
            const int head = stateOf(next, direction, next->isMux && cameInByInput(next, node));
            const bool known = std::any_of(m_steps.begin() + first, m_steps.end(),
                                           [head](const Step &step) { return step.head == head; });
            if (!known)
                m_steps.push_back({ state, head });
        }
    }
}

bool KvRouteSatSearch::mayEnter(KvRoutingNode *node)
{
    std::int8_t &allowed = m_allowed[std::size_t(node->id)];
    if (allowed < 0)
        allowed = (!m_request.filter || m_request.filter(node)) && node->costOwner->enabled ? 1 : 0;
    return allowed != 0;
}

template<typename MayTake> std::vector<char> KvRouteSatSearch::reachedFromSource(MayTake mayTake) const
{
    std::vector<char> reached(m_states.size(), 0);
    reached[0] = 1;
    std::vector<int> open { 0 };
    while (!open.empty()) {
        const int tail = open.back();
        open.pop_back();
        for (int k = m_outBegin[std::size_t(tail)]; k < m_outBegin[std::size_t(tail) + 1]; ++k) {
            const int head = m_steps[std::size_t(k)].head;
            if (mayTake(k) && !reached[std::size_t(head)]) {
                reached[std::size_t(head)] = 1;
                open.push_back(head);
            }
        }
    }
    return reached;
}

void KvRouteSatSearch::keepStatesLeadingToPorts(const std::vector<char> *allowed)
{
    const std::size_t count = m_states.size();
    // Backwards from the states at the ports, then, where only some states are allowed, forwards from the source:
    // every state was reached from it, but perhaps through one no longer allowed.
    const auto isAllowed = [allowed](std::size_t state) { return !allowed || (*allowed)[state]; };
    std::vector<char> live(count, 0);
    std::vector<int> open;
    for (std::size_t s = 0; s < count; ++s) {
        if (m_isPort[std::size_t(m_states[s].node->id)] && isAllowed(s)) {
            live[s] = 1;
            open.push_back(int(s));
        }
    }
    while (!open.empty()) {
        const int head = open.back();
        open.pop_back();
        for (int k = m_inBegin[std::size_t(head)]; k < m_inBegin[std::size_t(head) + 1]; ++k) {
            const int tail = m_steps[std::size_t(m_inSteps[std::size_t(k)])].tail;
            if (!live[std::size_t(tail)] && isAllowed(std::size_t(tail))) {
                live[std::size_t(tail)] = 1;
                open.push_back(tail);
            }
        }
    }
    if (allowed) {
        live = live[0] ? reachedFromSource(
                   [&live, this](int step) { return live[std::size_t(m_steps[std::size_t(step)].head)] != 0; })
                       : std::vector<char>(count, 0);
    }

    // Renumbered in their order, so that the source stays state 0 and the steps stay grouped by tail.
    std::vector<int> renumbered(count, -1);
    std::vector<State> states;
    for (std::size_t s = 0; s < count; ++s) {
        if (live[s]) {
            renumbered[s] = int(states.size());
            states.push_back(m_states[s]);
        }
    }
    if (states.empty() || renumbered[0] != 0) {
        m_states.clear();
        m_steps.clear();
        m_outBegin.assign(1, 0);
        indexStepsIn();
        return;
    }
    std::vector<Step> steps;
    std::vector<int> outBegin;
    for (std::size_t s = 0; s < count; ++s) {
        if (!live[s])
            continue;
        outBegin.push_back(int(steps.size()));
        for (int k = m_outBegin[s]; k < m_outBegin[s + 1]; ++k) {
            const Step &step = m_steps[std::size_t(k)];
            if (live[std::size_t(step.head)])
                steps.push_back({ renumbered[std::size_t(step.tail)], renumbered[std::size_t(step.head)] });
        }
    }
    outBegin.push_back(int(steps.size()));
    m_states = std::move(states);
    m_steps = std::move(steps);
    m_outBegin = std::move(outBegin);
    indexStepsIn();
}

void KvRouteSatSearch::indexStepsIn()
{
    m_inBegin.assign(m_states.size() + 1, 0);
    for (const Step &step : m_steps)
        ++m_inBegin[std::size_t(step.head) + 1];
    for (std::size_t s = 0; s < m_states.size(); ++s)
        m_inBegin[s + 1] += m_inBegin[s];
    m_inSteps.assign(m_steps.size(), 0);
    std::vector<int> fill(m_inBegin.begin(), m_inBegin.end() - 1);
    for (std::size_t k = 0; k < m_steps.size(); ++k)
        m_inSteps[std::size_t(fill[std::size_t(m_steps[k].head)]++)] = int(k);
}

bool KvRouteSatSearch::dropStatesOffRoutes(const NodeSet *barred, std::uint64_t maxWords)
{
    bool dropped = false;
    while (!m_states.empty() && m_narrowingWords < maxWords) {
        findPassedNodes();
        const std::size_t count = m_states.size();
        std::vector<char> onRoutes(count, 1);
        bool off = false;
        for (std::size_t s = 0; s < count; ++s) {
            if (isOffRoutes(s, barred)) {
                onRoutes[s] = 0;
                off = true;
            }
        }
        m_narrowingWords += count * m_nodeWords;
        if (!off)
            break;
        dropped = true;
        keepStatesLeadingToPorts(&onRoutes);
        // Renumbered: the nodes passed are found again, or none are known.
        releasePassedNodes();
        m_narrowingWords += m_states.size() + m_steps.size();
    }
    linkStatesOfNodes();
    return dropped;
}

bool KvRouteSatSearch::isOffRoutes(std::size_t state, const NodeSet *barred) const
{
    const std::size_t words = m_nodeWords;
    const std::uint64_t *before = &m_passedBefore[state * words];
    const std::uint64_t *after = &m_passedAfter[state * words];
    const std::size_t node = std::size_t(m_states[state].node->id);
    if (holdsNode(before, node) || holdsNode(after, node) || (barred && holdsNode(barred->data(), node)))
        return true;
    for (std::size_t w = 0; w < words; ++w) {
        if ((before[w] & after[w]) != 0 || (barred && ((*barred)[w] & (before[w] | after[w])) != 0))
            return true;
    }
    return false;
}

void KvRouteSatSearch::findPassedNodes()
{
    const std::vector<std::uint64_t> reaching = passedThrough(true);
    const std::vector<std::uint64_t> leaving = passedThrough(false);
    m_passedBefore.assign(m_states.size() * m_nodeWords, 0);
    m_passedAfter.assign(m_states.size() * m_nodeWords, 0);
    for (std::size_t s = 0; s < m_states.size(); ++s) {
        meetOfNeighbours(reaching, s, true, &m_passedBefore[s * m_nodeWords]);
        meetOfNeighbours(leaving, s, false, &m_passedAfter[s * m_nodeWords]);
    }
}

std::vector<std::uint64_t> KvRouteSatSearch::passedThrough(bool forwards)
{
    const std::size_t words = m_nodeWords;
    const std::size_t count = m_states.size();
    std::vector<std::uint64_t> sets(count * words, ~std::uint64_t(0));
    std::vector<std::uint64_t> candidate(words);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t s = forwards ? i : count - 1 - i;
            meetOfNeighbours(sets, s, forwards, candidate.data());
            const std::size_t node = std::size_t(m_states[s].node->id);
            addNode(candidate.data(), node);
            const auto at = sets.begin() + std::ptrdiff_t(s * words);
            if (!std::equal(candidate.begin(), candidate.end(), at)) {
                std::copy(candidate.begin(), candidate.end(), at);
                changed = true;
            }
        }
        m_narrowingWords += (count + m_steps.size()) * words;
    }
    return sets;
}

void KvRouteSatSearch::meetOfNeighbours(const std::vector<std::uint64_t> &sets, std::size_t state, bool before,
                                        std::uint64_t *meet) const
{
    const std::size_t words = m_nodeWords;
    const bool walkEnds = before ? state == 0 : m_isPort[std::size_t(m_states[state].node->id)] != 0;
    std::fill(meet, meet + words, walkEnds ? 0 : ~std::uint64_t(0));
    if (walkEnds)
        return;
    const int first = before ? m_inBegin[state] : m_outBegin[state];
    const int end = before ? m_inBegin[state + 1] : m_outBegin[state + 1];
    for (int k = first; k < end; ++k) {
        const Step &step = m_steps[std::size_t(before ? m_inSteps[std::size_t(k)] : k)];
        const std::uint64_t *neighbour = &sets[std::size_t(before ? step.tail : step.head) * words];
        for (std::size_t w = 0; w < words; ++w)
            meet[w] &= neighbour[w];
    }
}

KvRouteSatSearch::NodeSet KvRouteSatSearch::nodesEveryRoutePasses() const
{
    NodeSet passed(m_nodeWords, 0);
    addNode(passed.data(), std::size_t(m_request.source->id));
    for (const KvRoutingNode *target : m_targets) {
        addNode(passed.data(), std::size_t(target->id));
        if (m_passedBefore.empty())
            continue;
        // The route holds one of the target's states: what every walk to each of them passes.
        NodeSet common(m_nodeWords, ~std::uint64_t(0));
        for (int s = m_firstState[std::size_t(target->id)]; s >= 0; s = m_states[std::size_t(s)].nextOfNode) {
            for (std::size_t w = 0; w < m_nodeWords; ++w)
                common[w] &= m_passedBefore[std::size_t(s) * m_nodeWords + w];
        }
        for (std::size_t w = 0; w < m_nodeWords; ++w)
            passed[w] |= common[w];
    }
    return passed;
}

void KvRouteSatSearch::releasePassedNodes()
{
    std::vector<std::uint64_t>().swap(m_passedBefore);
    std::vector<std::uint64_t>().swap(m_passedAfter);
}

void KvRouteSatSearch::linkStatesOfNodes()
{
    m_firstState.assign(m_nodeCount, -1);
    for (int s = int(m_states.size()) - 1; s >= 0; --s) {
        State &state = m_states[std::size_t(s)];
        int &first = m_firstState[std::size_t(state.node->id)];
        state.nextOfNode = first;
        first = s;
    }
}

void KvRouteSatSearch::encode(bool countBranches)
{
    m_firstVariable = m_formula.reserve(int(m_states.size() + m_steps.size()));
    m_formula.addClause({ stateLiteral(0) });
    encodeSteps();
    if (countBranches && !m_onePort)
        encodeBranchCount();
    encodeNodes();
    encodeTwoWayBars();
    encodeChoices();
}

void KvRouteSatSearch::suggestRoute()
{
    // Through the required nodes one after the other, each time to the nearest one left, and on to the ports: with
    // one port the chain is a path, as the route is.
    m_suggested.assign(m_states.size(), 0);
    m_nodeSuggested.assign(m_nodeCount, 0);
    m_suggested[0] = 1;
    m_nodeSuggested[std::size_t(m_request.source->id)] = 1;
    std::vector<char> wanted(m_nodeCount, 0);
    std::vector<int> starts { 0 };
    int left = 0;
    for (const KvRoutingNode *node : m_request.required) {
        if (!m_nodeSuggested[std::size_t(node->id)] && !wanted[std::size_t(node->id)]) {
            wanted[std::size_t(node->id)] = 1;
            ++left;
        }
    }
    for (; left > 0; --left) {
        const int reached = suggestWalk(starts, wanted);
        if (reached < 0)
            return;
        wanted[std::size_t(m_states[std::size_t(reached)].node->id)] = 0;
        starts.assign(1, reached);
    }
    for (const KvRoutingNode *port : m_request.ports) {
        if (m_nodeSuggested[std::size_t(port->id)])
            continue;
        if (!m_onePort) {
            starts.clear();
            for (int s = 0; s < int(m_states.size()); ++s) {
                if (m_suggested[std::size_t(s)])
                    starts.push_back(s);
            }
        }
        wanted[std::size_t(port->id)] = 1;
        if (suggestWalk(starts, wanted) < 0)
            return;
        wanted[std::size_t(port->id)] = 0;
    }
}

bool KvRouteSatSearch::suggestTree(const KvRoutingTree &tree)
{
    if (tree.sourceNode != m_request.source)
        return false;
    // From the source's state, the step to each child the tree gives a node.
    std::vector<int> open { 0 };
    std::vector<char> seen(m_states.size(), 0);
    seen[0] = 1;
    while (!open.empty()) {
        const int tail = open.back();
        open.pop_back();
        const auto children = tree.children.find(m_states[std::size_t(tail)].node);
        if (children == tree.children.end())
            continue;
        for (const KvRoutingNode *child : children->second) {
            for (int k = m_outBegin[std::size_t(tail)]; k < m_outBegin[std::size_t(tail) + 1]; ++k) {
                const int head = m_steps[std::size_t(k)].head;
                if (m_states[std::size_t(head)].node != child || seen[std::size_t(head)])
                    continue;
                seen[std::size_t(head)] = 1;
                m_formula.suggest(stateLiteral(head));
                m_formula.suggest(stepLiteral(k));
                open.push_back(head);
                break;
            }
        }
    }
    m_formula.suggest(stateLiteral(0));
    return true;
}

int KvRouteSatSearch::suggestWalk(const std::vector<int> &starts, const std::vector<char> &wanted)
{
    for (const bool avoid : { true, false }) {
        const int reached = shortestWalk(starts, wanted, avoid);
        if (reached < 0)
            continue;
        for (int s = reached; m_stepTo[std::size_t(s)] >= 0; s = m_steps[std::size_t(m_stepTo[std::size_t(s)])].tail) {
            m_suggested[std::size_t(s)] = 1;
            m_nodeSuggested[std::size_t(m_states[std::size_t(s)].node->id)] = 1;
            m_formula.suggest(stateLiteral(s));
            m_formula.suggest(stepLiteral(m_stepTo[std::size_t(s)]));
        }
        return reached;
    }
    return -1;
}

int KvRouteSatSearch::shortestWalk(const std::vector<int> &starts, const std::vector<char> &wanted, bool avoid)
{
    m_stepTo.assign(m_states.size(), -1);
    std::vector<char> seen(m_states.size(), 0);
    std::vector<int> open(starts);
    for (const int start : starts)
        seen[std::size_t(start)] = 1;
    for (std::size_t i = 0; i < open.size(); ++i) {
        const int tail = open[i];
        for (int k = m_outBegin[std::size_t(tail)]; k < m_outBegin[std::size_t(tail) + 1]; ++k) {
            const int head = m_steps[std::size_t(k)].head;
            const std::size_t node = std::size_t(m_states[std::size_t(head)].node->id);
            if (seen[std::size_t(head)] || (avoid && m_nodeSuggested[node]))
                continue;
            seen[std::size_t(head)] = 1;
            m_stepTo[std::size_t(head)] = k;
            if (wanted[node])
                return head;
            open.push_back(head);
        }
    }
    return -1;
}

void KvRouteSatSearch::encodeSteps()
{
    for (int k = 0; k < int(m_steps.size()); ++k) {
        const Step &step = m_steps[std::size_t(k)];
        m_formula.addClause({ -stepLiteral(k), stateLiteral(step.tail) });
        m_formula.addClause({ -stepLiteral(k), stateLiteral(step.head) });
    }
    std::vector<int> literals;
    for (int s = 0; s < int(m_states.size()); ++s) {
        const State &state = m_states[std::size_t(s)];
        if (s != 0) {
            // Exactly one step in.
            literals.clear();
            for (int k = m_inBegin[std::size_t(s)]; k < m_inBegin[std::size_t(s) + 1]; ++k)
                literals.push_back(stepLiteral(m_inSteps[std::size_t(k)]));
            m_formula.atMostOne(literals);
            literals.push_back(-stateLiteral(s));
            m_formula.addClause(literals);
        }
        literals.clear();
        for (int k = m_outBegin[std::size_t(s)]; k < m_outBegin[std::size_t(s) + 1]; ++k)
            literals.push_back(stepLiteral(k));
        // A route to one port has one leaf: it is a path.
        if (state.node->isMux || m_onePort)
            m_formula.atMostOne(literals);
        // Off the ports a held state leads on.
        if (!m_isPort[std::size_t(state.node->id)]) {
            literals.push_back(-stateLiteral(s));
            m_formula.addClause(literals);
        }
    }
}

void KvRouteSatSearch::encodeBranchCount()
{
    // Every held state off the ports steps on, so every leaf is a port, and a tree of n leaves branches n - 1 times:
    // fewer than n of its states take two steps out or more. (Cycles apart from the source branch as often as they
    // have leaves, so the count holds for every model of the rules.)
    std::vector<int> branching;
    for (int s = 0; s < int(m_states.size()); ++s) {
        const int first = m_outBegin[std::size_t(s)];
        const int end = m_outBegin[std::size_t(s) + 1];
        if (m_states[std::size_t(s)].node->isMux || end - first < 2)
            continue;
        const int branches = m_formula.newVariable();
        branching.push_back(branches);
        if (end - first <= kPairwiseBranching) {
            for (int k = first; k < end; ++k) {
                for (int l = k + 1; l < end; ++l)
                    m_formula.addClause({ -stepLiteral(k), -stepLiteral(l), branches });
            }
            continue;
        }
        // Whether an earlier step out of the state is taken.
        int earlier = stepLiteral(first);
        for (int k = first + 1; k < end; ++k) {
            m_formula.addClause({ -stepLiteral(k), -earlier, branches });
            if (k + 1 < end) {
                const int either = m_formula.newVariable();
                m_formula.addClause({ -earlier, either });
                m_formula.addClause({ -stepLiteral(k), either });
                earlier = either;
            }
        }
    }
    m_formula.atMost(branching, m_portNodes - 1);
}

void KvRouteSatSearch::encodeNodes()
{
    std::vector<int> literals;
    for (std::size_t n = 0; n < m_nodeCount; ++n) {
        literals.clear();
        for (int s = m_firstState[n]; s >= 0; s = m_states[std::size_t(s)].nextOfNode)
            literals.push_back(stateLiteral(s));
        m_formula.atMostOne(literals);
    }
    for (const KvRoutingNode *target : m_targets) {
        literals.clear();
        for (int s = m_firstState[std::size_t(target->id)]; s >= 0; s = m_states[std::size_t(s)].nextOfNode)
            literals.push_back(stateLiteral(s));
        m_formula.addClause(literals);
    }
}

void KvRouteSatSearch::encodeTwoWayBars()
{
    // A step from node a to node b and one from b back to a close a cycle of two.
    for (int k = 0; k < int(m_steps.size()); ++k) {
        const Step &step = m_steps[std::size_t(k)];
        const KvRoutingNode *tail = m_states[std::size_t(step.tail)].node;
        const KvRoutingNode *head = m_states[std::size_t(step.head)].node;
        for (int s = m_firstState[std::size_t(head->id)]; s >= 0; s = m_states[std::size_t(s)].nextOfNode) {
            for (int back = m_outBegin[std::size_t(s)]; back < m_outBegin[std::size_t(s) + 1]; ++back) {
                if (back > k && m_states[std::size_t(m_steps[std::size_t(back)].head)].node == tail)
                    m_formula.addClause({ -stepLiteral(k), -stepLiteral(back) });
            }
        }
    }
}

void KvRouteSatSearch::encodeChoices()
{
    if (!m_request.choice)
        return;
    forEachCrossing([this](int into, int out, const KvMuxSelection::Choice &choice) {
        if (choice.mux->hasSeveralSelectFields && !m_request.choice(choice))
            m_formula.addClause({ -stepLiteral(into), -stepLiteral(out) });
    });
}

void KvRouteSatSearch::forEachCrossing(
    const std::function<void(int into, int out, const KvMuxSelection::Choice &choice)> &visit) const
{
    for (int s = 1; s < int(m_states.size()); ++s) {
        const KvRoutingNode *mux = m_states[std::size_t(s)].node;
        if (!mux->isMux)
            continue;
        for (int in = m_inBegin[std::size_t(s)]; in < m_inBegin[std::size_t(s) + 1]; ++in) {
            const int into = m_inSteps[std::size_t(in)];
            const KvRoutingNode *before = m_states[std::size_t(m_steps[std::size_t(into)].tail)].node;
            for (int out = m_outBegin[std::size_t(s)]; out < m_outBegin[std::size_t(s) + 1]; ++out) {
                const KvRoutingNode *after = m_states[std::size_t(m_steps[std::size_t(out)].head)].node;
                const KvMuxSelection::Choice crossing = KvMuxSelection::crossingOf(before, mux, after);
                if (crossing.mux)
                    visit(into, out, crossing);
            }
        }
    }
}

KvRouteSatSearch::Result KvRouteSatSearch::run(std::uint64_t conflictBudget, std::uint64_t maxWork)
{
    m_formula.startBudget(conflictBudget, maxWork);
    Result result;
    for (;;) {
        const KvSatFormula::Answer answer = m_formula.solve();
        if (answer == KvSatFormula::Answer::NoModel) {
            result.outcome = m_exact ? Outcome::NoRoute : Outcome::Unknown;
            break;
        }
        if (answer != KvSatFormula::Answer::Model)
            break;
        if (refuseModel())
            continue;
        KvRoutingTree tree = takeTree();
        if (isLegal(tree)) {
            result.outcome = Outcome::Routed;
            result.tree = std::move(tree);
            break;
        }
        barTree();
    }
    result.conflicts = m_formula.conflicts();
    result.work = m_formula.work();
    result.solves = m_formula.solves();
    return result;
}

bool KvRouteSatSearch::refuseModel()
{
    readModel();
    return refuseReadModel();
}

bool KvRouteSatSearch::refuseReadModel()
{
    const bool reached = reachTargets();
    if (!reached)
        cutCyclesApartFromSource();
    return addGroupBars() > 0 || !reached;
}

void KvRouteSatSearch::readModel()
{
    const std::size_t states = m_states.size();
    m_held.assign(states, 0);
    m_taken.assign(m_steps.size(), 0);
    m_stepIn.assign(states, -1);
    for (std::size_t s = 0; s < states; ++s)
        m_held[s] = m_formula.holds(stateLiteral(int(s))) ? 1 : 0;
    for (int k = 0; k < int(m_steps.size()); ++k) {
        if (m_held[std::size_t(m_steps[std::size_t(k)].tail)] && m_formula.holds(stepLiteral(k))) {
            m_taken[std::size_t(k)] = 1;
            m_stepIn[std::size_t(m_steps[std::size_t(k)].head)] = k;
        }
    }
}

bool KvRouteSatSearch::reachTargets()
{
    m_reached = reachedFromSource([this](int step) { return m_taken[std::size_t(step)] != 0; });
    return std::all_of(m_targets.begin(), m_targets.end(), [this](const KvRoutingNode *target) {
        for (int s = m_firstState[std::size_t(target->id)]; s >= 0; s = m_states[std::size_t(s)].nextOfNode) {
            if (m_reached[std::size_t(s)])
                return true;
        }
        return false;
    });
}

void KvRouteSatSearch::cutCyclesApartFromSource()
{
    // Every held state but the source's has one step in, so the steps in, followed back from a held state the source
    // does not reach, end on a cycle. A route reaches each node of the cycle from the source, which lies off it, so it
    // enters the cycle's nodes from outside: for each state of the cycle, either it is not held or a step from a node
    // off the cycle onto one of its nodes is taken. One clause per state shuts the cycle out of every later model,
    // however the rest of the model changes, where asking only for a step out of the nodes reached grows them by a
    // step a round.
    const std::size_t count = m_states.size();
    std::vector<int> walkOf(count, -1);
    if (m_nodeMark.size() != m_nodeCount)
        m_nodeMark.assign(m_nodeCount, 0);
    std::vector<int> cycle;
    for (std::size_t start = 0; start < count; ++start) {
        if (!m_held[start] || m_reached[start] || walkOf[start] >= 0)
            continue;
        int at = int(start);
        while (walkOf[std::size_t(at)] < 0) {
            walkOf[std::size_t(at)] = int(start);
            at = m_steps[std::size_t(m_stepIn[std::size_t(at)])].tail;
        }
        // A walk that met an earlier one ends on a cycle already cut.
        if (walkOf[std::size_t(at)] != int(start))
            continue;
        cycle.clear();
        for (int s = at; cycle.empty() || s != at; s = m_steps[std::size_t(m_stepIn[std::size_t(s)])].tail)
            cycle.push_back(s);
        cutCycle(cycle);
    }
}

void KvRouteSatSearch::cutCycle(const std::vector<int> &cycle)
{
    ++m_nodeStamp;
    for (const int s : cycle)
        m_nodeMark[std::size_t(m_states[std::size_t(s)].node->id)] = m_nodeStamp;
    std::vector<int> entering;
    for (const int s : cycle) {
        const std::size_t node = std::size_t(m_states[std::size_t(s)].node->id);
        for (int t = m_firstState[node]; t >= 0; t = m_states[std::size_t(t)].nextOfNode) {
            for (int k = m_inBegin[std::size_t(t)]; k < m_inBegin[std::size_t(t) + 1]; ++k) {
                const int step = m_inSteps[std::size_t(k)];
                const int tail = m_steps[std::size_t(step)].tail;
                if (m_nodeMark[std::size_t(m_states[std::size_t(tail)].node->id)] != m_nodeStamp)
                    entering.push_back(stepLiteral(step));
            }
        }
    }
    for (const int s : cycle) {
        m_clause = entering;
        m_clause.push_back(-stateLiteral(s));
        m_formula.addClause(m_clause);
    }
}

int KvRouteSatSearch::addGroupBars()
{
    // Depth first over the reached tree, counting per cost owner the nodes of its group on the path.
    m_groupOnPath.assign(m_nodeCount, 0);
    int bars = 0;
    struct Frame
    {
        int state;
        int nextStep;
    };
    std::vector<Frame> path { { 0, m_outBegin[0] } };
    ++m_groupOnPath[std::size_t(m_states[0].node->costOwner->id)];
    while (!path.empty()) {
        Frame &frame = path.back();
        if (frame.nextStep == m_outBegin[std::size_t(frame.state) + 1]) {
            --m_groupOnPath[std::size_t(m_states[std::size_t(frame.state)].node->costOwner->id)];
            path.pop_back();
            continue;
        }
        const int step = frame.nextStep++;
        if (!m_taken[std::size_t(step)])
            continue;
        const int head = m_steps[std::size_t(step)].head;
        const KvRoutingNode *owner = m_states[std::size_t(head)].node->costOwner;
        if (owner != m_states[std::size_t(frame.state)].node->costOwner && m_groupOnPath[std::size_t(owner->id)] > 0) {
            barPathBack(step);
            ++bars;
            continue;
        }
        ++m_groupOnPath[std::size_t(owner->id)];
        path.push_back({ head, m_outBegin[std::size_t(head)] });
    }
    return bars;
}

void KvRouteSatSearch::barPathBack(int step)
{
    // The steps from the group's last node on the path to the step that enters the group again.
    const KvRoutingNode *owner = m_states[std::size_t(m_steps[std::size_t(step)].head)].node->costOwner;
    m_clause.assign(1, -stepLiteral(step));
    int at = m_steps[std::size_t(step)].tail;
    while (m_states[std::size_t(at)].node->costOwner != owner) {
        const int in = m_stepIn[std::size_t(at)];
        m_clause.push_back(-stepLiteral(in));
        at = m_steps[std::size_t(in)].tail;
    }
    m_formula.addClause(m_clause);
}

KvRoutingTree KvRouteSatSearch::takeTree() const
{
    KvRoutingTree tree;
    for (int s = 0; s < int(m_states.size()); ++s) {
        if (!m_reached[std::size_t(s)])
            continue;
        std::vector<KvRoutingNode *> &children = tree.children[m_states[std::size_t(s)].node];
        for (int k = m_outBegin[std::size_t(s)]; k < m_outBegin[std::size_t(s) + 1]; ++k) {
            if (m_taken[std::size_t(k)])
                children.push_back(m_states[std::size_t(m_steps[std::size_t(k)].head)].node);
        }
    }
    tree.sourceNode = m_request.source;
    tree.fillResourceChildren();
    return tree;
}

bool KvRouteSatSearch::isLegal(const KvRoutingTree &tree) const
{
    const KvRouteCheck::Filter everyNode = [](const KvRoutingNode *) { return true; };
    return KvRouteCheck::isLegal(m_graph, tree, m_request.direction, m_targets,
                                 m_request.filter ? m_request.filter : everyNode, m_request.step, m_request.choice)
        && KvRouteCheck::branchesEndAt(tree, m_request.ports);
}

void KvRouteSatSearch::barTree()
{
    // Not a rule the clauses know: the clause that bars this tree may bar legal routes too, so that no model no longer
    // means no route.
    m_exact = false;
    m_clause.clear();
    for (int k = 0; k < int(m_steps.size()); ++k) {
        if (m_taken[std::size_t(k)] && m_reached[std::size_t(m_steps[std::size_t(k)].tail)])
            m_clause.push_back(-stepLiteral(k));
    }
    m_formula.addClause(m_clause);
}

} // namespace orvia::config_toolkit::fitter::router
