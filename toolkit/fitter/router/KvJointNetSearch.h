#pragma once

#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <cstddef>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvMuxSelection;
class KvRoutingGraph;

// Routes the connections of one net together, so that every non-fixed mux the net crosses takes one input. The
// connections are searched in order, each keeping to the inputs taken before it. Where a later one finds nothing,
// the search goes back: a route found for a connection took some inputs the selection left open; either the net
// keeps all of them, or it keeps the first few and bars the next one, in which case that connection is searched
// again. These cases cover every routing of the net, so the net is refused only when no connection's search finds
// a route within them, or the work bound is reached.
class KvJointNetSearch
{
public:
    enum class Outcome { Routed, NoRoute, StoppedAtBound };

    KvJointNetSearch(const KvRoutingGraph &graph, const KvRoutingNet &net, std::size_t maxWork);

    Outcome search();
    // The route of each connection, in the net's order, once routed.
    const std::vector<KvRoutingTree> &routes() const { return m_routes; }
    // The number of connection searches run.
    int searches() const { return m_searches; }

private:
    bool routeFrom(std::size_t index, const KvMuxSelection &selection);
    bool spent() const { return m_work >= m_maxWork; }

    const KvRoutingGraph &m_graph;
    const KvRoutingNet &m_net;
    std::size_t m_maxWork;
    std::size_t m_work = 0;
    bool m_stopped = false;
    int m_searches = 0;
    std::vector<KvRoutingTree> m_routes;
};

} // namespace orvia::config_toolkit::fitter::router
