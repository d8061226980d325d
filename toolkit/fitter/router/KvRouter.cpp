#include "toolkit/fitter/router/KvRouter.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/fitter/router/KvJointNetSearch.h"
#include "toolkit/fitter/router/KvMuxSelectCheck.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteBudget.h"
#include "toolkit/fitter/router/KvRouteCache.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRouteSetSatSearch.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/fitter/router/KvRoutingNode.h"
#include "toolkit/fitter/router/KvSatFormula.h"

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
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
// The part of what the run has left that the trials of each connection of a net as the lead of the others may take,
// one in so many: they are a quicker way to the net's routing than the joint search, which must keep enough to
// decide the net: with half or a quarter, a net of 16 connections on 249 muxes ended at the run's bound.
constexpr std::size_t kLeadTrialsShare = 8;
// The full searches of one connection in a run before the routes they found are taken again, and from then on the
// rounds between the first two full searches.
constexpr int kFullSearchesPerConnection = 3;
constexpr int kReusesPerSearch = 4;
// The part of the run's bound, in hundredths, that the negotiation may spend before the set is decided as a whole.
constexpr std::size_t kNegotiationPercent = 40;
// The part of what the negotiation left that a routing on the nodes its rounds took, or near them, may take, one in
// so many, and the most steps beyond those nodes it looks: each step makes the formula larger, and what it takes
// the formula of the whole set lacks.
constexpr std::size_t kRoundNodesShare = 4;
constexpr int kWidenings = 1;
// The part of what is left after that, one in so many, that the nets the negotiation left clashing may take to route
// anew around the routes of the others.
constexpr std::size_t kClashingNetsShare = 8;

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

// "Cannot route net '%1'", the net named by the connection.
QString plainFailure(const KvPortNameFunction &portName, const KvRoutingConnection &connection)
{
    return KvRouter::tr("Cannot route net '%1'").arg(KvRouter::netDisplayName(portName, connection), 0, QLatin1Char(' '));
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

// The route's price at the present costs, each cost owner once (by its first node of the route in node order),
// summed in that order so that the price does not depend on where the graph lies in memory.
double priceOf(const KvRoutingTree &tree, const KvRoutingConnection &connection)
{
    std::vector<const KvRoutingNode *> nodes;
    for (const auto &entry : tree.children)
        nodes.push_back(entry.first);
    std::sort(nodes.begin(), nodes.end(), [](const KvRoutingNode *a, const KvRoutingNode *b) { return a->id < b->id; });
    std::unordered_set<const KvRoutingNode *> owners;
    double price = 0;
    for (const KvRoutingNode *node : nodes) {
        if (owners.insert(node->costOwner).second)
            price += KvRouter::connectionNodeCost(connection.requiredResources, node);
    }
    return price;
}

// Where a connection lies: its locks, its direction and the cost owners of its source, targets and locked resources,
// each list in owner order.
using Place = std::tuple<bool, int, int, std::vector<int>, std::vector<int>>;

Place placeOf(const KvRoutingGraph &graph, const KvRoutingConnection &connection)
{
    const auto ownerIds = [&graph](const auto &resources) {
        std::vector<int> ids;
        for (const auto *resource : resources)
            ids.push_back(graph.nodeOf(resource)->costOwner->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    return Place(connection.requiredResources.empty(), int(connection.source->direction),
                 graph.nodeOf(connection.source)->costOwner->id, ownerIds(connection.targets),
                 ownerIds(connection.requiredResources));
}

// The nets in an order of their own, by where their connections lie, so that what a run comes to does not depend
// on the order in which the caller lists them.
std::vector<const KvRoutingNet *> placeOrder(const KvRoutingGraph &graph, const std::vector<KvRoutingNet> &nets)
{
    std::vector<std::vector<Place>> places;
    for (const KvRoutingNet &net : nets) {
        places.emplace_back();
        for (const KvRoutingConnection &connection : net)
            places.back().push_back(placeOf(graph, connection));
        std::sort(places.back().begin(), places.back().end());
    }
    std::vector<std::size_t> order(nets.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&places](std::size_t a, std::size_t b) { return places[a] < places[b]; });
    std::vector<const KvRoutingNet *> ordered;
    for (const std::size_t index : order)
        ordered.push_back(&nets[index]);
    return ordered;
}

// Marks the owners of the muxes whose select fields the routes of the nets take with two values, and clears the mark
// of every other owner the routes use: congested, as owners beyond their capacity are.
void markSelectClashes(const std::vector<const KvRoutingNet *> &nets, const KvRoutes &routes)
{
    for (const auto &[connection, tree] : routes) {
        for (const auto &entry : tree.children) {
            if (entry.first->costOwner->selectClash)
                entry.first->costOwner->setSelectClash(false);
        }
    }
    for (const KvMuxSelectCheck::SetClash &clash : KvMuxSelectCheck::findSetClashes(nets, routes))
        clash.mux->costOwner->setSelectClash(true);
}

// Whether every connection of the nets has a route in the table.
bool everyConnectionRouted(const std::vector<const KvRoutingNet *> &nets, const KvRoutes &routes)
{
    return std::all_of(nets.begin(), nets.end(), [&routes](const KvRoutingNet *net) {
        return std::all_of(net->begin(), net->end(),
                           [&routes](const KvRoutingConnection &connection) { return routes.count(&connection); });
    });
}

// One routing run: the graph, the run's bound, what its searches found, and the negotiation's factors of the round.
// The steps of the negotiation and of the refusals it words, each spending from the run's bound.
class RoutingRun
{
public:
    RoutingRun(KvRoutingGraph &graph, const KvPortNameFunction &portName, KvRouteBudget &budget,
               KvRoutingStatistics *statistics)
        : m_graph(graph)
        , m_portName(portName)
        , m_budget(budget)
        , m_statistics(statistics)
    {
    }

    double historyFactor = 0;
    double presentFactor = 0;

    // The failure of the first connection of the nets, in order, that walks from its source show to have no route;
    // success when walks leave every connection open.
    KvError refuseByWalks(const std::vector<const KvRoutingNet *> &nets);
    // The net's routing in a round; a net routed in an earlier round that this one cannot route anew within a bound
    // keeps its routing.
    KvError routeNet(const KvRoutingNet &net, int iteration, KvRoutes &routes);
    // Whether the failure is one of a search cut short at a bound, which shows nothing of the net.
    bool isBoundFailure(const KvError &error) const;
    // Why a search cut short stopped: the bound of one search, or the run's when the run has spent its own.
    QString boundFailure() const;
    QString runBoundFailure() const;
    QString searchBoundFailure() const;
    // The failure less the bound it names.
    QString withoutBound(const QString &failure) const;
    // "Cannot route net '%1'", with what stopped the connection's search when it says: the work bound (that of one
    // search, or the run's), or the locked switches when routes between the ports exist but none passes them.
    QString connectionFailure(const KvRoutingConnection &connection, const KvRoutingTree &tree) const;

private:
    KvError routeNetInRound(const KvRoutingNet &net, int iteration, KvRoutes &routes);
    // Searches the lead, a connection not in the table, on its own; when that route takes inputs the selection it
    // was held to bars, rips up the net and routes it again behind the lead: each other connection keeps to the
    // inputs of those routed before it. False, with the table as it was, when the lead takes no other inputs or one
    // of the others finds no route so.
    bool routeNetBehind(const KvRoutingNet &net, const KvRoutingConnection &lead, const KvMuxSelection &heldTo,
                        KvRoutes &routes);
    // Rips up the net's connections and routes them together (KvJointNetSearch).
    KvError routeNetTogether(const KvRoutingNet &net, KvRoutes &routes);
    // A search of the connection within what the budget gives it (a share of the bound of one search) and at most
    // maxWork, its work spent from the budget.
    KvRoutingTree searchWithin(const KvRoutingConnection &connection, const KvMuxSelection &selection,
                               std::size_t share = 1, std::size_t maxWork = std::size_t(-1));
    bool ledByOneConnection(const KvRoutingNet &net, KvRoutes &routes);
    KvRoutingTree routeInRound(const KvRoutingConnection &connection, const KvRoutingNet &net,
                               const KvMuxSelection &selection, std::size_t share);
    QString netFailure(const KvRoutingNet &net, const KvRoutingConnection &connection, const KvRoutingTree &tree);
    void countSearches(int searches);

    KvRoutingGraph &m_graph;
    const KvPortNameFunction &m_portName;
    KvRouteBudget &m_budget;
    KvRouteCache m_cache;
    KvRoutingStatistics *m_statistics;
};

void RoutingRun::countSearches(int searches)
{
    if (m_statistics && !m_statistics->searches.empty())
        m_statistics->searches.back() += searches;
}

KvRoutingTree RoutingRun::searchWithin(const KvRoutingConnection &connection, const KvMuxSelection &selection,
                                       std::size_t share, std::size_t maxWork)
{
    std::size_t work = 0;
    KvRoutingTree tree = KvRouter::findConnectionPath(m_graph, connection, selection,
                                                      std::min(m_budget.forSearch(share), maxWork), &work);
    m_budget.spend(work);
    return tree;
}

// Whether the net's connections agree on their inputs once one of them goes first: each connection in turn keeps its
// own route (routes holds them) and the others keep to the inputs of those before them. Where one does, routes
// holds that routing for the net and no joint search is needed, whichever connection the net happens to list first.
// The trials stop at their part of what the run has left, so that the joint search keeps the rest.
bool RoutingRun::ledByOneConnection(const KvRoutingNet &net, KvRoutes &routes)
{
    const std::size_t until = m_budget.spent() + m_budget.runLeft() / kLeadTrialsShare;
    const std::vector<std::size_t> order = KvRouter::searchOrder(m_graph, net);
    for (const std::size_t lead : order) {
        KvRoutes trial;
        trial.emplace(&net[lead], routes.at(&net[lead]));
        bool routed = true;
        for (const std::size_t index : order) {
            if (index == lead)
                continue;
            if (m_budget.spent() >= until)
                return false;
            const KvMuxSelection selection = selectionOfOthers(net, net[index], trial);
            KvRoutingTree tree = searchWithin(net[index], selection, kSelectionShare, until - m_budget.spent());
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

// A route for the connection of the net in a round of the negotiation. The first few searches of a connection in a
// run are full ones, and the routes they find are kept; after that, a legal route of the quick search, or else the
// kept route that keeps to the selection and is the cheapest at the present costs, is taken again where it leaves
// every cost owner within its capacity: the full search of a connection whose quick route breaks a rule is the dear
// part of a round, and would find the same few routes round after round. Where those routes congest, the cheapest is
// taken all the same but every few rounds, fewer and fewer, when the connection is searched in full again, as the
// history of the congestion may lead it elsewhere.
KvRoutingTree RoutingRun::routeInRound(const KvRoutingConnection &connection, const KvRoutingNet &net,
                                       const KvMuxSelection &selection, std::size_t share)
{
    KvRouteCache::Found &found = m_cache.foundFor(&connection);
    if (found.searches >= kFullSearchesPerConnection) {
        std::size_t work = 0;
        KvRoutingTree quick = KvRouter::findConnectionPath(m_graph, connection, selection, 0, &work);
        m_budget.spend(work);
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
    KvRoutingTree tree = searchWithin(connection, selection, share);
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
QString RoutingRun::netFailure(const KvRoutingNet &net, const KvRoutingConnection &connection,
                               const KvRoutingTree &tree)
{
    for (const KvRoutingConnection &other : net) {
        if (&other == &connection) {
            if (!tree.searchStoppedAtBound)
                break;
            continue;
        }
        const KvRoutingTree otherTree = searchWithin(other, KvMuxSelection());
        if (!otherTree.sourceNode && !otherTree.searchStoppedAtBound)
            return connectionFailure(other, otherTree);
    }
    return connectionFailure(connection, tree);
}

KvError RoutingRun::refuseByWalks(const std::vector<const KvRoutingNet *> &nets)
{
    for (const KvRoutingNet *net : nets) {
        for (const KvRoutingConnection &connection : *net) {
            std::size_t work = 0;
            const bool refuted = KvRouteSearch::walksRefute(
                m_graph, KvRouter::connectionRequest(m_graph, connection, KvMuxSelection(), m_budget.forSearch()),
                &work);
            m_budget.spend(work);
            if (!refuted)
                continue;
            // The search of the connection on its own tells why: it refuses it at its source as the walks did, and
            // then searches between the ports alone to say whether the locks are what stands in the way.
            const KvRoutingTree tree = searchWithin(connection, KvMuxSelection());
            if (!tree.sourceNode)
                return KvError(-1, connectionFailure(connection, tree));
        }
    }
    return KvError::success();
}

KvError RoutingRun::routeNet(const KvRoutingNet &net, int iteration, KvRoutes &routes)
{
    // A net routed in an earlier round that a later one cannot route anew within a bound keeps its routing: the
    // bound ends the search for a better one, and the negotiation goes on with what the net has.
    KvRoutes before;
    const auto congested = [&routes](const KvRoutingConnection &connection) {
        const auto existing = routes.find(&connection);
        return existing == routes.end() || KvRouter::routeIsCongested(existing->second);
    };
    if (iteration != 0 && std::any_of(net.begin(), net.end(), congested)) {
        for (const KvRoutingConnection &connection : net) {
            const auto existing = routes.find(&connection);
            if (existing != routes.end())
                before.emplace(&connection, existing->second);
        }
    }
    const KvError error = routeNetInRound(net, iteration, routes);
    if (error.code == 0 || iteration == 0 || before.size() != net.size() || !isBoundFailure(error))
        return error;
    for (const KvRoutingConnection &connection : net)
        KvRouter::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    for (auto &[connection, route] : before)
        KvRouter::commitConnectionRoute(routes[connection] = std::move(route), net, historyFactor, presentFactor);
    return KvError::success();
}

bool RoutingRun::isBoundFailure(const KvError &error) const
{
    const QString message = error.message();
    return message.endsWith(runBoundFailure()) || message.endsWith(searchBoundFailure());
}

KvError RoutingRun::routeNetInRound(const KvRoutingNet &net, int iteration, KvRoutes &routes)
{
    // Held to the others' inputs, a congested connection cannot leave resources that only those inputs reach,
    // however their history grows: the net may follow one congested connection onto inputs of its own choice, once
    // an iteration.
    bool mayFollow = iteration != 0;
    for (const std::size_t index : KvRouter::searchOrder(m_graph, net)) {
        const KvRoutingConnection &connection = net[index];
        if (iteration != 0) {
            const auto existing = routes.find(&connection);
            if (existing != routes.end() && !KvRouter::routeIsCongested(existing->second))
                continue;
        }
        KvRouter::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
        countSearches(1);
        // The connection keeps to the inputs the net's other connections have taken; when that leaves it no
        // route, or a search of a share of the bound does not show one, their choices may be what is wrong, and the
        // net is routed together. A search cut short under their choices says nothing of the net.
        const KvMuxSelection selection = selectionOfOthers(net, connection, routes);
        KvRoutingTree tree = routeInRound(connection, net, selection, selection.isEmpty() ? 1 : kSelectionShare);
        if (mayFollow && tree.sourceNode && !selection.isEmpty() && wouldCongest(tree, net)) {
            mayFollow = false;
            if (routeNetBehind(net, connection, selection, routes))
                return KvError::success();
        }
        if (tree.sourceNode) {
            KvRoutingTree &stored = routes[&connection] = std::move(tree);
            KvRouter::commitConnectionRoute(stored, net, historyFactor, presentFactor);
            continue;
        }
        if (!selection.isEmpty())
            return routeNetTogether(net, routes);
        return KvError(-1, netFailure(net, connection, tree));
    }
    return KvError::success();
}

bool RoutingRun::routeNetBehind(const KvRoutingNet &net, const KvRoutingConnection &lead,
                                const KvMuxSelection &heldTo, KvRoutes &routes)
{
    countSearches(1);
    KvRoutingTree leadRoute = routeInRound(lead, net, KvMuxSelection(), 1);
    if (!leadRoute.sourceNode || keepsTo(heldTo, leadRoute))
        return false;
    KvRoutes before;
    for (const KvRoutingConnection &connection : net) {
        const auto existing = routes.find(&connection);
        if (existing != routes.end())
            before.emplace(&connection, existing->second);
        KvRouter::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    }
    KvRouter::commitConnectionRoute(routes[&lead] = std::move(leadRoute), net, historyFactor, presentFactor);
    for (const std::size_t index : KvRouter::searchOrder(m_graph, net)) {
        const KvRoutingConnection &connection = net[index];
        if (&connection == &lead)
            continue;
        countSearches(1);
        const KvMuxSelection selection = selectionOfOthers(net, connection, routes);
        KvRoutingTree tree = routeInRound(connection, net, selection, selection.isEmpty() ? 1 : kSelectionShare);
        if (!tree.sourceNode) {
            for (const KvRoutingConnection &routed : net)
                KvRouter::ripUpConnection(routed, net, routes, historyFactor, presentFactor);
            for (auto &[routed, route] : before)
                KvRouter::commitConnectionRoute(routes[routed] = std::move(route), net, historyFactor, presentFactor);
            return false;
        }
        KvRouter::commitConnectionRoute(routes[&connection] = std::move(tree), net, historyFactor, presentFactor);
    }
    return true;
}

KvError RoutingRun::routeNetTogether(const KvRoutingNet &net, KvRoutes &routes)
{
    for (const KvRoutingConnection &connection : net)
        KvRouter::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    // Each connection on its own first: one without a route of its own fails the net, and routes of their own that
    // take one input per mux are the net's routing. Until the net is routed they stay in the table uncounted, as
    // the routes found before a failure.
    for (const std::size_t index : KvRouter::searchOrder(m_graph, net)) {
        const KvRoutingConnection &connection = net[index];
        countSearches(1);
        KvRoutingTree tree = searchWithin(connection, KvMuxSelection());
        if (!tree.sourceNode)
            return KvError(-1, netFailure(net, connection, tree));
        routes[&connection] = std::move(tree);
    }
    if (!KvMuxSelectCheck::findClash(net, routes).mux || ledByOneConnection(net, routes)) {
        for (const KvRoutingConnection &connection : net)
            KvRouter::commitConnectionRoute(routes.at(&connection), net, historyFactor, presentFactor);
        return KvError::success();
    }
    KvJointNetSearch joint(m_graph, net, m_budget.forSearch());
    const KvJointNetSearch::Outcome outcome = joint.search();
    m_budget.spend(joint.work());
    countSearches(joint.searches());
    if (outcome == KvJointNetSearch::Outcome::Routed) {
        for (std::size_t i = 0; i < net.size(); ++i) {
            KvRoutingTree &stored = routes[&net[i]] = joint.routes()[i];
            KvRouter::commitConnectionRoute(stored, net, historyFactor, presentFactor);
        }
        return KvError::success();
    }
    if (outcome == KvJointNetSearch::Outcome::StoppedAtBound)
        return KvError(-1, plainFailure(m_portName, net.front()) + boundFailure());
    std::size_t work = 0;
    const QString refusal = KvMuxSelectCheck::describeRefusal(m_graph, net, routes, joint.disputedMuxes(), m_portName,
                                                              m_budget.forSearch(), &work);
    m_budget.spend(work);
    return KvError(-1, refusal);
}

QString RoutingRun::connectionFailure(const KvRoutingConnection &connection, const KvRoutingTree &tree) const
{
    QString message = plainFailure(m_portName, connection);
    // A search cut short has not shown that the net cannot be routed; the user learns which bound to raise.
    if (tree.searchStoppedAtBound)
        return message + boundFailure();
    for (const KvFitChipRoutingResource *resource : orderedRequired(connection)) {
        const auto barred = connection.barredResources.find(resource);
        if (barred != connection.barredResources.end())
            return message
                + KvRouter::tr(": the switch '%1' locked for %2 is at %3, which the design gives to another row or "
                               "user")
                      .arg(KvRoutingNets::resourceKey(resource->qualifiedName()), connection.source->name(),
                           barred->second->name());
    }
    const QStringList switches = lockedSwitchNames(connection);
    if (tree.requiredOffEveryRoute && !switches.isEmpty())
        message += KvRouter::tr(": the switches locked for %1 ('%2') do not lie on one route between the net's ports")
                       .arg(connection.source->name(), switches.join(QStringLiteral(", ")));
    return message;
}

QString RoutingRun::runBoundFailure() const
{
    return KvRouter::tr(": the router stopped at its bound of %1 work units for one routing run (the setting \"%2\") "
                        "before it found a route or showed that there is none.")
        .arg(QString::number(qulonglong(m_budget.runBound())),
             QLatin1String(KvRouterOptions::maxRunWorkUnitsSetting));
}

QString RoutingRun::boundFailure() const
{
    return m_budget.runSpent() ? runBoundFailure() : searchBoundFailure();
}

QString RoutingRun::searchBoundFailure() const
{
    return KvRouter::tr(": the route search stopped at its bound of %1 work units (the setting \"%2\") before it "
                        "found a route or showed that there is none.")
        .arg(QString::number(qulonglong(m_budget.searchBound())), QLatin1String(KvRouterOptions::maxWorkUnitsSetting));
}

QString RoutingRun::withoutBound(const QString &failure) const
{
    for (const QString &bound : { runBoundFailure(), searchBoundFailure() }) {
        if (failure.endsWith(bound))
            return failure.chopped(bound.size());
    }
    return failure;
}

// The nodes each connection's routes took in the rounds of the negotiation.
using NodesByConnection = std::unordered_map<const KvRoutingConnection *, std::unordered_set<int>>;

void noteRouteNodes(const KvRoutes &routes, NodesByConnection &nodes)
{
    for (const auto &[connection, tree] : routes) {
        std::unordered_set<int> &taken = nodes[connection];
        taken.insert(tree.sourceNode->id);
        for (const auto &[node, next] : tree.children) {
            taken.insert(node->id);
            for (const KvRoutingNode *child : next)
                taken.insert(child->id);
        }
    }
}

// Each connection's nodes with those a step beyond them.
void widenByAStep(const KvRoutingGraph &graph, NodesByConnection &nodes)
{
    const auto &all = graph.nodes();
    for (auto &[connection, taken] : nodes) {
        std::vector<int> beyond;
        for (const int id : taken) {
            const KvRoutingNode &node = *all[std::size_t(id)];
            for (const KvRoutingNode::EdgeList *edges :
                 { &node.plainEdges, &node.muxInputEdges, &node.muxOutputEdges }) {
                for (const KvRoutingEdge *edge : *edges) {
                    const KvRoutingNode *other = edge->from == &node ? edge->to : edge->from;
                    if (other)
                        beyond.push_back(other->id);
                }
            }
        }
        taken.insert(beyond.begin(), beyond.end());
    }
}

// For a connection, the nodes its route may take in a formula kept to part of the graph.
using NodeKeep = std::function<KvRouteSearch::Filter(const KvRoutingConnection &)>;

// The requests of every connection of the nets, without a selection, as the set's formula takes them; with keep,
// each kept to the nodes it keeps.
std::vector<std::vector<KvRouteSearch::Request>> requestsOf(const KvRoutingGraph &graph,
                                                            const std::vector<const KvRoutingNet *> &nets,
                                                            const NodeKeep &keep = NodeKeep())
{
    std::vector<std::vector<KvRouteSearch::Request>> requests;
    for (const KvRoutingNet *net : nets) {
        requests.emplace_back();
        for (const KvRoutingConnection &connection : *net) {
            KvRouteSearch::Request request = KvRouter::connectionRequest(graph, connection, KvMuxSelection(), 0);
            if (keep) {
                request.filter = [filter = request.filter, within = keep(connection)](const KvRoutingNode *node) {
                    return (!filter || filter(node)) && within(node);
                };
            }
            requests.back().push_back(std::move(request));
        }
    }
    return requests;
}

// Keeps each connection to the nodes its routes took in the negotiation's rounds.
NodeKeep keepToNodesTaken(const NodesByConnection &taken)
{
    return [&taken](const KvRoutingConnection &connection) -> KvRouteSearch::Filter {
        const auto found = taken.find(&connection);
        const std::unordered_set<int> *nodes = found == taken.end() ? nullptr : &found->second;
        return [nodes](const KvRoutingNode *node) { return nodes && nodes->count(node->id) > 0; };
    };
}

// The set's formula decided within what the run has left, its work spent from the run's bound; with keep, on part of
// the graph, where no model proves nothing and the solver looks for a routing.
KvRouteSetSatSearch::Result decideOnFormula(const KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets,
                                            KvRouteBudget &budget, const KvRoutes &guesses = KvRoutes(),
                                            std::size_t maxWork = std::size_t(-1), const NodeKeep &keep = NodeKeep())
{
    const std::vector<std::vector<KvRouteSearch::Request>> requests = requestsOf(graph, nets, keep);
    const std::size_t work = std::min(maxWork, budget.runLeft());
    if (work == 0)
        return KvRouteSetSatSearch::Result();
    const KvSatFormula::Aim aim = keep ? KvSatFormula::Aim::FindModel : KvSatFormula::Aim::Decide;
    KvRouteSetSatSearch::Result decided = KvRouteSetSatSearch::decide(graph, nets, requests, work, guesses, aim);
    budget.spend(std::size_t(decided.work));
    return decided;
}

// Where some nets of the negotiation's routing of every net clash and the others do not, the clashing nets routed
// anew on the formula of theirs alone, kept off every owner the others' routes take, within maxWork: a model, with
// the others' routes as they are, is a routing of the set once the whole of it is checked again. The others might
// have routed otherwise, so no model shows nothing.
KvRouteSetSatSearch::Result routeClashingNetsAnew(const KvRoutingGraph &graph,
                                                  const std::vector<const KvRoutingNet *> &nets, KvRouteBudget &budget,
                                                  const KvRoutes &routes, std::size_t maxWork)
{
    const std::unordered_set<const KvRoutingNet *> clashing = KvRouteSetSatSearch::clashingNets(nets, routes);
    if (clashing.empty() || clashing.size() == nets.size())
        return KvRouteSetSatSearch::Result();
    std::vector<const KvRoutingNet *> anew;
    std::unordered_set<KvRoutingNode *> held;
    KvRoutes kept;
    for (const KvRoutingNet *net : nets) {
        if (clashing.count(net)) {
            anew.push_back(net);
            continue;
        }
        for (const KvRoutingConnection &connection : *net) {
            const KvRoutingTree &route = routes.at(&connection);
            held.merge(costOwnersOf(route));
            kept.emplace(&connection, route);
        }
    }
    const NodeKeep offHeld = [&held](const KvRoutingConnection &) -> KvRouteSearch::Filter {
        return [&held](const KvRoutingNode *node) { return held.count(node->costOwner) == 0; };
    };
    KvRouteSetSatSearch::Result decided = decideOnFormula(graph, anew, budget, routes, maxWork, offHeld);
    if (decided.outcome != KvRouteSetSatSearch::Outcome::Routed)
        return KvRouteSetSatSearch::Result();
    decided.routes.merge(kept);
    if (!KvRouteSetSatSearch::clashingNets(nets, decided.routes).empty())
        return KvRouteSetSatSearch::Result();
    return decided;
}

// The connection that names a net without a routing of its own: the first in the net's order that has no route on its
// own, as the negotiation names a net it refuses, else the first in that order; each connection's decision takes a
// share of maxWork.
const KvRoutingConnection &connectionToName(const KvRoutingGraph &graph, const KvRoutingNet &net, KvRouteBudget &budget,
                                            std::size_t maxWork)
{
    const std::vector<std::size_t> order = KvRouter::searchOrder(graph, net);
    if (net.size() > 1) {
        for (const std::size_t c : order) {
            const KvRoutingNet alone { net[c] };
            const KvRouteSetSatSearch::Result decided
                = decideOnFormula(graph, { &alone }, budget, KvRoutes(), maxWork / net.size());
            if (decided.outcome == KvRouteSetSatSearch::Outcome::NoRouting)
                return net[c];
        }
    }
    return net[order.front()];
}

// How a set without a routing is refused where the negotiation had no routing of every net to describe: a net that
// has no routing on its own is named; otherwise, where every net has a routing of its own (the negotiation's, or
// the solver's for the net alone), what those routings overuse together; otherwise the net whose search the
// negotiation cut short, in the plain text. The refusal is proved already: the nets' own decisions, which only word
// it, share half of what the run has left.
QString refusalOfSetWithoutRouting(KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets,
                                   const KvPortNameFunction &portName, KvRouteBudget &budget,
                                   const KvRoutes &negotiated, const QString &cutShort)
{
    KvRoutes own;
    bool open = false;
    const std::size_t perNet = budget.runLeft() / 2 / std::max<std::size_t>(nets.size(), 1);
    for (const KvRoutingNet *net : nets) {
        if (everyConnectionRouted({ net }, negotiated) && !KvMuxSelectCheck::findClash(*net, negotiated).mux) {
            for (const KvRoutingConnection &connection : *net)
                own.emplace(&connection, negotiated.at(&connection));
            continue;
        }
        KvRouteSetSatSearch::Result decided = decideOnFormula(graph, { net }, budget, KvRoutes(), perNet);
        if (decided.outcome == KvRouteSetSatSearch::Outcome::NoRouting)
            return plainFailure(portName, connectionToName(graph, *net, budget, perNet));
        open = open || decided.outcome != KvRouteSetSatSearch::Outcome::Routed;
        own.merge(decided.routes);
    }
    if (!open) {
        for (const KvRoutingNet *net : nets) {
            for (const KvRoutingConnection &connection : *net)
                KvRouter::commitConnectionRoute(own.at(&connection), *net, 0, 0);
        }
        markSelectClashes(nets, own);
        const bool overused = std::any_of(own.begin(), own.end(),
                                          [](const auto &route) { return KvRouter::routeIsCongested(route.second); });
        const QString overuse = KvRouter::describeOveruse(portName, own);
        graph.resetNodes();
        if (overused)
            return overuse;
    }
    return cutShort;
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
            result.message = plainFailure(portName, *connection);
        } else {
            result.message = KvError::success().message();
        }
        graph.resetNodes();
        return result;
    }

    KvRouteBudget budget(options.maxWorkUnits, options.maxRunWorkUnits);
    RoutingRun run(graph, portName, budget, statistics);
    run.historyFactor = options.historyFactor;
    // Walks settle each connection on its own, so their refusal does not depend on the order; of several nets they
    // refuse, the first the caller lists is named, as the caller's order is the design's own.
    std::vector<const KvRoutingNet *> given;
    for (const KvRoutingNet &net : nets)
        given.push_back(&net);
    const KvError refused = run.refuseByWalks(given);
    const std::vector<const KvRoutingNet *> ordered = placeOrder(graph, nets);
    if (refused.code != 0) {
        graph.resetNodes();
        result.status = refused.code;
        result.message = refused.message();
        return result;
    }
    // The negotiation has a part of the run's bound, and the decision of the whole set the rest.
    budget.holdStageTo(kNegotiationPercent);
    // The failure of a net whose search stopped at a bound, which shows nothing of the set.
    QString cutShort;
    NodesByConnection roundNodes;
    for (int iteration = 0; iteration < options.maxIterations && cutShort.isEmpty(); ++iteration) {
        if (statistics) {
            statistics->iterations = iteration + 1;
            statistics->searches.push_back(0);
        }
        for (const KvRoutingNet *net : ordered) {
            const KvError error = run.routeNet(*net, iteration, result.routes);
            if (error.code == 0)
                continue;
            // A net shown to have no route on its own is refused; a search cut short shows nothing.
            if (!run.isBoundFailure(error)) {
                graph.resetNodes();
                result.status = error.code;
                result.message = error.message();
                return result;
            }
            cutShort = error.message();
            break;
        }
        if (!cutShort.isEmpty())
            break;
        noteRouteNodes(result.routes, roundNodes);
        markSelectClashes(ordered, result.routes);
        if (!updateHistoryCosts(result.routes)) {
            graph.resetNodes();
            result.message = KvError::success().message();
            return result;
        }
        if (budget.runSpent())
            break;
        run.presentFactor = iteration == 1 ? options.presentFactor : run.presentFactor * options.presentGrowth;
    }

    // The negotiation ended with overuse, a search cut short or its part of the bound spent: the set is decided as
    // a whole.
    const bool negotiated = cutShort.isEmpty() && everyConnectionRouted(ordered, result.routes);
    const QString overuse = negotiated ? describeOveruse(portName, result.routes) : QString();
    graph.resetNodes();
    budget.holdStageTo(100);
    // The negotiation's routes, overused or not, are the solver's first guess. A routing of what its rounds took is
    // looked for first, on a formula a fraction of the size, and where there is none, of what lies a step beyond,
    // within a quarter of what is left; then one that routes anew only the nets the negotiation left clashing,
    // within an eighth of what is left after. No model there shows nothing.
    KvRouteSetSatSearch::Result decided;
    if (negotiated) {
        const std::size_t share = budget.runLeft() / kRoundNodesShare;
        const std::size_t until = budget.spent() + share;
        for (int widening = 0; widening <= kWidenings && budget.spent() < until; ++widening) {
            if (widening > 0)
                widenByAStep(graph, roundNodes);
            decided = decideOnFormula(graph, ordered, budget, result.routes, until - budget.spent(),
                                      keepToNodesTaken(roundNodes));
            if (decided.outcome != KvRouteSetSatSearch::Outcome::NoRouting)
                break;
        }
    }
    if (negotiated && decided.outcome != KvRouteSetSatSearch::Outcome::Routed)
        decided = routeClashingNetsAnew(graph, ordered, budget, result.routes, budget.runLeft() / kClashingNetsShare);
    if (decided.outcome != KvRouteSetSatSearch::Outcome::Routed)
        decided = decideOnFormula(graph, ordered, budget, result.routes);
    result.status = -1;
    if (decided.outcome == KvRouteSetSatSearch::Outcome::Routed) {
        result.status = 0;
        result.message = KvError::success().message();
        result.routes = std::move(decided.routes);
    } else if (decided.outcome == KvRouteSetSatSearch::Outcome::NoRouting) {
        result.message = negotiated ? overuse
                                    : refusalOfSetWithoutRouting(graph, ordered, portName, budget, result.routes,
                                                                 run.withoutBound(cutShort));
    }
    if (result.message.isEmpty()) {
        // Left open at the run's bound: what the negotiation came to, and the bound that stopped the decision of the
        // set as a whole.
        result.message = negotiated
            ? overuse
                + tr(": the router stopped at its bound of %1 work units for one routing run (the setting \"%2\") "
                     "before it found a routing of the nets together or showed that there is none.")
                      .arg(QString::number(qulonglong(budget.runBound())),
                           QLatin1String(KvRouterOptions::maxRunWorkUnitsSetting))
            : run.withoutBound(cutShort) + run.runBoundFailure();
    }
    graph.resetNodes();
    return result;
}

KvError KvRouter::routeNet(KvRoutingGraph &graph, const KvRoutingNet &net, const KvPortNameFunction &portName,
                           int iteration, double historyFactor, double presentFactor, KvRoutes &routes)
{
    KvRouteBudget budget(KvRouteSearch::defaultMaxWorkUnits, KvRouterOptions::defaultMaxRunWorkUnits);
    RoutingRun run(graph, portName, budget, nullptr);
    run.historyFactor = historyFactor;
    run.presentFactor = presentFactor;
    return run.routeNet(net, iteration, routes);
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
                       [](const auto &entry) { return entry.first->costOwner->congested(); });
}

bool KvRouter::updateHistoryCosts(const KvRoutes &routes)
{
    std::unordered_set<KvRoutingNode *> overused;
    for (const auto &route : routes) {
        for (const auto &entry : route.second.children) {
            if (entry.first->costOwner->congested())
                overused.insert(entry.first->costOwner);
        }
    }
    for (KvRoutingNode *owner : overused)
        owner->history += owner->occupancy();
    return !overused.empty();
}

std::vector<std::size_t> KvRouter::searchOrder(const KvRoutingGraph &graph, const KvRoutingNet &net)
{
    std::vector<Place> places;
    for (const KvRoutingConnection &connection : net)
        places.push_back(placeOf(graph, connection));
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
            if (!owner->congested())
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
