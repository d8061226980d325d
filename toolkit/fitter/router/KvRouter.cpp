#include "toolkit/fitter/router/KvRouter.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace orvia::config_toolkit::fitter::router {

using fitlib::KvFitChipPort;
using fitlib::KvFitChipRoutingResource;
using fitlib::KvFitDirection;

namespace {

constexpr double kRequiredResourceCost = 0.1;

std::unordered_set<KvRoutingNode *> costOwnersOf(const KvRoutingTree &tree)
{
    std::unordered_set<KvRoutingNode *> owners;
    for (const auto &entry : tree.children)
        owners.insert(entry.first->costOwner);
    return owners;
}

// Required resources in name order, so that the search meets its targets in the same order on every run.
std::vector<const KvFitChipRoutingResource *> orderedRequired(const KvRoutingConnection &connection)
{
    std::vector<const KvFitChipRoutingResource *> required(connection.requiredResources.begin(),
                                                            connection.requiredResources.end());
    std::sort(required.begin(), required.end(), [](const auto *a, const auto *b) {
        return a->qualifiedName() != b->qualifiedName() ? a->qualifiedName() < b->qualifiedName() : a < b;
    });
    return required;
}

const KvRoutingConnection *firstConnection(const std::vector<KvRoutingNet> &nets)
{
    for (const KvRoutingNet &net : nets) {
        if (!net.empty())
            return &net.front();
    }
    return nullptr;
}

} // namespace

KvRoutingResult KvRouter::routeNets(KvRoutingGraph &graph, const std::vector<KvRoutingNet> &nets,
                                    const KvPortNameFunction &portName, double historyFactor, double presentFactor,
                                    double presentGrowth, int maxIterations, KvRoutingStatistics *statistics)
{
    KvRoutingResult result;
    // Without a single iteration nothing is routed; that is a failure as soon as there is something to route.
    if (maxIterations <= 0) {
        if (const KvRoutingConnection *connection = firstConnection(nets)) {
            result.status = -1;
            result.message = tr("Cannot route net '%1'").arg(netDisplayName(portName, *connection), 0, QLatin1Char(' '));
        } else {
            result.message = KvError::success().message();
        }
        graph.resetNodes();
        return result;
    }

    double currentPresentFactor = 0;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        if (statistics) {
            statistics->iterations = iteration + 1;
            statistics->searches.push_back(0);
        }
        for (const KvRoutingNet &net : nets) {
            const KvError error = routeNet(graph, net, portName, iteration, historyFactor, currentPresentFactor,
                                           result.routes, statistics);
            if (error.code != 0) {
                graph.resetNodes();
                result.status = error.code;
                result.message = error.message();
                return result;
            }
        }
        if (!updateHistoryCosts(result.routes))
            break;
        currentPresentFactor = iteration == 1 ? presentFactor : currentPresentFactor * presentGrowth;
    }

    if (updateHistoryCosts(result.routes)) {
        result.status = -1;
        result.message = describeOveruse(portName, result.routes);
    } else {
        result.status = 0;
        result.message = KvError::success().message();
    }
    graph.resetNodes();
    return result;
}

KvError KvRouter::routeNet(KvRoutingGraph &graph, const KvRoutingNet &net, const KvPortNameFunction &portName,
                           int iteration, double historyFactor, double presentFactor, KvRoutes &routes,
                           KvRoutingStatistics *statistics)
{
    for (const KvRoutingConnection &connection : net) {
        bool stoppedAtBound = false;
        if (routeConnection(graph, connection, net, iteration, historyFactor, presentFactor, routes, statistics,
                            &stoppedAtBound))
            continue;
        QString message
            = tr("Cannot route net '%1'").arg(netDisplayName(portName, connection), 0, QLatin1Char(' '));
        // A search cut short has not shown that the net cannot be routed; the user learns which bound to raise.
        if (stoppedAtBound)
            message += tr(": the route search stopped at its bound of %1 work units (the setting \"%2\") before it "
                          "found a route or showed that there is none.")
                           .arg(QString::number(qulonglong(KvRouteSearch::maxWorkUnits())),
                                QLatin1String(KvRouteSearch::maxWorkUnitsSetting));
        return KvError(-1, message);
    }
    return KvError::success();
}

bool KvRouter::routeConnection(KvRoutingGraph &graph, const KvRoutingConnection &connection, const KvRoutingNet &net,
                               int iteration, double historyFactor, double presentFactor, KvRoutes &routes,
                               KvRoutingStatistics *statistics, bool *stoppedAtBound)
{
    if (iteration != 0) {
        const auto existing = routes.find(&connection);
        if (existing != routes.end() && !routeIsCongested(existing->second))
            return true;
    }
    ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    if (statistics && !statistics->searches.empty())
        ++statistics->searches.back();
    KvRoutingTree tree = findConnectionPath(graph, connection);
    if (!tree.sourceNode) {
        if (stoppedAtBound)
            *stoppedAtBound = tree.searchStoppedAtBound;
        return false;
    }
    KvRoutingTree &stored = routes[&connection] = std::move(tree);
    commitConnectionRoute(stored, net, historyFactor, presentFactor);
    return true;
}

void KvRouter::ripUpConnection(const KvRoutingConnection &connection, const KvRoutingNet &net, KvRoutes &routes,
                               double historyFactor, double presentFactor)
{
    const auto existing = routes.find(&connection);
    if (existing == routes.end())
        return;
    updateRouteUsage(existing->second, net, historyFactor, presentFactor, false);
    routes.erase(existing);
}

void KvRouter::commitConnectionRoute(const KvRoutingTree &tree, const KvRoutingNet &net, double historyFactor,
                                     double presentFactor)
{
    updateRouteUsage(tree, net, historyFactor, presentFactor, true);
}

void KvRouter::updateRouteUsage(const KvRoutingTree &tree, const KvRoutingNet &net, double historyFactor,
                                double presentFactor, bool add)
{
    for (KvRoutingNode *owner : costOwnersOf(tree)) {
        if (add)
            owner->addUser(&net);
        else
            owner->removeUser(&net);
        owner->updateCost(historyFactor, presentFactor);
    }
}

bool KvRouter::routeIsCongested(const KvRoutingTree &tree)
{
    return std::any_of(tree.children.begin(), tree.children.end(),
                       [](const auto &entry) { return entry.first->costOwner->overused(); });
}

bool KvRouter::updateHistoryCosts(const KvRoutes &routes)
{
    std::unordered_set<KvRoutingNode *> overused;
    for (const auto &route : routes) {
        for (const auto &entry : route.second.children) {
            if (entry.first->costOwner->overused())
                overused.insert(entry.first->costOwner);
        }
    }
    for (KvRoutingNode *owner : overused)
        owner->history += owner->occupancy();
    return !overused.empty();
}

KvRoutingTree KvRouter::findConnectionPath(const KvRoutingGraph &graph, const KvRoutingConnection &connection)
{
    KvRoutingNode *source = graph.nodeOf(connection.source);
    std::vector<KvRoutingNode *> targets;
    for (const KvFitChipRoutingResource *resource : orderedRequired(connection))
        targets.push_back(graph.nodeOf(resource));
    for (const KvFitChipPort *port : connection.targets)
        targets.push_back(graph.nodeOf(port));
    return KvRouteSearch::searchRoute(
        graph, source, int(connection.source->direction), targets,
        KvRoutingNets::nodeFilter(graph.name(), connection.allowedPatterns),
        [&](const KvRoutingNode *node) { return connectionNodeCost(connection.requiredResources, node); });
}

double KvRouter::connectionNodeCost(const std::unordered_set<const KvFitChipRoutingResource *> &required,
                                    const KvRoutingNode *node)
{
    if (node->resource && required.count(node->resource))
        return kRequiredResourceCost;
    return node->costOwner->presentCost;
}

QString KvRouter::describeOveruse(const KvPortNameFunction &portName, const KvRoutes &routes)
{
    std::set<QString> resourceNames;
    QStringList netNames;
    for (const auto &[connection, tree] : routes) {
        bool marked = false;
        for (const auto &entry : tree.children) {
            const KvRoutingNode *owner = entry.first->costOwner;
            if (!owner->overused())
                continue;
            marked = true;
            if (owner->resource)
                resourceNames.insert(owner->resource->name());
        }
        if (marked)
            netNames << netDisplayName(portName, *connection);
    }
    // Sorted, so that the text is the same on every run whatever the order of the routes table.
    netNames.sort();
    return tr("Resources '%1' are overused between nets '%2'")
        .arg(QStringList(resourceNames.begin(), resourceNames.end()).join(QStringLiteral(", ")),
             netNames.join(QStringLiteral(", ")));
}

QString KvRouter::netDisplayName(const KvPortNameFunction &portName, const KvRoutingConnection &connection)
{
    const KvFitChipPort *candidate = connection.source;
    if (candidate->direction == KvFitDirection::OUTPUT)
        return candidate->name();
    for (const KvFitChipPort *target : connection.targets) {
        const std::size_t depth = target->blockLocation.names.size();
        const std::size_t best = candidate->blockLocation.names.size();
        if (depth < best || (depth == best && target->name() < candidate->name()))
            candidate = target;
    }
    if (!portName)
        throw std::bad_function_call();
    return portName(candidate);
}

} // namespace orvia::config_toolkit::fitter::router
