#pragma once

#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

// What the searches of a routing run found, kept for its later rounds: the routes full searches found for each
// connection, which later rounds take again instead of searching once more.
class KvRouteCache
{
public:
    // The routes full searches found for a connection in this run, how many full searches it had, and the rounds
    // that asked for a route since the latest.
    struct Found
    {
        std::vector<KvRoutingTree> routes;
        int searches = 0;
        int reusesSinceSearch = 0;
    };

    Found &foundFor(const KvRoutingConnection *connection) { return m_found[connection]; }

private:
    std::unordered_map<const KvRoutingConnection *, Found> m_found;
};

} // namespace orvia::config_toolkit::fitter::router
