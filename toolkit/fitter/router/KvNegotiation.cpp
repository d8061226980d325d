#include "toolkit/fitter/router/KvNegotiation.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/fitter/router/KvCongestion.h"
#include "toolkit/fitter/router/KvConnectionSearch.h"
#include "toolkit/fitter/router/KvJointNetSearch.h"
#include "toolkit/fitter/router/KvMuxSelectCheck.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRefusalText.h"
#include "toolkit/fitter/router/KvRouteBudget.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRouterOptions.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <QStringList>

#include <algorithm>

namespace orvia::config_toolkit::fitter::router {

using fitlib::KvFitChipRoutingResource;

namespace {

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
            price += KvCongestion::connectionNodeCost(connection.requiredResources, node);
    }
    return price;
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

// Adds the nodes of the routes to those their connections took.
void noteRouteNodes(const KvRoutes &routes, KvNegotiation::NodesByConnection &nodes)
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

} // namespace

KvNegotiation::KvNegotiation(KvRoutingGraph &graph, const KvPortNameFunction &portName, KvRouteBudget &budget,
                             const KvRouterOptions &options, KvRoutingStatistics *statistics)
    : historyFactor(options.historyFactor)
    , m_graph(graph)
    , m_portName(portName)
    , m_budget(budget)
    , m_options(options)
    , m_statistics(statistics)
{
}

bool KvNegotiation::routesEveryConnection(const std::vector<const KvRoutingNet *> &nets, const KvRoutes &routes)
{
    return std::all_of(nets.begin(), nets.end(), [&routes](const KvRoutingNet *net) {
        return std::all_of(net->begin(), net->end(),
                           [&routes](const KvRoutingConnection &connection) { return routes.count(&connection); });
    });
}

void KvNegotiation::countSearches(int searches)
{
    if (m_statistics && !m_statistics->searches.empty())
        m_statistics->searches.back() += searches;
}

KvRoutingTree KvNegotiation::searchWithin(const KvRoutingConnection &connection, const KvMuxSelection &selection,
                                       std::size_t share, std::size_t maxWork)
{
    // In the first round every node is at its base price, whatever the nets' routes: a connection's full search on
    // its own comes to the same each time, and a net that its round routes together searches each of its connections
    // on its own again.
    const bool atBasePrices = m_iteration == 0 && selection.isEmpty() && share == 1 && maxWork == std::size_t(-1);
    if (atBasePrices) {
        if (const KvRoutingTree *searched = m_cache.searchedAtBasePrices(&connection))
            return *searched;
    }
    std::size_t work = 0;
    KvRoutingTree tree = KvConnectionSearch::findConnectionPath(
        m_graph, connection, selection, std::min(m_budget.forSearch(share), maxWork), &work, m_budget.searchLeft());
    m_budget.spendOnSearch(work, tree.searchStoppedAtBound);
    if (atBasePrices && !tree.searchStoppedAtBound)
        m_cache.keepSearchedAtBasePrices(&connection, tree);
    return tree;
}

KvNegotiation::State KvNegotiation::negotiate(const std::vector<const KvRoutingNet *> &nets, std::size_t until)
{
    // The mark is looked at between two nets, so that the rounds are not left with a net half routed; the searches of
    // a net go on within what the caller holds the budget's step to.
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
                return State::Going;
            const NetRouting routing = routeNet(*nets[m_nextNet], m_iteration);
            if (routing.outcome == KvSearchOutcome::Found)
                continue;
            // A search cut short where the step's work ends shows nothing: the net, as it was before, is routed again
            // when the negotiation is taken up, with more work.
            if (routing.outcome == KvSearchOutcome::Stopped && routing.atRunBound && !m_budget.boundSpent())
                return State::Going;
            // A net without a route is refused; a search cut short at a bound ends the rounds, and the set is
            // decided as a whole.
            m_failure = routing;
            m_failedNet = nets[m_nextNet];
            return routing.outcome == KvSearchOutcome::NoneExists ? State::Refused : State::Ended;
        }
        m_nextNet = 0;
        if (endRound(nets))
            return State::Routed;
    }
    return State::Ended;
}

KvNegotiation::NetRouting KvNegotiation::stoppedAt(const std::vector<const KvRoutingNet *> &nets) const
{
    if (m_failure.outcome != KvSearchOutcome::Found || m_nextNet >= nets.size())
        return m_failure;
    const KvRoutingNet &net = *nets[m_nextNet];
    return NetRouting::cutShort(
        KvRefusalText::cannotRoute(m_portName, net[KvConnectionSearch::searchOrder(m_graph, net).front()]), true);
}

bool KvNegotiation::endRound(const std::vector<const KvRoutingNet *> &nets)
{
    noteRouteNodes(routes, roundNodes);
    KvCongestion::markSelectClashes(nets, routes);
    if (!KvCongestion::updateHistoryCosts(routes))
        return true;
    presentFactor = m_iteration == 1 ? m_options.presentFactor : presentFactor * m_options.presentGrowth;
    return false;
}

// Whether the net's connections agree on their inputs once one of them goes first: each connection in turn keeps its
// own route (own holds them) and the others keep to the inputs of those before them. Where one does, own holds that
// routing for the net and no joint search is needed, whichever connection the net happens to list first. The trials
// have their share of work in all (KvRouteShares::leadTrials); a slice of it (workUpTo) is looked at before each
// lead's trial, so that no trial is cut off and done again, and a later call with a larger slice takes the trials up
// at the next lead.
bool KvNegotiation::ledByOneConnection(const KvRoutingNet &net, KvRoutes &own, LeadTrials &leads, std::size_t workUpTo)
{
    const std::size_t before = m_budget.spent();
    const std::size_t share = m_budget.forSearch(KvRouteShares::leadTrials);
    const std::size_t until = before + (workUpTo - std::min(workUpTo, leads.work));
    const std::size_t shareEnd = before + (share - std::min(share, leads.work));
    const auto stop = [this, &leads, before](bool routed) {
        leads.work += m_budget.spent() - before;
        return routed;
    };
    for (; leads.next < leads.order.size() && m_budget.spent() < until; ++leads.next) {
        const std::size_t lead = leads.order[leads.next];
        KvRoutes trial;
        trial.emplace(&net[lead], own.at(&net[lead]));
        bool routed = true;
        for (const std::size_t index : leads.order) {
            if (index == lead)
                continue;
            const KvMuxSelection selection = selectionOfOthers(net, net[index], trial);
            KvRoutingTree tree = searchWithin(net[index], selection, KvRouteShares::searchKeepingToSelection,
                                              shareEnd - std::min(shareEnd, m_budget.spent()));
            // Cut off where the trials' share or the step ends: the trials end here.
            if (tree.searchStoppedAtBound && (m_budget.spent() >= shareEnd || m_budget.stageSpent())) {
                leads.next = leads.order.size();
                return stop(false);
            }
            if (!tree.sourceNode) {
                routed = false;
                break;
            }
            trial.emplace(&net[index], std::move(tree));
        }
        if (routed && !KvMuxSelectCheck::findClash(net, trial).mux) {
            for (auto &[connection, route] : trial)
                own[connection] = std::move(route);
            return stop(true);
        }
    }
    return stop(false);
}

// A route for the connection of the net in a round of the negotiation. The first few searches of a connection in a
// run are full ones, and the routes they find are kept; after that, a legal route of the quick search, or else the
// kept route that keeps to the selection and is the cheapest at the present costs, is taken again where it leaves
// every cost owner within its capacity: the full search of a connection whose quick route breaks a rule is the dear
// part of a round, and would find the same few routes round after round. Where those routes congest, the cheapest is
// taken all the same but every few rounds, fewer and fewer, when the connection is searched in full again, as the
// history of the congestion may lead it elsewhere.
KvRoutingTree KvNegotiation::routeInRound(const KvRoutingConnection &connection, const KvRoutingNet &net,
                                       const KvMuxSelection &selection, std::size_t share)
{
    KvRouteCache::Found &found = m_cache.foundFor(&connection);
    if (found.searches >= KvRouteShares::fullSearchesPerConnection) {
        std::size_t work = 0;
        KvRoutingTree quick
            = KvConnectionSearch::findConnectionPath(m_graph, connection, selection, 0, &work, m_budget.runLeft());
        m_budget.spend(work);
        const KvRoutingTree *cheapest = quick.sourceNode ? &quick : nullptr;
        for (const KvRoutingTree &route : found.routes) {
            if (keepsTo(selection, route)
                && (!cheapest || priceOf(route, connection) < priceOf(*cheapest, connection)))
                cheapest = &route;
        }
        // The rounds between two full searches double with each: a connection that congests round after round
        // has its full search a few times in a run, not every few rounds.
        const int interval = KvRouteShares::reusesPerSearch
            << std::min(found.searches - KvRouteShares::fullSearchesPerConnection, 5);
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
KvNegotiation::NetRouting KvNegotiation::netFailure(const KvRoutingNet &net, const KvRoutingConnection &connection,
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

bool KvNegotiation::walksRefute(const KvRoutingConnection &connection, bool throughLocks)
{
    KvRouteRequest request = KvConnectionSearch::connectionRequest(m_graph, connection, KvMuxSelection(),
                                                                   m_budget.forSearch(), m_budget.runLeft());
    if (!throughLocks)
        request.required.clear();
    std::size_t work = 0;
    const bool refuted = KvRouteSearch::walksRefute(m_graph, request, &work);
    m_budget.spend(work);
    return refuted;
}

bool KvNegotiation::walksReachEveryPort(const std::vector<const KvRoutingNet *> &nets)
{
    for (const KvRoutingNet *net : nets) {
        for (const KvRoutingConnection &connection : *net) {
            if (walksRefute(connection, false))
                return false;
        }
    }
    return true;
}

KvError KvNegotiation::refuseByWalks(const std::vector<const KvRoutingNet *> &nets)
{
    for (const KvRoutingNet *net : nets) {
        for (const KvRoutingConnection &connection : *net) {
            if (!walksRefute(connection, true))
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

KvNegotiation::NetRouting KvNegotiation::routeNet(const KvRoutingNet &net, int iteration)
{
    // A net routed in an earlier round that a later one cannot route anew within the bound of one search keeps its
    // routing: the bound ends the search for a better one, and the negotiation goes on with what the net has.
    // A net cut short where the step's work ends is left as it was, to be routed again when the negotiation is taken
    // up.
    KvRoutes before;
    for (const KvRoutingConnection &connection : net) {
        const auto existing = routes.find(&connection);
        if (existing != routes.end())
            before.emplace(&connection, existing->second);
    }
    const NetRouting routing = routeNetInRound(net, iteration);
    if (routing.outcome != KvSearchOutcome::Stopped)
        return routing;
    const bool keepsItsRouting = !routing.atRunBound && iteration != 0 && before.size() == net.size();
    const bool takenUpAgain = routing.atRunBound && !m_budget.boundSpent();
    if (!keepsItsRouting && !takenUpAgain)
        return routing;
    for (const KvRoutingConnection &connection : net)
        KvCongestion::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    for (auto &[connection, route] : before)
        KvCongestion::commitConnectionRoute(routes[connection] = std::move(route), net, historyFactor, presentFactor);
    return keepsItsRouting ? NetRouting::routed() : routing;
}

KvNegotiation::NetRouting KvNegotiation::routeNetInRound(const KvRoutingNet &net, int iteration)
{
    // Held to the others' inputs, a congested connection cannot leave resources that only those inputs reach,
    // however their history grows: the net may follow one congested connection onto inputs of its own choice, once
    // an iteration.
    bool mayFollow = iteration != 0;
    // A round routes anew the connections whose routes are congested, and every few rounds every connection, so that
    // a legal route does not hold for good the owners the congested ones need (KvRouteShares).
    const bool wholeRound = iteration > 0 && iteration % KvRouteShares::roundsBetweenWholeRounds == 0;
    for (const std::size_t index : KvConnectionSearch::searchOrder(m_graph, net)) {
        const KvRoutingConnection &connection = net[index];
        const auto existing = routes.find(&connection);
        if (existing != routes.end() && !wholeRound && !KvCongestion::routeIsCongested(existing->second))
            continue;
        KvCongestion::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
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
            KvCongestion::commitConnectionRoute(stored, net, historyFactor, presentFactor);
            continue;
        }
        if (!selection.isEmpty())
            return routeNetTogether(net);
        return netFailure(net, connection, tree);
    }
    return NetRouting::routed();
}

bool KvNegotiation::routeNetBehind(const KvRoutingNet &net, const KvRoutingConnection &lead,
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
        KvCongestion::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    }
    KvCongestion::commitConnectionRoute(routes[&lead] = std::move(leadRoute), net, historyFactor, presentFactor);
    for (const std::size_t index : KvConnectionSearch::searchOrder(m_graph, net)) {
        const KvRoutingConnection &connection = net[index];
        if (&connection == &lead)
            continue;
        countSearches(1);
        const KvMuxSelection selection = selectionOfOthers(net, connection, routes);
        KvRoutingTree tree = routeInRound(connection, net, selection,
                                          selection.isEmpty() ? 1 : KvRouteShares::searchKeepingToSelection);
        if (!tree.sourceNode) {
            for (const KvRoutingConnection &routed : net)
                KvCongestion::ripUpConnection(routed, net, routes, historyFactor, presentFactor);
            for (auto &[routed, route] : before)
                KvCongestion::commitConnectionRoute(routes[routed] = std::move(route), net, historyFactor,
                                                    presentFactor);
            return false;
        }
        KvCongestion::commitConnectionRoute(routes[&connection] = std::move(tree), net, historyFactor, presentFactor);
    }
    return true;
}

KvNegotiation::NetRouting KvNegotiation::routeNetTogether(const KvRoutingNet &net)
{
    for (const KvRoutingConnection &connection : net)
        KvCongestion::ripUpConnection(connection, net, routes, historyFactor, presentFactor);
    // Each connection on its own first: one without a route of its own fails the net, and routes of their own that
    // take one input per mux are the net's routing. Until the net is routed they stay apart from the run's routes,
    // uncounted.
    KvRoutes own;
    for (const std::size_t index : KvConnectionSearch::searchOrder(m_graph, net)) {
        const KvRoutingConnection &connection = net[index];
        countSearches(1);
        KvRoutingTree tree = searchWithin(connection, KvMuxSelection());
        if (!tree.sourceNode)
            return netFailure(net, connection, tree);
        own[&connection] = std::move(tree);
    }
    // The lead trials and the joint search in turns, the quick ones first: the trials with a slice, the joint search
    // with one, the trials with the rest of their share, and then the joint search with the rest of the bound.
    const auto commitOwn = [this, &net, &own]() {
        for (const KvRoutingConnection &connection : net)
            KvCongestion::commitConnectionRoute(routes[&connection] = own.at(&connection), net, historyFactor,
                                                presentFactor);
        return NetRouting::routed();
    };
    LeadTrials leads;
    leads.order = KvConnectionSearch::searchOrder(m_graph, net);
    if (!KvMuxSelectCheck::findClash(net, own).mux
        || ledByOneConnection(net, own, leads, KvRouteShares::quickLeadTrials))
        return commitOwn();
    std::vector<KvRoutingTree> routed;
    std::vector<const KvRoutingNode *> disputed;
    KvSearchOutcome outcome = searchTogether(net, routed, disputed, KvRouteShares::quickJointSearch);
    if (outcome == KvSearchOutcome::Stopped && !m_budget.stageSpent()) {
        if (ledByOneConnection(net, own, leads, m_budget.forSearch(KvRouteShares::leadTrials)))
            return commitOwn();
        outcome = searchTogether(net, routed, disputed);
    }
    if (outcome == KvSearchOutcome::Found) {
        for (std::size_t i = 0; i < net.size(); ++i) {
            KvRoutingTree &stored = routes[&net[i]] = std::move(routed[i]);
            KvCongestion::commitConnectionRoute(stored, net, historyFactor, presentFactor);
        }
        return NetRouting::routed();
    }
    if (outcome == KvSearchOutcome::Stopped)
        return cutShort(KvRefusalText::cannotRoute(m_portName, net.front()));
    return NetRouting::refused(refusalOfNet(net, own, disputed));
}

KvSearchOutcome KvNegotiation::searchTogether(const KvRoutingNet &net, std::vector<KvRoutingTree> &routed,
                                              std::vector<const KvRoutingNode *> &disputed, std::size_t workCap)
{
    KvJointNetSearch joint(m_graph, net, m_budget.forSearch(), std::min(m_budget.runLeft(), workCap));
    const KvSearchOutcome outcome = joint.search();
    m_budget.spend(joint.work());
    countSearches(joint.searches());
    if (outcome == KvSearchOutcome::Found)
        routed = joint.routes();
    if (outcome == KvSearchOutcome::NoneExists)
        disputed = joint.disputedMuxes();
    return outcome;
}

QString KvNegotiation::refusalOfNet(const KvRoutingNet &net, const KvRoutes &own,
                                    const std::vector<const KvRoutingNode *> &disputed)
{
    // The searches share the bound of one search, and the run's bound cuts them off.
    const std::size_t maxWork = m_budget.forSearch();
    const std::size_t workCap = m_budget.runLeft();
    std::size_t work = 0;
    const auto routesUnder = [&](std::size_t connection, const KvMuxSelection &selection) {
        std::size_t searched = 0;
        const KvRoutingTree tree = KvConnectionSearch::findConnectionPath(m_graph, net[connection], selection,
                                                                          maxWork - std::min(maxWork, work), &searched,
                                                                          workCap - std::min(workCap, work));
        work += searched;
        return tree.sourceNode || tree.searchStoppedAtBound;
    };
    const QString refusal = KvMuxSelectCheck::describeRefusal(net, own, disputed, m_portName, routesUnder);
    m_budget.spend(work);
    return refusal;
}

KvNegotiation::NetRouting KvNegotiation::connectionAlone(const KvRoutingConnection &connection, KvRoutingTree *route)
{
    KvRoutingTree tree = searchWithin(connection, KvMuxSelection());
    const NetRouting routing = tree.sourceNode ? NetRouting::routed() : connectionFailure(connection, tree);
    if (route)
        *route = std::move(tree);
    return routing;
}

KvNegotiation::NetRouting KvNegotiation::connectionFailure(const KvRoutingConnection &connection,
                                                           const KvRoutingTree &tree) const
{
    QString message = KvRefusalText::cannotRoute(m_portName, connection);
    // A search cut short has not shown that the net cannot be routed; the user learns which bound to raise.
    if (tree.searchStoppedAtBound)
        return cutShort(message);
    for (const KvFitChipRoutingResource *resource : KvConnectionSearch::orderedRequired(connection)) {
        const auto barred = connection.barredResources.find(resource);
        if (barred != connection.barredResources.end())
            return NetRouting::refused(
                message
                + tr(": the switch '%1' locked for %2 is at %3, which the design gives to another row or user")
                      .arg(KvRoutingNets::resourceKey(resource->qualifiedName()), connection.source->name(),
                           barred->second->name()));
    }
    const QStringList switches = lockedSwitchNames(connection);
    if (tree.requiredOffEveryRoute && !switches.isEmpty())
        message += tr(": the switches locked for %1 ('%2') do not lie on one route between the net's ports")
                       .arg(connection.source->name(), switches.join(QStringLiteral(", ")));
    return NetRouting::refused(message);
}

QString KvNegotiation::textOf(const NetRouting &routing) const
{
    if (routing.outcome != KvSearchOutcome::Stopped)
        return routing.failure;
    return routing.failure
        + (routing.atRunBound ? KvRefusalText::stoppedAtRunBound(m_budget.runBound(), false)
                              : KvRefusalText::stoppedAtSearchBound(m_budget.searchBound()));
}

KvNegotiation::NetRouting KvNegotiation::cutShort(const QString &failure) const
{
    return NetRouting::cutShort(failure, m_budget.stageSpent());
}

} // namespace orvia::config_toolkit::fitter::router
