#pragma once

#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

// What the searches of a routing run found, kept for its later rounds: the routes full searches found for each
// connection, which later rounds take again instead of searching once more; and what a connection's full search on its
// own came to in the first round, where every node is at its base price, so that it is the same search each time.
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

    // The connection's full search on its own at base prices, where it came to an end (a route or none); null where
    // it was not made or was cut short.
    const KvRoutingTree *searchedAtBasePrices(const KvRoutingConnection *connection) const
    {
        const auto found = m_atBasePrices.find(connection);
        return found == m_atBasePrices.end() ? nullptr : &found->second;
    }
    void keepSearchedAtBasePrices(const KvRoutingConnection *connection, const KvRoutingTree &tree)
    {
        m_atBasePrices.emplace(connection, tree);
    }

private:
    std::unordered_map<const KvRoutingConnection *, Found> m_found;
    std::unordered_map<const KvRoutingConnection *, KvRoutingTree> m_atBasePrices;
};

} // namespace orvia::config_toolkit::fitter::router
