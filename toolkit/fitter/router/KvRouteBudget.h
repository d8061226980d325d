#pragma once

#include <algorithm>
#include <cstddef>

namespace orvia::config_toolkit::fitter::router {

// The work a routing run may still do, in one unit for every search: each search is bounded by the bound of one
// search and by what is left of the run's own bound, which every search of every round, every call of the SAT
// solver and the searches that word a refusal spend from. The negotiation repeats the searches of congested
// connections round after round, and without a bound of its own a run of searches that each stay within theirs
// could go on for minutes. A stage of the run (the negotiation) may be held to a part of the run's bound, so that
// the stage after it has the rest.
class KvRouteBudget
{
public:
    KvRouteBudget(std::size_t searchBound, std::size_t runBound)
        : m_searchBound(searchBound)
        , m_runBound(runBound)
        , m_stageBound(runBound)
    {
    }

    std::size_t searchBound() const { return m_searchBound; }
    std::size_t runBound() const { return m_runBound; }
    // What is left of the stage's part of the run's bound.
    std::size_t runLeft() const { return m_stageBound - std::min(m_spent, m_stageBound); }
    // The most work the next search may do: a share of the bound of one search, within what the run has left.
    std::size_t forSearch(std::size_t share = 1) const { return std::min(m_searchBound / share, runLeft()); }
    void spend(std::size_t work) { m_spent += work; }
    std::size_t spent() const { return m_spent; }
    // Holds the stage from now on to the given part of the run's bound (in hundredths), all of it with 100.
    void holdStageTo(std::size_t percent)
    {
        percent = std::min<std::size_t>(percent, 100);
        m_stageBound = m_runBound / 100 * percent + m_runBound % 100 * percent / 100;
    }
    // Whether the stage's part of the bound, rather than that of one search, is what a search cut short stopped at.
    bool runSpent() const { return m_spent >= m_stageBound; }

private:
    std::size_t m_searchBound;
    std::size_t m_runBound;
    std::size_t m_stageBound;
    std::size_t m_spent = 0;
};

} // namespace orvia::config_toolkit::fitter::router
