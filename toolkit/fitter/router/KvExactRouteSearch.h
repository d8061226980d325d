#pragma once

#include "toolkit/fitter/router/KvExactRouteSearchScratch.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"
#include "toolkit/fitter/router/KvSearchOutcome.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvPathMatching;
class KvRoutingGraph;
class KvRoutingNode;

// A route search that is exact on the rules of a legal route (KvRouteCheck), including a step filter such as the
// inputs a net has chosen for its muxes (KvMuxSelection). The way to a target is a shortest path
// over search states (a node, the direction of the search there and, at a non-fixed mux, the side it came in by),
// which keeps every rule but two: a path may come back to one of its nodes or into a cost-owner group it has left.
// Where the cheapest path does, the routes still possible are split by how many first steps they share with it
// (each part barring the next step it took), and the part of the cheapest bound is searched next, so the first
// path without such a return is the cheapest legal one. A tree for several targets grows target by target from
// any node of the tree, and when a later target cannot be reached, the next way to an earlier one is taken. So the
// search finds a legal tree whenever there is one, unless its work reaches the bound it is given.
//
// Required nodes (the switches of a locked route) lie inside the tree, in any order, and every branch ends at a
// port. The search grows each way to whichever required node it meets first and on from a required node that ends a
// branch to the next one or a port, so that the route takes them in the order a route can pass them; where the rest
// of the route is one way (one port left, grown from the only branch), that way is searched node by node through the
// required nodes left, remembering what barred each dead end. It cuts off every tree that can no longer take them or
// reach every port, and so, at the source alone, settles what walks decide before any way is tried: a walk from the
// tree must reach each port outside it; a required node outside the tree must be reachable from it, lead on to a port
// outside it, and have two ways that share no node, one back to a tree node a way may still leave from and one on to
// such a port, as a route that passes it has (a non-fixed mux crossed from one side to the other, so that from a
// required mux the two ways leave by its two sides); a required node that ends a branch must lead on to such a port;
// and where the branches there are must be the last ones, no way passes the nodes through which alone a port is
// reached. Only when no tree takes them does a search through the ports alone tell whether the required nodes are
// what stands in the way.
//
// Where such a search node by node does not decide soon (a way to the last port that no cheapest walk near it gives,
// or none at all), the matching of a path (KvPathMatching) decides at each node of it: no matching, no way on; a
// path of the matching that passes the required nodes left and keeps the rules, the way on, each stretch of it
// between two of those nodes made as cheap as the rest of it allows.
class KvExactRouteSearch
{
public:
    using Filter = std::function<bool(const KvRoutingNode *)>;
    using Cost = std::function<double(const KvRoutingNode *)>;
    // Whether a route may step from the first node to the second; empty: every step the graph has.
    using StepFilter = std::function<bool(const KvRoutingNode *, const KvRoutingNode *)>;
    // Whether a route may cross a mux with several select fields by the choice; empty: every crossing.
    using ChoiceFilter = KvMuxSelection::ChoiceFilter;

    struct Result
    {
        KvSearchOutcome outcome = KvSearchOutcome::NoneExists;
        // Where there is no route: trees through every port exist, but none takes every required node.
        bool requiredOffEveryRoute = false;
        // Null source unless routed.
        KvRoutingTree tree;
    };

    // maxWork: the most states and edges the search looks at before it gives up. A step of it that is not cut
    // within (the matching of a path) may take it past that; workCap cuts such a step off, which only stops the
    // search sooner.
    KvExactRouteSearch(const KvRoutingGraph &graph, KvRoutingNode *source, int direction, Filter filter,
                       StepFilter step, ChoiceFilter choice, Cost cost, std::size_t maxWork,
                       std::size_t workCap = SIZE_MAX);
    KvExactRouteSearch(const KvExactRouteSearch &) = delete;
    KvExactRouteSearch &operator=(const KvExactRouteSearch &) = delete;
    ~KvExactRouteSearch();

    // A tree through every port holding every required node, whose branches end at ports.
    Result search(const std::vector<KvRoutingNode *> &ports, const std::vector<KvRoutingNode *> &required = {});
    // What walks from the source alone settle before any way is tried: NoneExists where a port is reached by no walk or
    // the required nodes cannot all be taken on the way to the ports (a tree through the ports alone is not looked
    // for), Stopped where the bound cut the walks short, and Found where the walks leave the route open (no tree is
    // given).
    KvSearchOutcome settleByWalks(const std::vector<KvRoutingNode *> &ports,
                                  const std::vector<KvRoutingNode *> &required);
    // The states and edges looked at so far.
    std::size_t work() const { return m_work; }

private:
    class Ways;
    friend class Ways;
    class WayProof;
    friend class WayProof;
    class DisjointPaths;

    // A node of the tree grown so far: its search state, the tree node before it and how many follow it.
    struct TreeNode
    {
        int state = 0;
        int parent = -1;
        int children = 0;
    };
    // A way from the tree: the tree node it leaves from and the states after it, the last one the target's.
    struct Way
    {
        int start = -1;
        std::vector<int> states;
    };
    // The cheapest walk found over the states: from a start state to the target, with the cost up to each step.
    struct Walk
    {
        int start = -1;
        std::vector<int> states;
        std::vector<double> costs;
    };

    // Whether a legal way leads from the tree node start (-1: any tree node a way may leave from) to one of the
    // targets: a search over the ways themselves that cuts off every way from whose end a walk that may return no
    // longer reaches a target, or that no matching of a path (KvPathMatching) can finish, and remembers the ends from
    // which no way was left together with what barred them. True also when the work bound stops it; found, when
    // given, receives the way that decided it.
    bool legalWayExists(const std::vector<const KvRoutingNode *> &targets, int start, Way *found = nullptr);
    // Grows the tree from the source alone; whether it reached every port and required node.
    bool growFromSource();
    // Makes the tree the source alone.
    void plantSource();
    bool grow();
    // The growth of a tree with required nodes outside it or ending a branch: whether it decided the step, and then
    // in grown whether the tree was completed.
    bool growThroughRequired(bool &grown);
    using NodeList = std::vector<const KvRoutingNode *>;
    // Grows the tree by each legal way in turn from the tree node start (-1: any) to the first of the targets it
    // meets, passing none of the bars, and on from there; whether the tree was completed.
    bool growFrom(const NodeList &targets, int start, const NodeList &bars = NodeList());
    // The ports outside the tree and the nodes through which alone a way reaches them, outwards from each port to
    // the first node with two ways on (a target ends the chain): nodes a way may not pass when only the branches
    // there are may go on to the ports.
    NodeList portGates(const NodeList &targets);
    bool isComplete();
    KvRoutingNode *firstOutside(const std::vector<KvRoutingNode *> &nodes) const;
    std::vector<const KvRoutingNode *> outside(const std::vector<KvRoutingNode *> &nodes) const;
    std::vector<const KvRoutingNode *> portsOutside() const { return outside(m_ports); }
    std::vector<const KvRoutingNode *> requiredOutside() const { return outside(m_required); }
    // A required node that ends a branch, or -1.
    int requiredLeaf() const;
    // The required nodes that end a branch.
    std::vector<const KvRoutingNode *> requiredLeaves() const;
    bool reachesAll(const std::vector<KvRoutingNode *> &targets);
    // Whether each target outside the tree but `except` has a legal way from the tree on its own.
    bool hasWayToEach(const std::vector<KvRoutingNode *> &targets, const KvRoutingNode *except);
    // Whether the ports outside the tree can still hang from one tree as far as non-fixed muxes go: a mux that every
    // walk to two or more of them passes leads on to one node only, so one node after it must reach them all.
    bool forksHold();
    // The nodes that every walk from the tree to the target passes, in the order of the cheapest walk.
    std::vector<const KvRoutingNode *> dominatorsOf(const KvRoutingNode *target, const std::vector<int> &starts);
    // A legal way from the tree node start through every required node outside the tree to the one port outside,
    // searched node by node (WayProof), the way on that the cheapest walk takes first; false when there is none or
    // the work bound is reached.
    bool wayThroughRequired(int start, Way &way);
    DisjointPaths &disjointPaths();
    KvPathMatching &pathMatching();
    // Bars the nodes of the tree.
    void barTree();
    // Bars the nodes of the tree and those the ways being enumerated may not pass.
    void barTreeAndWayBars();
    // Whether every required node can still be taken and every port reached: a walk from the tree reaches each port
    // and each required node outside it, each of those required nodes leads on to a port outside it, and each one
    // ending a branch leads on to such a port (walks that may return).
    bool requiredStillPossible();
    // Whether each required node outside the tree has two ways that share no node, one back to a tree node a way
    // may still leave from and one on to a port outside: a route passes it between the two.
    bool requiredCanBePassed(const std::vector<const KvRoutingNode *> &outside,
                             const std::vector<const KvRoutingNode *> &ports);
    bool isRequired(const KvRoutingNode *node) const
    {
        return std::find(m_required.begin(), m_required.end(), node) != m_required.end();
    }
    bool isPort(const KvRoutingNode *node) const
    {
        return std::find(m_ports.begin(), m_ports.end(), node) != m_ports.end();
    }
    // Whether a walk from the states of each node that the latest walk reached leads on to one of the ports, with
    // the tree barred.
    bool eachLeadsOn(const std::vector<const KvRoutingNode *> &nodes, const std::vector<const KvRoutingNode *> &ports);
    // Whether a walk from the states reaches one of the nodes, with the tree barred.
    bool walkReaches(const std::vector<int> &startStates, const std::vector<const KvRoutingNode *> &nodes);
    std::vector<int> statesReachedOf(const KvRoutingNode *node) const;
    void addWay(const Way &way);
    void removeWay(const Way &way);
    KvRoutingTree takeTree() const;

    // The state numbering: six states per node (direction INPUT, OUTPUT or IN_OUT; came in by a mux's inputs), and
    // for a mux with several select fields a block of six per class besides the first: the select value it was
    // entered by, or the select field.
    int stateOf(const KvRoutingNode *node, int direction, bool fromInput, int cls = 0) const;
    KvRoutingNode *nodeOf(int state) const;
    int classOf(int state) const;
    int classCountOf(const KvRoutingNode *node) const;
    // The state a way enters the node in, stepping from previous.
    int entryState(const KvRoutingNode *node, int direction, const KvRoutingNode *previous) const;
    // The select value (input) or select field (output) of the mux's neighbour on that side.
    static const KvRoutingNode *sideEnd(const KvRoutingNode *mux, const KvRoutingNode *node, bool input);
    // Whether a way at the state may step on to the node: across a mux with several select fields, the choice filter
    // must let the crossing through.
    bool mayLeave(int state, const KvRoutingNode *next) const;
    static int directionOf(int state) { return (state % 6) / 2; }
    static bool cameByInput(int state) { return state % 2 != 0; }
    static bool entersByInput(const KvRoutingNode *node, const KvRoutingNode *previous);

    bool mayEnter(const KvRoutingNode *node);
    double stepCost(const KvRoutingNode *from, const KvRoutingNode *to);
    bool canStartAt(int treeNode) const;
    // Whether the step filter lets a route step between the two nodes one way or the other.
    bool mayCrossEitherWay(const KvRoutingNode *a, const KvRoutingNode *b) const;
    bool isTreeNode(const KvRoutingNode *node) const { return m_treeIndex[std::size_t(nodeId(node))] >= 0; }
    static int nodeId(const KvRoutingNode *node);
    // The nodes of the tree from the source to the tree node, source first.
    std::vector<int> treePathTo(int treeNode) const;

    // Marks to bar nodes and cost-owner groups from a walk, cleared all at once by a new round.
    void newBarRound();
    void barNode(const KvRoutingNode *node) { m_nodeBar[std::size_t(nodeId(node))] = m_barRound; }
    void barGroup(const KvRoutingNode *owner) { m_groupBar[std::size_t(nodeId(owner))] = m_barRound; }
    bool isBarred(const KvRoutingNode *node) const;

    // The cheapest walk from the start states to one of the targets over states that are not barred; with no
    // target, marks every state it reaches. The first step from a single start may not go to a state of
    // firstStepBarred. False when nothing is found or the work bound is reached. untilEach: the walk goes on until
    // it has reached each target, true when it has, and gives no walk.
    bool cheapestWalk(const std::vector<int> &startStates, const std::vector<const KvRoutingNode *> &targets,
                      const std::vector<int> &firstStepBarred, Walk &walk, bool untilEach = false);
    bool spend(std::size_t units);
    // Adds the units of a step cut off at its bound, which stops the search.
    void stopAt(std::size_t units);
    // Stops the search where the disjoint paths were cut off at the cap.
    void stopAtCap();
    // What is left of the cap.
    std::size_t capLeft() const { return m_workCap - std::min(m_workCap, m_work); }

    const KvRoutingGraph &m_graph;
    KvRoutingNode *m_source;
    int m_direction;
    Filter m_filter;
    StepFilter m_step;
    ChoiceFilter m_choice;
    Cost m_cost;
    std::size_t m_maxWork;
    std::size_t m_workCap;
    std::vector<KvRoutingNode *> m_ports;
    std::vector<KvRoutingNode *> m_required;
    // The tables below, kept between searches.
    std::unique_ptr<KvExactRouteSearchScratch> m_scratch;
    // Per node: the mark of the walk round that wants it as a target.
    std::vector<std::uint32_t> &m_targetMark = m_scratch->targetMark;
    std::size_t m_work = 0;
    bool m_stopped = false;

    std::vector<TreeNode> m_tree;
    std::vector<int> &m_treeIndex = m_scratch->treeIndex;
    // Per node: whether the filter and the owner let a route in (-1 not asked yet) and the cost of entering it.
    std::vector<std::int8_t> &m_allowed = m_scratch->allowed;
    std::vector<double> &m_entryCost = m_scratch->entryCost;
    std::vector<bool> &m_entryCostKnown = m_scratch->entryCostKnown;
    std::vector<std::uint32_t> &m_nodeBar = m_scratch->nodeBar;
    std::vector<std::uint32_t> &m_groupBar = m_scratch->groupBar;
    std::uint32_t m_barRound = 0;
    // Per state: the cheapest cost found and the state before it, valid in the walk round that wrote them.
    std::vector<double> &m_distance = m_scratch->distance;
    std::vector<int> &m_previous = m_scratch->previous;
    std::vector<std::uint32_t> &m_walkStamp = m_scratch->walkStamp;
    std::uint32_t &m_walkRound = m_scratch->walkRound;
    // The states the latest walk took from its heap, in order.
    std::vector<int> &m_walked = m_scratch->walked;
    std::unique_ptr<DisjointPaths> m_disjointPaths;
    std::unique_ptr<KvPathMatching> m_pathMatching;
    // The nodes a way may end at: the ports and the required nodes of the search.
    std::vector<const KvRoutingNode *> m_possibleEnds;
    // The muxes with several select fields: their values and fields, by the first input or output that stands for
    // each; per node the first of its extra blocks of states, and per extra block its node and class.
    struct MuxClasses
    {
        std::vector<const KvRoutingNode *> values;
        std::vector<const KvRoutingNode *> fields;
    };
    std::unordered_map<const KvRoutingNode *, MuxClasses> m_muxClasses;
    std::vector<int> &m_firstExtraBlock = m_scratch->firstExtraBlock;
    std::vector<std::pair<int, int>> m_extraBlocks;
    // The nodes the ways being enumerated may not pass.
    NodeList m_wayBars;
};

} // namespace orvia::config_toolkit::fitter::router
