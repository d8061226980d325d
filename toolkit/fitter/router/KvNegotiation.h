#pragma once

#include "base/KvError.h"
#include "toolkit/fitter/router/KvRouteCache.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingResult.h"
#include "toolkit/fitter/router/KvRoutingTree.h"
#include "toolkit/fitter/router/KvSearchOutcome.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvMuxSelection;
class KvRouteBudget;
class KvRoutingGraph;
class KvRoutingNode;
struct KvRouterOptions;

// The negotiation of a routing run (KvRouter): its rounds route each net in turn, and can be taken up where a step of
// the run left them, so that the run shares its bound between them and the decision of the set as a whole; and the
// searches that settle a net's refusal or word it. Every search spends from the run's budget.
class KvNegotiation
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::fitter::router::KvNegotiation)

public:
    // What a net's routing in a round came to: routed; refused, a route of one of its connections shown not to exist;
    // or cut short by a bound, which shows nothing of the net. The failure names the net and the reason it knows,
    // never the bound, which textOf adds where the run words the outcome.
    struct NetRouting
    {
        KvSearchOutcome outcome = KvSearchOutcome::Found;
        QString failure;
        // Cut short: whether it was the run's bound (or the part of it the step had), rather than that of one search.
        bool atRunBound = false;

        static NetRouting routed() { return {}; }
        static NetRouting refused(QString failure)
        {
            return { KvSearchOutcome::NoneExists, std::move(failure), false };
        }
        static NetRouting cutShort(QString failure, bool atRunBound)
        {
            return { KvSearchOutcome::Stopped, std::move(failure), atRunBound };
        }
    };
    // Where the negotiation stands.
    enum class State { Going, Routed, Refused, Ended };
    // The nodes each connection's routes took in the rounds of the negotiation.
    using NodesByConnection = std::unordered_map<const KvRoutingConnection *, std::unordered_set<int>>;

    KvNegotiation(KvRoutingGraph &graph, const KvPortNameFunction &portName, KvRouteBudget &budget,
                  const KvRouterOptions &options, KvRoutingStatistics *statistics);

    // Whether every connection of the nets has a route in the table.
    static bool routesEveryConnection(const std::vector<const KvRoutingNet *> &nets, const KvRoutes &routes);

    // The failure of the first connection of the nets, in order, that walks from its source show to have no route;
    // success when walks leave every connection open.
    KvError refuseByWalks(const std::vector<const KvRoutingNet *> &nets);
    // Whether walks from each connection's source, its locks left aside, reach all of its ports: the quick part of the
    // walks, which refutes a connection whose ports lie beyond every walk.
    bool walksReachEveryPort(const std::vector<const KvRoutingNet *> &nets);

    // Goes on with the rounds over the nets (in their place order) until every net is routed with nothing congested, a
    // net is refused, the rounds end (the last one run, or a search cut short at a bound), or the run's work reaches
    // `until`, looked at between two nets from the second round on, where a later call takes the rounds up again. A
    // search is cut short where the budget's step is held to; where that is short of the run's bound, the net is left
    // as it was and the rounds stop there, to route it again when a later call takes them up. The refusal, or the net
    // cut short, is in failure().
    State negotiate(const std::vector<const KvRoutingNet *> &nets, std::size_t until);
    // What refused the negotiation or cut it short, and the net it was routing then (none while it goes on between
    // two nets or has routed them all).
    const NetRouting &failure() const { return m_failure; }
    const KvRoutingNet *failedNet() const { return m_failedNet; }
    // What stands in the way where the negotiation stopped: its failure, or where it stopped between two nets of a
    // round at the run's bound, the next net to route, cut short.
    NetRouting stoppedAt(const std::vector<const KvRoutingNet *> &nets) const;
    // The routes of the latest round (every connection's once a round has routed every net).
    KvRoutes routes;
    // The nodes each connection's routes took in the rounds so far.
    NodesByConnection roundNodes;

    // The connection searched on its own: routed, or its failure; with route, the route found (none where it failed).
    NetRouting connectionAlone(const KvRoutingConnection &connection, KvRoutingTree *route = nullptr);
    // The failure's text, with the bound that stopped it where it was cut short: that of one search, or the run's.
    QString textOf(const NetRouting &routing) const;

    // The factors of the round.
    double historyFactor = 0;
    double presentFactor = 0;

private:
    // The net's routing in a round; a net routed in an earlier round that this one cannot route anew within the bound
    // of one search keeps its routing.
    NetRouting routeNet(const KvRoutingNet &net, int iteration);
    NetRouting routeNetInRound(const KvRoutingNet &net, int iteration);
    // Searches the lead, a connection not in the table, on its own; when that route takes inputs the selection it
    // was held to bars, rips up the net and routes it again behind the lead: each other connection keeps to the
    // inputs of those routed before it. False, with the table as it was, when the lead takes no other inputs or one
    // of the others finds no route so.
    bool routeNetBehind(const KvRoutingNet &net, const KvRoutingConnection &lead, const KvMuxSelection &heldTo);
    // Rips up the net's connections and routes them together (KvJointNetSearch).
    NetRouting routeNetTogether(const KvRoutingNet &net);
    // The refusal of a net whose connections have routes of their own (own) but no routing together, the muxes its
    // joint search found them disputing (KvMuxSelectCheck::describeRefusal); its searches spend from the budget.
    QString refusalOfNet(const KvRoutingNet &net, const KvRoutes &own,
                         const std::vector<const KvRoutingNode *> &disputed);
    // The trials of a net's connections as the lead of the others (ledByOneConnection), taken up where a slice of
    // work stopped them: the leads in the net's search order, the next to try, and the trials' work so far.
    struct LeadTrials
    {
        std::vector<std::size_t> order;
        std::size_t next = 0;
        std::size_t work = 0;
    };

    // A search of the connection within a share of the bound of one search and at most maxWork, cut off where the
    // run's work reaches its bound, its work spent from the budget.
    KvRoutingTree searchWithin(const KvRoutingConnection &connection, const KvMuxSelection &selection,
                               std::size_t share = 1, std::size_t maxWork = std::size_t(-1));
    bool ledByOneConnection(const KvRoutingNet &net, KvRoutes &own, LeadTrials &leads, std::size_t workUpTo);
    // The joint search of the net, cut off after workCap: its shares follow from the bound of one search, so that one
    // cut off decides, up to there, as one that goes on.
    KvSearchOutcome searchTogether(const KvRoutingNet &net, std::vector<KvRoutingTree> &routed,
                                   std::vector<const KvRoutingNode *> &disputed, std::size_t workCap = std::size_t(-1));
    KvRoutingTree routeInRound(const KvRoutingConnection &connection, const KvRoutingNet &net,
                               const KvMuxSelection &selection, std::size_t share);
    NetRouting netFailure(const KvRoutingNet &net, const KvRoutingConnection &connection, const KvRoutingTree &tree);
    // "Cannot route net '%1'", with what stopped the connection's search when it says: a bound, or the locked
    // switches when routes between the ports exist but none passes them.
    NetRouting connectionFailure(const KvRoutingConnection &connection, const KvRoutingTree &tree) const;
    NetRouting cutShort(const QString &failure) const;
    // Whether walks from the connection's source, through its locks or leaving them aside, show it to have no route;
    // their work is spent from the budget.
    bool walksRefute(const KvRoutingConnection &connection, bool throughLocks);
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
    // The round the negotiation is in and the next net of it to route, the round the statistics count, and what
    // ended the negotiation where it ended.
    int m_iteration = 0;
    std::size_t m_nextNet = 0;
    int m_countedIteration = -1;
    NetRouting m_failure;
    const KvRoutingNet *m_failedNet = nullptr;
};

} // namespace orvia::config_toolkit::fitter::router
