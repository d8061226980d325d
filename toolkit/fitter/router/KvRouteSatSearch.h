#pragma once

#include "toolkit/fitter/router/KvRouteRequest.h"
#include "toolkit/fitter/router/KvRouteStates.h"
#include "toolkit/fitter/router/KvRoutingTree.h"
#include "toolkit/fitter/router/KvSearchOutcome.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingGraph;
class KvSatFormula;

// Decides one connection's route with a CDCL SAT solver (CaDiCaL), for the connections the exact search leaves open
// at its bound. The encoding is over the connection's states (KvRouteStates): a variable per state says that the
// route holds it, and one per step between two states that the route takes it. Every state held but the source's has
// exactly one step in, a node is held in one state at most, a step's two ends are held, every required node and port
// is held, a state held off the ports has a step out, a non-fixed mux (and, on the way to one port, which is a path,
// every state) has one step out at most, no two steps join two nodes both ways, and no crossing of a mux with several
// select fields that the choice filter bars is taken whole. Every legal route satisfies these rules, so where the
// solver finds no model there is no route. The rules imply that every leaf is a port, so that fewer states branch
// than there are ports; resolution cannot count that far, so a first short call also has the count (a branching
// variable per state, a sequential counter over them), which refutes a route that would need one branch more in
// hundreds of conflicts rather than hundreds of thousands.
//
// What the rules let through is refused round by round, the solver keeping what it learnt: where a target lies below
// a cycle of held states apart from the source, each such cycle is cut, a state of it held only where a step from
// off its nodes enters them; a path that leaves a cost-owner group and enters it again is barred by its steps. The
// tree of a model that passes both is judged by KvRouteCheck before it is returned. The solver's first guess is a
// chain of shortest walks through the required nodes, nearest first, and on to the ports, every other variable false,
// so that it mostly only repairs where the chain breaks a rule; the routes are short, not the cheapest. Work is
// counted at the solver's prices (KvSatFormula), never in time, so that the answer is the same on every machine.
class KvRouteSatSearch
{
public:
    struct Result
    {
        KvSearchOutcome outcome = KvSearchOutcome::Stopped;
        // Null source unless routed.
        KvRoutingTree tree;
        // The work, in the route searches' units, and the times the solver was called.
        std::uint64_t work = 0;
        int solves = 0;
    };

    // Found with a tree that KvRouteCheck holds legal for the request (targets: the required nodes, then the ports)
    // and whose branches end at its ports; NoneExists when there is no such tree; Stopped when the work reached
    // maxWork first, or where the rules' encoding would take it past workCap, where it is cut off, or a call of the
    // solver would, where it is not begun. Where there are several ports, the solver's first work
    // (KvRouteShares::solverCountingBranches) is on the formula that also counts the route's branches against them.
    static Result decide(const KvRoutingGraph &graph, const KvRouteRequest &request, std::uint64_t maxWork,
                         std::uint64_t workCap = UINT64_MAX);

    // The connection's rules over its states, built, on a formula that may hold those of other connections: its
    // variables are handed out by the formula. Both must outlive the search, and the states stay as they are.
    KvRouteSatSearch(const KvRouteStates &states, KvSatFormula &formula);
    KvRouteSatSearch(const KvRouteSatSearch &) = delete;
    KvRouteSatSearch &operator=(const KvRouteSatSearch &) = delete;
    ~KvRouteSatSearch();

    // Adds the rules. With countBranches, the formula also counts the route's branches against its ports: the count
    // refutes at once what would need one branch more, but slows the search for a route on large formulas.
    void encode(bool countBranches = false);
    int stateLiteral(int state) const { return m_firstVariable + state; }
    int stepLiteral(int step) const { return m_firstVariable + m_states.stateCount() + step; }
    // Sets the solver's first guess to the tree's states and steps (a route found otherwise, perhaps overusing what
    // other connections use); false when the tree is not from the request's source.
    bool suggestTree(const KvRoutingTree &tree);
    // Sets the solver's first guess: shortest walks from the source through the required nodes, each time to the
    // nearest one left, then on to each port (with several ports, from anywhere on the guess).
    void suggestRoute();

    // Reads the latest model. On a formula of several connections each reads it before any refuses what it lets
    // through, as a clause added ends the solver's model.
    void readModel();
    // Refuses what the clauses let through in the model read last: targets the source's steps do not reach and paths
    // that enter a cost-owner group again. Whether it refused anything; if not, takeTree() is the model's route.
    bool refuseModel();
    // The reached tree of the model read last.
    KvRoutingTree takeTree() const;
    bool isLegal(const KvRoutingTree &tree) const;
    // Bars the reached tree's steps together, for a reason no clause knows.
    void barTree();
    // Whether every clause added holds for every legal route, so that no model means no route.
    bool isExact() const { return m_exact; }

private:
    // One formula's decision: NoneExists also where the states leave the source or a target out.
    static Result decideOn(const KvRoutingGraph &graph, const KvRouteRequest &request, bool countBranches,
                           std::uint64_t maxWork, std::uint64_t workCap);
    Result run(std::uint64_t maxWork, std::uint64_t workCap);

    void encodeSteps();
    // Fewer states of a tree branch than it has leaves, and its leaves are ports.
    void encodeBranchCount();
    void encodeNodes();
    void encodeTwoWayBars();
    void encodeChoices();
    // Suggests the shortest walk from the start states to a state of a wanted node, keeping off the nodes suggested
    // so far where it can; the state reached, or -1.
    int suggestWalk(const std::vector<int> &starts, const std::vector<char> &wanted);
    // The breadth-first walk over the steps from the starts to the first state of a wanted node, the step into each
    // state it reached in m_stepTo; the state, or -1.
    int shortestWalk(const std::vector<int> &starts, const std::vector<char> &wanted, bool avoidSuggested);

    // Whether every target lies on the held states the source's steps reach.
    bool reachTargets();
    // Cuts each cycle of held states the source does not reach by the steps that enter its nodes.
    void cutCyclesApartFromSource();
    void cutCycle(const std::vector<int> &cycle);
    // Refuses each path of the reached tree that enters a cost-owner group it has left; how many.
    int addGroupBars();
    // Bars the steps from the group's last node before the step to the step, which enters the group again.
    void barPathBack(int step);

    const KvRouteStates &m_states;
    const KvRouteRequest &m_request;
    std::size_t m_nodeCount = 0;

    // Per node: a stamp to mark sets of nodes, and per owner how many nodes of its group the path walked holds.
    std::vector<std::uint32_t> m_nodeMark;
    std::uint32_t m_nodeStamp = 0;
    std::vector<int> m_groupOnPath;

    KvSatFormula &m_formula;
    int m_firstVariable = 1;
    std::vector<int> m_clause;
    // Whether every clause added in the rounds holds for every legal route.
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
