#pragma once

#include <cstddef>
#include <cstdint>

namespace orvia::config_toolkit::fitter::router {

// How a routing run shares its one bound between its steps and searches, and what their work is priced at: the one
// place these are decided, each with its reason. Work is counted in units of about a step of the route searches,
// never in time, so that a run decides the same way on every machine, and a unit is about as long whatever does the
// work: a search, the SAT solver or the narrowing of a formula.
//
// The steps of a run go on, in this order, until the run's work reaches their mark or for as much work as they are
// given: a step that ends sooner leaves the rest to the next, and the last has what is left. The marks and the work
// given do not depend on the run's bound, which only cuts the steps off: a larger bound lets a run go on where a
// smaller one stopped, and never decides otherwise what the smaller one decided.
struct KvRouteShares
{
    // The steps of a run.
    //
    // The negotiation's first rounds: most sets are routed in a few of them. The mark is looked at between two nets,
    // so that no net is left half routed.
    static constexpr std::size_t firstNegotiationMark = 1000000;
    // A first decision of the whole set on its formula: small sets rich in cycles, which the negotiation would give
    // up on only after many rounds, are decided here in a few milliseconds.
    static constexpr std::size_t quickSetDecision = 600000;
    // The negotiation's later rounds, up to this mark of the run's work.
    static constexpr std::size_t negotiationMark = 3600000;
    // Of several nets, no net's search in the negotiation goes past this mark: one cut short there leaves the set to
    // its formula, which refutes in milliseconds a set without a routing where one net's search would go on to the
    // run's bound. It lies past the negotiation's mark, as a net's search that ends a little later routes many a set
    // the formula does not within the rest. A single net's formula is the net's own, and its searches go on within
    // the run's bound.
    static constexpr std::size_t negotiationSearches = 6000000;
    // Where the negotiation left a routing of every net that overuses some owners: a routing on the nodes its rounds
    // took, and a step beyond them at a time while none is found, on formulas a fraction of the size of the whole
    // set's; then, where only some nets of that routing clash, those nets routed anew around the others.
    static constexpr std::size_t nearTheNegotiation = 1000000;
    static constexpr std::size_t clashingNets = 500000;
    // The rest goes to the formula of the whole set. Where it shows that there is no routing and the negotiation had
    // no routing of every net to describe, each net's own routing is decided on its own, in the caller's order, with
    // what the run has left, so that a run cut short there has reached its bound; the connection a refusal names is
    // looked for with so much work.
    static constexpr std::size_t refusalWording = 1000000;

    // Within the negotiation.
    //
    // A connection's search while it keeps to the inputs its net's other connections have taken has one in so many
    // of the bound of one search: the net is routed together where that fails.
    static constexpr std::size_t searchKeepingToSelection = 8;
    // The trials of each connection of a net as the lead of the others have one in so many of the bound of one
    // search: they are a quicker way to the net's routing than the joint search, which must keep enough to decide the
    // net.
    static constexpr std::size_t leadTrials = 8;
    // The joint search of a net gives a search under the select values decided so far one in so many of its bound:
    // one cut short there shows nothing, and its connection settles first from then on.
    static constexpr std::size_t jointSearchUnderValues = 16;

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
    // Where a connection has several ports, the solver's first work is on the formula that also counts the route's
    // branches against them: it refutes in a few hundred conflicts a route that would need one branch more, which
    // the plain formula takes hundreds of thousands for, but it slows the search for a route on large formulas.
    static constexpr std::size_t solverCountingBranches = 175000;
    // A search through required nodes goes node by node, as the cheapest walks lead, for so much work before it starts
    // again with the matching of a path: the short ways that are easy to find are found within it.
    static constexpr std::size_t exactSearchBeforeMatching = 250000;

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
    // A formula that keeps only what a routing may hold (a narrowed set formula) propagates over more of itself per
    // variable, nearly every state left lying on a route: its variables are priced at so many hundredths.
    static constexpr int narrowedVariableWeight = 140;
    // The narrowing goes over so many words of node sets in a unit.
    static constexpr std::uint64_t narrowingWordsPerUnit = 24;
};

} // namespace orvia::config_toolkit::fitter::router
