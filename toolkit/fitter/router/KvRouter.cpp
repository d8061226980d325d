#include "toolkit/fitter/router/KvRouter.h"

#include "base/KvError.h"
#include "toolkit/fitter/router/KvCongestion.h"
#include "toolkit/fitter/router/KvConnectionSearch.h"
#include "toolkit/fitter/router/KvMuxSelectCheck.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvNegotiation.h"
#include "toolkit/fitter/router/KvOwnerRefutation.h"
#include "toolkit/fitter/router/KvRefusalText.h"
#include "toolkit/fitter/router/KvRouteBudget.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRouteSetSatSearch.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"
#include "toolkit/fitter/router/KvSatFormula.h"
#include "toolkit/fitter/router/KvSearchOutcome.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace orvia::config_toolkit::fitter::router {

namespace {


const KvRoutingConnection *firstConnection(const std::vector<KvRoutingNet> &nets)
{
    for (const KvRoutingNet &net : nets) {
        if (!net.empty())
            return &net.front();
    }
    return nullptr;
}

// Each connection's nodes with those a step beyond them.
void widenByAStep(const KvRoutingGraph &graph, KvNegotiation::NodesByConnection &nodes)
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
std::vector<std::vector<KvRouteRequest>> requestsOf(const KvRoutingGraph &graph,
                                                    const std::vector<const KvRoutingNet *> &nets,
                                                    const NodeKeep &keep = NodeKeep())
{
    std::vector<std::vector<KvRouteRequest>> requests;
    for (const KvRoutingNet *net : nets) {
        requests.emplace_back();
        for (const KvRoutingConnection &connection : *net) {
            KvRouteRequest request = KvConnectionSearch::connectionRequest(graph, connection, KvMuxSelection(), 0);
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
NodeKeep keepToNodesTaken(const KvNegotiation::NodesByConnection &taken)
{
    return [&taken](const KvRoutingConnection &connection) -> KvRouteSearch::Filter {
        const auto found = taken.find(&connection);
        const std::unordered_set<int> *nodes = found == taken.end() ? nullptr : &found->second;
        return [nodes](const KvRoutingNode *node) { return nodes && nodes->count(node->id) > 0; };
    };
}

// A decision of the set on its formula that a run may take up again where a step of it stopped: what each call adds
// to the decision's work is spent from the run's bound. With keep, on part of the graph, where no model proves
// nothing and the solver looks for a routing.
class FormulaDecision
{
public:
    FormulaDecision(const KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets, const KvRoutes &guesses,
                    const NodeKeep &keep = NodeKeep())
        : m_nets(nets)
        , m_requests(requestsOf(graph, m_nets, keep))
        , m_search(graph, m_nets, m_requests, guesses, keep ? KvSatFormula::Aim::FindModel : KvSatFormula::Aim::Decide)
    {
    }

    // Goes on within what the step has left, and at most maxWork more; stops before the narrowing where building the
    // formula takes buildingAtMost (KvRouteSetSatSearch::decide).
    KvRouteSetSatSearch::Result decide(KvRouteBudget &budget, std::size_t maxWork = std::size_t(-1),
                                       std::size_t buildingAtMost = std::size_t(-1))
    {
        const std::size_t work = std::min(maxWork, budget.runLeft());
        if (work == 0)
            return KvRouteSetSatSearch::Result();
        KvRouteSetSatSearch::Result decided
            = m_search.decide(m_work + work, buildingAtMost, m_work + budget.boundLeft());
        budget.spend(std::size_t(decided.work - m_work));
        m_work = decided.work;
        return decided;
    }

private:
    const std::vector<const KvRoutingNet *> m_nets;
    const std::vector<std::vector<KvRouteRequest>> m_requests;
    KvRouteSetSatSearch m_search;
    std::uint64_t m_work = 0;
};

// The set's formula decided once, within what the step has left and at most maxWork.
KvRouteSetSatSearch::Result decideOnFormula(const KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets,
                                            KvRouteBudget &budget, const KvRoutes &guesses = KvRoutes(),
                                            std::size_t maxWork = std::size_t(-1), const NodeKeep &keep = NodeKeep())
{
    return FormulaDecision(graph, nets, guesses, keep).decide(budget, maxWork);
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
            held.merge(KvCongestion::costOwnersOf(route));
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
                                                    KvNegotiation::NodesByConnection &roundNodes, std::size_t maxWork)
{
    KvRouteSetSatSearch::Result decided;
    const std::size_t until = budget.spent() + maxWork;
    for (int widening = 0; widening <= KvRouteShares::nearTheNegotiationWidenings && budget.spent() < until;
         ++widening) {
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
QString firstRefusedInGivenOrder(KvNegotiation &run, const std::vector<const KvRoutingNet *> &given)
{
    for (const KvRoutingNet *net : given) {
        if (net == run.failedNet())
            break;
        if (KvNegotiation::routesEveryConnection({ net }, run.routes))
            continue;
        for (const KvRoutingConnection &connection : *net) {
            const KvNegotiation::NetRouting alone = run.connectionAlone(connection);
            if (alone.outcome == KvSearchOutcome::NoneExists)
                return alone.failure;
        }
    }
    return run.failure().failure;
}

// The connection that names a net without a routing of its own: the first in the net's order that has no route on its
// own, as the negotiation names a net it refuses, else the first in that order; each connection's decision has its
// part of the refusal's wording (KvRouteShares).
const KvRoutingConnection &connectionToName(const KvRoutingGraph &graph, const KvRoutingNet &net, KvRouteBudget &budget)
{
    const std::vector<std::size_t> order = KvConnectionSearch::searchOrder(graph, net);
    if (net.size() > 1) {
        for (const std::size_t c : order) {
            const KvRoutingNet alone { net[c] };
            const KvRouteSetSatSearch::Result decided
                = decideOnFormula(graph, { &alone }, budget, KvRoutes(),
                                  KvRouteShares::refusalWordingOfAConnection(net.size()));
            if (decided.outcome == KvSearchOutcome::NoneExists)
                return net[c];
        }
    }
    return net[order.front()];
}

// How a set shown to have no routing is refused where the negotiation had no routing of every net to describe. A net
// shown to have no routing of its own is named, the first the caller lists; where every net has a routing of its own
// (the negotiation's, or the solver's for the net alone), the set is refused by what those routings overuse together,
// as where the negotiation had them all. The refusal is proved already: the nets' own decisions only word it, each
// with what the run has left. Where a net is left open at the run's bound, the run ends there for that net, so that no
// net is named refused that has a routing of its own: empty then.
QString refusalOfSetWithoutRouting(KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &given,
                                   const KvPortNameFunction &portName, KvRouteBudget &budget,
                                   const KvRoutes &negotiated)
{
    KvRoutes own;
    bool open = false;
    for (const KvRoutingNet *net : given) {
        if (KvNegotiation::routesEveryConnection({ net }, negotiated)
            && !KvMuxSelectCheck::findClash(*net, negotiated).mux) {
            for (const KvRoutingConnection &connection : *net)
                own.emplace(&connection, negotiated.at(&connection));
            continue;
        }
        KvRouteSetSatSearch::Result decided = decideOnFormula(graph, { net }, budget, KvRoutes(), budget.runLeft());
        if (decided.outcome == KvSearchOutcome::NoneExists)
            return KvRefusalText::cannotRoute(portName, connectionToName(graph, *net, budget));
        open = open || decided.outcome != KvSearchOutcome::Found;
        own.merge(decided.routes);
    }
    if (open)
        return QString();
    return KvCongestion::describeOveruse(portName, KvCongestion::overuseOf(given, own));
}

// The refusal of the first connection the caller lists whose search on its own shows that it has no route, within so
// much work in all; empty where none is shown to have none. The routes found on the way are added to own.
QString firstWithoutRouteOfItsOwn(KvNegotiation &run, const std::vector<const KvRoutingNet *> &given,
                                  KvRouteBudget &budget, std::size_t maxWork, KvRoutes &own)
{
    budget.holdStageTo(budget.spent() + maxWork);
    QString refusal;
    for (auto net = given.begin(); net != given.end() && refusal.isEmpty(); ++net) {
        for (auto connection = (*net)->begin(); connection != (*net)->end() && !budget.stageSpent(); ++connection) {
            KvRoutingTree route;
            const KvNegotiation::NetRouting alone = run.connectionAlone(*connection, &route);
            if (alone.outcome == KvSearchOutcome::NoneExists) {
                refusal = alone.failure;
                break;
            }
            if (route.sourceNode)
                own.emplace(&*connection, std::move(route));
        }
    }
    budget.holdStageTo(budget.runBound());
    return refusal;
}

// Where more nets must pass some owner than it serves, or take one select field with two values, no routing holds
// the set (KvOwnerRefutation's refusal), which is refused before the search that would take the run. A connection that
// has no route of its own is named first, as the walks and a net's own search named it before any overuse: the first
// the caller lists, of those whose search shows it within a share of the run. Else the refusal names those owners and
// the connections that must pass them, the overuse every routing of the set would have, and routes holds the routes
// of their own that the connections searched were given. Empty where the owners fit together.
QString refusalByOwners(KvNegotiation &run, const std::vector<const KvRoutingNet *> &given,
                        const KvPortNameFunction &portName, KvRouteBudget &budget, KvRoutes &routes,
                        const KvOwnerRefutation::Refusal &refusal)
{
    if (refusal.connections.empty())
        return QString();
    const QString withoutRoute
        = firstWithoutRouteOfItsOwn(run, given, budget, KvRouteShares::ownRoutesBeforeOwners, routes);
    if (!withoutRoute.isEmpty())
        return withoutRoute;
    return KvRefusalText::overuseBetween(portName, refusal.resourceNames, refusal.connections);
}

// How many connections the nets have in all.
std::size_t connectionCount(const std::vector<KvRoutingNet> &nets)
{
    return std::accumulate(nets.begin(), nets.end(), std::size_t(0),
                           [](std::size_t sum, const KvRoutingNet &net) { return sum + net.size(); });
}

// Whether the negotiation has a routing of every net, overused or not, and no net of it was refused or cut short.
bool negotiatedEveryNet(const KvNegotiation &run, const std::vector<const KvRoutingNet *> &nets)
{
    return run.failure().outcome == KvSearchOutcome::Found && KvNegotiation::routesEveryConnection(nets, run.routes);
}

// Left open at the run's bound: what the negotiation came to, and the bound that stopped the decision of the set as a
// whole.
QString setLeftOpen(const QString &overuse, const KvRouteBudget &budget)
{
    return overuse + KvRefusalText::stoppedAtRunBound(budget.runBound(), true);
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
            result.message = KvRefusalText::cannotRoute(portName, *connection);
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

    KvNegotiation run(graph, portName, budget, options, statistics);
    // Walks settle each connection on its own, so their refusal does not depend on the order; of several nets they
    // refuse, the first the caller lists is named, as the caller's order is the design's own.
    std::vector<const KvRoutingNet *> given;
    for (const KvRoutingNet &net : nets)
        given.push_back(&net);
    // The owners of the connections' ends and locks, which need no walk, refuse a set before any search where more
    // nets must pass one of them than it serves. The walks through the locks are long where a connection has many,
    // and refuse no connection that has a route: before any search they are made only where the ends refuse the set
    // or walks that leave the locks aside refute a connection, and otherwise once the negotiation's first round has
    // left a connection without a route.
    const KvOwnerRefutation::Refusal byEnds = KvOwnerRefutation::refuteByEnds(graph, given);
    const bool walked = !byEnds.connections.empty() || !run.walksReachEveryPort(given);
    if (walked) {
        const KvError refused = run.refuseByWalks(given);
        if (refused.code != 0)
            return finish(refused.code, refused.message());
        if (!byEnds.connections.empty())
            return finish(-1, refusalByOwners(run, given, portName, budget, result.routes, byEnds));
    }

    // The steps of the run, each until the run's work reaches its mark (KvRouteShares): the negotiation's first
    // rounds, which route most sets, with each search held short of what could take the run's bound; where they do not
    // decide the set, a first look at the set's formula, which refutes in a few thousand units a set without a routing
    // that a search could take the run's bound over; a first call on the set's formula, which decides small sets rich
    // in cycles in milliseconds; the negotiation's later rounds; routings near what the negotiation took; where the
    // negotiation only reached its mark, it and the set's formula in turns that double; and the set's formula with
    // whatever is left. A step that ends sooner leaves the rest to the next; the marks and the turns are the same
    // whatever the run's bound, which only cuts them off.
    const std::vector<const KvRoutingNet *> ordered = KvConnectionSearch::placeOrder(graph, nets);
    const bool looksFirst = connectionCount(nets) > 1;
    std::size_t start = budget.spent();
    const auto holdTheFirstRounds = [&]() {
        budget.holdStageTo(ordered.size() > 1 ? start + KvRouteShares::firstRoundsOfASet : budget.runBound());
        if (looksFirst)
            budget.holdSearchesTo(KvRouteShares::searchInTheFirstRounds);
    };
    holdTheFirstRounds();
    KvNegotiation::State negotiation = run.negotiate(ordered, start);
    const bool firstRoundCutShort = budget.stageSpent();
    budget.holdStageTo(budget.runBound());
    // The run's answer where the negotiation routed the set or refused a net of it.
    const auto negotiationDecided = [&negotiation]() {
        return negotiation == KvNegotiation::State::Routed || negotiation == KvNegotiation::State::Refused;
    };
    const auto negotiationAnswer = [&]() {
        if (negotiation == KvNegotiation::State::Routed) {
            result.routes = std::move(run.routes);
            return finish(0, KvError::success().message());
        }
        result.routes = run.routes;
        return finish(-1, firstRefusedInGivenOrder(run, given));
    };
    if (negotiation == KvNegotiation::State::Routed)
        return negotiationAnswer();
    if (!walked && !KvNegotiation::routesEveryConnection(ordered, run.routes)) {
        const std::size_t walksStart = budget.spent();
        const KvError refused = run.refuseByWalks(given);
        if (refused.code != 0)
            return finish(refused.code, refused.message());
        // The marks after the walks lie where they would without them.
        start += budget.spent() - walksStart;
    }
    // Where the first round has not routed the set, the walks to what every route of each connection must pass, which
    // refute a set that a search could take the run's bound over, unless that round named a net without a route.
    if (negotiation != KvNegotiation::State::Refused) {
        const std::size_t ownersStart = budget.spent();
        const QString owners = refusalByOwners(run, given, portName, budget, result.routes,
                                               KvOwnerRefutation::refute(graph, given, budget));
        if (!owners.isEmpty())
            return finish(-1, owners);
        start += budget.spent() - ownersStart;
    }
    // The first rounds go on where the first one ended, not where a search was cut short in it.
    if (negotiation == KvNegotiation::State::Going && !firstRoundCutShort) {
        holdTheFirstRounds();
        negotiation = run.negotiate(ordered, start + KvRouteShares::firstNegotiationMark);
        budget.holdStageTo(budget.runBound());
    }
    if (negotiationDecided())
        return negotiationAnswer();

    KvRouteSetSatSearch::Result decided;
    const std::size_t lookStart = budget.spent();
    if (looksFirst)
        decided = FormulaDecision(graph, ordered, KvRoutes())
                      .decide(budget, KvRouteShares::firstLook, KvRouteShares::firstLookBuilding);
    // The marks after the look lie where they would without it: the steps after have as much work as where it is not
    // made.
    start += budget.spent() - lookStart;
    const bool refuted = decided.outcome == KvSearchOutcome::NoneExists;
    // A set the first look refutes has its refusal worded by the negotiation's rounds, up to a mark that leaves the
    // nets' own decisions enough to word it where those rounds do not.
    if (refuted) {
        budget.holdStageTo(start + KvRouteShares::refusedSetSearches);
        negotiation = run.negotiate(ordered, start + KvRouteShares::firstNegotiationMark);
        budget.holdStageTo(budget.runBound());
    }
    auto wholeSet = std::make_unique<FormulaDecision>(graph, ordered, run.routes);
    if (!refuted && negotiation == KvNegotiation::State::Going && !budget.boundSpent()) {
        // Of a single net, the formula is the net's own: its searches go on within the run's bound, where the first
        // look did not find its routing.
        const bool severalNets = ordered.size() > 1;
        if (severalNets)
            decided = wholeSet->decide(budget, KvRouteShares::quickSetDecision);
        budget.holdStageTo(severalNets ? start + KvRouteShares::negotiationSearches : budget.runBound());
        if (decided.outcome == KvSearchOutcome::Stopped)
            negotiation = run.negotiate(ordered, start + KvRouteShares::negotiationMark);
        budget.holdStageTo(budget.runBound());
    }
    if (negotiationDecided())
        return negotiationAnswer();

    // The negotiation ended with overuse, a search cut short or its part of the bound spent: the set is decided as a
    // whole.
    if (decided.outcome == KvSearchOutcome::Stopped && negotiatedEveryNet(run, ordered)) {
        decided = routeNearTheNegotiation(graph, ordered, budget, run.routes, run.roundNodes,
                                          KvRouteShares::nearTheNegotiation);
        // Where that finds none, the formula is taken up anew with the routes the negotiation ended with as the
        // solver's first guess, which lie nearer a routing than those of its first rounds: the formula has had a
        // fraction of the work so far, and finds many a routing soon from there that it does not from where it began.
        if (decided.outcome == KvSearchOutcome::Stopped)
            wholeSet = std::make_unique<FormulaDecision>(graph, ordered, run.routes);
    }
    // Where the negotiation only reached its mark, it and the formula take turns with the rest, each turn twice the
    // one before, so that a larger bound gives both more; a net whose search a turn cuts short is routed again in the
    // next. Once the negotiation ends, the formula has the rest.
    for (std::size_t turn = KvRouteShares::laterTurn; !refuted && negotiation == KvNegotiation::State::Going
         && decided.outcome == KvSearchOutcome::Stopped && !budget.boundSpent();
         turn *= 2) {
        decided = wholeSet->decide(budget, turn);
        if (decided.outcome != KvSearchOutcome::Stopped)
            break;
        const std::size_t until = budget.spent() + turn;
        budget.holdStageTo(until);
        negotiation = run.negotiate(ordered, until);
        budget.holdStageTo(budget.runBound());
        if (negotiationDecided())
            return negotiationAnswer();
        if (negotiation == KvNegotiation::State::Ended && negotiatedEveryNet(run, ordered))
            wholeSet = std::make_unique<FormulaDecision>(graph, ordered, run.routes);
    }
    if (decided.outcome == KvSearchOutcome::Stopped)
        decided = wholeSet->decide(budget);

    // The negotiation's routes, overused or not, are the answer's where the set is not routed. Their overuse is read
    // from the routes, which it may have left in the midst of a round; where they overuse nothing, the refusal names
    // what the nets' own routings overuse or the net the run stopped at, never an empty list.
    const QString overuse = negotiatedEveryNet(run, ordered)
        ? KvCongestion::describeOveruse(portName, KvCongestion::overuseOf(ordered, run.routes))
        : QString();
    result.routes = run.routes;
    if (decided.outcome == KvSearchOutcome::Found) {
        result.routes = std::move(decided.routes);
        return finish(0, KvError::success().message());
    }
    if (decided.outcome == KvSearchOutcome::NoneExists) {
        if (!overuse.isEmpty())
            return finish(-1, overuse);
        graph.resetNodes();
        const QString refusal = refusalOfSetWithoutRouting(graph, given, portName, budget, run.routes);
        if (!refusal.isEmpty())
            return finish(-1, refusal);
    }
    return finish(-1, overuse.isEmpty() ? run.textOf(run.stoppedAt(ordered)) : setLeftOpen(overuse, budget));
}

} // namespace orvia::config_toolkit::fitter::router
