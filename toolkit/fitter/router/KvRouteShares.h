#pragma once

#include <cstddef>
#include <cstdint>

namespace orvia::config_toolkit::fitter::router {

// How a routing run shares its one bound between its steps and searches, what their work is priced at and what shapes
// it: the one place these are decided, each with its reason. Work is counted in units of about a step of the route
// searches, never in time, so that a run decides the same way on every machine, and a unit is about as long whatever
// does the work: a search, the SAT solver or the narrowing of a formula.
//
// The steps of a run go on, in this order, until the run's work reaches their mark or for as much work as they are
// given: a step that ends sooner leaves the rest to the next, and the last has what is left. The marks and the work
// given do not depend on the run's bound, which only cuts the steps off: a larger bound lets a run go on where a
// smaller one stopped, and never decides otherwise what the smaller one decided.
struct KvRouteShares
{
    // The bounds a caller's settings start from (KvRouterOptions).
    //
    // The most work of one connection's searches, or of the connections of one net routed together: about a second
    // of search, far above what a real device's routes take; a hostile graph could otherwise keep the search going
    // for hours.
    static constexpr std::size_t searchBound = 20000000;
    // The most work of one routing run, over every round of the negotiation and the decision of the set: under a
    // second of search and solving on a chip of a few hundred muxes.
    static constexpr std::size_t runBound = 9000000;

    // The steps of a run.
    //
    // The negotiation's first rounds: most sets are routed in a few of them, in a fraction of what a look at the
    // set's formula takes. The mark is looked at between two nets, so that no net is left half routed.
    static constexpr std::size_t firstNegotiationMark = 1000000;
    // In those rounds, where the set has more than one connection, each search of a connection is held to so much
    // work, and where the set has several nets, the rounds as a whole too: a search cut short there leaves the set to
    // the first look, and is taken up again after it where that does not decide the set. A connection without a route
    // whose search would go on to the run's bound (a net of three connections on 45 muxes) is refuted so in 3,100,000
    // units of run (0.2 s), where the first look made before the rounds took 2,080,000. On the families of the
    // benchmarks (1,300 sets), the longest search of a connection in a set that is routed takes 2,490,000 units (two
    // nets on 44 to 300 muxes), the longest first rounds of several nets that route their set 2,540,000, and a single
    // net's first round up to 6,000,000 in searches of at most 1,450,000 each: none of them is cut short. A net's joint
    // search is held by the rounds' mark alone: a net of 16 locked connections on 249 muxes that only its joint search
    // routes, after 3,700,000 units, was left at the bound where it was cut short at 3,000,000 and searched again. Held
    // to 1,500,000 for the rounds as a whole, a net of 14 connections on 300 muxes was cut short at 1,500,000 units and
    // searched again after the first look (routeWindingNets/unlocked: 1.48 times the instructions of the look made
    // first), and five nets on 44 to 300 muxes took 1,500,000 to 3,000,000 units more each.
    static constexpr std::size_t searchInTheFirstRounds = 3000000;
    static constexpr std::size_t firstRoundsOfASet = 3000000;
    // A first look at the whole set on its formula, where the negotiation's first rounds did not decide a set of more
    // than one connection (a single connection's search asks the solver on the same formula soon): a set without a
    // routing, a net's own or the set's, whose search a first round cut short is refuted in a few thousand units. The
    // marks below lie as far from it, and from the walks made before it, as they would without them. Before the
    // rounds, on every set, it took nine times the negotiation's instructions on 80 single nets of 6 to 10
    // connections on grids of 26 to 60 muxes (routeSelectingGrids: 3,730 million against 402 million now, 382 million
    // at a router without it) and 16 to 20 % of the design road's instructions, where the rounds route the set at
    // once. A set it refutes has its refusal worded by the negotiation's rounds, as where the set's formula refutes it
    // later, up to a mark of its own (refusedSetSearches).
    static constexpr std::size_t firstLook = 150000;
    // The first look goes on to narrow and encode the formula only where building its states took less than this: the
    // narrowing and the encoding take several times the building (four to five times on a net of 11 to 15 connections
    // on a grid of 240 to 300 muxes, whose building takes 30,000 to 43,000 units), so that a larger formula does not
    // reach the solver within the first look, and its work is lost to the steps after it. Of the sets of the families
    // measured, those the first look refuted took at most 15,200 units of building.
    static constexpr std::size_t firstLookBuilding = 16000;
    // Where the first look refutes the set, the negotiation's rounds go on to the first rounds' mark to word the
    // refusal (a net they refuse, or what their routing of every net overuses), and no search of a net in them goes
    // past this mark of the run's work. The first rounds' mark is looked at only between two nets: this one lies as
    // far again past it, so that a net begun just before it has as much again to end its search, and no further, as
    // the set is refuted already and the rest of the run, about 7,000,000 units at the default bound, goes to the
    // nets' own decisions that word the refusal where those rounds do not (refusalWording).
    static constexpr std::size_t refusedSetSearches = 2000000;
    // A first decision of the whole set on its formula, with the negotiation's routes as the solver's first guess:
    // small sets rich in cycles, which the negotiation would give up on only after many rounds, are decided here in a
    // few milliseconds.
    static constexpr std::size_t quickSetDecision = 600000;
    // The negotiation's later rounds, up to this mark of the run's work.
    static constexpr std::size_t negotiationMark = 3600000;
    // Of several nets, no net's search in the later rounds goes past this mark: one cut short there leaves the set to
    // its formula. It lies past the negotiation's mark, as a net's search that ends a little later routes many a set
    // the formula does not within the rest. A single net's formula is the net's own, and its searches go on within
    // the run's bound.
    static constexpr std::size_t negotiationSearches = 6000000;
    // Past the negotiation's mark, where it goes on, the negotiation and the formula of the whole set take turns with
    // the rest, this the first, each twice the one before: a larger bound gives both more, and a set that either
    // decides within so much more is decided within about four times that.
    static constexpr std::size_t laterTurn = 1000000;
    // Where the negotiation left a routing of every net that overuses some owners: a routing on the nodes its rounds
    // took, and a step beyond them at a time while none is found, up to so many steps, on formulas a fraction of the
    // size of the whole set's; then, where only some nets of that routing clash, those nets routed anew around the
    // others. Each step beyond makes the formula larger, and what it takes the formula of the whole set lacks. About a
    // quarter of what a run under the default bound has left after the negotiation's mark: a set of 37 small nets on
    // 180 muxes whose negotiation keeps a few owners overused to its last round is routed a step beyond the nodes taken
    // within 1,050,000 units, and twice as much would leave a set of eight nets on 71 muxes without a routing, which
    // the whole set's formula refutes 190,000 units short of the default bound, at the bound.
    static constexpr std::size_t nearTheNegotiation = 1250000;
    static constexpr int nearTheNegotiationWidenings = 3;
    static constexpr std::size_t clashingNets = 500000;
    // Where the formula shows that there is no routing and the negotiation had no routing of every net to describe,
    // each net's own routing is decided on its own, in the caller's order, with what the run has left, so that a run
    // cut short there has reached its bound; the connection a refusal names is looked for with so much work.
    static constexpr std::size_t refusalWording = 1000000;
    // Each connection of the net has an equal part of it for the decision whether it has a route of its own: the
    // refusal names the first in the net's order that has none, and a connection with a smaller part could be passed
    // over for one after it only because it had less work.
    static constexpr std::size_t refusalWordingOfAConnection(std::size_t connections)
    {
        return refusalWording / connections;
    }
    // The walks that find what every route of each connection must pass, made once the negotiation's first round
    // has neither routed the set nor refused a net of it, go on over the connections until their work reaches so
    // much: a set of 32 nets on 192 muxes takes 172,000 units, sets of 17 to 40 small nets on 80 to 200 muxes up to
    // 220,000; on a graph of thousands of nodes a connection's walks take tens of thousands, which the negotiation
    // does not spend on a set it routes at once.
    static constexpr std::size_t ownerWalks = 250000;
    // Where the owners every route must pass refute the set (those of the ends and locks before any search, those the
    // walks find once the first round has neither routed it nor refused a net of it), the connections are searched on
    // their own in the caller's order within so much work in all, so that one without a route of its own is named, as
    // the walks and its own search named it before any overuse: a set of 32 connections on 192 muxes that each have a
    // route takes about 380,000 units to search them all, and a connection without one is shown so in a few thousand.
    static constexpr std::size_t ownRoutesBeforeOwners = 500000;

    // Within the negotiation.
    //
    // A round routes anew only the connections whose routes are congested: a connection whose route is legal keeps
    // it, even where the congested ones could leave their owners only through owners it holds, and with the present
    // factor grown round after round none of them steps onto those. So every so many rounds after the first (the
    // 31st, the 61st and so on) every connection is routed anew, at the prices the rounds have reached. 18 small nets
    // on 123 muxes kept one to a dozen owners overused from their 7th round to their 200th and were left at the bound
    // at every bound up to 80,000,000 units; so they are routed in 4,230,000. Which whole round frees frozen rounds is
    // a matter of where it finds them: a period of 20 or 50 rounds routes that set too, one of 10, 25 or 40 not. On
    // 4,800 sets of the families (the 1,600 of the measurements and 3,200 drawn from other seeds) a period of 30
    // decides every set as before under the default bound, but that one.
    static constexpr int roundsBetweenWholeRounds = 30;
    // A connection's search while it keeps to the inputs its net's other connections have taken has one in so many
    // of the bound of one search: the net is routed together where that fails.
    static constexpr std::size_t searchKeepingToSelection = 8;
    // The trials of each connection of a net as the lead of the others have one in so many of the bound of one
    // search: they are a quicker way to the net's routing than the joint search, which must keep enough to decide the
    // net. They and the joint search take turns, the quick ones first: the trials of the leads that begin within a
    // first slice of their share, each to its end; then the joint search within a slice of its bound; then the trials
    // at the next lead with the rest of their share, and the joint search with the rest of its bound. A net of many
    // windings (14 connections on 240 to 300 muxes) that the joint search routes in 400,000 units had its trials
    // refuted one by one at 300,000 to 500,000 units each, and spent their whole share in vain (one trial now); a net
    // of three locked connections on 191 muxes whose first lead's trial is refuted in 83,000 units and whose second
    // lead's routes it after 1,500,000, where the joint search does not within the run, is routed by the trials as
    // before.
    static constexpr std::size_t leadTrials = 8;
    static constexpr std::size_t quickLeadTrials = 250000;
    static constexpr std::size_t quickJointSearch = 450000;
    // The joint search of a net gives a search under the select values decided so far one in so many of its bound:
    // one cut short there shows nothing, and its connection settles first from then on.
    static constexpr std::size_t jointSearchUnderValues = 16;
    // The first few searches of a connection in a run are full ones, and the routes they find are kept; after that a
    // kept or quick route is taken again where it congests nothing, and otherwise all the same but every few rounds,
    // doubling after each full search: a connection that congests round after round has its full search a few times
    // in a run, not every few rounds, as it would find the same few routes.
    static constexpr int fullSearchesPerConnection = 3;
    static constexpr int reusesPerSearch = 4;
    // A node of a locked route is priced at this, whatever its congestion: the route must pass it.
    static constexpr double requiredResourceCost = 0.1;
    // The base prices of a wire and of an element (a switch, a mux or a port): a route takes few elements, so that it
    // keeps to wires where it can.
    static constexpr int wireCost = 1;
    static constexpr int elementCost = 50;

    // Within the search of one connection.
    //
    // A step of the quick search looks at a node's edges and its branches' claims: so many units.
    static constexpr std::size_t quickSearchStep = 8;
    // The exact search decides most connections soon: it has a quarter of its bound, and at most a million units,
    // before the SAT solver is asked, so that the solver is asked under every bound; what the solver leaves open goes
    // back to the exact search with the rest.
    static constexpr std::size_t exactSearchBeforeSolver = 4;
    static constexpr std::size_t exactSearchBeforeSolverAtMost = 1000000;
    // The solver's most work for one connection: about twenty thousand conflicts on a connection's formula.
    static constexpr std::size_t solverForAConnection = 3500000;
    // The solver does not weigh costs: it is first asked, with so small a part of its work, for a route on resources
    // at their base price, as a route of its own on resources that congestion has made dear would keep the
    // negotiation where it is.
    static constexpr std::size_t solverAtBasePrices = 2;
    // Where a connection has several ports, the solver's first work is on the formula that also counts the route's
    // branches against them: it refutes in a few hundred conflicts a route that would need one branch more, which
    // the plain formula takes hundreds of thousands for, but it slows the search for a route on large formulas.
    static constexpr std::size_t solverCountingBranches = 175000;
    // A search through required nodes goes node by node, as the cheapest walks lead, for so much work before it starts
    // again with the matching of a path: the short ways that are easy to find are found within it.
    static constexpr std::size_t exactSearchBeforeMatching = 250000;
    // Walks that keep coming back may hide that there is no way at all, or a way far from the cheapest walks: once so
    // many walks to a target have broken a rule, and before any way was handed out, that is decided on its own.
    static constexpr int brokenWalksBeforeProof = 32;
    // A way through the required nodes is proved node by node, the nodes it has taken kept as a mask of bits beside
    // its state in one key of 64 bits: so many required nodes at most, which leaves the state 48 bits; a route
    // through more is grown from way to way.
    static constexpr std::size_t requiredNodesOfOneWay = 16;

    // The prices of the SAT solver's work, as measured on the router's formulas from a few hundred to tens of
    // thousands of variables.
    //
    // A call takes up every variable of the formula, a unit each; the rules added since the last call are built and
    // taken in once, so many units per literal of their clauses.
    static constexpr std::uint64_t perVariableOfACall = 1;
    static constexpr std::uint64_t perLiteralOfARule = 2;
    // A conflict costs a little of its own, and the more the longer the clause it learns and the larger the formula,
    // as a long learnt clause is long to derive and to propagate over again; a clause is priced by so many literals
    // at most, as the long ones a long chain of muxes gives are cheap. A step of the search (a decision or a
    // conflict, each with its propagation) costs the more the larger the formula: on formulas of many connections a
    // call meets few conflicts for many steps.
    static constexpr std::uint64_t perConflict = 175;
    static constexpr std::uint64_t perLearntLiteralAndThousandVariables = 7;
    static constexpr std::uint64_t perStepAndThousandVariables = 25;
    static constexpr int longestPricedClause = 32;
    // A call is made of rounds of so many conflicts, or two per variable of the formula where that is more, each
    // priced at the formula's size as it is then: a round that ends short of a model goes on with the next while the
    // bound lasts.
    static constexpr std::uint64_t conflictsPerRound = 4000;
    // A formula that keeps only what a routing may hold (a narrowed set formula) propagates over more of itself per
    // variable, nearly every state left lying on a route: its variables are priced at so many hundredths.
    static constexpr int narrowedVariableWeight = 140;
    // The narrowing goes over so many words of node sets in a unit.
    static constexpr std::uint64_t narrowingWordsPerUnit = 24;
    // The walks that find what every route of a connection must pass (KvOwnerRefutation) look at so many steps of its
    // states in a unit, besides a unit per state and step they build, which takes about as long as building them
    // does: the walks of a set of 32 nets on 192 muxes come to 172,000 units in 14 ms, as long as the route searches
    // take for as many units.
    static constexpr std::size_t walkStepsPerUnit = 8;
    // The dominators of a connection's states look at each state and step a few times (a depth-first walk, then the
    // walks up the forest that compress it): a walk whose steps, so many for each state and step, would take the run
    // past its bound is not begun.
    static constexpr std::size_t dominatorStepsPerStep = 4;

    // The shapes of the rules, which set the work of the solver.
    //
    // Up to so many literals, at most one is said pair by pair, which the solver propagates at once; beyond, by a
    // sequential counter, whose clauses grow with the count rather than with its square.
    static constexpr std::size_t pairwiseAtMostOne = 16;
    // Up to so many steps out of a state, a pair of them taken marks it branching clause by clause; beyond, a chain of
    // "an earlier step is taken" variables, whose clauses grow with the steps rather than with their pairs.
    static constexpr int pairwiseBranching = 6;
};

} // namespace orvia::config_toolkit::fitter::router
