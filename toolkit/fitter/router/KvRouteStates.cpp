/*
 * Turns a routing graph and one route request into a compact graph of search states and steps,
 * then prunes it to what a route can use. build explores outwards from the source, drops whatever
 * leads to no port and links the states of each node. dropStatesOffRoutes repeats the pruning with
 * sets of passed nodes, and the queries read the result. States and steps are plain indexes into
 * shared arrays, so a pruning renumbers them and makes numbers taken earlier stale. Node ids serve
 * as indexes too and must lie below the graph's node count.
 */
#include "toolkit/fitter/router/KvRouteStates.h"

#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::router {

namespace {

// A state per direction (INPUT, OUTPUT, IN_OUT) and side a mux is entered by.
constexpr int kSlotsPerNode = 6;

// Whether a route at the mux, coming from previous, came in by one of its inputs (KvRoutingGraph::edgesOf).
bool cameInByInput(const KvRoutingNode *mux, const KvRoutingNode *previous)
{
    // An edge can be crossed from either end, so both orders are compared. A pair joined by an
    // input edge and also by another edge counts as entered by input.
    return std::any_of(mux->muxInputEdges.begin(), mux->muxInputEdges.end(), [&](const KvRoutingEdge *edge) {
        return (edge->from == previous && edge->to == mux) || (edge->to == previous && edge->from == mux);
    });
}

} // namespace

// m_nodeWords is computed from m_nodeCount, which works because the header declares m_nodeCount
// first. The targets are copied here, while the graph and the request are kept by reference.
KvRouteStates::KvRouteStates(const KvRoutingGraph &graph, const KvRouteRequest &request)
    : m_graph(graph)
    , m_request(request)
    , m_targets(request.required)
    , m_nodeCount(graph.nodes().size())
    , m_nodeWords(KvNodeSet::wordsFor(m_nodeCount))
{
    m_targets.insert(m_targets.end(), request.ports.begin(), request.ports.end());
}

KvRouteStates::~KvRouteStates() = default;

// Meant to run once per object, as neither the state and step lists nor m_portNodes is cleared
// first. The list of states doubles as the queue: stateOf appends to it while the loop walks it,
// so the loop ends once no new state turns up.
bool KvRouteStates::build(std::uint64_t most)
{
    if (!m_request.source || m_request.ports.empty())
        return false;
    m_stateKey.assign(m_nodeCount * kSlotsPerNode, -1);
    m_allowed.assign(m_nodeCount, -1);
    m_isPort.assign(m_nodeCount, 0);
    for (const KvRoutingNode *port : m_request.ports) {
        // A port listed twice counts once: for ports A, B, A the count is 2, as the flag of A is
        // already set the third time.
        m_portNodes += m_isPort[std::size_t(port->id)] ? 0 : 1;
        m_isPort[std::size_t(port->id)] = 1;
    }
    // Must come before any other state is made, as the rest of the class takes state 0 for the
    // source.
    stateOf(m_request.source, m_request.direction, false);
    for (int s = 0; s < int(m_states.size()); ++s) {
        // Tested before each state is expanded, not after each step, so the total can pass the
        // limit by what one state adds. With most at 100, 60 states and 41 steps stop the build if
        // a state is still to be expanded.
        if (m_states.size() + m_steps.size() > most) {
            m_cutShort = true;
            return false;
        }
        // Recorded just before the state's steps are appended. As states are expanded in number
        // order, this alone groups the steps by tail; the entry pushed after the loop closes the
        // last group.
        m_outBegin.push_back(int(m_steps.size()));
        addStepsFrom(s);
    }
    m_outBegin.push_back(int(m_steps.size()));
    indexStepsIn();
    keepStatesLeadingToPorts();
    linkStatesOfNodes();
    return holdTargets();
}

// A pruning either keeps state 0 or empties the list, so a list that isn't empty stands for the
// source having its state. Relies on m_firstState being up to date, so linkStatesOfNodes has to
// run first.
bool KvRouteStates::holdTargets() const
{
    return !m_states.empty() && std::all_of(m_targets.begin(), m_targets.end(), [this](const KvRoutingNode *target) {
        return m_firstState[std::size_t(target->id)] >= 0;
    });
}

bool KvRouteStates::isPort(const KvRoutingNode *node) const
{
    return m_isPort[std::size_t(node->id)] != 0;
}

// The range points into m_inSteps and holds only until the steps are indexed again, which each
// pruning does.
KvRouteStates::StepsInto KvRouteStates::stepsInto(int state) const
{
    const int *steps = m_inSteps.data();
    return { steps + m_inBegin[std::size_t(state)], steps + m_inBegin[std::size_t(state) + 1] };
}

// Finds or creates the state for a node, direction and side. The key table is not renumbered by
// the pruning, so this serves only while build explores.
int KvRouteStates::stateOf(KvRoutingNode *node, int direction, bool byInput)
{
    // Each node owns six consecutive slots, and direction must be 0 to 2 to stay inside them. Node
    // 4 with direction 2, entered by an input, gets slot 4 * 6 + 2 * 2 + 1 = 29.
    int &state = m_stateKey[std::size_t(node->id * kSlotsPerNode + direction * 2 + (byInput ? 1 : 0))];
    if (state < 0) {
        state = int(m_states.size());
        m_states.push_back({ node, direction, byInput, -1 });
    }
    return state;
}

void KvRouteStates::addStepsFrom(int state)
{
    // Copied: stateOf may grow the list.
    const State at = m_states[std::size_t(state)];
    KvRoutingNode *node = at.node;
    const KvRoutingNode::EdgeList *lists[] = { &node->plainEdges, &node->muxInputEdges, &node->muxOutputEdges };
    // A mux entered by an input is not left by its input edges, and one entered otherwise not by
    // its output edges. The source has byInput false, so a source that is a mux is left by its
    // plain and input edges.
    if (node->isMux)
        lists[at.byInput ? 1 : 2] = nullptr;
    // Looking for duplicates from here on is enough, since earlier steps have other tails.
    const int first = int(m_steps.size());
    for (const KvRoutingNode::EdgeList *edges : lists) {
        if (!edges)
            continue;
        for (const KvRoutingEdge *edge : *edges) {
            const auto [next, direction] = edge->crossFrom(node, at.direction);
            // Barring the source as a next node leaves state 0 its only state and without steps
            // into it, which meetOfNeighbours and forEachCrossing count on. The step rule is asked
            // per edge, unlike the node filter, whose answer is cached.
            if (!next || next == node || next == m_request.source || !mayEnter(next)
                || (m_request.step && !m_request.step(node, next)))
                continue;
            const int head = stateOf(next, direction, next->isMux && cameInByInput(next, node));
            // Several edges can lead to the same state; they become one step, so a tail and head
            // pair occurs once.
            const bool known = std::any_of(m_steps.begin() + first, m_steps.end(),
                                           [head](const Step &step) { return step.head == head; });
            if (!known)
                m_steps.push_back({ state, head });
        }
    }
}

// The answer is worked out on the first request and kept per node, so the filter must not depend
// on the way the node is reached.
bool KvRouteStates::mayEnter(KvRoutingNode *node)
{
    std::int8_t &allowed = m_allowed[std::size_t(node->id)];
    if (allowed < 0)
        allowed = (!m_request.filter || m_request.filter(node)) && node->costOwner->enabled ? 1 : 0;
    return allowed != 0;
}

// Walks with an explicit stack, marking a state when it is pushed so that cycles end and none is
// expanded twice. There must be at least one state, as state 0 is marked unasked.
template<typename MayTake> std::vector<char> KvRouteStates::reachedFromSource(MayTake mayTake) const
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

std::vector<char> KvRouteStates::reachedOver(const std::vector<char> &taken) const
{
    return reachedFromSource([&taken](int step) { return taken[std::size_t(step)] != 0; });
}

void KvRouteStates::keepStatesLeadingToPorts(const std::vector<char> *allowed)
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
        // Testing the head of a step is enough, as its tail was already reached over live states.
        // Whatever is reached still leads to a port, because the live states on its way there are
        // reached as well.
        live = live[0] ? reachedFromSource(
                   [&live, this](int step) { return live[std::size_t(m_steps[std::size_t(step)].head)] != 0; })
                       : std::vector<char>(count, 0);
    }

    // Without a live source no walk is left, so everything goes. The single 0 in m_outBegin keeps
    // the rule of one entry more than there are states.
    if (!live[0]) {
        m_states.clear();
        m_steps.clear();
        m_outBegin.assign(1, 0);
        indexStepsIn();
        return;
    }
    // Renumbered in their order, so that the source stays state 0 and the steps stay grouped by tail: kept in place,
    // as a state or step kept never moves to a later place, so that the lists of a large graph are not built twice.
    std::vector<int> renumbered(count, -1);
    // Live flags 1, 0, 1, 1 give the new numbers 0, -1, 1, 2. The whole map is needed before any
    // step is rewritten, as a head may have a higher number than its tail.
    std::size_t keptStates = 0;
    for (std::size_t s = 0; s < count; ++s) {
        if (live[s])
            renumbered[s] = int(keptStates++);
    }
    keptStates = 0;
    std::size_t keptSteps = 0;
    int begin = m_outBegin[0];
    for (std::size_t s = 0; s < count; ++s) {
        // Read before the state's own entry may be written over.
        const int end = m_outBegin[s + 1];
        if (live[s]) {
            m_outBegin[keptStates] = int(keptSteps);
            m_states[keptStates++] = m_states[s];
            for (int k = begin; k < end; ++k) {
                const Step step = m_steps[std::size_t(k)];
                if (live[std::size_t(step.head)])
                    m_steps[keptSteps++] = { renumbered[std::size_t(step.tail)], renumbered[std::size_t(step.head)] };
            }
        }
        begin = end;
    }
    m_outBegin[keptStates] = int(keptSteps);
    m_outBegin.resize(keptStates + 1);
    m_states.resize(keptStates);
    m_steps.resize(keptSteps);
    indexStepsIn();
}

// A counting sort by head. With three states and heads 1, 2, 1, the counts 0, 0, 2, 1 add up to
// the starts 0, 0, 2, 3, and m_inSteps becomes 0, 2, 1. The counts go one place to the right so
// that the sum yields starts.
void KvRouteStates::indexStepsIn()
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

bool KvRouteStates::dropStatesOffRoutes(const KvNodeSet::Words *barred, std::uint64_t maxWords,
                                        std::uint64_t capWords)
{
    bool dropped = false;
    while (!m_states.empty() && m_narrowingWords < maxWords) {
        const std::size_t count = m_states.size();
        // Taking the smaller value first keeps the unsigned difference from wrapping: with a cap
        // of 100 and 130 words spent, the rest is 0.
        if (!findPassedNodes(capWords) || count * m_nodeWords > capWords - std::min(capWords, m_narrowingWords)) {
            m_cutShort = true;
            break;
        }
        std::vector<char> onRoutes(count, 1);
        bool off = false;
        for (std::size_t s = 0; s < count; ++s) {
            if (isOffRoutes(s, barred)) {
                onRoutes[s] = 0;
                off = true;
            }
        }
        m_narrowingWords += count * m_nodeWords;
        // Leaving here keeps the passed sets, which match the unchanged states and serve
        // nodesEveryRoutePasses.
        if (!off)
            break;
        dropped = true;
        keepStatesLeadingToPorts(&onRoutes);
        // Renumbered: the nodes passed are found again, or none are known.
        releasePassedNodes();
        m_narrowingWords += m_states.size() + m_steps.size();
    }
    // The pruning leaves m_firstState and nextOfNode with old numbers. The loop reads neither, so
    // linking once at the end is enough.
    linkStatesOfNodes();
    return dropped;
}

bool KvRouteStates::isOffRoutes(std::size_t state, const KvNodeSet::Words *barred) const
{
    const std::size_t words = m_nodeWords;
    const std::uint64_t *before = &m_passedBefore[state * words];
    const std::uint64_t *after = &m_passedAfter[state * words];
    const std::size_t node = std::size_t(m_states[state].node->id);
    if (KvNodeSet::holds(before, node) || KvNodeSet::holds(after, node)
        || (barred && KvNodeSet::holds(barred->data(), node)))
        return true;
    // If every walk in passes nodes 2 and 5 and every walk out passes 5 and 7, then node 5 would
    // be held twice and the state is off.
    for (std::size_t w = 0; w < words; ++w) {
        if ((before[w] & after[w]) != 0 || (barred && ((*barred)[w] & (before[w] | after[w])) != 0))
            return true;
    }
    return false;
}

bool KvRouteStates::findPassedNodes(std::uint64_t capWords)
{
    const std::vector<std::uint64_t> reaching = passedThrough(true, capWords);
    if (reaching.empty())
        return false;
    const std::vector<std::uint64_t> leaving = passedThrough(false, capWords);
    if (leaving.empty())
        return false;
    // The stored sets are built from the neighbours' sets and leave out the state's own visit to
    // its node. Finding that node in them therefore means a second visit.
    m_passedBefore.assign(m_states.size() * m_nodeWords, 0);
    m_passedAfter.assign(m_states.size() * m_nodeWords, 0);
    for (std::size_t s = 0; s < m_states.size(); ++s) {
        meetOfNeighbours(reaching, s, true, &m_passedBefore[s * m_nodeWords]);
        meetOfNeighbours(leaving, s, false, &m_passedAfter[s * m_nodeWords]);
    }
    return true;
}

std::vector<std::uint64_t> KvRouteStates::passedThrough(bool forwards, std::uint64_t capWords)
{
    const std::size_t words = m_nodeWords;
    const std::size_t count = m_states.size();
    const std::uint64_t sweepWords = (count + m_steps.size()) * words;
    // Starting full lets sets only shrink, so updating them in place is sound and the sweeps end.
    // If the source at node 0 reaches port 3 through node 1 or node 2, the port's set shrinks to 0
    // and 3, as the two ways share only node 0.
    std::vector<std::uint64_t> sets(count * words, ~std::uint64_t(0));
    std::vector<std::uint64_t> candidate(words);
    for (bool changed = true; changed;) {
        if (sweepWords > capWords - std::min(capWords, m_narrowingWords))
            return {};
        changed = false;
        for (std::size_t i = 0; i < count; ++i) {
            // Sweeping along the walks, from the source up or from the last state down, lets one
            // sweep carry a change over many states.
            const std::size_t s = forwards ? i : count - 1 - i;
            meetOfNeighbours(sets, s, forwards, candidate.data());
            const std::size_t node = std::size_t(m_states[s].node->id);
            KvNodeSet::add(candidate.data(), node);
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

void KvRouteStates::meetOfNeighbours(const std::vector<std::uint64_t> &sets, std::size_t state, bool before,
                                     std::uint64_t *meet) const
{
    const std::size_t words = m_nodeWords;
    // A port counts as an end even if it has steps out, as a route may stop there. After a
    // pruning, other states have a neighbour on the side asked for, so the full set doesn't
    // survive for want of one.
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

// Sets are intersected over the states of one target, as the route may use any of them, then
// united over targets, as it holds them all. Once the sets are known, each target needs a state,
// or its full starting set would claim every node.
KvNodeSet::Words KvRouteStates::nodesEveryRoutePasses() const
{
    KvNodeSet::Words passed(m_nodeWords, 0);
    KvNodeSet::add(passed.data(), std::size_t(m_request.source->id));
    for (const KvRoutingNode *target : m_targets) {
        KvNodeSet::add(passed.data(), std::size_t(target->id));
        if (m_passedBefore.empty())
            continue;
        // The route holds one of the target's states: what every walk to each of them passes.
        KvNodeSet::Words common(m_nodeWords, ~std::uint64_t(0));
        for (int s = m_firstState[std::size_t(target->id)]; s >= 0; s = m_states[std::size_t(s)].nextOfNode) {
            for (std::size_t w = 0; w < m_nodeWords; ++w)
                common[w] &= m_passedBefore[std::size_t(s) * m_nodeWords + w];
        }
        for (std::size_t w = 0; w < m_nodeWords; ++w)
            passed[w] |= common[w];
    }
    return passed;
}

// Swapping with an empty vector gives the memory back, which clear would not.
void KvRouteStates::releasePassedNodes()
{
    std::vector<std::uint64_t>().swap(m_passedBefore);
    std::vector<std::uint64_t>().swap(m_passedAfter);
}

void KvRouteStates::linkStatesOfNodes()
{
    m_firstState.assign(m_nodeCount, -1);
    // Going from the last state down makes each chain ascend: a node with states 2, 5 and 9 gets 2
    // as its first, then 5, 9 and -1.
    for (int s = int(m_states.size()) - 1; s >= 0; --s) {
        State &state = m_states[std::size_t(s)];
        int &first = m_firstState[std::size_t(state.node->id)];
        state.nextOfNode = first;
        first = s;
    }
}

void KvRouteStates::forEachCrossing(
    const std::function<void(int into, int out, const KvMuxSelection::Choice &choice)> &visit) const
{
    // Starts at 1 because state 0 has no step in and so no crossing. Two steps in and three out
    // give up to six calls, less the pairs for which crossingOf names no mux.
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

} // namespace orvia::config_toolkit::fitter::router
