#include "toolkit/fitter/router/KvRouteSearch.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvia::config_toolkit::fitter::router {

using fitlib::KvFitChipPort;
using fitlib::KvFitDirection;

namespace {

constexpr int kInput = int(KvFitDirection::INPUT);
constexpr int kOutput = int(KvFitDirection::OUTPUT);

// The node across the edge in the search direction, and the direction from there on; null when the edge cannot be
// crossed that way.
std::pair<KvRoutingNode *, int> cross(const KvRoutingEdge &edge, const KvRoutingNode *current, int direction)
{
    if (!edge.directed)
        return { edge.from == current ? edge.to : edge.from, direction };
    if (direction == kOutput)
        return { edge.to == current ? nullptr : edge.to, kOutput };
    if (direction == kInput)
        return { edge.from == current ? nullptr : edge.from, kInput };
    if (edge.from == current)
        return { edge.to, kOutput };
    return { edge.from, kInput };
}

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

KvRouteSearch::KvRouteSearch(const KvRoutingGraph &graph, KvRoutingNode *source, int direction, Filter filter,
                             Cost cost)
    : m_graph(&graph)
    , m_sourceNode(source)
    , m_direction(direction)
    , m_filter(std::move(filter))
    , m_cost(std::move(cost))
{
    start();
}

void KvRouteSearch::start()
{
    push({ m_sourceNode, nullptr, m_direction, &m_rootRecord, nullptr, 0.0 });
    m_rootRecord.nodes = std::make_shared<KvRoutePathRecord::NodeSet>();
    m_rootRecord.nodes->insert(m_sourceNode);
    m_rootRecord.groupMembers[m_sourceNode->costOwner].insert(m_sourceNode);
}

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
        const std::size_t child = (right < size && !(m_heap[left].cost < m_heap[right].cost)) ? right : left;
        m_heap[hole] = m_heap[child];
        hole = child;
    }
    siftUp(hole, last);
    return top;
}

KvRoutingNode *KvRouteSearch::expandNext()
{
    const KvRouteSearchEntry entry = pop();
    KvRoutePathRecord *branch = entry.pathRecord;
    if (branch->sharedByAllWays && entry.node == branch->mux) {
        // A later way into a shared branch may come from below it; taking that way would make the branch its own
        // ancestor.
        if (isWithin(entry.predecessorRecord, branch))
            return entry.node;
        branch->parent = entry.predecessorRecord;
    }
    m_recordOfNode[entry.node] = branch;
    m_costOfNode[entry.node] = entry.cost;
    branch->predecessors[entry.node] = { entry.predecessor, entry.predecessorRecord };

    for (const KvRoutingGraph::EdgeList *edges : m_graph->edgesOf(entry.node, entry.predecessor)) {
        for (const KvRoutingEdge *edge : *edges) {
            const auto [next, direction] = cross(*edge, entry.node, entry.direction);
            if (!next || !canEnter(entry.node, entry.pathRecord, next))
                continue;
            KvRoutePathRecord *record = pathRecordFor(entry.pathRecord, entry.node, next);
            record->nodes->insert(next);
            auto &members = record->groupMembers[next->costOwner];
            members.insert(next);
            const double step = members.size() == 1 ? m_cost(next) : 0.0;
            push({ next, entry.node, direction, record, branch, entry.cost + step });
        }
    }
    return entry.node;
}

bool KvRouteSearch::canEnter(const KvRoutingNode *current, const KvRoutePathRecord *record,
                             const KvRoutingNode *next) const
{
    for (const KvRoutePathRecord *r = record; r; r = r->parent) {
        if (!r->nodes)
            throw std::out_of_range("invalid unordered_map<K, T> key");
        if (r->nodes->count(next))
            return false;
    }
    for (const KvRoutePathRecord *r = record; r; r = r->parent) {
        const auto group = r->groupMembers.find(next->costOwner);
        if (group != r->groupMembers.end()) {
            if (!group->second.count(current))
                return false;
            break;
        }
    }
    if (!m_filter(next))
        return false;
    const auto selected = m_muxSelections.find(current);
    if (selected != m_muxSelections.end()) {
        if (selected->second.second != next)
            return false;
    } else {
        const auto way = m_muxSelections.find(next);
        if (way != m_muxSelections.end() && way->second.first != current)
            return false;
    }
    return next->costOwner->enabled;
}

KvRoutePathRecord *KvRouteSearch::pathRecordFor(KvRoutePathRecord *record, const KvRoutingNode *current,
                                                KvRoutingNode *next)
{
    if (!m_graph->isMuxNode(next))
        return record;
    const auto &inputs = next->muxInputEdges;
    const bool enteredByInput = std::any_of(inputs.begin(), inputs.end(), [current](const KvRoutingEdge *edge) {
        return edge->from == current || edge->to == current;
    });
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
    if (!child->nodes)
        child->nodes = record->nodes;
    return child.get();
}

KvRoutePathRecord *KvRouteSearch::sharedBranchOf(KvRoutingNode *mux, bool enteredByInput)
{
    auto &branch = m_sharedBranches[{ mux, enteredByInput }];
    if (!branch) {
        branch = std::make_unique<KvRoutePathRecord>();
        branch->enteredByInput = enteredByInput;
        branch->sharedByAllWays = true;
        branch->mux = mux;
    }
    if (!branch->nodes)
        branch->nodes = std::make_shared<KvRoutePathRecord::NodeSet>();
    return branch.get();
}

bool KvRouteSearch::isWithin(const KvRoutePathRecord *record, const KvRoutePathRecord *ancestor)
{
    for (const KvRoutePathRecord *r = record; r; r = r->parent) {
        if (r == ancestor)
            return true;
    }
    return false;
}

void KvRouteSearch::addReachedTarget(KvRoutingNode *target)
{
    const std::vector<KvRoutingNode *> path = pathTo(target);
    bool fixedWay = false;
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        if (m_graph->isMuxNode(path[i])) {
            m_muxSelections[path[i]] = { path[i + 1], path[i - 1] };
            fixedWay = true;
        }
    }
    if (fixedWay)
        restart();
}

void KvRouteSearch::collectRecords(KvRoutePathRecord &record, std::vector<KvRoutePathRecord *> &records)
{
    records.push_back(&record);
    for (auto &entry : record.childrenByInput)
        collectRecords(*entry.second, records);
    for (auto &entry : record.childrenByOutput)
        collectRecords(*entry.second, records);
}

void KvRouteSearch::restart()
{
    m_heap.clear();
    std::vector<KvRoutePathRecord *> records;
    collectRecords(m_rootRecord, records);
    for (auto &entry : m_sharedBranches)
        collectRecords(*entry.second, records);
    for (KvRoutePathRecord *record : records) {
        record->nodes.reset();
        record->groupMembers.clear();
        // A shared branch takes the parent of the way that enters it in the new search.
        if (record->sharedByAllWays)
            record->parent = nullptr;
    }
    start();
}

std::vector<KvRoutingNode *> KvRouteSearch::pathTo(KvRoutingNode *node) const
{
    std::vector<KvRoutingNode *> path;
    const KvRoutePathRecord *record = m_recordOfNode.at(node);
    for (;;) {
        path.push_back(node);
        if (node == m_sourceNode)
            return path;
        const KvRoutePathRecord::Step &step = record->predecessors.at(node);
        if (!step.record)
            throw std::out_of_range("invalid unordered_map<K, T> key");
        node = step.node;
        record = step.record;
    }
}

KvRoutingTree KvRouteSearch::takeResult(const std::vector<KvRoutingNode *> &targets) const
{
    KvRoutingTree tree;
    std::unordered_set<KvRoutingNode *> inTree;
    for (KvRoutingNode *target : targets) {
        if (inTree.count(target))
            continue;
        const std::vector<KvRoutingNode *> path = pathTo(target);
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            tree.children[path[i + 1]].push_back(path[i]);
            if (!inTree.insert(path[i + 1]).second)
                break;
        }
        inTree.insert(target);
        tree.children[target];
    }
    tree.sourceNode = m_sourceNode;
    for (const auto &[node, followers] : tree.children) {
        auto &resources = tree.resourceChildren[node->resource];
        for (const KvRoutingNode *follower : followers)
            resources.push_back(follower->resource);
    }
    return tree;
}

KvRoutingTree KvRouteSearch::searchRoute(const KvRoutingGraph &graph, KvRoutingNode *source, int direction,
                                         const std::vector<KvRoutingNode *> &targets, Filter filter, Cost cost)
{
    std::unordered_set<KvRoutingNode *> remaining(targets.begin(), targets.end());
    KvRouteSearch search(graph, source, direction, std::move(filter), std::move(cost));
    while (!remaining.empty()) {
        if (!search.hasOpenEntries())
            return KvRoutingTree();
        KvRoutingNode *node = search.expandNext();
        if (remaining.erase(node))
            search.addReachedTarget(node);
    }
    return search.takeResult(targets);
}

KvRouteSearch::ReachablePorts KvRouteSearch::reachablePorts(const KvRoutingGraph &graph, const KvFitChipPort *port,
                                                            const QString &pattern)
{
    KvRoutingNode *source = graph.nodeOf(port);
    std::vector<QRegularExpression> patterns;
    if (!pattern.isEmpty())
        patterns.emplace_back(pattern);
    const QString &graphName = graph.name();
    KvRouteSearch search(
        graph, source, int(port->direction),
        [&](const KvRoutingNode *node) { return KvRoutingNets::isNodeAllowedForNet(graphName, patterns, node); },
        [](const KvRoutingNode *node) { return node->resource && node->resource->switchWeight() ? 1.0 : 0.0; });
    search.expandNext();
    ReachablePorts reached;
    const auto &terminals = graph.terminalPorts();
    while (search.hasOpenEntries()) {
        const KvRoutingNode *node = search.expandNext();
        const auto *reachedPort = dynamic_cast<const KvFitChipPort *>(node->resource);
        if (!reachedPort || !terminals.count(reachedPort) || !compatible(port->direction, reachedPort->direction))
            continue;
        reached.emplace(reachedPort, std::int32_t(std::lround(search.costOf(node))));
    }
    return reached;
}

std::unordered_map<const KvFitChipPort *, KvRouteSearch::ReachablePorts>
KvRouteSearch::reachablePortsOfAll(const KvRoutingGraph &graph)
{
    std::unordered_map<const KvFitChipPort *, ReachablePorts> all;
    for (const KvFitChipPort *port : graph.terminalPorts())
        all.emplace(port, reachablePorts(graph, port, QString()));
    return all;
}

} // namespace orvia::config_toolkit::fitter::router
