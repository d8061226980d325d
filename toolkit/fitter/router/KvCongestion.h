#pragma once

#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingResult.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <QString>

#include <set>
#include <unordered_set>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingNode;

// The congestion a routing run negotiates, kept on the cost owners of the graph: each counts the nets whose routes
// take it, and its price follows from that and its history. A node's price is
// (1 + presentFactor * occupancy / capacity) * (baseCost + historyFactor * history) (KvRoutingNode::updateCost); a
// required resource of a locked route costs 0.1 to its connection. An owner is congested beyond its capacity, or
// where the nets that share it ask two values of one of its select fields.
class KvCongestion
{
public:
    // What a set's routes overuse: the cost owners more nets take than their capacity and the muxes one of whose
    // select fields the nets take with two values, and the connections whose routes take them (each once, in the
    // order of the nets).
    struct Overuse
    {
        std::set<const KvRoutingNode *> owners;
        std::vector<const KvRoutingConnection *> connections;
    };
    // The overuse of the routes of the nets, read from the routes alone: the owners' users and marks follow the
    // negotiation, whose select-clash marks are set where a round ends, and may lag behind routes taken since.
    static Overuse overuseOf(const std::vector<const KvRoutingNet *> &nets, const KvRoutes &routes);
    // "Resources '%1' are overused between nets '%2'" for what a set's routes overuse (KvRefusalText::overuseBetween),
    // names in text order, each connection that takes part once; empty where they overuse nothing, as no such text
    // names nothing.
    static QString describeOveruse(const KvPortNameFunction &portName, const Overuse &overuse);
    // Takes the connection's route out of the table and its owners' usage, at the factors of the round; an owner it
    // leaves whose nets no longer take two values of a select field loses its select-clash mark.
    static void ripUpConnection(const KvRoutingConnection &connection, const KvRoutingNet &net, KvRoutes &routes,
                                double historyFactor, double presentFactor);
    // Counts the net as a user of the owners the route takes, at the factors of the round.
    static void commitConnectionRoute(const KvRoutingTree &tree, const KvRoutingNet &net, double historyFactor,
                                      double presentFactor);
    static bool routeIsCongested(const KvRoutingTree &tree);
    // Adds each overused owner's occupancy to its history once; whether any owner is overused.
    static bool updateHistoryCosts(const KvRoutes &routes);
    // Marks the owners of the muxes whose select fields the routes of the nets take with two values
    // (KvMuxSelectCheck::findSetClashes), and clears the mark of every other owner the routes use: congested, as
    // owners beyond their capacity are.
    static void markSelectClashes(const std::vector<const KvRoutingNet *> &nets, const KvRoutes &routes);
    // The node's price to a connection with the required resources.
    static double connectionNodeCost(const std::unordered_set<const fitlib::KvFitChipRoutingResource *> &required,
                                     const KvRoutingNode *node);
    // The cost owners the route takes.
    static std::unordered_set<KvRoutingNode *> costOwnersOf(const KvRoutingTree &tree);

private:
    // Whether the nets that use the owner take two values of a select field of its muxes, by their routes in the table.
    static bool usersClash(const KvRoutingNode *owner, const KvRoutes &routes);
    static void updateRouteUsage(const KvRoutingTree &tree, const KvRoutingNet &net, double historyFactor,
                                 double presentFactor, bool add);
};

} // namespace orvia::config_toolkit::fitter::router
