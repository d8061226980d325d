/*
 * Finds a routing tree from one source to a set of required nodes and ports. A cheapest-first
 * search expands path states from a heap, where a node's state also depends on the branch record
 * it was reached in. Each target reached fixes the ways through the muxes on its path, and the
 * search starts afresh, so that later targets join the same crossings. searchRoute tries this
 * greedy search first and checks its tree. If the tree fails, it hands over to a bounded exact
 * search, the SAT solver and the exact search again, all drawing on one work count.
 */
#include "toolkit/fitter/router/KvRouteSearch.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/fitter/router/KvExactRouteSearch.h"
#include "toolkit/fitter/router/KvRouteCheck.h"
#include "toolkit/fitter/router/KvRouteSatSearch.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRouteSearchScratch.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvia::config_toolkit::fitter::router {

using fitlib::KvFitChipPort;
using fitlib::KvFitDirection;

namespace {

// The expression of a pattern text. A QRegularExpression compiles on its first match and its copies share that
// work, so the few pattern texts that reachability is asked with are compiled once per thread instead of once
// per query.
QRegularExpression compiledPattern(const QString &pattern)
{
    // At 256 texts the whole cache is dropped rather than one entry, so its size stays bounded
    // without tracking use. Being per thread, it needs no lock.
    constexpr int kMaxPatterns = 256;
    thread_local QHash<QString, QRegularExpression> patterns;
    const auto known = patterns.constFind(pattern);
    // Both returns copy the expression, so a later clear() cannot invalidate what a caller holds.
    if (known != patterns.constEnd())
        return *known;
    if (patterns.size() >= kMaxPatterns)
        patterns.clear();
    return *patterns.insert(pattern, QRegularExpression(pattern));
}

// Whether a port of direction from can be paired with a reached port: an input with an output and
// the reverse, and IN_OUT with IN_OUT alone. A direction outside these three pairs with nothing.
bool compatible(KvFitDirection from, KvFitDirection reached)
{
    switch (from) {
    case KvFitDirection::INPUT:
        return reached == KvFitDirection::OUTPUT;
    case KvFitDirection::OUTPUT:
        return reached == KvFitDirection::INPUT;
    case KvFitDirection::IN_OUT:
        return reached == KvFitDirection::IN_OUT;
    }
    return false;
}

} // namespace

// The source is queued at once, without asking a filter. The step and choice filters are set
// afterwards, so they must be in place before the first expandNext(), which is where edges are
// judged.
KvRouteSearch::KvRouteSearch(const KvRoutingGraph &graph, KvRoutingNode *source, int direction, Filter filter,
                             Cost cost)
    : m_graph(&graph)
    , m_sourceNode(source)
    , m_direction(direction)
    , m_filter(std::move(filter))
    , m_cost(std::move(cost))
    , m_scratch(KvRouteSearchScratch::take(graph.nodes().size()))
{
    start();
}

KvRouteSearch::~KvRouteSearch()
{
    KvRouteSearchScratch::giveBack(std::move(m_scratch));
}

// Seeds an empty heap with the source at cost 0, with neither predecessor nor predecessor record.
// Used by the constructor and again by restart().
void KvRouteSearch::start()
{
    push({ m_sourceNode, nullptr, m_direction, &m_rootRecord, nullptr, 0.0 });
    // The root needs its new set number before claim(), which files the source under that number.
    // Zero is kept for records that the current search has not entered.
    m_rootRecord.nodeSet = ++m_nodeSets;
    claim(&m_rootRecord, m_sourceNode);
    addGroupMember(&m_rootRecord, m_sourceNode);
}

// Claims are stored at the node, as the numbers of the sets that hold it. Records with the same
// nodeSet therefore see each other's claims, and a repeated claim adds nothing.
void KvRouteSearch::claim(const KvRoutePathRecord *record, KvRoutingNode *node)
{
    std::vector<int> &sets = m_scratch->touch(node->id).claimedBy;
    if (std::find(sets.begin(), sets.end(), record->nodeSet) == sets.end())
        sets.push_back(record->nodeSet);
}

// Walks from the record up to the root, looking for a set that holds the node. If the branch's
// sets are 2 and 1, a node claimed only in set 3 is still free here, as set 3 belongs to a
// different branch.
bool KvRouteSearch::isClaimedOnBranch(const KvRoutePathRecord *record, const KvRoutingNode *node) const
{
    const std::vector<int> &sets = m_scratch->at(node->id).claimedBy;
    for (const KvRoutePathRecord *r = record; r; r = r->parent) {
        // Zero means the record was not entered since the last restart, so a chain through it is
        // broken and the search throws rather than miss a claim.
        if (!r->nodeSet)
            throw std::out_of_range("invalid unordered_map<K, T> key");
        if (std::find(sets.begin(), sets.end(), r->nodeSet) != sets.end())
            return true;
    }
    return false;
}

// Groups are filed under the record itself, not its node set. A child record that shares its
// parent's set still has groups of its own, which is why canEnter() asks each ancestor in turn.
bool KvRouteSearch::holdsGroup(const KvRoutePathRecord *record, const KvRoutingNode *owner) const
{
    const auto &groups = m_scratch->at(owner->id).groupSizes;
    return std::any_of(groups.begin(), groups.end(), [record](const auto &group) { return group.first == record; });
}

bool KvRouteSearch::isGroupMember(const KvRoutePathRecord *record, const KvRoutingNode *node) const
{
    const auto &records = m_scratch->at(node->id).memberOf;
    return std::find(records.begin(), records.end(), record) != records.end();
}

// Returns how many nodes of the owner's group the record holds, with this node included. Adding a
// node twice does not raise the count, so a shared mux entered by a second way still gives 1 while
// it is its group's sole member, and that way is charged for it too.
int KvRouteSearch::addGroupMember(const KvRoutePathRecord *record, KvRoutingNode *node)
{
    auto &groups = m_scratch->touch(node->costOwner->id).groupSizes;
    auto group
        = std::find_if(groups.begin(), groups.end(), [record](const auto &entry) { return entry.first == record; });
    if (group == groups.end()) {
        groups.emplace_back(record, 0);
        group = groups.end() - 1;
    }
    auto &records = m_scratch->touch(node->id).memberOf;
    if (std::find(records.begin(), records.end(), record) == records.end()) {
        records.push_back(record);
        ++group->second;
    }
    return group->second;
}

// Moves costlier parents down into the hole and writes the entry once at the end. The entry must
// not refer to a heap slot, since slots are overwritten on the way. A parent of equal cost stays
// above.
void KvRouteSearch::siftUp(std::size_t hole, const KvRouteSearchEntry &entry)
{
    while (hole > 0) {
        const std::size_t parent = (hole - 1) / 2;
        if (!(m_heap[parent].cost > entry.cost))
            break;
        m_heap[hole] = m_heap[parent];
        hole = parent;
    }
    m_heap[hole] = entry;
}

void KvRouteSearch::push(const KvRouteSearchEntry &entry)
{
    m_heap.push_back(entry);
    siftUp(m_heap.size() - 1, entry);
}

// Takes the cheapest entry; the heap must not be empty. With costs 1, 3, 2, 5 the top is 1 and the
// last is 5: the hole moves to the child with 2, then 5 settles there, leaving 2, 3, 5.
KvRouteSearchEntry KvRouteSearch::pop()
{
    const KvRouteSearchEntry top = m_heap.front();
    const KvRouteSearchEntry last = m_heap.back();
    m_heap.pop_back();
    if (m_heap.empty())
        return top;
    // Move the hole down to a leaf along the cheaper children, then sift the last entry up from there.
    const std::size_t size = m_heap.size();
    std::size_t hole = 0;
    for (;;) {
        const std::size_t left = 2 * hole + 1;
        if (left >= size)
            break;
        const std::size_t right = left + 1;
        // On equal costs the right child moves up. This decides the order in which equally cheap
        // entries are expanded, and so which of several equally cheap routes is found.
        const std::size_t child = (right < size && !(m_heap[left].cost < m_heap[right].cost)) ? right : left;
        m_heap[hole] = m_heap[child];
        hole = child;
    }
    siftUp(hole, last);
    return top;
}

// Expands the cheapest open entry: notes how its node was reached, then queues what lies across
// its edges. The caller must have checked that entries are open. The node is returned even when
// its entry is dropped.
KvRoutingNode *KvRouteSearch::expandNext()
{
    const KvRouteSearchEntry entry = pop();
    KvRoutePathRecord *branch = entry.pathRecord;
    // This holds just for the entry that steps onto the mux opening the branch. Entries deeper in
    // the branch carry the same record but leave its parent alone.
    if (branch->sharedByAllWays && entry.node == branch->mux) {
        // A later way into a shared branch may come from below it; taking that way would make the branch its own
        // ancestor.
        if (isWithin(entry.predecessorRecord, branch))
            return entry.node;
        // The parent is that of the latest way accepted, so claim and group checks for the
        // branch's other entries follow this way from now on.
        branch->parent = entry.predecessorRecord;
    }
    KvRouteSearchScratch::NodeState &state = m_scratch->touch(entry.node->id);
    // A node can be expanded once for each branch that reaches it. Record and cost describe the
    // latest expansion, while the predecessors keep one step per branch, which pathTo() needs to
    // go back through the right one.
    state.record = branch;
    state.cost = entry.cost;
    const KvRouteSearchScratch::Step step { entry.predecessor, entry.predecessorRecord };
    auto latest = std::find_if(state.predecessors.begin(), state.predecessors.end(),
                               [branch](const auto &known) { return known.first == branch; });
    if (latest != state.predecessors.end())
        latest->second = step;
    else
        state.predecessors.emplace_back(branch, step);

    // The edge lists of the graph's edgesOf, walked in place.
    const KvRoutingNode *node = entry.node;
    visitEdges(entry, node->plainEdges);
    // A mux is crossed from one side to the other: entered over an input edge it opens its
    // outputs, otherwise its inputs. The side is found by matching the previous node against both
    // ends, as an edge may be walked either way.
    if (node->isMux) {
        const KvRoutingNode *previous = entry.predecessor;
        const bool fromInput
            = std::any_of(node->muxInputEdges.begin(), node->muxInputEdges.end(), [&](const KvRoutingEdge *edge) {
                  return (edge->from == previous && edge->to == node) || (edge->to == previous && edge->from == node);
              });
        visitEdges(entry, fromInput ? node->muxOutputEdges : node->muxInputEdges);
    } else {
        visitEdges(entry, node->muxInputEdges);
        visitEdges(entry, node->muxOutputEdges);
    }
    return entry.node;
}

void KvRouteSearch::visitEdges(const KvRouteSearchEntry &entry, const std::vector<KvRoutingEdge *> &edges)
{
    // A crossing takes three nodes: the one before the mux, the mux and the one after. The source
    // has none before it, so nothing is judged there.
    const bool judgeCrossing = m_choice && entry.node->hasSeveralSelectFields && entry.predecessor;
    for (const KvRoutingEdge *edge : edges) {
        const auto [next, direction] = edge->crossFrom(entry.node, entry.direction);
        if (!next || !canEnter(entry.node, entry.pathRecord, next))
            continue;
        if (judgeCrossing) {
            const KvMuxSelection::Choice crossing = KvMuxSelection::crossingOf(entry.predecessor, entry.node, next);
            if (crossing.mux && !m_choice(crossing))
                continue;
        }
        // The record is made and the node claimed when the entry is queued, not when it is
        // expanded. A second edge to the same node within the branch is therefore refused by
        // canEnter() even while the first still waits in the heap.
        KvRoutePathRecord *record = pathRecordFor(entry.pathRecord, entry.node, next);
        claim(record, next);
        // A cost group is paid for by its first node in the record; further nodes of the group in
        // that record are free.
        const double step = addGroupMember(record, next) == 1 ? m_cost(next) : 0.0;
        push({ next, entry.node, direction, record, entry.pathRecord, entry.cost + step });
    }
}

// Whether the branch may step from current to next. It changes nothing, so a refused step leaves
// no claim or group behind.
bool KvRouteSearch::canEnter(const KvRoutingNode *current, const KvRoutePathRecord *record,
                             const KvRoutingNode *next) const
{
    if (isClaimedOnBranch(record, next))
        return false;
    const KvRoutingNode *owner = next->costOwner;
    // The nearest record holding next's group decides. The step is allowed if current is a member
    // there, so the path is still inside the group; otherwise it would enter a group it has left.
    for (const KvRoutePathRecord *r = record; r; r = r->parent) {
        if (holdsGroup(r, owner)) {
            if (current->costOwner != owner || !isGroupMember(r, current))
                return false;
            break;
        }
    }
    if (!m_filter(next) || (m_step && !m_step(current, next)))
        return false;
    // A mux on an earlier target's path may be left just towards that path's next node, and
    // entered just from its previous one. Later targets can share the crossing but cannot turn the
    // mux another way.
    const KvRouteSearchScratch::NodeState &from = m_scratch->at(current->id);
    if (from.hasWay) {
        if (from.wayAfter != next)
            return false;
    } else {
        const KvRouteSearchScratch::NodeState &to = m_scratch->at(next->id);
        if (to.hasWay && to.wayBefore != current)
            return false;
    }
    return owner->enabled;
}

// Chooses the record for the step onto next. A node that is no mux stays in the current record,
// while a mux opens a branch of its own.
KvRoutePathRecord *KvRouteSearch::pathRecordFor(KvRoutePathRecord *record, const KvRoutingNode *current,
                                                KvRoutingNode *next)
{
    if (!m_graph->isMuxNode(next))
        return record;
    const auto &inputs = next->muxInputEdges;
    const bool enteredByInput = std::any_of(inputs.begin(), inputs.end(), [current](const KvRoutingEdge *edge) {
        return edge->from == current || edge->to == current;
    });
    // Counts the edges on the side being entered. A mux with four inputs and one output gives 4
    // when entered by an input, so all those ways share one branch; entered by its output it gives
    // 1, and the branch belongs to this record alone.
    const std::size_t sideCount = enteredByInput ? inputs.size() : next->muxOutputEdges.size();
    if (sideCount >= 2)
        return sharedBranchOf(next, enteredByInput);
    auto &children = enteredByInput ? record->childrenByInput : record->childrenByOutput;
    auto &child = children[next];
    if (!child) {
        child = std::make_unique<KvRoutePathRecord>();
        child->enteredByInput = enteredByInput;
        child->mux = next;
        child->parent = record;
    }
    // The child joins its parent's set, so a node claimed in either is taken for both. After a
    // restart the number is zero again and is renewed here.
    if (!child->nodeSet)
        child->nodeSet = record->nodeSet;
    return child.get();
}

// One branch per mux and side, whichever record enters it. It gets a set of its own and no parent
// yet: expandNext() links it once a way in is actually taken.
KvRoutePathRecord *KvRouteSearch::sharedBranchOf(KvRoutingNode *mux, bool enteredByInput)
{
    auto &branch = m_sharedBranches[{ mux, enteredByInput }];
    if (!branch) {
        branch = std::make_unique<KvRoutePathRecord>();
        branch->enteredByInput = enteredByInput;
        branch->sharedByAllWays = true;
        branch->mux = mux;
    }
    if (!branch->nodeSet)
        branch->nodeSet = ++m_nodeSets;
    return branch.get();
}

// A record counts as within itself, and a null record is within nothing.
bool KvRouteSearch::isWithin(const KvRoutePathRecord *record, const KvRoutePathRecord *ancestor)
{
    for (const KvRoutePathRecord *r = record; r; r = r->parent) {
        if (r == ancestor)
            return true;
    }
    return false;
}

// Stores the target's path and fixes the way through each mux between its ends. The path runs from
// target to source: in T, B, M, A, S the mux M gets A as the way before and B as the way after.
void KvRouteSearch::addReachedTarget(KvRoutingNode *target)
{
    const std::vector<KvRoutingNode *> &path = m_reachedPaths[target] = pathTo(target);
    bool fixedWay = false;
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        if (m_graph->isMuxNode(path[i])) {
            KvRouteSearchScratch::NodeState &way = m_scratch->touch(path[i]->id);
            way.hasWay = true;
            way.wayBefore = path[i + 1];
            way.wayAfter = path[i - 1];
            fixedWay = true;
        }
    }
    // Entries already queued may cross the newly fixed muxes differently, so they are thrown away.
    // A path without such a mux fixes nothing, and the search continues with its heap.
    if (fixedWay)
        restart();
}

// Follows owned children only. Shared branches are no record's children, so restart() collects
// from them separately.
void KvRouteSearch::collectRecords(KvRoutePathRecord &record, std::vector<KvRoutePathRecord *> &records)
{
    records.push_back(&record);
    for (auto &entry : record.childrenByInput)
        collectRecords(*entry.second, records);
    for (auto &entry : record.childrenByOutput)
        collectRecords(*entry.second, records);
}

// Begins again from the source under the fixed ways. The records are kept and reused, because node
// states hold pointers to them; only their set numbers and the shared branches' parents are reset.
void KvRouteSearch::restart()
{
    m_heap.clear();
    std::vector<KvRoutePathRecord *> records;
    collectRecords(m_rootRecord, records);
    for (auto &entry : m_sharedBranches)
        collectRecords(*entry.second, records);
    m_scratch->clearClaims();
    for (KvRoutePathRecord *record : records) {
        record->nodeSet = 0;
        // A shared branch takes the parent of the way that enters it in the new search.
        if (record->sharedByAllWays)
            record->parent = nullptr;
    }
    start();
}

// The cost at the node's latest expansion, its own charge included. Throws for a node that was
// never expanded.
double KvRouteSearch::costOf(const KvRoutingNode *node) const
{
    const KvRouteSearchScratch::NodeState &state = m_scratch->at(node->id);
    if (!state.record)
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return state.cost;
}

// Goes back from the node by pairs of node and record, giving the path with the node first and the
// source last. The record matters because a node reached in several branches has a different
// predecessor in each.
std::vector<KvRoutingNode *> KvRouteSearch::pathTo(KvRoutingNode *node) const
{
    std::vector<KvRoutingNode *> path;
    const KvRoutePathRecord *record = m_scratch->at(node->id).record;
    if (!record)
        throw std::out_of_range("invalid unordered_map<K, T> key");
    for (;;) {
        path.push_back(node);
        // Tested before the lookup, since the source's own step has a null record and would throw
        // below.
        if (node == m_sourceNode)
            return path;
        const auto &steps = m_scratch->at(node->id).predecessors;
        const auto found = std::find_if(steps.begin(), steps.end(),
                                        [record](const auto &known) { return known.first == record; });
        if (found == steps.end() || !found->second.record)
            throw std::out_of_range("invalid unordered_map<K, T> key");
        const KvRouteSearchScratch::Step &step = found->second;
        node = step.node;
        record = step.record;
    }
}

// Joins the targets' paths into one tree. Paths T1, B, S and T2, B, S give S the child B and B the
// children T1 and T2: the second path stops at B, whose way to the source is already there.
KvRoutingTree KvRouteSearch::takeResult(const std::vector<KvRoutingNode *> &targets) const
{
    KvRoutingTree tree;
    std::unordered_set<KvRoutingNode *> inTree;
    for (KvRoutingNode *target : targets) {
        if (inTree.count(target))
            continue;
        // The stored path comes first, as a restart may since have overwritten the steps that
        // pathTo() would follow.
        const auto reached = m_reachedPaths.find(target);
        const std::vector<KvRoutingNode *> path = reached != m_reachedPaths.end() ? reached->second : pathTo(target);
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            tree.children[path[i + 1]].push_back(path[i]);
            if (!inTree.insert(path[i + 1]).second)
                break;
        }
        inTree.insert(target);
        // Creates an empty child list where the target is a leaf, so that each target is a key of
        // the tree.
        tree.children[target];
    }
    tree.sourceNode = m_sourceNode;
    tree.fillResourceChildren();
    return tree;
}

namespace {

// The exact search within maxWork, cut off where work reaches cap; work grows by its work.
KvExactRouteSearch::Result exactSearch(const KvRoutingGraph &graph, const KvRouteRequest &request, std::size_t maxWork,
                                       std::size_t cap, std::size_t &work)
{
    // The subtraction stops at zero. Work may already have passed the cap, and the unsigned
    // difference would otherwise wrap to a huge allowance.
    KvExactRouteSearch exact(graph, request.source, request.direction, request.filter, request.step, request.choice,
                             request.cost, maxWork, cap - std::min(cap, work));
    KvExactRouteSearch::Result result = exact.search(request.ports, request.required);
    work += exact.work();
    return result;
}

// Whether the SAT solver decides the request within its share of maxWork (KvRouteShares), cut off where work
// reaches cap, and then in decided its route, or a null tree that says whether only the required nodes stand in the
// way; work grows by the solver's work.
bool solverDecides(const KvRoutingGraph &graph, const KvRouteRequest &request, std::size_t maxWork, std::size_t cap,
                   std::size_t &work, KvRoutingTree &decided)
{
    const std::size_t share = std::min(maxWork, KvRouteShares::solverForAConnection);
    const std::size_t workBefore = work;
    // The least of the part asked for, what is left of the share and what is left of the cap. With
    // a part of 40, 30 of the share and 50 of the cap left, it gives 30.
    const auto within = [&](std::size_t part) {
        const std::size_t done = work - workBefore;
        return std::min({ part, share - std::min(share, done), cap - std::min(cap, work) });
    };
    if (within(share) == 0)
        return false;
    // What is left of the cap, which no encoding or call of the solver is begun past.
    const auto capLeft = [&]() { return cap - std::min(cap, work); };
    // A route on resources at their base price first (KvRouteShares).
    if (request.cost) {
        // A copy that also refuses nodes priced above their owner's base cost. Its filter refers
        // to the original request, which outlives it.
        KvRouteRequest cheap = request;
        cheap.filter = [&request](const KvRoutingNode *node) {
            return (!request.filter || request.filter(node)) && request.cost(node) <= node->costOwner->baseCost;
        };
        KvRouteSatSearch::Result result
            = KvRouteSatSearch::decide(graph, cheap, within(share / KvRouteShares::solverAtBasePrices), capLeft());
        work += std::size_t(result.work);
        // Only a route found settles anything here. Finding none at base prices says nothing about
        // dearer resources, so the full request is tried next.
        if (result.outcome == KvSearchOutcome::Found) {
            decided = std::move(result.tree);
            return true;
        }
    }
    KvRouteSatSearch::Result result = KvRouteSatSearch::decide(graph, request, within(share), capLeft());
    work += std::size_t(result.work);
    if (result.outcome == KvSearchOutcome::Found) {
        decided = std::move(result.tree);
        return true;
    }
    // Stopped leaves the question open, and the caller goes on with the exact search.
    if (result.outcome != KvSearchOutcome::NoneExists)
        return false;
    // Without a route through the required nodes: whether they are what stands in the way, as the exact search
    // tells by the ports alone.
    decided = KvRoutingTree();
    if (!request.required.empty()) {
        KvRouteRequest portsAlone = request;
        portsAlone.required.clear();
        const KvRouteSatSearch::Result ports = KvRouteSatSearch::decide(graph, portsAlone, within(share), capLeft());
        work += std::size_t(ports.work);
        // Set only when a route to the ports alone was found. If that call was stopped, the flag
        // stays false, though the answer that no route exists still stands.
        decided.requiredOffEveryRoute = ports.outcome == KvSearchOutcome::Found;
    }
    return true;
}

} // namespace

// Returns a tree with a null source when there is no route to give; its flags then tell whether
// the search was cut off or the required nodes stand in the way. Work is added to workDone, which
// may be null.
KvRoutingTree KvRouteSearch::searchRoute(const KvRoutingGraph &graph, const KvRouteRequest &request,
                                         std::size_t *workDone)
{
    // A node the route must take but may not enter (a lock on a switch barred to it) is off every route: known
    // without searching the whole graph up to the bound.
    if (request.filter) {
        for (const KvRoutingNode *node : request.required) {
            if (!request.filter(node)) {
                KvRoutingTree none;
                none.requiredOffEveryRoute = true;
                return none;
            }
        }
    }
    std::vector<KvRoutingNode *> targets = request.required;
    targets.insert(targets.end(), request.ports.begin(), request.ports.end());
    std::size_t quickWork = 0;
    KvRoutingTree quick = quickSearch(graph, request, targets, quickWork);
    if (workDone)
        *workDone += quickWork;
    // A quick search cut off has spent the cap, so nothing is left for the others. One that ran
    // out of entries is no proof: its early targets fixed mux ways that a route may need
    // otherwise, so the search goes on.
    if (quick.searchStoppedAtBound
        || (quick.sourceNode
            && KvRouteCheck::isLegal(graph, quick, request.direction, targets, request.filter, request.step,
                                     request.choice)
            && KvRouteCheck::branchesEndAt(quick, request.ports)))
        return quick;
    // The exact search decides most connections soon; one it leaves open within a share of the bound goes to the
    // SAT solver, and what that leaves open to the exact search again with the rest of the bound. The shares follow
    // from the bound; the cap, less what the quick search took of it, only cuts the search off.
    return searchBeyondQuick(graph, request, targets, request.workCap - std::min(request.workCap, quickWork),
                             workDone);
}

// Runs the exact search, the solver and the exact search again, each on what the earlier ones
// left. The bound sets the size of the shares, and the cap cuts them short.
KvRoutingTree KvRouteSearch::searchBeyondQuick(const KvRoutingGraph &graph, const KvRouteRequest &request,
                                               const std::vector<KvRoutingNode *> &targets, std::size_t cap,
                                               std::size_t *workDone)
{
    std::size_t work = 0;
    const auto legal = [&](const KvRoutingTree &tree) {
        return KvRouteCheck::isLegal(graph, tree, request.direction, targets, request.filter, request.step,
                                     request.choice)
            && KvRouteCheck::branchesEndAt(tree, request.ports);
    };
    const std::size_t bound = request.maxWork;
    const auto within = [&](std::size_t part) { return std::min(part, cap - std::min(cap, work)); };
    KvExactRouteSearch::Result result = exactSearch(
        graph, request,
        within(std::min(bound / KvRouteShares::exactSearchBeforeSolver, KvRouteShares::exactSearchBeforeSolverAtMost)),
        cap, work);
    // Found and NoneExists are final. Just an open result with both bound and cap unspent goes on,
    // which also keeps bound - work from wrapping.
    if (result.outcome == KvSearchOutcome::Stopped && work < bound && work < cap) {
        KvRoutingTree decided;
        if (solverDecides(graph, request, bound - work, cap, work, decided)) {
            if (workDone)
                *workDone += work;
            return decided;
        }
        if (work < bound && work < cap)
            result = exactSearch(graph, request, within(bound - work), cap, work);
    }
    if (workDone)
        *workDone += work;
    // The tree must pass the same check as the quick search's before it is handed out.
    if (result.outcome == KvSearchOutcome::Found && legal(result.tree))
        return std::move(result.tree);
    KvRoutingTree none;
    none.searchStoppedAtBound = result.outcome == KvSearchOutcome::Stopped;
    none.requiredOffEveryRoute = result.requiredOffEveryRoute;
    return none;
}

// True only where it is shown that no route exists. False settles nothing: a route may exist, or
// the work may have run out.
bool KvRouteSearch::walksRefute(const KvRoutingGraph &graph, const KvRouteRequest &request, std::size_t *workDone)
{
    if (request.filter) {
        for (const KvRoutingNode *node : request.required) {
            if (!request.filter(node))
                return true;
        }
    }
    KvExactRouteSearch exact(graph, request.source, request.direction, request.filter, request.step, request.choice,
                             request.cost, std::min(request.maxWork, request.workCap), request.workCap);
    const KvSearchOutcome outcome = exact.settleByWalks(request.ports, request.required);
    if (workDone)
        *workDone += exact.work();
    return outcome == KvSearchOutcome::NoneExists;
}

// Grows one search until every target is reached, nearest first, with each one narrowing what the
// next may use. A target listed twice counts once.
KvRoutingTree KvRouteSearch::quickSearch(const KvRoutingGraph &graph, const KvRouteRequest &request,
                                         const std::vector<KvRoutingNode *> &targets, std::size_t &work)
{
    std::unordered_set<KvRoutingNode *> remaining(targets.begin(), targets.end());
    KvRouteSearch search(graph, request.source, request.direction, request.filter, request.cost);
    search.setStepFilter(request.step);
    search.setChoiceFilter(request.choice);
    while (!remaining.empty()) {
        // A tree with a null source and no stop flag, which searchRoute() takes as a reason to
        // search further, not as a refusal.
        if (!search.hasOpenEntries())
            return KvRoutingTree();
        // Not bounded by the search's bound (it ends when the heap does), but counted, as a run repeats it in every
        // round, and cut off with the search where the cap is spent.
        if (work >= request.workCap) {
            KvRoutingTree cut;
            cut.searchStoppedAtBound = true;
            return cut;
        }
        work += KvRouteShares::quickSearchStep;
        KvRoutingNode *node = search.expandNext();
        // After a restart, nodes are expanded again. Targets already reached are gone from the
        // set, so their paths are not replaced.
        if (remaining.erase(node))
            search.addReachedTarget(node);
    }
    return search.takeResult(targets);
}

// Lists the terminal ports that the port can reach with a matching direction, each with the
// switches on its way. No target is ever fixed, so a single search covers everything until the
// heap is empty.
KvRouteSearch::ReachablePorts KvRouteSearch::reachablePorts(const KvRoutingGraph &graph, const KvFitChipPort *port,
                                                            const QString &pattern)
{
    KvRoutingNode *source = graph.nodeOf(port);
    std::vector<QRegularExpression> patterns;
    if (!pattern.isEmpty())
        patterns.push_back(compiledPattern(pattern));
    KvRouteSearch search(
        graph, source, int(port->direction), KvRoutingNets::nodeFilter(graph.name(), patterns),
        [](const KvRoutingNode *node) { return node->resource && node->resource->switchWeight() ? 1.0 : 0.0; });
    // The source is expanded before the loop, so that its own port is not tested as a reached one.
    search.expandNext();
    ReachablePorts reached;
    const auto &terminals = graph.terminalPorts();
    while (search.hasOpenEntries()) {
        const KvRoutingNode *node = search.expandNext();
        const KvFitChipPort *reachedPort = node->port;
        if (!reachedPort || !terminals.count(reachedPort) || !compatible(port->direction, reachedPort->direction))
            continue;
        // The cost is read right after the expansion, before a later one of the same node replaces
        // it. It is a sum of ones and zeros, so rounding just turns it into an integer.
        reached.emplace(reachedPort, std::int32_t(std::lround(search.costOf(node))));
    }
    return reached;
}

} // namespace orvia::config_toolkit::fitter::router
