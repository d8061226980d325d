#pragma once

#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace CaDiCaL {
class Solver;
}

namespace orvia::config_toolkit::fitter::router {

class KvRoutingGraph;
class KvRoutingNode;

// Decides one connection's route with a CDCL SAT solver (CaDiCaL), for the connections the exact search leaves open
// at its bound. The encoding is over search states (a node, the direction the route moves in there and, at a
// non-fixed mux, the side it came in by) that a walk from the source reaches and from which a walk reaches a port: a
// variable per state says that the route holds it, and one per step between two states that the route takes it.
// Every state held but the source's has exactly one step in, a node is held in one state at most, a step's two ends
// are held, every required node and port is held, a state held off the ports has a step out, a non-fixed mux has one
// step out, no two steps join two nodes both ways, and no crossing of a mux with several select fields that the
// choice filter bars is taken whole. Every legal route satisfies these rules, so where the solver finds no model there
// is no route.
//
// What the rules let through is refused round by round, the solver keeping what it learnt: held states that no step
// from the source reaches close a cycle, and a clause asks that a held node of it be entered from outside; a path
// that leaves a cost-owner group and enters it again is barred by its steps. The tree of a model that passes both is
// judged by KvRouteCheck before it is returned. Work is counted in the solver's conflicts, never in time, so that
// the answer is the same on every machine. Variables are false unless the clauses ask otherwise, which keeps the
// routes short; they are not the cheapest.
class KvRouteSatSearch
{
public:
    enum class Outcome { Routed, NoRoute, Unknown };
    struct Result
    {
        Outcome outcome = Outcome::Unknown;
        // Null source unless routed.
        KvRoutingTree tree;
        // The conflicts the solver met and the times it was called.
        std::uint64_t conflicts = 0;
        int solves = 0;
    };

    // Routed with a tree that KvRouteCheck holds legal for the request (targets: the required nodes, then the ports)
    // and whose branches end at its ports; NoRoute when there is no such tree; Unknown when the budget of conflicts
    // ran out first.
    static Result decide(const KvRoutingGraph &graph, const KvRouteSearch::Request &request,
                         std::uint64_t conflictBudget);

    KvRouteSatSearch(const KvRouteSatSearch &) = delete;
    KvRouteSatSearch &operator=(const KvRouteSatSearch &) = delete;
    ~KvRouteSatSearch();

private:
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

    KvRouteSatSearch(const KvRoutingGraph &graph, const KvRouteSearch::Request &request);

    // The states a walk from the source reaches and the steps between them, cut down to those from which a walk
    // reaches a port; false when the source or a target is left without a state.
    bool buildStates();
    int stateOf(KvRoutingNode *node, int direction, bool byInput);
    void addStepsFrom(int state);
    bool mayEnter(KvRoutingNode *node);
    void keepStatesLeadingToPorts();
    void linkStatesOfNodes();

    void encode();
    void encodeSteps();
    void encodeNodes();
    void encodeTwoWayBars();
    void encodeChoices();
    void atMostOne(const std::vector<int> &literals);
    void addClause(std::initializer_list<int> literals);
    void addClause(const std::vector<int> &literals);
    int newVariable() { return ++m_variables; }
    int stateLiteral(int state) const { return state + 1; }
    int stepLiteral(int step) const { return int(m_states.size()) + step + 1; }

    Result run(std::uint64_t conflictBudget);
    void readModel();
    // Whether every target lies on the held states the source's steps reach.
    bool reachTargets();
    // Clauses that refuse the model's cycles apart from the source and its paths that enter a group again; how many.
    int addCycleCuts();
    void addCut(const std::vector<const KvRoutingNode *> &nodes);
    int addGroupBars();
    void barPathBack(int step);
    KvRoutingTree takeTree() const;
    bool isLegal(const KvRoutingTree &tree) const;
    void barTree();

    const KvRoutingGraph &m_graph;
    const KvRouteSearch::Request &m_request;
    std::vector<KvRoutingNode *> m_targets;
    std::size_t m_nodeCount = 0;

    // Per node: whether a route may enter it (-1: not asked yet), whether it is a port of the request, its first
    // state (-1: none), the literal that it is held and a stamp to mark sets of nodes.
    std::vector<std::int8_t> m_allowed;
    std::vector<char> m_isPort;
    std::vector<int> m_firstState;
    std::vector<int> m_heldLiteral;
    std::vector<std::uint32_t> m_nodeMark;
    std::uint32_t m_nodeStamp = 0;
    // Per owner: how many nodes of its group the path walked holds.
    std::vector<int> m_groupOnPath;

    // Per node, direction and side: the state, or -1.
    std::vector<int> m_stateKey;
    std::vector<State> m_states;
    // The steps, grouped by tail: those of state s are m_steps[m_outBegin[s] .. m_outBegin[s + 1]); the steps into a
    // state, by number, likewise in m_inSteps.
    std::vector<Step> m_steps;
    std::vector<int> m_outBegin;
    std::vector<int> m_inBegin;
    std::vector<int> m_inSteps;

    std::unique_ptr<CaDiCaL::Solver> m_solver;
    int m_variables = 0;
    std::vector<int> m_clause;
    // Whether every clause added in the rounds holds for every legal route, so that no model means no route.
    bool m_exact = true;

    // The latest model: held states, taken steps, the step into each held state (-1: none) and the states reached.
    std::vector<char> m_held;
    std::vector<char> m_taken;
    std::vector<int> m_stepIn;
    std::vector<char> m_reached;
    std::vector<int> m_walkMark;
};

} // namespace orvia::config_toolkit::fitter::router
