#pragma once

#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingGraph;
class KvRoutingNode;
class KvSatFormula;

// Decides one connection's route with a CDCL SAT solver (CaDiCaL), for the connections the exact search leaves open
// at its bound. The encoding is over search states (a node, the direction the route moves in there and, at a
// non-fixed mux, the side it came in by) that a walk from the source reaches and from which a walk reaches a port: a
// variable per state says that the route holds it, and one per step between two states that the route takes it.
// Every state held but the source's has exactly one step in, a node is held in one state at most, a step's two ends
// are held, every required node and port is held, a state held off the ports has a step out, a non-fixed mux (and,
// on the way to one port, which is a path, every state) has one step out at most, no two steps join two nodes both
// ways, and no crossing of a mux with several select fields that the choice filter bars is taken whole. Every legal
// route satisfies these rules, so where the solver finds no model there is no route. The rules imply that every leaf
// is a port, so that fewer states branch than there are ports; resolution cannot count that far, so a first short
// call also has the count (a branching variable per state, a sequential counter over them), which refutes a route
// that would need one branch more in hundreds of conflicts rather than hundreds of thousands.
//
// What the rules let through is refused round by round, the solver keeping what it learnt: where a target lies below
// a cycle of held states apart from the source, each such cycle is cut, a state of it held only where a step from
// off its nodes enters them; a path that leaves a cost-owner group and enters it again is barred by its steps. The tree of a
// model that passes both is judged by KvRouteCheck before it is returned. The solver's first guess is a chain of
// shortest walks through the required nodes, nearest first, and on to the ports, every other variable false, so that it
// mostly only repairs where the chain breaks a rule; the routes are short, not the cheapest. Work is counted in the
// solver's conflicts, never in time, so that the answer is the same on every machine.
class KvRouteSatSearch
{
public:
    enum class Outcome { Routed, NoRoute, Unknown };
    struct Result
    {
        Outcome outcome = Outcome::Unknown;
        // Null source unless routed.
        KvRoutingTree tree;
        // The conflicts the solver met and the times it was called, and the work that was in the route searches'
        // units.
        std::uint64_t conflicts = 0;
        std::uint64_t work = 0;
        int solves = 0;
    };

    // Routed with a tree that KvRouteCheck holds legal for the request (targets: the required nodes, then the ports)
    // and whose branches end at its ports; NoRoute when there is no such tree; Unknown when the budget of conflicts
    // ran out first, or the work bound. Where there are several ports, a first call of at most a thousand conflicts
    // is on the formula that also counts the route's branches against them.
    static Result decide(const KvRoutingGraph &graph, const KvRouteSearch::Request &request,
                         std::uint64_t conflictBudget, std::uint64_t maxWork = UINT64_MAX);

    KvRouteSatSearch(const KvRouteSatSearch &) = delete;
    KvRouteSatSearch &operator=(const KvRouteSatSearch &) = delete;
    ~KvRouteSatSearch();

private:
    friend class KvRouteSetSatSearch;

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

    // The connection's rules go into the formula, which may hold those of other connections: its variables are
    // handed out by the formula.
    KvRouteSatSearch(const KvRoutingGraph &graph, const KvRouteSearch::Request &request, KvSatFormula &formula);

    // A set of nodes by number, 64 to a word.
    using NodeSet = std::vector<std::uint64_t>;
    static constexpr std::size_t kNodesPerWord = 64;
    static std::size_t wordsForNodes(std::size_t nodes) { return (nodes + kNodesPerWord - 1) / kNodesPerWord; }
    static bool holdsNode(const std::uint64_t *set, std::size_t node)
    {
        return (set[node / kNodesPerWord] >> (node % kNodesPerWord)) & 1;
    }
    static void addNode(std::uint64_t *set, std::size_t node)
    {
        set[node / kNodesPerWord] |= std::uint64_t(1) << (node % kNodesPerWord);
    }

    // The states a walk from the source reaches and the steps between them, cut down to those from which a walk
    // reaches a port; false when the source or a target is left without a state.
    bool buildStates();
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
    // Whether the source and every target have a state.
    bool statesHoldTargets() const;

    // Narrowing to the states a route may hold, its work counted in m_narrowingWords: a route holds a node once, so a
    // state that every walk to it reaches through a node that every walk from it on to a port passes again (or its
    // own node) is on no route, nor, with barred, one whose every route passes a barred node. Drops those states and
    // those then left off every walk from the source to a port, until none is left to drop or the work reaches
    // maxWords; whether any was dropped.
    bool dropStatesOffRoutes(const NodeSet *barred, std::uint64_t maxWords);
    // Whether a route through the state would pass a node twice, or a barred node, by the nodes passed as found last.
    bool isOffRoutes(std::size_t state, const NodeSet *barred) const;
    // Per state, the nodes every walk from the source to it passes before it and those every walk from it on to a
    // port passes after it (m_passedBefore, m_passedAfter, a set of m_nodeWords words per state).
    void findPassedNodes();
    // Per state, the nodes every walk from the source to it (forwards) or from it on to a port passes, its own node
    // among them: greatest fixpoints, from full sets.
    std::vector<std::uint64_t> passedThrough(bool forwards);
    // Into meet, the nodes that the sets of every state before the state (the tails of its steps in) or after it
    // (the heads of its steps out) hold; none before the source or after a port, where a route may end.
    void meetOfNeighbours(const std::vector<std::uint64_t> &sets, std::size_t state, bool before,
                          std::uint64_t *meet) const;
    // The nodes every route of the connection passes: its source and targets, and the nodes every walk to a target
    // passes, where they are known for the states as they are.
    NodeSet nodesEveryRoutePasses() const;
    // Forgets the nodes passed, a set per state: once the states are renumbered, and once the narrowing is done.
    void releasePassedNodes();

    // With countBranches, the formula also counts the route's branches against its ports: the count refutes at once
    // what would need one branch more, but slows the search for a route on large formulas.
    void encode(bool countBranches = false);
    void encodeSteps();
    // Fewer states of a tree branch than it has leaves, and its leaves are ports.
    void encodeBranchCount();
    void encodeNodes();
    void encodeTwoWayBars();
    void encodeChoices();
    // Sets the solver's first guess to the tree's states and steps (a route found otherwise, perhaps overusing what
    // other connections use); false when the tree is not from the request's source.
    bool suggestTree(const KvRoutingTree &tree);
    // Sets the solver's first guess: shortest walks from the source through the required nodes, each time to the
    // nearest one left, then on to each port (with several ports, from anywhere on the guess).
    void suggestRoute();
    // Suggests the shortest walk from the start states to a state of a wanted node, keeping off the nodes suggested
    // so far where it can; the state reached, or -1.
    int suggestWalk(const std::vector<int> &starts, const std::vector<char> &wanted);
    // The breadth-first walk over the steps from the starts to the first state of a wanted node, the step into each
    // state it reached in m_stepTo; the state, or -1.
    int shortestWalk(const std::vector<int> &starts, const std::vector<char> &wanted, bool avoidSuggested);
    int stateLiteral(int state) const { return m_firstVariable + state; }
    int stepLiteral(int step) const { return m_firstVariable + int(m_states.size()) + step; }
    // Calls visit with the step into a state of a non-fixed mux, the step out of it and the choice of that crossing,
    // for every such pair the states have.
    void forEachCrossing(
        const std::function<void(int into, int out, const KvMuxSelection::Choice &choice)> &visit) const;

    // One formula's decision: NoRoute also where the states leave the source or a target out.
    static Result decideOn(const KvRoutingGraph &graph, const KvRouteSearch::Request &request, bool countBranches,
                           std::uint64_t conflictBudget, std::uint64_t maxWork);
    Result run(std::uint64_t conflictBudget, std::uint64_t maxWork);
    // Reads the latest model and refuses what the clauses let through in it: targets the source's steps do not reach
    // and paths that enter a cost-owner group again. Whether it refused anything; if not, takeTree() is the model's
    // route.
    bool refuseModel();
    // The same for the model read last: a clause added ends the solver's model, so that on a formula of several
    // connections each reads the model before any refuses it.
    bool refuseReadModel();
    void readModel();
    // Whether every target lies on the held states the source's steps reach.
    bool reachTargets();
    // Cuts each cycle of held states the source does not reach by the steps that enter its nodes.
    void cutCyclesApartFromSource();
    void cutCycle(const std::vector<int> &cycle);
    // Refuses each path of the reached tree that enters a cost-owner group it has left; how many.
    int addGroupBars();
    // Bars the steps from the group's last node before the step to the step, which enters the group again.
    void barPathBack(int step);
    // The reached tree of the model.
    KvRoutingTree takeTree() const;
    bool isLegal(const KvRoutingTree &tree) const;
    // Bars the reached tree's steps together, for a reason no clause knows.
    void barTree();

    const KvRoutingGraph &m_graph;
    const KvRouteSearch::Request &m_request;
    std::vector<KvRoutingNode *> m_targets;
    std::size_t m_nodeCount = 0;

    // Per node: whether a route may enter it (-1: not asked yet), whether it is a port of the request, its first
    // state (-1: none) and a stamp to mark sets of nodes.
    std::vector<std::int8_t> m_allowed;
    std::vector<char> m_isPort;
    // Whether the ports are one node: the route is then a path.
    bool m_onePort = false;
    int m_portNodes = 0;
    std::vector<int> m_firstState;
    std::vector<std::uint32_t> m_nodeMark;
    std::uint32_t m_nodeStamp = 0;
    // Per owner: how many nodes of its group the path walked holds.
    std::vector<int> m_groupOnPath;

    // The nodes passed before and after each state (none while unknown), and the work of narrowing the states so
    // far: the words of node sets it went over.
    std::size_t m_nodeWords = 0;
    std::vector<std::uint64_t> m_passedBefore;
    std::vector<std::uint64_t> m_passedAfter;
    std::uint64_t m_narrowingWords = 0;

    // Per node, direction and side: the state, or -1.
    std::vector<int> m_stateKey;
    std::vector<State> m_states;
    // The steps, grouped by tail: those of state s are m_steps[m_outBegin[s] .. m_outBegin[s + 1]); the steps into a
    // state, by number, likewise in m_inSteps.
    std::vector<Step> m_steps;
    std::vector<int> m_outBegin;
    std::vector<int> m_inBegin;
    std::vector<int> m_inSteps;

    KvSatFormula &m_formula;
    int m_firstVariable = 1;
    std::vector<int> m_clause;
    // Whether every clause added in the rounds holds for every legal route, so that no model means no route.
    bool m_exact = true;

    // The latest model: held states, taken steps, the step into each held state (-1: none) and the states reached.
    std::vector<char> m_held;
    std::vector<char> m_taken;
    std::vector<int> m_stepIn;
    std::vector<char> m_reached;
    // The solver's first guess: its states, their nodes, and the step into each state of the latest walk.
    std::vector<char> m_suggested;
    std::vector<char> m_nodeSuggested;
    std::vector<int> m_stepTo;
};

} // namespace orvia::config_toolkit::fitter::router
