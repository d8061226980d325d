#pragma once

#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <functional>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingGraph;
class KvRoutingNode;

// Whether a route found by the search may be used: a tree from the source through every target, each path from the
// source crossing only edges of the graph in the search direction, a non-fixed mux from one side to the other and to
// a single node after it, visiting no cost-owner group again once it has left it, and entering only nodes that pass
// the filter and whose cost owner is enabled, by steps that pass the step filter and crossings of muxes with several
// select fields that pass the choice filter. Every leaf is a target.
class KvRouteCheck
{
public:
    using Filter = std::function<bool(const KvRoutingNode *)>;
    // Whether a route may step from the first node to the second; empty: every step the graph has.
    using StepFilter = std::function<bool(const KvRoutingNode *, const KvRoutingNode *)>;

    static bool isLegal(const KvRoutingGraph &graph, const KvRoutingTree &tree, int direction,
                        const std::vector<KvRoutingNode *> &targets, const Filter &filter,
                        const StepFilter &step = StepFilter(),
                        const KvMuxSelection::ChoiceFilter &choice = KvMuxSelection::ChoiceFilter());
    // Whether every branch of the tree ends at one of the ends. A connection's route ends only at its ports: a
    // locked resource that ends a branch is on no way to them, and keeping it would close a switch nothing uses.
    static bool branchesEndAt(const KvRoutingTree &tree, const std::vector<KvRoutingNode *> &ends);
};

} // namespace orvia::config_toolkit::fitter::router
