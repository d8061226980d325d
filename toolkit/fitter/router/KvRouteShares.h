#pragma once

#include <cstddef>

namespace orvia::config_toolkit::fitter::router {

// How a routing run shares its one bound between its steps, decided here alone, each share with its reason. Work is
// counted in units of about a step of the route searches, never in time, so that a run decides the same way on every
// machine. The steps of a run go on, in this order, until the run's work reaches their mark, or for as much work as
// they are given: a step that ends sooner leaves the rest to the next. The marks and the work given do not depend on
// the run's bound, which only cuts the steps off: a larger bound lets the run go on where a smaller one stopped, and
// never decides otherwise what the smaller one decided.
struct KvRouteShares
{
    // The negotiation's first rounds: most sets are routed in a few of them.
    static constexpr std::size_t firstNegotiationMark = 300000;
    // A first decision of the whole set on its formula: small sets rich in cycles, which the negotiation would take
    // round after round to give up on, are decided here in a few milliseconds.
    static constexpr std::size_t quickSetDecision = 600000;
    // The negotiation's later rounds, while they keep finding new routes, up to this mark of the run's work.
    static constexpr std::size_t negotiationMark = 3600000;
    // Where the negotiation left a routing of every net that overuses some owners: a routing near what its rounds
    // took, on a formula a fraction of the size of the whole set's.
    static constexpr std::size_t nearTheNegotiation = 1000000;
    // Then, where only some nets of that routing clash, those nets routed anew around the others.
    static constexpr std::size_t clashingNets = 500000;
    // The rest of the run's bound goes to the formula of the whole set.

    // Within the negotiation: a connection's search while it keeps to the inputs its net's other connections have
    // taken has one in so many of the bound of one search, since the net is routed together where that fails; and
    // the trials of each connection of a net as the lead of the others have one in so many of that bound, as they
    // are a quicker way to the net's routing than the joint search, which must keep enough to decide the net.
    static constexpr std::size_t searchKeepingToSelection = 8;
    static constexpr std::size_t leadTrials = 8;
};

} // namespace orvia::config_toolkit::fitter::router
