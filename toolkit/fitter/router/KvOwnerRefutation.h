#pragma once

#include "toolkit/fitter/router/KvRoutingConnection.h"

#include <QString>

#include <cstddef>
#include <set>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRouteBudget;
class KvRoutingGraph;

// What every route of each connection must pass, and the set of nets it refutes. The owners of its ends and locks
// need no walk, and the router counts them before any search (refuteByEnds); it makes the walks that find the rest
// only once the negotiation's first round has neither routed the set nor refused a net of it (refute). A connection's
// route holds its source, its ports and its locked resources, and every node that every walk of its states
// (KvRouteStates) passes from the source to a port or a lock, or from a lock on to the ports: their cost owners carry
// its net wherever it is routed. Where all the crossings its states allow of such a mux take one select field with
// one value, every route takes that value there. A set in which more nets must pass an owner than it serves, or two
// nets must take one select field with two values, has no routing; two connections of one net count one net, and a
// net at odds with itself is left to its own search, which names it.
class KvOwnerRefutation
{
public:
    // The owners and select fields the nets cannot share, by their resources' names, and the connections that must
    // pass them, in the order of the nets and of their connections; none where the set is not refuted.
    struct Refusal
    {
        std::set<QString> resourceNames;
        std::vector<const KvRoutingConnection *> connections;
    };

    // The owners of the connections' ends and locks alone, which need no walk: a set of locks beyond an owner's
    // capacity is refused by them before any search.
    static Refusal refuteByEnds(const KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets);
    // The walks of each connection spend from the run's bound, and are not begun once it is spent: its source, ports
    // and locks count then without them.
    static Refusal refute(const KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets,
                          KvRouteBudget &budget);
};

} // namespace orvia::config_toolkit::fitter::router
