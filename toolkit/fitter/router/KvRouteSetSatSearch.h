#pragma once

#include "toolkit/fitter/router/KvRouteRequest.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"
#include "toolkit/fitter/router/KvSatFormula.h"
#include "toolkit/fitter/router/KvSearchOutcome.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRouteSatSearch;
class KvRouteStates;
class KvRoutingGraph;

// Decides whether a set of nets has a routing as a whole, on one SAT solver: each connection's states and steps and
// the rules of its route as KvRouteSatSearch encodes them on its own, and besides, what the nets ask of each other: a
// cost owner serves at most as many nets as its capacity (two connections of one net count once), and a select field
// of a non-fixed mux holds one value, whichever nets cross it. Every routing of the set satisfies the formula, so
// where the solver finds no model the set has none. What the rules let through (cycles apart from a source, paths
// that enter a group again) is refused round by round as on one connection, and a model is returned only once every
// route is legal (KvRouteCheck), no owner is overused and every select field takes one value.
//
// Where the set is decided (KvSatFormula::Aim::Decide), each connection's states are first narrowed to those a
// routing of the set may hold (KvRouteSetNarrowing). A connection left without its source or a target shows that the
// set has no routing, before the solver runs; otherwise the formula is about half the size, and its proofs take a
// fraction of the work.
//
// The decision spends from one budget as it goes: the states built, their narrowing, the literals of the formula's
// rules as they are added, and the solver's work. Cut off at its bound, it can go on where it stopped once the
// formula is built, the solver keeping what it learnt.
class KvRouteSetSatSearch
{
public:
    using Routes = std::unordered_map<const KvRoutingConnection *, KvRoutingTree>;
    struct Result
    {
        KvSearchOutcome outcome = KvSearchOutcome::Stopped;
        // Every connection's route, once routed.
        Routes routes;
        // The work of the decision so far, in the route searches' units.
        std::uint64_t work = 0;
    };

    // requests[n][c] is what connection c of net n asks of a route (its filters, required nodes and ports; no
    // selection, which the formula decides); the nets, the requests and the guesses must outlive the search. The
    // solver's first guess is the route in guesses of each connection that has one there (a routing that overuses
    // some owners is mostly a good start), and a chain of shortest walks for each other one. With
    // KvSatFormula::Aim::FindModel (requests kept to part of the graph, where no model shows nothing) the solver is
    // set to reach a routing sooner, and a proof that there is none later.
    KvRouteSetSatSearch(const KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets,
                        const std::vector<std::vector<KvRouteRequest>> &requests, const Routes &guesses,
                        KvSatFormula::Aim aim);
    KvRouteSetSatSearch(const KvRouteSetSatSearch &) = delete;
    KvRouteSetSatSearch &operator=(const KvRouteSetSatSearch &) = delete;
    ~KvRouteSetSatSearch();

    // Goes on with the decision until its work in all reaches maxWork: Stopped where it reaches it first, and then a
    // later call with a larger bound goes on from where this one stopped; once found or shown to have none, the
    // same answer again. Where building the states takes buildingAtMost or more, Stopped there, before the narrowing
    // and the encoding, which take several times the building: a call that could not reach the solver within its
    // bound keeps its work for the steps after it. maxWork shapes the decision, as the steps of it that cannot be
    // cut (a connection's states, a pass of the narrowing, the encoding, a call of the solver) are begun below it;
    // workCap only cuts it off: none of those is begun, and the building, a sweep of the narrowing or the solver
    // stops, where it would take the work past workCap.
    Result decide(std::uint64_t maxWork, std::uint64_t buildingAtMost = std::numeric_limits<std::uint64_t>::max(),
                  std::uint64_t workCap = std::numeric_limits<std::uint64_t>::max());

    // The nets of a routing of every one of them (routes) that take a cost owner beyond its capacity, or two values of
    // one select field: none where the routing holds as a whole.
    static std::unordered_set<const KvRoutingNet *> clashingNets(const std::vector<const KvRoutingNet *> &nets,
                                                                 const Routes &routes);

private:
    struct Part
    {
        int net = 0;
        const KvRoutingConnection *connection = nullptr;
        std::unique_ptr<KvRouteStates> states;
        // Made once the states are narrowed, as it encodes them.
        std::unique_ptr<KvRouteSatSearch> search;
    };
    // How far the formula is built.
    enum class Stage { Nothing, Built, Encoded, Decided };

    // Builds each connection's states, their work counted; NoneExists when one has no state at its source or a target
    // (no route), Stopped where the work reached maxWork first or would pass workCap.
    KvSearchOutcome buildConnections(std::uint64_t maxWork, std::uint64_t workCap);
    // Narrows the states within maxWork, cut off at workCap; NoneExists when the set has no routing, Stopped where
    // the narrowing did not end within its work, as the formula is then not encoded.
    KvSearchOutcome narrowStates(std::uint64_t maxWork, std::uint64_t workCap);
    // Encodes the connections and what the nets ask of each other, the literals of the rules counted as they are
    // added; false where the work reached maxWork first, or would pass workCap, where the encoding is cut off.
    bool encode(std::uint64_t maxWork, std::uint64_t workCap);
    void encodeCapacities();
    void encodeSelectValues();
    // The work so far: of the building, the narrowing, the rules added and the solver's calls.
    std::uint64_t work() const;
    Result solve(std::uint64_t maxWork, std::uint64_t workCap);

    const KvRoutingGraph &m_graph;
    const std::vector<const KvRoutingNet *> &m_nets;
    const std::vector<std::vector<KvRouteRequest>> &m_requests;
    const Routes &m_guesses;
    const KvSatFormula::Aim m_aim;
    // Made by the first decision, as most runs route their set without one: a solver is dear to make.
    std::unique_ptr<KvSatFormula> m_formula;
    std::vector<Part> m_parts;
    Stage m_stage = Stage::Nothing;
    // The work of building the states and of the narrowing, in the route searches' units.
    std::uint64_t m_buildWork = 0;
    std::uint64_t m_narrowingWork = 0;
    Result m_decided;
};

} // namespace orvia::config_toolkit::fitter::router
