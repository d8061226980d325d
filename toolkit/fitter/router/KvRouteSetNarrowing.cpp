/*
 * Drops search states that no joint routing of the nets can use. Each connection is narrowed alone
 * first; then each round finds the cost owners every net must take, bars nets from owners that
 * other nets fill, and narrows again. Rounds end when nothing is dropped, a connection has lost
 * its targets, or work runs out. A false result rules a routing out, while true only means that
 * none of this disproved one.
 */
#include "toolkit/fitter/router/KvRouteSetNarrowing.h"

#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRouteStates.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>
#include <utility>

namespace orvia::config_toolkit::fitter::router {

KvRouteSetNarrowing::KvRouteSetNarrowing(const KvRoutingGraph &graph, std::size_t nets,
                                         std::vector<Connection> connections)
    : m_graph(graph)
    , m_nets(nets)
    , m_connections(std::move(connections))
{
}

bool KvRouteSetNarrowing::narrow(std::uint64_t maxWork, std::uint64_t workCap)
{
    const bool routable = dropStatesOffRoutings(maxWork, workCap);
    for (Connection &connection : m_connections)
        connection.states->releasePassedNodes();
    return routable;
}

std::uint64_t KvRouteSetNarrowing::work() const
{
    std::uint64_t words = 0;
    for (const Connection &connection : m_connections)
        words += connection.states->narrowingWords();
    // Words are summed before the division, so only one remainder is lost, not one per connection.
    return words / KvRouteShares::narrowingWordsPerUnit;
}

bool KvRouteSetNarrowing::dropStatesOffRoutings(std::uint64_t maxWork, std::uint64_t workCap)
{
    // Each connection on its own, then against what the other nets must take, until nothing more is dropped.
    for (Connection &connection : m_connections) {
        if (!m_stopped)
            connection.states->dropStatesOffRoutes(nullptr, wordsUpTo(connection, maxWork),
                                                   wordsUpTo(connection, workCap));
        m_stopped = m_stopped || connection.states->cutShort();
    }
    for (bool dropped = true; dropped;) {
        // Tested before the work limit, so a connection already without targets still gives false
        // when the work has run out.
        if (!std::all_of(m_connections.begin(), m_connections.end(),
                         [](const Connection &connection) { return connection.states->holdTargets(); }))
            return false;
        // Out of work: what is dropped so far stays dropped, as every drop holds on its own.
        m_stopped = m_stopped || work() >= maxWork;
        if (m_stopped)
            return true;
        // Taken once per round: drops made below count only from the next round, which is why any
        // drop asks for another.
        const std::vector<std::vector<char>> taken = ownersEveryRoutingTakes();
        std::vector<int> takers(m_graph.nodes().size(), 0);
        for (const std::vector<char> &owners : taken) {
            for (std::size_t owner = 0; owner < owners.size(); ++owner)
                takers[owner] += owners[owner];
        }
        dropped = false;
        for (Connection &connection : m_connections) {
            const KvNodeSet::Words barred = barredTo(connection.net, taken, takers);
            const bool anyBarred
                = std::any_of(barred.begin(), barred.end(), [](std::uint64_t word) { return word != 0; });
            if (anyBarred
                && connection.states->dropStatesOffRoutes(&barred, wordsUpTo(connection, maxWork),
                                                          wordsUpTo(connection, workCap)))
                dropped = true;
            if (connection.states->cutShort()) {
                m_stopped = true;
                break;
            }
        }
    }
    return true;
}

std::uint64_t KvRouteSetNarrowing::wordsUpTo(const Connection &connection, std::uint64_t maxWork) const
{
    // The min keeps the unsigned subtraction at zero once the work has passed maxWork.
    const std::uint64_t left = maxWork - std::min(maxWork, work());
    const std::uint64_t done = connection.states->narrowingWords();
    // The limit is on the connection's own running count, so it starts from the words already
    // done: 500 done and 3 units left give 500 plus three units' words. Capping the units first
    // keeps the sum from overflowing.
    return done
        + std::min(left, (UINT64_MAX - done) / KvRouteShares::narrowingWordsPerUnit)
            * KvRouteShares::narrowingWordsPerUnit;
}

std::vector<std::vector<char>> KvRouteSetNarrowing::ownersEveryRoutingTakes() const
{
    const auto &nodes = m_graph.nodes();
    std::vector<std::vector<char>> taken(m_nets, std::vector<char>(nodes.size(), 0));
    for (const Connection &connection : m_connections) {
        const KvNodeSet::Words passed = connection.states->nodesEveryRoutePasses();
        for (std::size_t node = 0; node < nodes.size(); ++node) {
            // A flag, not a count: several connections of a net through one owner use it once.
            if (KvNodeSet::holds(passed.data(), node))
                taken[std::size_t(connection.net)][std::size_t(nodes[node]->costOwner->id)] = 1;
        }
    }
    return taken;
}

KvNodeSet::Words KvRouteSetNarrowing::barredTo(int net, const std::vector<std::vector<char>> &taken,
                                               const std::vector<int> &takers) const
{
    const auto &nodes = m_graph.nodes();
    KvNodeSet::Words barred(KvNodeSet::wordsFor(nodes.size()), 0);
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        const std::size_t owner = std::size_t(nodes[node]->costOwner->id);
        // A net does not compete with itself. With capacity 2 and two takers including this net,
        // others is 1 and the owner stays open; with capacity 1 it is barred, even though this net
        // must take it too.
        const int others = takers[owner] - taken[std::size_t(net)][owner];
        if (others > 0 && others >= nodes[owner]->capacity)
            KvNodeSet::add(barred.data(), node);
    }
    return barred;
}

} // namespace orvia::config_toolkit::fitter::router
