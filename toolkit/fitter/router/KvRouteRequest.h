#pragma once

#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteShares.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingNode;

// What one connection asks of a route search: a tree from the source through every port, whose branches end at
// ports, holding every required node, keeping to the filters. The SAT solvers and their states read it without the
// route search (KvRouteSearch) that calls them.
struct KvRouteRequest
{
    using Filter = std::function<bool(const KvRoutingNode *)>;
    using Cost = std::function<double(const KvRoutingNode *)>;
    // Whether a route may step from the first node to the second; empty: every step the graph has.
    using StepFilter = std::function<bool(const KvRoutingNode *, const KvRoutingNode *)>;

    KvRoutingNode *source = nullptr;
    int direction = 0;
    std::vector<KvRoutingNode *> ports;
    std::vector<KvRoutingNode *> required;
    Filter filter;
    StepFilter step;
    // Crossings of muxes with several select fields, judged as a whole; empty: every crossing.
    KvMuxSelection::ChoiceFilter choice;
    Cost cost;
    // The search's bound, which shapes what it does (the work of each stage of it), and the most work it may do in
    // all, which only cuts it off: what a run has left.
    std::size_t maxWork = KvRouteShares::searchBound;
    std::size_t workCap = std::numeric_limits<std::size_t>::max();
};

} // namespace orvia::config_toolkit::fitter::router
