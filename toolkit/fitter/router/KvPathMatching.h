#pragma once

#include "toolkit/fitter/router/KvSearchOutcome.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingGraph;
class KvRoutingNode;
struct KvRoutingEdge;

// Paths that cross every non-fixed mux from one side to the other, decided as a perfect matching (Edmonds' algorithm,
// Boost.Graph) of a graph made for the question. A path passes a node by two of its edges, and at a non-fixed mux the
// two must lie on its two sides: at each node the edges fall into classes (a mux's inputs, its outputs, and every
// other edge a class of its own), and a path enters and leaves a node by edges of different classes. Each edge
// becomes two vertices joined to each other (the edge unused) or each to a vertex of its class at its node (the edge
// used); the vertices of a node's classes are matched among themselves, to absorbers that leave exactly two (one at
// an end of the path) for used edges of two classes, or, where the path may pass the node or not, to each other.
// So the matchings that match every vertex are the paths from the start to an end, with cycles beside them that pass
// no end, and a node that must be passed lies on the path or on one of those cycles. With no node to pass, the path
// alone is an answer; a node on a cycle is not passed.
//
// The graph it answers for is larger than the legal routes: edges are taken either way, a path may come back into a
// cost-owner group it has left, and the crossings of a mux with several select fields are not filtered. So no
// matching means no legal route, and a path it gives must still be checked against the rules.
//
// The matched graph is made once for the routing graph, and each question switches its vertices and edges on and
// off, so that the matching of the last question, where it still holds, is where the next one starts: a question
// that differs from the last by a few nodes costs a few augmenting paths.
class KvPathMatching
{
public:
    struct Question
    {
        const KvRoutingNode *start = nullptr;
        // The edges the path may leave the start by.
        std::vector<const KvRoutingEdge *> startEdges;
        // The path ends at one of these, each one of the possible ends the matching was made with.
        std::vector<const KvRoutingNode *> ends;
        // Nodes the path must pass, neither the start nor an end.
        std::vector<const KvRoutingNode *> through;
        // Whether the path may pass the node (the ends and the nodes to pass among them); the start is taken either
        // way.
        std::function<bool(const KvRoutingNode *)> usable;
        // Whether the path may cross the edge between two usable nodes, taken either way.
        std::function<bool(const KvRoutingNode *, const KvRoutingNode *)> mayCross;
    };

    // possibleEnds: the nodes questions may end at.
    KvPathMatching(const KvRoutingGraph &graph, const std::vector<const KvRoutingNode *> &possibleEnds);
    KvPathMatching(const KvPathMatching &) = delete;
    KvPathMatching &operator=(const KvPathMatching &) = delete;
    ~KvPathMatching();

    // Whether the node is one of the possible ends.
    bool mayEndAt(const KvRoutingNode *node) const;
    // Found where the matching exists, and then path holds the nodes from the start to the end it reaches; NoneExists
    // where it does not. work grows by the vertices and edges looked at; a round of the matching that would take it
    // past workCap is not begun (Stopped), which only cuts the matching off.
    KvSearchOutcome findPath(const Question &question, std::vector<const KvRoutingNode *> &path, std::size_t &work,
                             std::size_t workCap = SIZE_MAX);

    // The first step of a path from the start that breaks a rule of the caller (1: the step onto path[1]), or 0 when
    // the path keeps them all. A rule may depend only on the path up to the step it judges.
    using BrokenStep = std::function<std::size_t(const std::vector<const KvRoutingNode *> &)>;
    // A path that passes every node of the question itself and keeps the caller's rules: Found (in path), NoneExists
    // when none does, Stopped when work would pass maxWork first, or a round of a matching would pass workCap. Where a
    // matching leaves a node to pass on a cycle apart from the path, or its path breaks a rule, every path wanted lacks
    // one of that cycle's edges, or one of the edges up to the broken step; so the search branches on which edge is the
    // first it lacks (the ones before it kept), each branch a matching with the edges barred and kept, started from the
    // matching before it.
    KvSearchOutcome findPassingPath(const Question &question, const BrokenStep &brokenStep,
                                    std::vector<const KvRoutingNode *> &path, std::size_t &work, std::size_t maxWork,
                                    std::size_t workCap = SIZE_MAX);

private:
    class Gadgets;
    std::unique_ptr<Gadgets> m_gadgets;
};

} // namespace orvia::config_toolkit::fitter::router
