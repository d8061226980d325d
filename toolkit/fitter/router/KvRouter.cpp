#include "toolkit/fitter/router/KvRouter.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/fitter/router/KvJointNetSearch.h"
#include "toolkit/fitter/router/KvMuxSelectCheck.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteBudget.h"
#include "toolkit/fitter/router/KvRouteCache.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRouteSetSatSearch.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/fitter/router/KvRoutingNode.h"
#include "toolkit/fitter/router/KvSearchOutcome.h"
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
// The full searches of one connection in a run before the routes they found are taken again, and from then on the
// rounds between the first two full searches.
constexpr int kFullSearchesPerConnection = 3;
constexpr int kReusesPerSearch = 4;
// The most steps beyond the nodes the negotiation's rounds took that a routing near them looks: each step makes the
// formula larger, and what it takes the formula of the whole set lacks.
constexpr int kWidenings = 3;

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

// What a net's routing in a round came to: routed; refused, a route of one of its connections shown not to exist; or
// cut short by a bound, which shows nothing of the net. The failure names the net and the reason it knows, never the
// bound, which the run adds where it words the outcome.
struct NetRouting
{
    KvSearchOutcome outcome = KvSearchOutcome::Found;
    QString failure;
    // Cut short: whether it was the run's bound (or the part of it the step had), rather than that of one search.
    bool atRunBound = false;

    static NetRouting routed() { return {}; }
    static NetRouting refused(QString failure) { return { KvSearchOutcome::NoneExists, std::move(failure), false }; }
    static NetRouting cutShort(QString failure, bool atRunBound)
    {
        return { KvSearchOutcome::Stopped, std::move(failure), atRunBound };
    }
};

// The nodes each connection's routes took in the rounds of the negotiation.
using NodesByConnection = std::unordered_map<const KvRoutingConnection *, std::unordered_set<int>>;

// Adds the nodes of the routes to those their connections took; how many were new.
std::size_t noteRouteNodes(const KvRoutes &routes, NodesByConnection &nodes)
{
    std::size_t added = 0;
    for (const auto &[connection, tree] : routes) {
        std::unordered_set<int> &taken = nodes[connection];
        const std::size_t before = taken.size();
        taken.insert(tree.sourceNode->id);
        for (const auto &[node, next] : tree.children) {
            taken.insert(node->id);
            for (const KvRoutingNode *child : next)
                taken.insert(child->id);
        }
        added += taken.size() - before;
    }
    return added;
}

// One routing run: the graph, the run's bound, what its searches found, and the negotiation: its rounds, which route
// each net in turn, can be taken up where a step of the run left them, so that the run shares its bound between
// them and the decision of the set as a whole.
class RoutingRun
{
public:
    RoutingRun(KvRoutingGraph &graph, const KvPortNameFunction &portName, KvRouteBudget &budget,
               const KvRouterOptions &options, KvRoutingStatistics *statistics)
        : m_graph(graph)
        , m_portName(portName)
        , m_budget(budget)
        , m_options(options)
        , m_statistics(statistics)
    {
        historyFactor = options.historyFactor;
    }

    // The negotiation's factors of the round.
    double historyFactor = 0;
    double presentFactor = 0;

    // The failure of the first connection of the nets, in order, that walks from its source show to have no route;
    // success when walks leave every connection open.
    KvError refuseByWalks(const std::vector<const KvRoutingNet *> &nets);

    // Where the negotiation stands.
    enum class Negotiation { Going, Routed, Refused, Ended };
    // Goes on with the negotiation's rounds over the nets (in their place order) until every net is routed with
    // nothing congested, a net is refused, the rounds end (the last one run, or a search cut short at the bound of
    // one search), or the run's work reaches `until`, where the rounds are taken up again by a later call. The
    // refusal, or the net cut short, is in negotiationFailure.
    Negotiation negotiate(const std::vector<const KvRoutingNet *> &nets, std::size_t until);
    // What stands in the way where the negotiation stopped: its failure, or where it stopped between two nets of a round
    // at the run's bound, the next net to route, cut short.
    NetRouting stoppedAt(const std::vector<const KvRoutingNet *> &nets) const;
    // What refused the negotiation or cut it short, and the net it was routing then (none while it goes on between
    // two nets or has routed them all).
    const NetRouting &negotiationFailure() const { return m_failure; }
    const KvRoutingNet *failedNet() const { return m_failedNet; }
    // The routes of the latest round (every connection's once a round has routed every net).
    KvRoutes routes;
    // The nodes each connection's routes took in the rounds so far.
    NodesByConnection roundNodes;

    // The net's routing in a round; a net routed in an earlier round that this one cannot route anew within a bound
    // keeps its routing.
    NetRouting routeNet(const KvRoutingNet &net, int iteration);
    // The connection searched on its own: routed, or its failure.
    NetRouting connectionAlone(const KvRoutingConnection &connection);
    // The failure's text, with the bound that stopped it where it was cut short: that of one search, or the run's.
    QString textOf(const NetRouting &routing) const;
    QString runBoundFailure() const;
    QString searchBoundFailure() const;

private:
    NetRouting routeNetInRound(const KvRoutingNet &net, int iteration);
    // Searches the lead, a connection not in the table, on its own; when that route takes inputs the selection it
    // was held to bars, rips up the net and routes it again behind the lead: each other connection keeps to the
    // inputs of those routed before it. False, with the table as it was, when the lead takes no other inputs or one
    // of the others finds no route so.
    bool routeNetBehind(const KvRoutingNet &net, const KvRoutingConnection &lead, const KvMuxSelection &heldTo);
    // Rips up the net's connections and routes them together (KvJointNetSearch).
    NetRouting routeNetTogether(const KvRoutingNet &net);
    // A search of the connection within what the budget gives it (a share of the bound of one search) and at most
    // maxWork, its work spent from the budget.
    KvRoutingTree searchWithin(const KvRoutingConnection &connection, const KvMuxSelection &selection,
                               std::size_t share = 1, std::size_t maxWork = std::size_t(-1));
    bool ledByOneConnection(const KvRoutingNet &net, KvRoutes &trials);
    KvRoutingTree routeInRound(const KvRoutingConnection &connection, const KvRoutingNet &net,
                               const KvMuxSelection &selection, std::size_t share);
    NetRouting netFailure(const KvRoutingNet &net, const KvRoutingConnection &connection, const KvRoutingTree &tree);
    // "Cannot route net '%1'", with what stopped the connection's search when it says: a bound, or the locked
    // switches when routes between the ports exist but none passes them.
    NetRouting connectionFailure(const KvRoutingConnection &connection, const KvRoutingTree &tree) const;
    NetRouting cutShort(const QString &failure) const { return NetRouting::cutShort(failure, m_budget.stageSpent()); }
    // Ends a round: notes the nodes the routes took, marks the owners they congest and adds to their history, and
    // takes up the factors of the next round; whether every net is routed with nothing congested.
    bool endRound(const std::vector<const KvRoutingNet *> &nets);
    void countSearches(int searches);

    KvRoutingGraph &m_graph;
    const KvPortNameFunction &m_portName;
    KvRouteBudget &m_budget;
    const KvRouterOptions &m_options;
    KvRouteCache m_cache;
    KvRoutingStatistics *m_statistics;
    // The round the negotiation is in and the next net of it to route, and what ended it where it ended.
    int m_iteration = 0;
    std::size_t m_nextNet = 0;
    int m_countedIteration = -1;
    NetRouting m_failure;
    const KvRoutingNet *m_failedNet = nullptr;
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
                                                      std::min(m_budget.forSearch(share), maxWork), &work,
                                                      m_budget.runLeft());
    m_budget.spend(work);
    return tree;
}

RoutingRun::Negotiation RoutingRun::negotiate(const std::vector<const KvRoutingNet *> &nets, std::size_t until)
{
    // The searches of a net go on within the run's bound: the mark is looked at between two nets, so that the rounds
    // are never left with a net half routed.
    m_budget.holdStageTo(m_budget.runBound());
    m_failure = NetRouting::routed();
    m_failedNet = nullptr;
    for (; m_iteration < m_options.maxIterations; ++m_iteration) {
        if (m_statistics && m_countedIteration != m_iteration) {
            m_countedIteration = m_iteration;
            m_statistics->iterations = m_iteration + 1;
            m_statistics->searches.push_back(0);
        }
        for (; m_nextNet < nets.size(); ++m_nextNet) {
            // The first round routes every net on its own, which the refusal of a set without a routing words.
            if (m_iteration > 0 && m_budget.spent() >= until)
                return Negotiation::Going;
            const NetRouting routing = routeNet(*nets[m_nextNet], m_iteration);
            if (routing.outcome == KvSearchOutcome::Found)
                continue;
            // A net without a route is refused; a search cut short at a bound ends the rounds, and the set is
            // decided as a whole.
            m_failure = routing;
            m_failedNet = nets[m_nextNet];
            return routing.outcome == KvSearchOutcome::NoneExists ? Negotiation::Refused : Negotiation::Ended;
        }
        m_nextNet = 0;
        if (endRound(nets))
            return Negotiation::Routed;
    }
    return Negotiation::Ended;
}

NetRouting RoutingRun::stoppedAt(const std::vector<const KvRoutingNet *> &nets) const
{
    if (m_failure.outcome != KvSearchOutcome::Found || m_nextNet >= nets.size())
        return m_failure;
    const KvRoutingNet &net = *nets[m_nextNet];
    return NetRouting::cutShort(plainFailure(m_portName, net[KvRouter::searchOrder(m_graph, net).front()]), true);
}

bool RoutingRun::endRound(const std::vector<const KvRoutingNet *> &nets)
{
    noteRouteNodes(routes, roundNodes);
    markSelectClashes(nets, routes);
    if (!KvRouter::updateHistoryCosts(routes))
        return true;
    presentFactor = m_iteration == 1 ? m_options.presentFactor : presentFactor * m_options.presentGrowth;
    return false;
}

// Whether the net's connections agree on their inputs once one of them goes first: each connection in turn keeps its
// own route (trials holds them) and the others keep to the inputs of those before them. Where one does, trials holds
// that routing for the net and no joint search is needed, whichever connection the net happens to list first. The
// trials stop at their part of what the step has left, so that the joint search keeps the rest.
bool RoutingRun::ledByOneConnection(const KvRoutingNet &net, KvRoutes &trials)
{
    const std::size_t until = m_budget.spent() + m_budget.forSearch(KvRouteShares::leadTrials);
    const std::vector<std::size_t> order = KvRouter::searchOrder(m_graph, net);
    for (const std::size_t lead : order) {
        KvRoutes trial;
        trial.emplace(&net[lead], trials.at(&net[lead]));
        bool routed = true;
        for (const std::size_t index : order) {
            if (index == lead)
                continue;
            if (m_budget.spent() >= until)
                return false;
            const KvMuxSelection selection = selectionOfOthers(net, net[index], trial);
            KvRoutingTree tree
                = searchWithin(net[index], selection, KvRouteShares::searchKeepingToSelection, until - m_budget.spent());
            if (!tree.sourceNode) {
                routed = false;
                break;
            }
            trial.emplace(&net[index], std::move(tree));
        }
        if (routed && !KvMuxSelectCheck::findClash(net, trial).mux) {
            for (auto &[connection, route] : trial)
                trials[connection] = std::move(route);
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
    KvRoutingTree tree = searchWithin(connection, selection, share);
    // A search cut short is no full search: the connection has it again once the run goes on.
    if (tree.searchStoppedAtBound)
        return tree;
    ++found.searches;
    found.reusesSinceSearch = 0;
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
NetRouting RoutingRun::netFailure(const KvRoutingNet &net, const KvRoutingConnection &connection,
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
                m_graph, KvRouter::connectionRequest(m_graph, connection, KvMuxSelection(), m_budget.forSearch(),
                                                     m_budget.runLeft()),
                &work);
            m_budget.spend(work);
            if (!refuted)
                continue;
            // The search of the connection on its own tells why: it refuses it at its source as the walks did, and
            // then searches between the ports alone to say whether the locks are what stands in the way.
            const KvRoutingTree tree = searchWithin(connection, KvMuxSelection());
            if (!tree.sourceNode)
                return KvError(-1, textOf(connectionFailure(connection, tree)));
        }
    }
    return KvError::success();
}

NetRouting RoutingRun::routeNet(const KvRoutingNet &net, int iteration)
{
    // A net routed in an earlier round that a later one cannot route anew within the bound of one search keeps its
    // routing: the bound ends the search for a better one, and the negotiation goes on with what the net has.
    KvRoutes before;
    const auto congested = [this](const KvRoutingConnection &connection) {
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
    const NetRouting routing = routeNetInRound(net, iteration);
    if (routing.outcome != KvSearchOutcome::Stopped || routing.atRunBound || before.size() != net.size())
        return routing;
    for (const KvRoutingConnection &connection : net)
        KvRouter::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    for (auto &[connection, route] : before)
        KvRouter::commitConnectionRoute(routes[connection] = std::move(route), net, historyFactor, presentFactor);
    return NetRouting::routed();
}

NetRouting RoutingRun::routeNetInRound(const KvRoutingNet &net, int iteration)
{
    // Held to the others' inputs, a congested connection cannot leave resources that only those inputs reach,
    // however their history grows: the net may follow one congested connection onto inputs of its own choice, once
    // an iteration.
    bool mayFollow = iteration != 0;
    for (const std::size_t index : KvRouter::searchOrder(m_graph, net)) {
        const KvRoutingConnection &connection = net[index];
        const auto existing = routes.find(&connection);
        if (existing != routes.end() && !KvRouter::routeIsCongested(existing->second))
            continue;
        KvRouter::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
        countSearches(1);
        // The connection keeps to the inputs the net's other connections have taken; when that leaves it no
        // route, or a search of a share of the bound does not show one, their choices may be what is wrong, and the
        // net is routed together. A search cut short under their choices says nothing of the net.
        const KvMuxSelection selection = selectionOfOthers(net, connection, routes);
        KvRoutingTree tree = routeInRound(connection, net, selection,
                                          selection.isEmpty() ? 1 : KvRouteShares::searchKeepingToSelection);
        if (mayFollow && tree.sourceNode && !selection.isEmpty() && wouldCongest(tree, net)) {
            mayFollow = false;
            if (routeNetBehind(net, connection, selection))
                return NetRouting::routed();
        }
        if (tree.sourceNode) {
            KvRoutingTree &stored = routes[&connection] = std::move(tree);
            KvRouter::commitConnectionRoute(stored, net, historyFactor, presentFactor);
            continue;
        }
        if (!selection.isEmpty())
            return routeNetTogether(net);
        return netFailure(net, connection, tree);
    }
    return NetRouting::routed();
}

bool RoutingRun::routeNetBehind(const KvRoutingNet &net, const KvRoutingConnection &lead,
                                const KvMuxSelection &heldTo)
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
        KvRoutingTree tree = routeInRound(connection, net, selection,
                                          selection.isEmpty() ? 1 : KvRouteShares::searchKeepingToSelection);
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

NetRouting RoutingRun::routeNetTogether(const KvRoutingNet &net)
{
    for (const KvRoutingConnection &connection : net)
        KvRouter::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    // Each connection on its own first: one without a route of its own fails the net, and routes of their own that
    // take one input per mux are the net's routing. Until the net is routed they stay apart from the run's routes,
    // uncounted.
    KvRoutes own;
    for (const std::size_t index : KvRouter::searchOrder(m_graph, net)) {
        const KvRoutingConnection &connection = net[index];
        countSearches(1);
        KvRoutingTree tree = searchWithin(connection, KvMuxSelection());
        if (!tree.sourceNode)
            return netFailure(net, connection, tree);
        own[&connection] = std::move(tree);
    }
    if (!KvMuxSelectCheck::findClash(net, own).mux || ledByOneConnection(net, own)) {
        for (const KvRoutingConnection &connection : net)
            KvRouter::commitConnectionRoute(routes[&connection] = own.at(&connection), net, historyFactor,
                                            presentFactor);
        return NetRouting::routed();
    }
    KvJointNetSearch joint(m_graph, net, m_budget.forSearch(), m_budget.runLeft());
    const KvSearchOutcome outcome = joint.search();
    m_budget.spend(joint.work());
    countSearches(joint.searches());
    if (outcome == KvSearchOutcome::Found) {
        for (std::size_t i = 0; i < net.size(); ++i) {
            KvRoutingTree &stored = routes[&net[i]] = joint.routes()[i];
            KvRouter::commitConnectionRoute(stored, net, historyFactor, presentFactor);
        }
        return NetRouting::routed();
    }
    if (outcome == KvSearchOutcome::Stopped)
        return cutShort(plainFailure(m_portName, net.front()));
    std::size_t work = 0;
    const QString refusal = KvMuxSelectCheck::describeRefusal(m_graph, net, own, joint.disputedMuxes(), m_portName,
                                                              m_budget.forSearch(), m_budget.runLeft(), &work);
    m_budget.spend(work);
    return NetRouting::refused(refusal);
}

NetRouting RoutingRun::connectionAlone(const KvRoutingConnection &connection)
{
    const KvRoutingTree tree = searchWithin(connection, KvMuxSelection());
    return tree.sourceNode ? NetRouting::routed() : connectionFailure(connection, tree);
}

NetRouting RoutingRun::connectionFailure(const KvRoutingConnection &connection, const KvRoutingTree &tree) const
{
    QString message = plainFailure(m_portName, connection);
    // A search cut short has not shown that the net cannot be routed; the user learns which bound to raise.
    if (tree.searchStoppedAtBound)
        return cutShort(message);
    for (const KvFitChipRoutingResource *resource : orderedRequired(connection)) {
        const auto barred = connection.barredResources.find(resource);
        if (barred != connection.barredResources.end())
            return NetRouting::refused(
                message
                + KvRouter::tr(": the switch '%1' locked for %2 is at %3, which the design gives to another row or "
                               "user")
                      .arg(KvRoutingNets::resourceKey(resource->qualifiedName()), connection.source->name(),
                           barred->second->name()));
    }
    const QStringList switches = lockedSwitchNames(connection);
    if (tree.requiredOffEveryRoute && !switches.isEmpty())
        message += KvRouter::tr(": the switches locked for %1 ('%2') do not lie on one route between the net's ports")
                       .arg(connection.source->name(), switches.join(QStringLiteral(", ")));
    return NetRouting::refused(message);
}

QString RoutingRun::textOf(const NetRouting &routing) const
{
    if (routing.outcome != KvSearchOutcome::Stopped)
        return routing.failure;
    return routing.failure + (routing.atRunBound ? runBoundFailure() : searchBoundFailure());
}

QString RoutingRun::runBoundFailure() const
{
    return KvRouter::tr(": the router stopped at its bound of %1 work units for one routing run (the setting \"%2\") "
                        "before it found a route or showed that there is none.")
        .arg(QString::number(qulonglong(m_budget.runBound())),
             QLatin1String(KvRouterOptions::maxRunWorkUnitsSetting));
}

QString RoutingRun::searchBoundFailure() const
{
    return KvRouter::tr(": the route search stopped at its bound of %1 work units (the setting \"%2\") before it "
                        "found a route or showed that there is none.")
        .arg(QString::number(qulonglong(m_budget.searchBound())), QLatin1String(KvRouterOptions::maxWorkUnitsSetting));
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

// The set's formula decided within what the step has left, and at most maxWork, its work spent from the run's bound;
// with keep, on part of the graph, where no model proves nothing and the solver looks for a routing.
KvRouteSetSatSearch::Result decideOnFormula(const KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets,
                                            KvRouteBudget &budget, const KvRoutes &guesses = KvRoutes(),
                                            std::size_t maxWork = std::size_t(-1), const NodeKeep &keep = NodeKeep())
{
    const std::size_t work = std::min(maxWork, budget.runLeft());
    if (work == 0)
        return KvRouteSetSatSearch::Result();
    const std::vector<std::vector<KvRouteSearch::Request>> requests = requestsOf(graph, nets, keep);
    const KvSatFormula::Aim aim = keep ? KvSatFormula::Aim::FindModel : KvSatFormula::Aim::Decide;
    KvRouteSetSatSearch::Result decided = KvRouteSetSatSearch::decide(graph, nets, requests, work, guesses, aim);
    budget.spend(std::size_t(decided.work));
    return decided;
}

// The decision of the whole set on its formula, which the run takes up in two of its steps: what each call adds to
// the decision's work is spent from the run's bound.
class WholeSetDecision
{
public:
    WholeSetDecision(const KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets,
                     const KvRoutes &guesses)
        : m_requests(requestsOf(graph, nets))
        , m_search(graph, nets, m_requests, guesses, KvSatFormula::Aim::Decide)
    {
    }

    // Goes on within what the step has left, and at most maxWork more.
    KvRouteSetSatSearch::Result decide(KvRouteBudget &budget, std::size_t maxWork = std::size_t(-1))
    {
        const std::size_t work = std::min(maxWork, budget.runLeft());
        if (work == 0)
            return KvRouteSetSatSearch::Result();
        KvRouteSetSatSearch::Result decided = m_search.decide(m_work + work);
        budget.spend(std::size_t(decided.work - m_work));
        m_work = decided.work;
        return decided;
    }

private:
    const std::vector<std::vector<KvRouteSearch::Request>> m_requests;
    KvRouteSetSatSearch m_search;
    std::uint64_t m_work = 0;
};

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
    if (decided.outcome != KvSearchOutcome::Found)
        return KvRouteSetSatSearch::Result();
    decided.routes.merge(kept);
    if (!KvRouteSetSatSearch::clashingNets(nets, decided.routes).empty())
        return KvRouteSetSatSearch::Result();
    return decided;
}

// Where the negotiation has a routing of every net that overuses some owners: a routing of the set on the nodes its
// rounds took, and where it has none there, on those and the nodes a step beyond, within maxWork; then one that routes
// anew only the nets the negotiation left clashing, within what the run's schedule gives that. No model shows nothing.
KvRouteSetSatSearch::Result routeNearTheNegotiation(const KvRoutingGraph &graph,
                                                    const std::vector<const KvRoutingNet *> &nets,
                                                    KvRouteBudget &budget, const KvRoutes &routes,
                                                    NodesByConnection &roundNodes, std::size_t maxWork)
{
    KvRouteSetSatSearch::Result decided;
    const std::size_t until = budget.spent() + maxWork;
    for (int widening = 0; widening <= kWidenings && budget.spent() < until; ++widening) {
        if (widening > 0)
            widenByAStep(graph, roundNodes);
        decided = decideOnFormula(graph, nets, budget, routes, until - budget.spent(), keepToNodesTaken(roundNodes));
        if (decided.outcome != KvSearchOutcome::NoneExists)
            break;
    }
    if (decided.outcome == KvSearchOutcome::Found)
        return decided;
    return routeClashingNetsAnew(graph, nets, budget, routes, KvRouteShares::clashingNets);
}

// The failure of the first net the caller lists, up to the refused one, whose connection has no route of its own: the
// nets are routed in an order of their own, and a refusal names the net the caller's order comes to first; the
// refused net's failure when none before it is shown to have none.
QString firstRefusedInGivenOrder(RoutingRun &run, const std::vector<const KvRoutingNet *> &given)
{
    for (const KvRoutingNet *net : given) {
        if (net == run.failedNet())
            break;
        if (everyConnectionRouted({ net }, run.routes))
            continue;
        for (const KvRoutingConnection &connection : *net) {
            const NetRouting alone = run.connectionAlone(connection);
            if (alone.outcome == KvSearchOutcome::NoneExists)
                return alone.failure;
        }
    }
    return run.negotiationFailure().failure;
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
            if (decided.outcome == KvSearchOutcome::NoneExists)
                return net[c];
        }
    }
    return net[order.front()];
}

// How a set shown to have no routing is refused where the negotiation had no routing of every net to describe. A net
// shown to have no routing of its own is named, the first the caller lists; where every net has a routing of its own
// (the negotiation's, or the solver's for the net alone), the set is refused by what those routings overuse together,
// as where the negotiation had them all. The refusal is proved already: the nets' own decisions, which only word it,
// share the work KvRouteShares gives the wording. Where a net is left open within that, the run ends at its bound for
// that net, so that no net is named refused that has a routing of its own: empty then.
QString refusalOfSetWithoutRouting(KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &given,
                                   const KvPortNameFunction &portName, KvRouteBudget &budget,
                                   const KvRoutes &negotiated)
{
    KvRoutes own;
    bool open = false;
    const std::size_t perNet = KvRouteShares::refusalWording / std::max<std::size_t>(given.size(), 1);
    for (const KvRoutingNet *net : given) {
        if (everyConnectionRouted({ net }, negotiated) && !KvMuxSelectCheck::findClash(*net, negotiated).mux) {
            for (const KvRoutingConnection &connection : *net)
                own.emplace(&connection, negotiated.at(&connection));
            continue;
        }
        KvRouteSetSatSearch::Result decided = decideOnFormula(graph, { net }, budget, KvRoutes(), perNet);
        if (decided.outcome == KvSearchOutcome::NoneExists)
            return plainFailure(portName, connectionToName(graph, *net, budget, perNet));
        open = open || decided.outcome != KvSearchOutcome::Found;
        own.merge(decided.routes);
    }
    if (open)
        return QString();
    for (const KvRoutingNet *net : given) {
        for (const KvRoutingConnection &connection : *net)
            KvRouter::commitConnectionRoute(own.at(&connection), *net, 0, 0);
    }
    markSelectClashes(given, own);
    const QString overuse = KvRouter::describeOveruse(portName, own);
    graph.resetNodes();
    return overuse;
}

// Left open at the run's bound: what the negotiation came to, and the bound that stopped the decision of the set as a
// whole.
QString setLeftOpen(const QString &overuse, const KvRouteBudget &budget)
{
    return overuse
        + KvRouter::tr(": the router stopped at its bound of %1 work units for one routing run (the setting \"%2\") "
                       "before it found a routing of the nets together or showed that there is none.")
              .arg(QString::number(qulonglong(budget.runBound())),
                   QLatin1String(KvRouterOptions::maxRunWorkUnitsSetting));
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
    const auto finish = [&graph, &result, &budget, statistics](std::int32_t status, const QString &message) {
        graph.resetNodes();
        if (statistics)
            statistics->work = budget.spent();
        result.status = status;
        result.message = message;
        return result;
    };

    RoutingRun run(graph, portName, budget, options, statistics);
    // Walks settle each connection on its own, so their refusal does not depend on the order; of several nets they
    // refuse, the first the caller lists is named, as the caller's order is the design's own.
    std::vector<const KvRoutingNet *> given;
    for (const KvRoutingNet &net : nets)
        given.push_back(&net);
    const KvError refused = run.refuseByWalks(given);
    if (refused.code != 0)
        return finish(refused.code, refused.message());

    // The steps of the run, each until the run's work reaches its mark (KvRouteShares): the negotiation's first rounds,
    // which route most sets; a first call on the set's formula, which decides small sets rich in cycles in
    // milliseconds; the negotiation's later rounds; routings near what the negotiation took; and the set's formula
    // with whatever is left. A step that ends sooner leaves the rest to the next; the marks are the same whatever the
    // run's bound, so that a larger bound only lets the last step go further.
    const std::vector<const KvRoutingNet *> ordered = placeOrder(graph, nets);
    RoutingRun::Negotiation negotiation = run.negotiate(ordered, KvRouteShares::firstNegotiationMark);
    WholeSetDecision wholeSet(graph, ordered, run.routes);
    KvRouteSetSatSearch::Result decided;
    if (negotiation == RoutingRun::Negotiation::Going && !budget.boundSpent()) {
        budget.holdStageTo(budget.runBound());
        decided = wholeSet.decide(budget, KvRouteShares::quickSetDecision);
        if (decided.outcome == KvSearchOutcome::Stopped)
            negotiation = run.negotiate(ordered, KvRouteShares::negotiationMark);
    }
    if (negotiation == RoutingRun::Negotiation::Routed) {
        result.routes = std::move(run.routes);
        return finish(0, KvError::success().message());
    }
    if (negotiation == RoutingRun::Negotiation::Refused) {
        result.routes = run.routes;
        return finish(-1, firstRefusedInGivenOrder(run, given));
    }

    // The negotiation ended with overuse, a search cut short or its part of the bound spent: the set is decided as a
    // whole, with the negotiation's routes, overused or not, as the solver's first guess.
    const bool negotiated = run.negotiationFailure().outcome == KvSearchOutcome::Found
        && everyConnectionRouted(ordered, run.routes);
    const QString overuse = negotiated ? describeOveruse(portName, run.routes) : QString();
    result.routes = run.routes;
    budget.holdStageTo(budget.runBound());
    if (decided.outcome == KvSearchOutcome::Stopped && negotiated)
        decided = routeNearTheNegotiation(graph, ordered, budget, run.routes, run.roundNodes,
                                          KvRouteShares::nearTheNegotiation);
    if (decided.outcome == KvSearchOutcome::Stopped)
        decided = wholeSet.decide(budget);

    if (decided.outcome == KvSearchOutcome::Found) {
        result.routes = std::move(decided.routes);
        return finish(0, KvError::success().message());
    }
    if (decided.outcome == KvSearchOutcome::NoneExists) {
        if (negotiated)
            return finish(-1, overuse);
        graph.resetNodes();
        const QString refusal = refusalOfSetWithoutRouting(graph, given, portName, budget, run.routes);
        if (!refusal.isEmpty())
            return finish(-1, refusal);
    }
    return finish(-1, negotiated ? setLeftOpen(overuse, budget) : run.textOf(run.stoppedAt(ordered)));
}

KvError KvRouter::routeNet(KvRoutingGraph &graph, const KvRoutingNet &net, const KvPortNameFunction &portName,
                           int iteration, double historyFactor, double presentFactor, KvRoutes &routes)
{
    KvRouteBudget budget(KvRouteSearch::defaultMaxWorkUnits, KvRouterOptions::defaultMaxRunWorkUnits);
    const KvRouterOptions options;
    RoutingRun run(graph, portName, budget, options, nullptr);
    run.historyFactor = historyFactor;
    run.presentFactor = presentFactor;
    run.routes = std::move(routes);
    const NetRouting routing = run.routeNet(net, iteration);
    routes = std::move(run.routes);
    return routing.outcome == KvSearchOutcome::Found ? KvError::success() : KvError(-1, run.textOf(routing));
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
                                                  const KvMuxSelection &selection, std::size_t maxWorkUnits,
                                                  std::size_t workCap)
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
    request.workCap = workCap;
    return request;
}

KvRoutingTree KvRouter::findConnectionPath(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                                           const KvMuxSelection &selection, std::size_t maxWorkUnits,
                                           std::size_t *workDone, std::size_t workCap)
{
    return KvRouteSearch::searchRoute(graph, connectionRequest(graph, connection, selection, maxWorkUnits, workCap),
                                      workDone);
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
