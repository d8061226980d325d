#include "toolkit/fitter/router/KvRouter.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/fitter/router/KvLockedRouteSearch.h"
#include "toolkit/fitter/router/KvRouteCheck.h"
#include "toolkit/fitter/router/KvMuxSelectCheck.h"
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

std::vector<KvRoutingNode *> portNodes(const KvRoutingGraph &graph, const KvRoutingConnection &connection)
{
    std::vector<KvRoutingNode *> nodes;
    for (const KvFitChipPort *port : connection.targets)
        nodes.push_back(graph.nodeOf(port));
    return nodes;
}

// The switches of the connection's locked route under the names the design gives them, in name order.
QStringList lockedSwitchNames(const KvRoutingConnection &connection)
{
    QStringList names;
    for (const KvFitChipRoutingResource *resource : connection.requiredResources) {
        if (dynamic_cast<const fitlib::KvFitChipSwitch *>(resource))
            names << KvRoutingNets::resourceKey(resource->qualifiedName());
    }
    names.sort();
    return names;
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
        // Usage counts a net once on a mux, so only the net as a whole shows a mux asked for two inputs at once.
        const KvError selects = KvMuxSelectCheck::checkNets(nets, result.routes, portName);
        result.status = selects.code;
        result.message = selects.message();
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
        else
            message += lockedRouteFailure(graph, connection);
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
    // The net's other connections have chosen the inputs of the selecting muxes they pass: a connection without a
    // locked route keeps off the inputs they leave unselected while it can, so that the net needs one select per
    // mux. A locked route goes where it is locked; where it or an unlocked one must take another input, the net
    // fails the select check at the end.
    const auto unselected = connection.requiredResources.empty()
        ? KvMuxSelectCheck::unselectedInputs(net, connection, routes)
        : std::unordered_set<const KvFitChipRoutingResource *>();
    KvRoutingTree tree = unselected.empty() ? KvRoutingTree() : findConnectionPath(graph, connection, unselected);
    if (!tree.sourceNode)
        tree = findConnectionPath(graph, connection);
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
    return findConnectionPath(graph, connection, {});
}

KvRoutingTree KvRouter::findConnectionPath(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                                           const std::unordered_set<const KvFitChipRoutingResource *> &avoided)
{
    KvRoutingNode *source = graph.nodeOf(connection.source);
    const int direction = int(connection.source->direction);
    std::vector<KvRoutingNode *> locked;
    for (const KvFitChipRoutingResource *resource : orderedRequired(connection))
        locked.push_back(graph.nodeOf(resource));
    const std::vector<KvRoutingNode *> ports = portNodes(graph, connection);
    std::vector<KvRoutingNode *> targets = locked;
    targets.insert(targets.end(), ports.begin(), ports.end());
    auto filter = KvRoutingNets::nodeFilter(graph.name(), connection.allowedPatterns);
    if (!avoided.empty()) {
        filter = [allowed = std::move(filter), &avoided](const KvRoutingNode *node) {
            return !(node->resource && avoided.count(node->resource)) && allowed(node);
        };
    }
    const auto cost = [&](const KvRoutingNode *node) { return connectionNodeCost(connection.requiredResources, node); };
    KvRoutingTree tree = KvRouteSearch::searchRoute(graph, source, direction, targets, filter, cost);
    // The search takes the locked resources as targets of their own and may reach one on a branch that leads to no
    // port; such a tree would close a switch that no signal uses. The route must then pass the locks on its way.
    if (!tree.sourceNode || KvRouteCheck::branchesEndAt(tree, ports))
        return tree;
    return KvLockedRouteSearch::searchRoute(graph, source, direction, locked, ports, filter, cost);
}

QString KvRouter::lockedRouteFailure(const KvRoutingGraph &graph, const KvRoutingConnection &connection)
{
    const QStringList switches = lockedSwitchNames(connection);
    if (switches.isEmpty())
        return QString();
    const KvRoutingTree unlocked = KvRouteSearch::searchRoute(
        graph, graph.nodeOf(connection.source), int(connection.source->direction), portNodes(graph, connection),
        KvRoutingNets::nodeFilter(graph.name(), connection.allowedPatterns),
        [](const KvRoutingNode *node) { return node->costOwner->presentCost; });
    if (!unlocked.sourceNode)
        return QString();
    return tr(": the switches locked for %1 ('%2') do not lie on one route between the net's ports")
        .arg(connection.source->name(), switches.join(QStringLiteral(", ")));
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
