#pragma once

#include "toolkit/fitter/router/KvNodeSet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRouteStates;
class KvRoutingGraph;

// Narrows the states of a set's connections to those a routing of the set may hold, before the set's formula is
// built on them. A route passes a node once, so a state whose walks from the source and on to a port must share a
// node is on none (KvRouteStates::dropStatesOffRoutes); and a cost owner that every routing gives as many other nets
// as its capacity is barred to the net, so a state whose every route passes it is on none either. What a connection
// must pass grows as its states are dropped, so this goes on until nothing more is dropped. Every drop holds for every
// routing, so the states left are the same whatever the order of the connections, and a narrowing cut short by its
// bound is sound as far as it went. Its work is counted in the words of node sets it goes over.
class KvRouteSetNarrowing
{
public:
    struct Connection
    {
        // The connection's net, by its index in the set.
        int net = 0;
        KvRouteStates *states = nullptr;
    };

    // Every connection of a set of nets, its states built; the states must outlive the narrowing.
    KvRouteSetNarrowing(const KvRoutingGraph &graph, std::size_t nets, std::vector<Connection> connections);

    // Narrows the states until nothing more is dropped or the work reaches maxWork, then forgets the nodes passed;
    // false when a connection is left without its source or a target, so that the set has no routing. No sweep over
    // a connection's states is begun that would take the work past workCap: the narrowing is cut short there.
    bool narrow(std::uint64_t maxWork, std::uint64_t workCap = UINT64_MAX);
    // The work of the narrowing so far, in the route searches' units.
    std::uint64_t work() const;
    // Whether the narrowing stopped short of its end, at maxWork or at workCap.
    bool stopped() const { return m_stopped; }

private:
    bool dropStatesOffRoutings(std::uint64_t maxWork, std::uint64_t workCap);
    // The words of node sets the connection's narrowing may go on to, from what the set's narrowing has left of
    // maxWork.
    std::uint64_t wordsUpTo(const Connection &connection, std::uint64_t maxWork) const;
    // Per net, the cost owners (by node number) that every route of one of its connections passes.
    std::vector<std::vector<char>> ownersEveryRoutingTakes() const;
    // The nodes the net may not pass: those of an owner that every routing gives as many other nets as its capacity.
    KvNodeSet::Words barredTo(int net, const std::vector<std::vector<char>> &taken,
                              const std::vector<int> &takers) const;

    const KvRoutingGraph &m_graph;
    std::size_t m_nets = 0;
    std::vector<Connection> m_connections;
    bool m_stopped = false;
};

} // namespace orvia::config_toolkit::fitter::router
