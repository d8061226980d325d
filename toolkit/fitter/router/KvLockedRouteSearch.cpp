#include "toolkit/fitter/router/KvLockedRouteSearch.h"

#include "toolkit/fitter/router/KvRouteCheck.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>
#include <unordered_set>

namespace orvia::config_toolkit::fitter::router {

namespace {

// The way from the source as far as the legs have gone, with what a later leg must keep off.
class Way
{
public:
    Way(const KvRoutingGraph &graph, KvRoutingNode *source, int direction)
        : m_graph(graph)
        , m_nodes { source }
        , m_direction(direction)
    {
        m_used.insert(source);
        m_usedOwners.insert(source->costOwner);
    }

    KvRoutingNode *end() const { return m_nodes.back(); }
    int direction() const { return m_direction; }
    const std::vector<KvRoutingNode *> &nodes() const { return m_nodes; }
    bool holds(const KvRoutingNode *node) const { return m_used.count(node) != 0; }

    // A leg may enter a node the way has not passed, of a group the way has not left (it may go on inside the group
    // it ends in).
    bool admits(const KvRoutingNode *node) const
    {
        return !m_used.count(node) && (node->costOwner == end()->costOwner || !m_usedOwners.count(node->costOwner));
    }

    // Goes on along the leg, given from its end back to the way's end.
    void extend(const std::vector<KvRoutingNode *> &legBackwards)
    {
        for (auto step = legBackwards.rbegin() + 1; step != legBackwards.rend(); ++step) {
            m_direction = directionInto(*step);
            m_nodes.push_back(*step);
            m_used.insert(*step);
            m_usedOwners.insert((*step)->costOwner);
        }
    }

private:
    // The search direction on arriving at next from the way's end.
    int directionInto(const KvRoutingNode *next) const
    {
        const KvRoutingNode *node = m_nodes.back();
        const KvRoutingNode *previous = m_nodes.size() > 1 ? m_nodes[m_nodes.size() - 2] : nullptr;
        for (const KvRoutingGraph::EdgeList *edges : m_graph.edgesOf(node, previous)) {
            for (const KvRoutingEdge *edge : *edges) {
                const auto [reached, direction] = KvRouteSearch::crossEdge(*edge, node, m_direction);
                if (reached == next)
                    return direction;
            }
        }
        return m_direction;
    }

    const KvRoutingGraph &m_graph;
    std::vector<KvRoutingNode *> m_nodes;
    int m_direction;
    std::unordered_set<const KvRoutingNode *> m_used;
    std::unordered_set<const KvRoutingNode *> m_usedOwners;
};

// The path from the way's end to the cheapest of the wanted nodes it reaches, that node first; empty when none.
std::vector<KvRoutingNode *> legToNearest(const KvRoutingGraph &graph, const Way &way,
                                          const std::unordered_set<const KvRoutingNode *> &wanted,
                                          const KvLockedRouteSearch::Filter &filter,
                                          const KvLockedRouteSearch::Cost &cost)
{
    KvRouteSearch search(
        graph, way.end(), way.direction(), [&](const KvRoutingNode *node) { return way.admits(node) && filter(node); },
        cost);
    while (search.hasOpenEntries()) {
        KvRoutingNode *node = search.expandNext();
        if (wanted.count(node))
            return search.pathTo(node);
    }
    return {};
}

void fillResourceChildren(KvRoutingTree &tree)
{
    for (const auto &[node, followers] : tree.children) {
        auto &resources = tree.resourceChildren[node->resource];
        for (const KvRoutingNode *follower : followers)
            resources.push_back(follower->resource);
    }
}

// The way so far with the tree of the last leg hanging from its end.
KvRoutingTree joined(const Way &way, const KvRoutingTree &lastLeg)
{
    KvRoutingTree tree;
    const std::vector<KvRoutingNode *> &nodes = way.nodes();
    tree.sourceNode = nodes.front();
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
        tree.children[nodes[i]] = { nodes[i + 1] };
    tree.children.insert(lastLeg.children.begin(), lastLeg.children.end());
    tree.children[way.end()];
    fillResourceChildren(tree);
    return tree;
}

} // namespace

KvRoutingTree KvLockedRouteSearch::searchRoute(const KvRoutingGraph &graph, KvRoutingNode *source, int direction,
                                               const std::vector<KvRoutingNode *> &locked,
                                               const std::vector<KvRoutingNode *> &ports, const Filter &filter,
                                               const Cost &cost)
{
    Way way(graph, source, direction);
    std::unordered_set<const KvRoutingNode *> remaining(locked.begin(), locked.end());
    remaining.erase(source);
    while (!remaining.empty()) {
        const std::vector<KvRoutingNode *> leg = legToNearest(graph, way, remaining, filter, cost);
        if (leg.empty())
            return KvRoutingTree();
        way.extend(leg);
        for (const KvRoutingNode *node : leg)
            remaining.erase(node);
    }

    std::vector<KvRoutingNode *> portsAhead;
    std::copy_if(ports.begin(), ports.end(), std::back_inserter(portsAhead),
                 [&way](const KvRoutingNode *port) { return !way.holds(port); });
    KvRoutingTree lastLeg;
    if (!portsAhead.empty()) {
        lastLeg = KvRouteSearch::searchRoute(
            graph, way.end(), way.direction(), portsAhead,
            [&](const KvRoutingNode *node) { return way.admits(node) && filter(node); }, cost);
        if (!lastLeg.sourceNode)
            return KvRoutingTree();
    }

    KvRoutingTree tree = joined(way, lastLeg);
    std::vector<KvRoutingNode *> targets = locked;
    targets.insert(targets.end(), ports.begin(), ports.end());
    if (!KvRouteCheck::isLegal(graph, tree, direction, targets, filter) || !KvRouteCheck::branchesEndAt(tree, ports))
        return KvRoutingTree();
    return tree;
}

} // namespace orvia::config_toolkit::fitter::router
