#pragma once

#include "shell/KvError.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingGraph;
class KvRoutingNode;

using KvRoutes = std::unordered_map<const KvRoutingConnection *, KvRoutingTree>;
using KvPortNameFunction = std::function<QString(const fitlib::KvFitChipPort *)>;

// How much work a routing run did: its iterations and the route searches of each.
struct KvRoutingStatistics
{
    int iterations = 0;
    std::vector<int> searches;
};

struct KvRoutingResult
{
    std::int32_t status = 0;
    QString message;
    KvRoutes routes;
};

// Negotiated-congestion routing of a device's nets. Every connection is routed on its own by the route search;
// usage is counted per cost owner and per net. After each iteration every overused owner adds its occupancy to its
// history; connections whose route touches an overused owner are ripped up and searched again. A node's price is
// (1 + presentFactor * occupancy / capacity) * (baseCost + historyFactor * history), with the present factor 0 in
// the first two iterations and growing geometrically after; a required resource of a locked route costs 0.1. The
// run stops when nothing is overused or after maxIterations, and always leaves the graph reset.
class KvRouter
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::fitter::router::KvRouter)

public:
    static KvRoutingResult routeNets(KvRoutingGraph &graph, const std::vector<KvRoutingNet> &nets,
                                     const KvPortNameFunction &portName, double historyFactor, double presentFactor,
                                     double presentGrowth, int maxIterations,
                                     KvRoutingStatistics *statistics = nullptr);
    static KvError routeNet(KvRoutingGraph &graph, const KvRoutingNet &net, const KvPortNameFunction &portName,
                            int iteration, double historyFactor, double presentFactor, KvRoutes &routes,
                            KvRoutingStatistics *statistics = nullptr);
    // stoppedAtBound, when given, tells on a failure whether the search stopped at its work bound.
    static bool routeConnection(KvRoutingGraph &graph, const KvRoutingConnection &connection,
                                const KvRoutingNet &net, int iteration, double historyFactor, double presentFactor,
                                KvRoutes &routes, KvRoutingStatistics *statistics = nullptr,
                                bool *stoppedAtBound = nullptr);
    static void ripUpConnection(const KvRoutingConnection &connection, const KvRoutingNet &net, KvRoutes &routes,
                                double historyFactor, double presentFactor);
    static void commitConnectionRoute(const KvRoutingTree &tree, const KvRoutingNet &net, double historyFactor,
                                      double presentFactor);
    static void updateRouteUsage(const KvRoutingTree &tree, const KvRoutingNet &net, double historyFactor,
                                 double presentFactor, bool add);
    static bool routeIsCongested(const KvRoutingTree &tree);
    // Adds each overused owner's occupancy to its history once; whether any owner is overused.
    static bool updateHistoryCosts(const KvRoutes &routes);
    // The connection's route: a tree from its source whose branches end only at its ports, passing every locked
    // resource; a null source when there is none.
    static KvRoutingTree findConnectionPath(const KvRoutingGraph &graph, const KvRoutingConnection &connection);
    // Why a connection that has no route cannot have one when its locks are the cause: the switches locked for it
    // (under the design's names) lie on no single route between its ports, although it has a route without them.
    // Empty otherwise.
    static QString lockedRouteFailure(const KvRoutingGraph &graph, const KvRoutingConnection &connection);
    // The same, keeping off the avoided resources.
    static KvRoutingTree findConnectionPath(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                                            const std::unordered_set<const fitlib::KvFitChipRoutingResource *> &avoided);
    static double connectionNodeCost(
        const std::unordered_set<const fitlib::KvFitChipRoutingResource *> &required, const KvRoutingNode *node);
    // "Resources '%1' are overused between nets '%2'", names in text order, each congested connection once.
    static QString describeOveruse(const KvPortNameFunction &portName, const KvRoutes &routes);
    static QString netDisplayName(const KvPortNameFunction &portName, const KvRoutingConnection &connection);
};

} // namespace orvia::config_toolkit::fitter::router
