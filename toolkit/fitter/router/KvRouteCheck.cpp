/*
 * Judges a finished route tree in two passes. The first looks only at the children lists and
 * accepts a single tree from the source through the targets; the second walks that tree
 * recursively against the graph, the filters and the cost-owner groups. The order matters: the
 * walk looks up each node's list without a test and ends only because the first pass has ruled out
 * missing lists and cycles. Along the walk, one vector serves as a stack of the cost owners the
 * current path has left.
 */
#include "toolkit/fitter/router/KvRouteCheck.h"

#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace orvia::config_toolkit::fitter::router {

namespace {

using Children = std::unordered_map<KvRoutingNode *, std::vector<KvRoutingNode *>>;

// Whether the children lists form one tree hanging from the source whose leaves are all targets.
bool isTreeThroughTargets(const KvRoutingTree &tree, const std::vector<KvRoutingNode *> &targets)
{
    const Children &children = tree.children;
    if (!children.count(tree.sourceNode))
        return false;
    std::unordered_set<const KvRoutingNode *> reached { tree.sourceNode };
    std::vector<KvRoutingNode *> open { tree.sourceNode };
    while (!open.empty()) {
        KvRoutingNode *node = open.back();
        open.pop_back();
        const auto followers = children.find(node);
        // A leaf needs an entry too, with an empty list; a follower without one makes the tree
        // malformed.
        if (followers == children.end())
            return false;
        for (KvRoutingNode *follower : followers->second) {
            // A node met twice has two parents or closes a cycle. With source to a and b, and both
            // leading to c, the second arrival at c is refused.
            if (!reached.insert(follower).second)
                return false;
            open.push_back(follower);
        }
    }
    // Each node reached has an entry by now, so equal counts mean the same nodes; a surplus entry
    // belongs to a piece the source does not reach.
    if (reached.size() != children.size())
        return false;
    const bool reachesTargets
        = std::all_of(targets.begin(), targets.end(), [&](const KvRoutingNode *t) { return reached.count(t) != 0; });
    return reachesTargets && KvRouteCheck::branchesEndAt(tree, targets);
}

// Walks the tree from the source along the search's rules.
class TreeWalk
{
public:
    // Keeps references only, so the graph, the children and the filters must outlive the walk.
    TreeWalk(const KvRoutingGraph &graph, const Children &children, const KvRouteCheck::Filter &filter,
             const KvRouteCheck::StepFilter &step, const KvMuxSelection::ChoiceFilter &choice)
        : m_graph(graph)
        , m_children(children)
        , m_filter(filter)
        , m_step(step)
        , m_choice(choice)
    {
    }

    // Whether the subtree below node, reached from previous moving in direction, keeps the rules; left holds the
    // cost owners the path to node has left behind.
    bool holds(KvRoutingNode *node, const KvRoutingNode *previous, int direction,
               std::vector<const KvRoutingNode *> &left) const
    {
        const std::vector<KvRoutingNode *> &followers = m_children.at(node);
        if (m_graph.isMuxNode(node) && followers.size() > 1)
            return false;
        for (KvRoutingNode *follower : followers) {
            if (!canStep(node, follower, left) || !canCross(previous, node, follower))
                return false;
            const bool leaves = follower->costOwner != node->costOwner;
            // For a path through owners A, B and A again, the step to B pushes A, and the step
            // back finds A in the list and is refused.
            if (leaves)
                left.push_back(node->costOwner);
            const bool ok = anyCrossingHolds(node, previous, direction, follower, left);
            // Undone before the result is looked at, so that the next follower starts with the
            // owners left on the way to node and none from its sibling's branch.
            if (leaves)
                left.pop_back();
            if (!ok)
                return false;
        }
        return true;
    }

private:
    // Across a mux with several select fields, the crossing as a whole.
    bool canCross(const KvRoutingNode *previous, const KvRoutingNode *node, const KvRoutingNode *follower) const
    {
        // The source has no previous node, so nothing is crossed there and the choice filter is
        // not asked.
        if (!m_choice || !node->hasSeveralSelectFields || !previous)
            return true;
        const KvMuxSelection::Choice crossing = KvMuxSelection::crossingOf(previous, node, follower);
        return !crossing.mux || m_choice(crossing);
    }

    bool canStep(const KvRoutingNode *node, const KvRoutingNode *follower,
                 const std::vector<const KvRoutingNode *> &left) const
    {
        // The node filter is called without a test for being empty, so the caller must supply one,
        // while an empty step filter allows each step. Only followers are tested here, never the
        // source itself.
        if (!m_filter(follower) || !follower->costOwner->enabled || (m_step && !m_step(node, follower)))
            return false;
        return follower->costOwner == node->costOwner
            || std::find(left.begin(), left.end(), follower->costOwner) == left.end();
    }

    // Some edge of the graph leads from node to follower in the search direction, and the subtree holds from there.
    bool anyCrossingHolds(KvRoutingNode *node, const KvRoutingNode *previous, int direction, KvRoutingNode *follower,
                          std::vector<const KvRoutingNode *> &left) const
    {
        // Several edges may join the same two nodes and hand on different directions, which decide
        // what may follow. So a failure below one edge is not final: the subtree is walked again
        // for the next edge, and one success is enough.
        for (const KvRoutingGraph::EdgeList *edges : m_graph.edgesOf(node, previous)) {
            for (const KvRoutingEdge *edge : *edges) {
                if (edge->from != follower && edge->to != follower)
                    continue;
                const auto [next, nextDirection] = edge->crossFrom(node, direction);
                // Touching the follower is not enough: crossing the edge from node in the current
                // direction must also arrive there.
                if (next == follower && holds(follower, node, nextDirection, left))
                    return true;
            }
        }
        return false;
    }

    const KvRoutingGraph &m_graph;
    const Children &m_children;
    const KvRouteCheck::Filter &m_filter;
    const KvRouteCheck::StepFilter &m_step;
    const KvMuxSelection::ChoiceFilter &m_choice;
};

} // namespace

bool KvRouteCheck::branchesEndAt(const KvRoutingTree &tree, const std::vector<KvRoutingNode *> &ends)
{
    const std::unordered_set<const KvRoutingNode *> allowed(ends.begin(), ends.end());
    // Only entries with an empty list are judged. An end in the middle of a branch is fine, an end
    // missing from the tree goes unnoticed, and a tree without entries passes.
    return std::all_of(tree.children.begin(), tree.children.end(), [&](const auto &entry) {
        return !entry.second.empty() || allowed.count(entry.first) != 0;
    });
}

bool KvRouteCheck::isLegal(const KvRoutingGraph &graph, const KvRoutingTree &tree, int direction,
                           const std::vector<KvRoutingNode *> &targets, const Filter &filter, const StepFilter &step,
                           const KvMuxSelection::ChoiceFilter &choice)
{
    // Stops here on a null source or a wrong shape, before the walk can meet a node without a
    // list.
    if (!tree.sourceNode || !isTreeThroughTargets(tree, targets))
        return false;
    std::vector<const KvRoutingNode *> left;
    return TreeWalk(graph, tree.children, filter, step, choice).holds(tree.sourceNode, nullptr, direction, left);
}

} // namespace orvia::config_toolkit::fitter::router
