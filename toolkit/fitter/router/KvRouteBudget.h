#pragma once

#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

// The work a routing run may still do. Each search is bounded by the bound of one search and by what is left of the
// run's own bound, which every search of every round spends from: the negotiation repeats the searches of congested
// connections round after round, and without a bound of its own a run of searches that each stay within theirs could
// go on for minutes. It also keeps what the work bought: the routes that full searches found for each connection,
// which later rounds take again instead of searching once more.
class KvRouteBudget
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

    KvRouteBudget(std::size_t searchBound, std::size_t runBound)
        : m_searchBound(searchBound)
        , m_runBound(runBound)
    {
    }

    std::size_t searchBound() const { return m_searchBound; }
    std::size_t runBound() const { return m_runBound; }
    std::size_t runLeft() const { return m_runBound - std::min(m_spent, m_runBound); }
    // The most work the next search may do: a share of the bound of one search, within what the run has left.
    std::size_t forSearch(std::size_t share = 1) const { return std::min(m_searchBound / share, runLeft()); }
    void spend(std::size_t work) { m_spent += work; }
    // Whether the run's own bound, rather than that of one search, is what a search cut short stopped at.
    bool runSpent() const { return m_spent >= m_runBound; }
    Found &foundFor(const KvRoutingConnection *connection) { return m_found[connection]; }
    // A net kept the routing of an earlier round since its search in a later one stopped at a bound.
    void noteRoutingKept() { m_routingKept = true; }
    bool routingKept() const { return m_routingKept; }

private:
    std::size_t m_searchBound;
    std::size_t m_runBound;
    std::size_t m_spent = 0;
    bool m_routingKept = false;
    std::unordered_map<const KvRoutingConnection *, Found> m_found;
};

} // namespace orvia::config_toolkit::fitter::router
