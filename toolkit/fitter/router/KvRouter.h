#pragma once

#include "toolkit/fitter/router/KvRouterOptions.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingResult.h"

#include <QCoreApplication>

#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingGraph;

// Negotiated-congestion routing of a device's nets. Every connection is routed on its own by the route search;
// usage is counted per cost owner and per net. After each iteration every congested owner (beyond its capacity, or
// asked for two values of a select field by the nets that share it) adds its occupancy to its history; connections
// whose route touches a congested owner are ripped up and searched again. A node's price is
// (1 + presentFactor * occupancy / capacity) * (baseCost + historyFactor * history), with the present factor 0 in
// the first two iterations and growing geometrically after; a required resource of a locked route costs 0.1. The
// negotiation stops when nothing is congested or after maxIterations, and the run always leaves the graph reset.
//
// A non-fixed mux joins the outputs written in one select register field to the inputs of one select value at a
// time, whichever nets cross it: the connections of one net that cross it towards outputs of one field take inputs of
// the same value, so a connection is searched keeping to the values the net's other connections have taken, and
// where that finds nothing the net's connections are routed together (KvJointNetSearch).
//
// Quick proofs first: what walks from each source settle is settled for every connection of every net: a port no walk
// reaches, or a locked resource no walk passes on its way to the ports, refuses the first such connection in the order
// the caller lists the nets and their connections, before any other refusal. Walks that leave the locks aside are made
// before any search; as the walks through the locks refuse no connection that has a route, they are made once the
// negotiation's first round has left a connection without one. Then the owners every route of each connection must
// pass (its ends, its locks and what every walk to them passes) and the select values it must take there
// (KvOwnerRefutation): where more nets must pass an owner than it serves, or two nets must take one select field with
// two values, the set is refused as that overuse, unless a connection's search on its own, in the caller's order and
// within a share of the run, shows that it has no route, which is named first. The owners of the ends and locks are
// counted before any search, the walks to what every route passes once the first round has neither routed the set nor
// refused a net of it. The negotiation, a heuristic, may end with overuse where the set has a routing, and what it
// comes to may depend on the order of the nets, so it takes them in an order of their own, by where their connections
// lie. The whole set is decided on one SAT formula (KvRouteSetSatSearch) where it does not route them: a model is the
// set's routing, no model refuses the set as a whole, and only what the solver leaves open ends at the run's bound. The
// run's steps share its one bound (the setting "KvRouter/maxRunWorkUnits") by marks of its work that do not depend on
// the bound (KvRouteShares), so that a larger bound only lets the run go on where a smaller one stopped: the
// negotiation's first round and what it does up to a first mark, each search held short of what could take the run's
// bound; where they do not decide the set, a first look at the whole set's formula, which refutes in milliseconds a set
// without a routing whose search they cut short; a first decision of the whole set, which decides small sets rich in
// cycles in milliseconds; the negotiation's later rounds, to a second mark, where of several nets no net's search goes
// past a third; where it left a routing of every net that overuses some owners, routings near what its rounds took;
// where the negotiation only reached its mark, it and the formula of the whole set in turns that double, so that a
// larger bound gives both more; and the formula with the rest, taken up anew from the routes the negotiation ended with
// where it ended with a routing of every net. Every search, every call of the solver and the searches that word a
// refusal spend from that bound.
//
// A set shown to have no routing is refused by what the negotiation's routing of every net overuses; where the
// negotiation had none, a net shown to have no routing of its own is named (the first the caller lists), or else
// what each net's own routing overuses with the others'; where those are not found within what the run has left, the
// run ends at its bound, so that no net that has a routing of its own is named refused.
class KvRouter
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::fitter::router::KvRouter)

public:
    static KvRoutingResult routeNets(KvRoutingGraph &graph, const std::vector<KvRoutingNet> &nets,
                                     const KvPortNameFunction &portName, const KvRouterOptions &options,
                                     KvRoutingStatistics *statistics = nullptr);
};

} // namespace orvia::config_toolkit::fitter::router
