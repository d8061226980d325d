#include "toolkit/fitter/router/KvRouter.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/fitter/router/KvJointNetSearch.h"
#include "toolkit/fitter/router/KvMuxSelectCheck.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <set>

namespace orvia::config_toolkit::fitter::router {

using fitlib::KvFitChipPort;
using fitlib::KvFitChipRoutingResource;
using fitlib::KvFitDirection;

namespace {

constexpr double kRequiredResourceCost = 0.1;
// The share of the work bound a connection's search may take while it keeps to the inputs the net's other
// connections have taken; the net's search together has the whole bound.
constexpr std::size_t kSelectionShare = 8;
// The full searches of one connection in a run before the routes they found are taken again, and from then on the
// rounds between the first two full searches.
constexpr int kFullSearchesPerConnection = 3;
constexpr int kReusesPerSearch = 4;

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

// The inputs that the routed connections of the net other than the given one have taken.
KvMuxSelection selectionOfOthers(const KvRoutingNet &net, const KvRoutingConnection &connection, const KvRoutes &routes)
{
    KvMuxSelection selection;
    for (const KvRoutingConnection &other : net) {
        const auto route = routes.find(&other);
        if (&other == &connection || route == routes.end())
            continue;
        for (const KvMuxSelection::Choice &choice : KvMuxSelection::choicesOf(route->second))
            selection.fix(choice);
    }
    return selection;
}

void countSearches(KvRoutingStatistics *statistics, int searches)
{
    if (statistics && !statistics->searches.empty())
        statistics->searches.back() += searches;
}

// A search of the connection within what the budget gives it (a share of the bound of one search), its work spent
// from the budget.
KvRoutingTree searchWithin(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                           const KvMuxSelection &selection, KvRouteBudget &budget, std::size_t share = 1)
{
    std::size_t work = 0;
    KvRoutingTree tree = KvRouter::findConnectionPath(graph, connection, selection, budget.forSearch(share), &work);
    budget.spend(work);
    return tree;
}

// Whether the route keeps to the selection, judged crossing by crossing: a step onto the input of a mux whose
// outputs are written in several fields does not say which field it sets.
bool keepsTo(const KvMuxSelection &selection, const KvRoutingTree &tree)
{
    const std::vector<KvMuxSelection::Choice> choices = KvMuxSelection::choicesOf(tree);
    return std::all_of(choices.begin(), choices.end(),
                       [&selection](const KvMuxSelection::Choice &choice) { return selection.allows(choice); });
}

// Whether the route, once the net uses it, passes a cost owner beyond its capacity.
bool wouldCongest(const KvRoutingTree &tree, const KvRoutingNet &net)
{
    return std::any_of(tree.children.begin(), tree.children.end(), [&net](const auto &entry) {
        const KvRoutingNode *owner = entry.first->costOwner;
        return owner->occupancy() + (owner->users.count(&net) ? 0 : 1) > owner->capacity;
    });
}

// Whether the net's connections agree on their inputs once one of them goes first: each connection in turn keeps its
// own route (routes holds them) and the others keep to the inputs of those before them. Where one does, routes
// holds that routing for the net and no joint search is needed, whichever connection the net happens to list first.
bool ledByOneConnection(const KvRoutingGraph &graph, const KvRoutingNet &net, KvRoutes &routes, KvRouteBudget &budget)
{
    const std::vector<std::size_t> order = KvRouter::searchOrder(graph, net);
    for (const std::size_t lead : order) {
        KvRoutes trial;
        trial.emplace(&net[lead], routes.at(&net[lead]));
        bool routed = true;
        for (const std::size_t index : order) {
            if (index == lead)
                continue;
            const KvMuxSelection selection = selectionOfOthers(net, net[index], trial);
            KvRoutingTree tree = searchWithin(graph, net[index], selection, budget, kSelectionShare);
            if (!tree.sourceNode) {
                routed = false;
                break;
            }
            trial.emplace(&net[index], std::move(tree));
        }
        if (routed && !KvMuxSelectCheck::findClash(net, trial).mux) {
            for (auto &[connection, route] : trial)
                routes[connection] = std::move(route);
            return true;
        }
    }
    return false;
}

// The route's price at the present costs, each cost owner once.
double priceOf(const KvRoutingTree &tree, const KvRoutingConnection &connection)
{
    std::unordered_set<const KvRoutingNode *> owners;
    double price = 0;
    for (const auto &entry : tree.children) {
        if (owners.insert(entry.first->costOwner).second)
            price += KvRouter::connectionNodeCost(connection.requiredResources, entry.first);
    }
    return price;
}

// A route for the connection of the net in a round of the negotiation. The first few searches of a connection in a
// run are full ones, and the routes they find are kept; after that, a legal route of the quick search, or else the
// kept route that keeps to the selection and is the cheapest at the present costs, is taken again where it leaves
// every cost owner within its capacity: the full search of a connection whose quick route breaks a rule is the dear
// part of a round, and would find the same few routes round after round. Where those routes congest, the cheapest is
// taken all the same but every few rounds, fewer and fewer, when the connection is searched in full again, as the
// history of the congestion may lead it elsewhere.
KvRoutingTree routeInRound(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                           const KvRoutingNet &net, const KvMuxSelection &selection, KvRouteBudget &budget,
                           std::size_t share)
{
    KvRouteBudget::Found &found = budget.foundFor(&connection);
    if (found.searches >= kFullSearchesPerConnection) {
        std::size_t work = 0;
        KvRoutingTree quick = KvRouter::findConnectionPath(graph, connection, selection, 0, &work);
        budget.spend(work);
        const KvRoutingTree *cheapest = quick.sourceNode ? &quick : nullptr;
        for (const KvRoutingTree &route : found.routes) {
            if (keepsTo(selection, route)
                && (!cheapest || priceOf(route, connection) < priceOf(*cheapest, connection)))
                cheapest = &route;
        }
        // The rounds between two full searches double with each: a connection that congests round after round
        // has its full search a few times in a run, not every few rounds.
        const int interval = kReusesPerSearch << std::min(found.searches - kFullSearchesPerConnection, 5);
        const bool searchedLately = ++found.reusesSinceSearch < interval;
        if (cheapest && (searchedLately || !wouldCongest(*cheapest, net)))
            return *cheapest;
    }
    ++found.searches;
    found.reusesSinceSearch = 0;
    KvRoutingTree tree = searchWithin(graph, connection, selection, budget, share);
    if (!tree.sourceNode)
        return tree;
    const auto same = [&tree](const KvRoutingTree &route) { return route.children == tree.children; };
    if (std::none_of(found.routes.begin(), found.routes.end(), same))
        found.routes.push_back(tree);
    return tree;
}

// The failure of a net whose connection found no route, naming the first connection in the net's order that has no
// route on its own: the connections are searched in an order of their own, and a search cut short says nothing of
// the net while another connection has no route, so that the net comes to the same whatever the order of its
// connections.
QString netFailure(const KvRoutingGraph &graph, const KvRoutingNet &net, const KvPortNameFunction &portName,
                   const KvRoutingConnection &connection, const KvRoutingTree &tree, KvRouteBudget &budget)
{
    for (const KvRoutingConnection &other : net) {
        if (&other == &connection) {
            if (!tree.searchStoppedAtBound)
                break;
            continue;
        }
        const KvRoutingTree otherTree = searchWithin(graph, other, KvMuxSelection(), budget);
        if (!otherTree.sourceNode && !otherTree.searchStoppedAtBound)
            return KvRouter::connectionFailure(portName, other, otherTree, budget);
    }
    return KvRouter::connectionFailure(portName, connection, tree, budget);
}

} // namespace

KvRoutingResult KvRouter::routeNets(KvRoutingGraph &graph, const std::vector<KvRoutingNet> &nets,
                                    const KvPortNameFunction &portName, const KvRouterOptions &options,
                                    KvRoutingStatistics *statistics)
{
    KvRoutingResult result;
    // Without a single iteration nothing is routed; that is a failure as soon as there is something to route.
    if (options.maxIterations <= 0) {
        if (const KvRoutingConnection *connection = firstConnection(nets)) {
            result.status = -1;
            result.message = tr("Cannot route net '%1'").arg(netDisplayName(portName, *connection), 0, QLatin1Char(' '));
        } else {
            result.message = KvError::success().message();
        }
        graph.resetNodes();
        return result;
    }

    KvRouteBudget budget(options.maxWorkUnits, options.maxRunWorkUnits);
    const KvError refused = refuseByWalks(graph, nets, portName, budget);
    if (refused.code != 0) {
        graph.resetNodes();
        result.status = refused.code;
        result.message = refused.message();
        return result;
    }
    double currentPresentFactor = 0;
    bool stoppedAtRunBound = false;
    for (int iteration = 0; iteration < options.maxIterations; ++iteration) {
        if (statistics) {
            statistics->iterations = iteration + 1;
            statistics->searches.push_back(0);
        }
        for (const KvRoutingNet &net : nets) {
            const KvError error = routeNet(graph, net, portName, iteration, options.historyFactor, currentPresentFactor,
                                           result.routes, statistics, &budget);
            if (error.code != 0) {
                graph.resetNodes();
                result.status = error.code;
                result.message = error.message();
                return result;
            }
        }
        if (!updateHistoryCosts(result.routes))
            break;
        // Every net has a routing, but the searches of the rounds so far have spent the run's bound: the negotiation
        // ends here rather than go on for as long again with the quick searches alone.
        if (budget.runSpent()) {
            stoppedAtRunBound = true;
            break;
        }
        currentPresentFactor = iteration == 1 ? options.presentFactor : currentPresentFactor * options.presentGrowth;
    }

    if (updateHistoryCosts(result.routes)) {
        result.status = -1;
        result.message = describeOveruse(portName, result.routes);
        if (stoppedAtRunBound)
            result.message += tr(": the router stopped at its bound of %1 work units for one routing run (the setting "
                                 "\"%2\") before the negotiation ended.")
                                  .arg(QString::number(qulonglong(budget.runBound())),
                                       QLatin1String(KvRouterOptions::maxRunWorkUnitsSetting));
        // The negotiation ran all its rounds, but some nets kept their routing since their searches met a bound.
        else if (budget.routingKept())
            result.message += tr(" (some nets kept an earlier routing where their searches stopped at a bound; the "
                                 "settings \"%1\" and \"%2\")")
                                  .arg(QLatin1String(KvRouterOptions::maxWorkUnitsSetting),
                                       QLatin1String(KvRouterOptions::maxRunWorkUnitsSetting));
    } else {
        result.message = KvError::success().message();
    }
    graph.resetNodes();
    return result;
}

KvError KvRouter::refuseByWalks(const KvRoutingGraph &graph, const std::vector<KvRoutingNet> &nets,
                                const KvPortNameFunction &portName, KvRouteBudget &budget)
{
    for (const KvRoutingNet &net : nets) {
        for (const KvRoutingConnection &connection : net) {
            std::size_t work = 0;
            const bool refuted = KvRouteSearch::walksRefute(
                graph, connectionRequest(graph, connection, KvMuxSelection(), budget.forSearch()), &work);
            budget.spend(work);
            if (!refuted)
                continue;
            // The search of the connection on its own tells why: it refuses it at its source as the walks did, and
            // then searches between the ports alone to say whether the locks are what stands in the way.
            const KvRoutingTree tree = searchWithin(graph, connection, KvMuxSelection(), budget);
            if (!tree.sourceNode)
                return KvError(-1, connectionFailure(portName, connection, tree, budget));
        }
    }
    return KvError::success();
}

KvError KvRouter::routeNet(KvRoutingGraph &graph, const KvRoutingNet &net, const KvPortNameFunction &portName,
                           int iteration, double historyFactor, double presentFactor, KvRoutes &routes,
                           KvRoutingStatistics *statistics, KvRouteBudget *givenBudget)
{
    KvRouteBudget ownBudget(KvRouteSearch::defaultMaxWorkUnits, KvRouterOptions::defaultMaxRunWorkUnits);
    KvRouteBudget &budget = givenBudget ? *givenBudget : ownBudget;
    // A net routed in an earlier round that a later one cannot route anew within a bound keeps its routing: the
    // bound ends the search for a better one, and the negotiation goes on with what the net has.
    KvRoutes before;
    const auto congested = [&routes](const KvRoutingConnection &connection) {
        const auto existing = routes.find(&connection);
        return existing == routes.end() || routeIsCongested(existing->second);
    };
    if (iteration != 0 && std::any_of(net.begin(), net.end(), congested)) {
        for (const KvRoutingConnection &connection : net) {
            const auto existing = routes.find(&connection);
            if (existing != routes.end())
                before.emplace(&connection, existing->second);
        }
    }
    const KvError error = routeNetInRound(graph, net, portName, iteration, historyFactor, presentFactor, routes,
                                          statistics, budget);
    if (error.code == 0 || iteration == 0 || before.size() != net.size() || !isBoundFailure(error, budget))
        return error;
    for (const KvRoutingConnection &connection : net)
        ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    for (auto &[connection, route] : before)
        commitConnectionRoute(routes[connection] = std::move(route), net, historyFactor, presentFactor);
    budget.noteRoutingKept();
    return KvError::success();
}

bool KvRouter::isBoundFailure(const KvError &error, const KvRouteBudget &budget)
{
    const QString message = error.message();
    return message.endsWith(boundFailure(budget))
        || message.endsWith(boundFailure(KvRouteBudget(budget.searchBound(), std::size_t(-1))));
}

KvError KvRouter::routeNetInRound(KvRoutingGraph &graph, const KvRoutingNet &net, const KvPortNameFunction &portName,
                                  int iteration, double historyFactor, double presentFactor, KvRoutes &routes,
                                  KvRoutingStatistics *statistics, KvRouteBudget &budget)
{
    // Held to the others' inputs, a congested connection cannot leave resources that only those inputs reach,
    // however their history grows: the net may follow one congested connection onto inputs of its own choice, once
    // an iteration.
    bool mayFollow = iteration != 0;
    for (const std::size_t index : searchOrder(graph, net)) {
        const KvRoutingConnection &connection = net[index];
        if (iteration != 0) {
            const auto existing = routes.find(&connection);
            if (existing != routes.end() && !routeIsCongested(existing->second))
                continue;
        }
        ripUpConnection(connection, net, routes, historyFactor, presentFactor);
        countSearches(statistics, 1);
        // The connection keeps to the inputs the net's other connections have taken; when that leaves it no
        // route, or a search of a share of the bound does not show one, their choices may be what is wrong, and the
        // net is routed together. A search cut short under their choices says nothing of the net.
        const KvMuxSelection selection = selectionOfOthers(net, connection, routes);
        KvRoutingTree tree
            = routeInRound(graph, connection, net, selection, budget, selection.isEmpty() ? 1 : kSelectionShare);
        if (mayFollow && tree.sourceNode && !selection.isEmpty() && wouldCongest(tree, net)) {
            mayFollow = false;
            if (routeNetBehind(graph, net, connection, selection, historyFactor, presentFactor, routes, statistics,
                               budget))
                return KvError::success();
        }
        if (tree.sourceNode) {
            KvRoutingTree &stored = routes[&connection] = std::move(tree);
            commitConnectionRoute(stored, net, historyFactor, presentFactor);
            continue;
        }
        if (!selection.isEmpty())
            return routeNetTogether(graph, net, portName, historyFactor, presentFactor, routes, statistics, budget);
        return KvError(-1, netFailure(graph, net, portName, connection, tree, budget));
    }
    return KvError::success();
}

bool KvRouter::routeNetBehind(KvRoutingGraph &graph, const KvRoutingNet &net, const KvRoutingConnection &lead,
                              const KvMuxSelection &heldTo, double historyFactor, double presentFactor,
                              KvRoutes &routes, KvRoutingStatistics *statistics, KvRouteBudget &budget)
{
    countSearches(statistics, 1);
    KvRoutingTree leadRoute = routeInRound(graph, lead, net, KvMuxSelection(), budget, 1);
    if (!leadRoute.sourceNode || keepsTo(heldTo, leadRoute))
        return false;
    KvRoutes before;
    for (const KvRoutingConnection &connection : net) {
        const auto existing = routes.find(&connection);
        if (existing != routes.end())
            before.emplace(&connection, existing->second);
        ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    }
    commitConnectionRoute(routes[&lead] = std::move(leadRoute), net, historyFactor, presentFactor);
    for (const std::size_t index : searchOrder(graph, net)) {
        const KvRoutingConnection &connection = net[index];
        if (&connection == &lead)
            continue;
        countSearches(statistics, 1);
        const KvMuxSelection selection = selectionOfOthers(net, connection, routes);
        KvRoutingTree tree
            = routeInRound(graph, connection, net, selection, budget, selection.isEmpty() ? 1 : kSelectionShare);
        if (!tree.sourceNode) {
            for (const KvRoutingConnection &routed : net)
                ripUpConnection(routed, net, routes, historyFactor, presentFactor);
            for (auto &[routed, route] : before)
                commitConnectionRoute(routes[routed] = std::move(route), net, historyFactor, presentFactor);
            return false;
        }
        commitConnectionRoute(routes[&connection] = std::move(tree), net, historyFactor, presentFactor);
    }
    return true;
}

KvError KvRouter::routeNetTogether(KvRoutingGraph &graph, const KvRoutingNet &net, const KvPortNameFunction &portName,
                                   double historyFactor, double presentFactor, KvRoutes &routes,
                                   KvRoutingStatistics *statistics, KvRouteBudget &budget)
{
    for (const KvRoutingConnection &connection : net)
        ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    // Each connection on its own first: one without a route of its own fails the net, and routes of their own that
    // take one input per mux are the net's routing. Until the net is routed they stay in the table uncounted, as
    // the routes found before a failure.
    for (const std::size_t index : searchOrder(graph, net)) {
        const KvRoutingConnection &connection = net[index];
        countSearches(statistics, 1);
        KvRoutingTree tree = searchWithin(graph, connection, KvMuxSelection(), budget);
        if (!tree.sourceNode)
            return KvError(-1, netFailure(graph, net, portName, connection, tree, budget));
        routes[&connection] = std::move(tree);
    }
    if (!KvMuxSelectCheck::findClash(net, routes).mux || ledByOneConnection(graph, net, routes, budget)) {
        for (const KvRoutingConnection &connection : net)
            commitConnectionRoute(routes.at(&connection), net, historyFactor, presentFactor);
        return KvError::success();
    }
    KvJointNetSearch joint(graph, net, budget.forSearch());
    const KvJointNetSearch::Outcome outcome = joint.search();
    budget.spend(joint.work());
    countSearches(statistics, joint.searches());
    if (outcome == KvJointNetSearch::Outcome::Routed) {
        for (std::size_t i = 0; i < net.size(); ++i) {
            KvRoutingTree &stored = routes[&net[i]] = joint.routes()[i];
            commitConnectionRoute(stored, net, historyFactor, presentFactor);
        }
        return KvError::success();
    }
    if (outcome == KvJointNetSearch::Outcome::StoppedAtBound)
        return KvError(-1,
                       tr("Cannot route net '%1'").arg(netDisplayName(portName, net.front()), 0, QLatin1Char(' '))
                           + boundFailure(budget));
    return KvError(-1, KvMuxSelectCheck::describeRefusal(graph, net, routes, joint.disputedMuxes(), portName,
                                                         budget.forSearch()));
}

QString KvRouter::connectionFailure(const KvPortNameFunction &portName, const KvRoutingConnection &connection,
                                    const KvRoutingTree &tree, const KvRouteBudget &budget)
{
    QString message = tr("Cannot route net '%1'").arg(netDisplayName(portName, connection), 0, QLatin1Char(' '));
    // A search cut short has not shown that the net cannot be routed; the user learns which bound to raise.
    if (tree.searchStoppedAtBound)
        return message + boundFailure(budget);
    for (const KvFitChipRoutingResource *resource : orderedRequired(connection)) {
        const auto barred = connection.barredResources.find(resource);
        if (barred != connection.barredResources.end())
            return message
                + tr(": the switch '%1' locked for %2 is at %3, which the design gives to another row or user")
                      .arg(KvRoutingNets::resourceKey(resource->qualifiedName()), connection.source->name(),
                           barred->second->name());
    }
    const QStringList switches = lockedSwitchNames(connection);
    if (tree.requiredOffEveryRoute && !switches.isEmpty())
        message += tr(": the switches locked for %1 ('%2') do not lie on one route between the net's ports")
                       .arg(connection.source->name(), switches.join(QStringLiteral(", ")));
    return message;
}

QString KvRouter::boundFailure(const KvRouteBudget &budget)
{
    if (budget.runSpent())
        return tr(": the router stopped at its bound of %1 work units for one routing run (the setting \"%2\") "
                  "before it found a route or showed that there is none.")
            .arg(QString::number(qulonglong(budget.runBound())),
                 QLatin1String(KvRouterOptions::maxRunWorkUnitsSetting));
    return tr(": the route search stopped at its bound of %1 work units (the setting \"%2\") before it found a "
              "route or showed that there is none.")
        .arg(QString::number(qulonglong(budget.searchBound())), QLatin1String(KvRouterOptions::maxWorkUnitsSetting));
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

std::vector<std::size_t> KvRouter::searchOrder(const KvRoutingGraph &graph, const KvRoutingNet &net)
{
    // Where the connection lies: its locks, its direction and the cost owners of its source, targets and locked
    // resources, each list in owner order.
    using Place = std::tuple<bool, int, int, std::vector<int>, std::vector<int>>;
    const auto ownerIds = [&graph](const auto &resources) {
        std::vector<int> ids;
        for (const auto *resource : resources)
            ids.push_back(graph.nodeOf(resource)->costOwner->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    std::vector<Place> places;
    for (const KvRoutingConnection &connection : net)
        places.emplace_back(connection.requiredResources.empty(), int(connection.source->direction),
                            graph.nodeOf(connection.source)->costOwner->id, ownerIds(connection.targets),
                            ownerIds(connection.requiredResources));
    std::vector<std::size_t> order(net.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&places](std::size_t a, std::size_t b) { return places[a] < places[b]; });
    return order;
}

KvRouteSearch::Request KvRouter::connectionRequest(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                                                  const KvMuxSelection &selection, std::size_t maxWorkUnits)
{
    KvRouteSearch::Request request;
    request.source = graph.nodeOf(connection.source);
    request.direction = int(connection.source->direction);
    for (const KvFitChipRoutingResource *resource : orderedRequired(connection))
        request.required.push_back(graph.nodeOf(resource));
    request.ports = portNodes(graph, connection);
    request.filter = KvRoutingNets::nodeFilter(graph.name(), connection);
    request.step = selection.stepFilter();
    request.choice = selection.choiceFilter();
    request.cost = [&connection](const KvRoutingNode *node) {
        return connectionNodeCost(connection.requiredResources, node);
    };
    request.maxWork = maxWorkUnits;
    return request;
}

KvRoutingTree KvRouter::findConnectionPath(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                                           const KvMuxSelection &selection, std::size_t maxWorkUnits,
                                           std::size_t *workDone)
{
    return KvRouteSearch::searchRoute(graph, connectionRequest(graph, connection, selection, maxWorkUnits), workDone);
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
