#pragma once

#include "toolkit/fitter/router/KvRoutingTree.h"

#include <functional>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingGraph;
class KvRoutingNode;

// A route that keeps a connection's locked resources on its way: a tree from the source whose branches end only at
// the connection's ports, with every locked node inside it. The route search takes locked nodes as targets of their
// own and may reach one on a branch that leads nowhere else; this search goes from the source to the nearest locked
// node not yet passed, from there to the next, and from the last one on to the ports, each leg keeping off the nodes
// and the groups of joined nodes that the legs before it used. What it finds is checked as every route is.
class KvLockedRouteSearch
{
public:
    using Filter = std::function<bool(const KvRoutingNode *)>;
    using Cost = std::function<double(const KvRoutingNode *)>;

    // The route, or a tree with a null source when the legs find none.
    static KvRoutingTree searchRoute(const KvRoutingGraph &graph, KvRoutingNode *source, int direction,
                                     const std::vector<KvRoutingNode *> &locked,
                                     const std::vector<KvRoutingNode *> &ports, const Filter &filter,
                                     const Cost &cost);
};

} // namespace orvia::config_toolkit::fitter::router
