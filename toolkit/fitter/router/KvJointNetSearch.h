#pragma once

#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"
#include "toolkit/fitter/router/KvSearchOutcome.h"

#include <cstddef>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingGraph;

// Routes the connections of one net together, so that every select field of a non-fixed mux the net crosses takes
// one select value. The search decides select values as a SAT solver decides its variables, with the route search
// of each connection as the judge of whether the values decided so far leave it a route. The connections are
// searched in order, those with locked resources first, each keeping to the values decided and barred so far, and
// the values a route takes are decided in turn. A connection whose search finds nothing gives the reason: the
// decided and barred values that refused a step of its search, since with those alone its search would run the same
// way. That combination is learnt as one that no routing of the net can hold; the search goes back to the latest
// decision it needs, past every decision it does not need (conflict-directed backjumping), and takes the other side
// there. The learnt combinations bar, from then on, every decision that would complete one of them. A search under
// the values decided has a share of the bound: one cut short there shows nothing, and its connection settles first
// from then on, from no decision. The net is refused only when the combinations learnt leave no choice, each learnt
// from a search that found nothing under its values, never from one cut short; when the work bound is reached, the
// search says that it stopped at its bound.
class KvJointNetSearch
{
public:
    // The search's shares follow from maxWork; workCap only cuts it off.
    KvJointNetSearch(const KvRoutingGraph &graph, const KvRoutingNet &net, std::size_t maxWork,
                     std::size_t workCap = std::numeric_limits<std::size_t>::max());

    KvSearchOutcome search();
    // The route of each connection, in the net's order, once routed.
    const std::vector<KvRoutingTree> &routes() const { return m_routes; }
    // The number of connection searches run.
    int searches() const { return m_searches; }
    // The work of its searches.
    std::size_t work() const { return m_work; }
    // Once refused: the muxes whose values the proof that the net has no routing is about, in node order.
    std::vector<const KvRoutingNode *> disputedMuxes() const;

private:
    // A select field of a mux takes the value (holds) or does not (!holds).
    struct Literal
    {
        KvMuxSelection::Choice choice;
        bool holds = true;

        Literal negated() const { return { choice, !holds }; }
        bool operator==(const Literal &other) const { return choice == other.choice && holds == other.holds; }
    };
    struct Assigned
    {
        Literal literal;
        int level = 0;
        // The clause that implied it, or -1 for a decision.
        int reason = -1;
    };
    // One of the literals holds in every routing of the net; the muxes of the proof it stems from.
    struct Clause
    {
        std::vector<Literal> literals;
        std::set<const KvRoutingNode *> muxes;
    };

    // The index in the trail of the earliest assignment that makes the literal false, or -1.
    int falsifierOf(const Literal &literal) const;
    // The value of the assignment at the trail index.
    const KvRoutingNode *valueAt(int at) const;
    bool isTrue(const Literal &literal) const;
    void assign(const Literal &literal, int reason);
    void undoTo(int level);
    // Assigns every literal a clause leaves alone; the clause all of whose literals are false, or -1.
    int propagate();
    // Learns from the false clause and goes back; false when the net has no routing.
    bool resolveConflict(int clause);
    int addClause(std::vector<Literal> literals, std::set<const KvRoutingNode *> muxes);
    // Decides the values of the route that are open; false when a decision ends in a routing-free net.
    bool decideChoicesOf(const KvRoutingTree &tree);
    bool keepsToAssignment(const KvRoutingTree &tree) const;
    // Searches the connection keeping to the given assignments (trail indexes) alone: true when it found a route or
    // stopped at the bound; otherwise the assignments are cut down to those that refused a step of the search. Once
    // a decision is taken, the search has a share of the bound; cut short there, it counts as finding a route, or
    // with guessWhenCutShort as finding nothing (the tree saying that it stopped at the bound), which the caller
    // learns nothing from.
    bool routeUnder(std::size_t index, std::vector<int> &assignments, KvRoutingTree &tree, bool guessWhenCutShort);
    // Cuts the reason why the connection has no route down to assignments that still leave it none.
    void shrinkReason(std::size_t index, std::vector<int> &reason);
    // The muxes of the clause and of the reasons of the assignments that make its literals false, transitively.
    void collectProofMuxes(int clause);

    const KvRoutingGraph &m_graph;
    const KvRoutingNet &m_net;
    std::size_t m_maxWork;
    std::size_t m_workCap;
    std::size_t m_work = 0;
    // Whether a search was not begun, as it would have taken the work past the cap.
    bool m_cutAtCap = false;
    int m_searches = 0;
    std::vector<KvRoutingTree> m_routes;
    // The order in which the connections settle.
    std::vector<std::size_t> m_order;

    std::vector<Assigned> m_trail;
    int m_level = 0;
    // The trail index of each select field's value, by mux and field, and of each value barred.
    std::map<std::pair<const KvRoutingNode *, const KvRoutingNode *>, int> m_valueAt;
    std::map<KvMuxSelection::Choice, int> m_barredAt;
    std::vector<Clause> m_clauses;
    std::set<const KvRoutingNode *> m_disputed;
};

} // namespace orvia::config_toolkit::fitter::router
