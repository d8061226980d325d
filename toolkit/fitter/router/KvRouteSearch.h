#pragma once

#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteRequest.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipPort;
}

namespace orvia::config_toolkit::fitter::router {

class KvRouteSearchScratch;
class KvRoutingGraph;
class KvRoutingNode;
struct KvRoutingEdge;

// The ports a port can reach, each with the number of switching elements on the way.
using KvReachablePorts = std::unordered_map<const fitlib::KvFitChipPort *, std::int32_t>;

// A branch of the search, opened where the search enters a non-fixed mux: alternative ways into a mux are explored
// as branches that do not block each other. A mux entered from a side with two or more edges opens one branch per
// mux and side for the whole search whose parent is the branch of the latest way in (so the number of branches stays
// linear in the muxes however many ways lead to them, where a branch per way grows exponentially on chained muxes).
// A mux with one edge on that side opens a child of the branch it is entered from that continues its node set.
struct KvRoutePathRecord
{
    bool enteredByInput = false;
    bool sharedByAllWays = false;
    KvRoutingNode *mux = nullptr;
    KvRoutePathRecord *parent = nullptr;
    std::unordered_map<const KvRoutingNode *, std::unique_ptr<KvRoutePathRecord>> childrenByInput;
    std::unordered_map<const KvRoutingNode *, std::unique_ptr<KvRoutePathRecord>> childrenByOutput;

    // The number of the set of nodes claimed on this branch (possibly the parent's); 0 while it has none. Which
    // nodes a set holds, the latest step to each node popped in a branch and the members of each cost-owner
    // group are kept per node by the search.
    int nodeSet = 0;
};

struct KvRouteSearchEntry
{
    KvRoutingNode *node = nullptr;
    KvRoutingNode *predecessor = nullptr;
    std::int32_t direction = 0;
    KvRoutePathRecord *pathRecord = nullptr;
    KvRoutePathRecord *predecessorRecord = nullptr;
    double cost = 0;
};

// Best-first search from one source node over a binary heap. It moves with the signal from an OUTPUT source and
// against it from an INPUT source, crosses a non-fixed mux from one side to the other only, pays each cost-owner
// group once per branch and never re-enters a group it has left. Once a target is reached through muxes, the way
// through each of those muxes is fixed and the search starts again from the source.
class KvRouteSearch
{
public:
    using Filter = KvRouteRequest::Filter;
    using Cost = KvRouteRequest::Cost;
    using StepFilter = KvRouteRequest::StepFilter;
    using ReachablePorts = KvReachablePorts;

    // The most work (states and edges looked at) the exact search does for one connection unless told otherwise
    // (KvRouteShares).
    static constexpr std::size_t defaultMaxWorkUnits = KvRouteShares::searchBound;

    KvRouteSearch(const KvRoutingGraph &graph, KvRoutingNode *source, int direction, Filter filter, Cost cost);
    KvRouteSearch(const KvRouteSearch &) = delete;
    KvRouteSearch &operator=(const KvRouteSearch &) = delete;
    ~KvRouteSearch();

    void start();
    KvRoutingNode *expandNext();
    bool canEnter(const KvRoutingNode *current, const KvRoutePathRecord *record, const KvRoutingNode *next) const;
    KvRoutePathRecord *pathRecordFor(KvRoutePathRecord *record, const KvRoutingNode *current, KvRoutingNode *next);
    KvRoutePathRecord *sharedBranchOf(KvRoutingNode *mux, bool enteredByInput);
    static bool isWithin(const KvRoutePathRecord *record, const KvRoutePathRecord *ancestor);
    void addReachedTarget(KvRoutingNode *target);
    void restart();
    std::vector<KvRoutingNode *> pathTo(KvRoutingNode *node) const;
    KvRoutingTree takeResult(const std::vector<KvRoutingNode *> &targets) const;
    bool hasOpenEntries() const { return !m_heap.empty(); }
    // The cost of the node's latest pop; throws std::out_of_range when it was never popped.
    double costOf(const KvRoutingNode *node) const;

    // A legal tree for the request (KvRouteCheck), or one with a null source. The quick search, with the required
    // nodes as targets before the ports, is the fast path; when its tree is not legal, ends a branch off the ports
    // or it finds none, the exact search (KvExactRouteSearch) decides within the request's work bound, and where it
    // does not decide within a share of it, the SAT solver (KvRouteSatSearch) is asked before it goes on. A tree with
    // a null source says whether the search stopped at the bound, or whether only the required nodes are off every
    // route. workDone, when given, grows by the work of both searches.
    static KvRoutingTree searchRoute(const KvRoutingGraph &graph, const KvRouteRequest &request,
                                     std::size_t *workDone = nullptr);
    // Whether walks from the source alone show that the request has no route: a port no walk reaches, or a required
    // node that no tree through the ports can take (KvExactRouteSearch::settleByWalks). workDone grows by the work.
    static bool walksRefute(const KvRoutingGraph &graph, const KvRouteRequest &request,
                            std::size_t *workDone = nullptr);
    // The terminal ports of compatible direction the port reaches, each with the switching elements on the way.
    static ReachablePorts reachablePorts(const KvRoutingGraph &graph, const fitlib::KvFitChipPort *port,
                                         const QString &pattern);

    // Keeps the search to the step filter and the choice filter from now on.
    void setStepFilter(StepFilter step) { m_step = std::move(step); }
    void setChoiceFilter(KvMuxSelection::ChoiceFilter choice) { m_choice = std::move(choice); }

private:
    // work grows by its steps; a null tree that stopped at the bound where they reach the request's cap.
    static KvRoutingTree quickSearch(const KvRoutingGraph &graph, const KvRouteRequest &request,
                                     const std::vector<KvRoutingNode *> &targets, std::size_t &work);
    // The exact search and the SAT solver, where the quick search found no legal route, cut off where their work
    // reaches cap.
    static KvRoutingTree searchBeyondQuick(const KvRoutingGraph &graph, const KvRouteRequest &request,
                                           const std::vector<KvRoutingNode *> &targets, std::size_t cap,
                                           std::size_t *workDone);
    void push(const KvRouteSearchEntry &entry);
    void siftUp(std::size_t hole, const KvRouteSearchEntry &entry);
    KvRouteSearchEntry pop();
    void collectRecords(KvRoutePathRecord &record, std::vector<KvRoutePathRecord *> &records);
    void visitEdges(const KvRouteSearchEntry &entry, const std::vector<KvRoutingEdge *> &edges);
    bool isClaimedOnBranch(const KvRoutePathRecord *record, const KvRoutingNode *node) const;
    // Whether the branch holds a group of the cost owner.
    bool holdsGroup(const KvRoutePathRecord *record, const KvRoutingNode *owner) const;
    bool isGroupMember(const KvRoutePathRecord *record, const KvRoutingNode *node) const;
    // Adds the node to the branch's group of its cost owner; the group's size after.
    int addGroupMember(const KvRoutePathRecord *record, KvRoutingNode *node);
    void claim(const KvRoutePathRecord *record, KvRoutingNode *node);

    const KvRoutingGraph *m_graph;
    KvRoutingNode *m_sourceNode;
    std::int32_t m_direction;
    KvRoutePathRecord m_rootRecord;
    // The branches of muxes entered from a side with two or more edges, by mux and side (true: the inputs).
    std::map<std::pair<const KvRoutingNode *, bool>, std::unique_ptr<KvRoutePathRecord>> m_sharedBranches;
    Filter m_filter;
    StepFilter m_step;
    KvMuxSelection::ChoiceFilter m_choice;
    Cost m_cost;
    // The path to each target as it was when the target was reached.
    std::unordered_map<const KvRoutingNode *, std::vector<KvRoutingNode *>> m_reachedPaths;
    // Claims, groups, steps, pops and mux ways per node; numbers of the node sets handed out so far.
    std::unique_ptr<KvRouteSearchScratch> m_scratch;
    int m_nodeSets = 0;
    std::vector<KvRouteSearchEntry> m_heap;
};

// The terminal ports the port reaches; a non-empty pattern restricts block-internal resources.
inline KvReachablePorts reachablePorts(const KvRoutingGraph &graph, const fitlib::KvFitChipPort *port,
                                       const QString &pattern)
{
    return KvRouteSearch::reachablePorts(graph, port, pattern);
}

} // namespace orvia::config_toolkit::fitter::router
