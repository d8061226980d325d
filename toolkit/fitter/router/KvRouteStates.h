#pragma once

#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvNodeSet.h"
#include "toolkit/fitter/router/KvRouteRequest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingGraph;
class KvRoutingNode;

// One connection's state graph, the ground of its SAT formula: the search states (a node, the direction the route
// moves in there and, at a non-fixed mux, the side it came in by) that a walk from the source reaches and from which
// a walk reaches a port, and the steps between them. Every route of the connection is a tree of these states rooted
// at the source's, state 0.
//
// The states may be narrowed to those a route may hold. A route holds a node once, so a state that every walk to it
// reaches through a node that every walk from it on to a port passes again (or its own node) is on no route; nor,
// where some nodes are barred to the connection, one whose every route passes a barred node. Dropping such states
// leaves others off every walk from the source to a port, which go too, and may make more nodes passed by every walk,
// so this repeats until nothing is dropped. The work of it is counted in the words of node sets it goes over.
class KvRouteStates
{
public:
    struct State
    {
        KvRoutingNode *node = nullptr;
        int direction = 0;
        bool byInput = false;
        // The next state of the same node, or -1.
        int nextOfNode = -1;
    };
    struct Step
    {
        int tail = 0;
        int head = 0;
    };
    // The numbers of the steps into a state, for a loop over them.
    struct StepsInto
    {
        const int *first = nullptr;
        const int *last = nullptr;
        const int *begin() const { return first; }
        const int *end() const { return last; }
    };

    // Both must outlive the states.
    KvRouteStates(const KvRoutingGraph &graph, const KvRouteRequest &request);
    KvRouteStates(const KvRouteStates &) = delete;
    KvRouteStates &operator=(const KvRouteStates &) = delete;
    ~KvRouteStates();

    // Builds the states a walk from the source reaches and the steps between them, kept to those from which a walk
    // reaches a port; false when the source or a target is left without a state, or, cut short, where the states and
    // steps found pass most before they are all found (the states then are those found).
    bool build(std::uint64_t most = UINT64_MAX);
    bool cutShort() const { return m_cutShort; }
    // Whether the source and every target have a state.
    bool holdTargets() const;

    const KvRoutingGraph &graph() const { return m_graph; }
    const KvRouteRequest &request() const { return m_request; }
    // The required nodes, then the ports.
    const std::vector<KvRoutingNode *> &targets() const { return m_targets; }
    std::size_t nodeCount() const { return m_nodeCount; }
    bool isPort(const KvRoutingNode *node) const;
    // How many nodes the ports are; with one, the route is a path.
    int portNodes() const { return m_portNodes; }
    bool onePort() const { return m_portNodes == 1; }

    int stateCount() const { return int(m_states.size()); }
    const State &state(int state) const { return m_states[std::size_t(state)]; }
    // The first state of a node by number, or -1; the others follow by State::nextOfNode.
    int firstStateOf(std::size_t node) const { return m_firstState[node]; }
    // The steps are grouped by tail: those out of a state are the numbers firstStepOut .. endStepOut.
    int stepCount() const { return int(m_steps.size()); }
    const Step &step(int step) const { return m_steps[std::size_t(step)]; }
    int firstStepOut(int state) const { return m_outBegin[std::size_t(state)]; }
    int endStepOut(int state) const { return m_outBegin[std::size_t(state) + 1]; }
    StepsInto stepsInto(int state) const;
    // The states a walk from the source reaches over the steps taken (a flag per step).
    std::vector<char> reachedOver(const std::vector<char> &taken) const;
    // Calls visit with the step into a state of a non-fixed mux, the step out of it and the choice of that crossing,
    // for every such pair the states have.
    void
    forEachCrossing(const std::function<void(int into, int out, const KvMuxSelection::Choice &choice)> &visit) const;

    // Narrows the states to those a route may hold, the nodes of barred (if any) barred to it, until none is left
    // to drop or the narrowing's work reaches maxWords; whether any was dropped. A pass over the states whose next
    // sweep would take the work past capWords is given up, what it found so far unsound, and cuts the narrowing short.
    bool dropStatesOffRoutes(const KvNodeSet::Words *barred, std::uint64_t maxWords,
                             std::uint64_t capWords = UINT64_MAX);
    // The nodes every route passes: the source and targets, and the nodes every walk to a target passes where the
    // last narrowing found them for the states as they are.
    KvNodeSet::Words nodesEveryRoutePasses() const;
    // Forgets the nodes passed, a set per state, once the narrowing is done.
    void releasePassedNodes();
    // The words of node sets the narrowing went over so far.
    std::uint64_t narrowingWords() const { return m_narrowingWords; }

private:
    int stateOf(KvRoutingNode *node, int direction, bool byInput);
    void addStepsFrom(int state);
    bool mayEnter(KvRoutingNode *node);
    // Keeps the states, of those allowed (every state without a list), that lie on a walk from the source to a port,
    // renumbered in their order.
    void keepStatesLeadingToPorts(const std::vector<char> *allowed = nullptr);
    // Groups the steps by head, into m_inBegin and m_inSteps, for the states and steps as they are.
    void indexStepsIn();
    // The states a walk from the source reaches over the steps mayTake lets it take (a step by number).
    template<typename MayTake> std::vector<char> reachedFromSource(MayTake mayTake) const;
    void linkStatesOfNodes();
    // Whether a route through the state would pass a node twice, or a barred node, by the nodes passed as found last.
    bool isOffRoutes(std::size_t state, const KvNodeSet::Words *barred) const;
    // Per state, the nodes every walk from the source to it passes before it and those every walk from it on to a
    // port passes after it (m_passedBefore, m_passedAfter, a set of m_nodeWords words per state); false, with
    // neither known, where a sweep would take the narrowing's work past capWords.
    bool findPassedNodes(std::uint64_t capWords);
    // Per state, the nodes every walk from the source to it (forwards) or from it on to a port passes, its own node
    // among them: greatest fixpoints, from full sets; empty where a sweep would take the work past capWords, as a
    // fixpoint not reached holds nodes that some walk does not pass.
    std::vector<std::uint64_t> passedThrough(bool forwards, std::uint64_t capWords);
    // Into meet, the nodes that the sets of every state before the state (the tails of its steps in) or after it
    // (the heads of its steps out) hold; none before the source or after a port, where a route may end.
    void meetOfNeighbours(const std::vector<std::uint64_t> &sets, std::size_t state, bool before,
                          std::uint64_t *meet) const;

    const KvRoutingGraph &m_graph;
    const KvRouteRequest &m_request;
    std::vector<KvRoutingNode *> m_targets;
    std::size_t m_nodeCount = 0;

    // Per node: whether a route may enter it (-1: not asked yet), whether it is a port of the request and its first
    // state (-1: none).
    std::vector<std::int8_t> m_allowed;
    std::vector<char> m_isPort;
    int m_portNodes = 0;
    std::vector<int> m_firstState;

    // Per node, direction and side: the state, or -1.
    std::vector<int> m_stateKey;
    std::vector<State> m_states;
    // The steps, grouped by tail: those of state s are m_steps[m_outBegin[s] .. m_outBegin[s + 1]); the steps into a
    // state, by number, likewise in m_inSteps.
    std::vector<Step> m_steps;
    std::vector<int> m_outBegin;
    std::vector<int> m_inBegin;
    std::vector<int> m_inSteps;

    // The nodes passed before and after each state (none while unknown), and the work of narrowing the states so
    // far: the words of node sets it went over.
    std::size_t m_nodeWords = 0;
    std::vector<std::uint64_t> m_passedBefore;
    std::vector<std::uint64_t> m_passedAfter;
    std::uint64_t m_narrowingWords = 0;
    bool m_cutShort = false;
};

} // namespace orvia::config_toolkit::fitter::router
