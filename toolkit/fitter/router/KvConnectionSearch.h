#pragma once

#include "toolkit/fitter/router/KvRouteRequest.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvMuxSelection;
class KvRoutingGraph;

// The search of one connection's route on the route search (KvRouteSearch), and the orders in which the router
// searches the connections of a net and the nets of a set: by where they lie in the graph, so that what the searches
// come to does not depend on the order in which the caller lists them.
class KvConnectionSearch
{
public:
    // What the connection asks of the route search (required resources in name order, then its ports), keeping to
    // the selection, within the bound, priced at the present congestion (KvCongestion). The connection must outlive
    // the request.
    static KvRouteRequest connectionRequest(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                                            const KvMuxSelection &selection, std::size_t maxWorkUnits,
                                            std::size_t workCap = std::numeric_limits<std::size_t>::max());
    // The connection's route: a tree from its source whose branches end only at its ports, passing every locked
    // resource and keeping to the selection; a null source when there is none. The search's stages follow from
    // maxWorkUnits, and workCap cuts it off (KvRouteRequest). workDone grows by the search's work.
    static KvRoutingTree findConnectionPath(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                                            const KvMuxSelection &selection, std::size_t maxWorkUnits,
                                            std::size_t *workDone = nullptr,
                                            std::size_t workCap = std::numeric_limits<std::size_t>::max());
    // Required resources in name order, so that the search meets its targets in the same order on every run.
    static std::vector<const fitlib::KvFitChipRoutingResource *> orderedRequired(const KvRoutingConnection &connection);
    // The order in which the net's connections are searched: those with locked resources first, then by where they
    // lie in the graph (the cost owners of their source, targets and locked resources).
    static std::vector<std::size_t> searchOrder(const KvRoutingGraph &graph, const KvRoutingNet &net);
    // The nets in the order of where their connections lie.
    static std::vector<const KvRoutingNet *> placeOrder(const KvRoutingGraph &graph,
                                                        const std::vector<KvRoutingNet> &nets);
};

} // namespace orvia::config_toolkit::fitter::router
