#pragma once

#include <algorithm>
#include <cstddef>

namespace orvia::config_toolkit::fitter::router {

// The work a routing run may still do, in one unit for every search: each search is bounded by the bound of one
// search and by what is left of the run's own bound, which every search of every round, every call of the SAT
// solver and the searches that word a refusal spend from. The negotiation repeats the searches of congested
// connections round after round, and without a bound of its own a run of searches that each stay within theirs
// could go on for minutes. A step of the run is held to a mark of the run's work (KvRouteShares), so that the step
// after it has the rest.
class KvRouteBudget
{
public:
    KvRouteBudget(std::size_t searchBound, std::size_t runBound)
        : m_searchBound(searchBound)
        , m_runBound(runBound)
        , m_stageEnd(runBound)
    {
    }

    std::size_t searchBound() const { return m_searchBound; }
    std::size_t runBound() const { return m_runBound; }
    // What is left of the step's work: up to its mark, within the run's bound. It only cuts a search off: what a
    // search does up to there follows from its share of the bound of one search, so that a larger bound lets a run
    // go on where a smaller one stopped and never decides otherwise before.
    std::size_t runLeft() const { return m_stageEnd - std::min(m_spent, m_stageEnd); }
    // What is left of the run's bound, whatever the step: a part of a step that cannot be cut (a formula's encoding,
    // a call of the SAT solver) is not begun where it would pass it, so that no run goes past its bound.
    std::size_t boundLeft() const { return m_runBound - std::min(m_spent, m_runBound); }
    // What one search may still do: what is left of the step, and at most what the step holds each search to.
    std::size_t searchLeft() const { return std::min(runLeft(), m_searchHold); }
    // A share of the bound of one search.
    std::size_t forSearch(std::size_t share = 1) const { return m_searchBound / share; }
    void spend(std::size_t work) { m_spent += work; }
    // Spends the work of a search: one cut short at what the step holds each search to has spent the step.
    void spendOnSearch(std::size_t work, bool cutShort)
    {
        spend(work);
        m_searchHeld = m_searchHeld || (cutShort && work >= m_searchHold);
    }
    std::size_t spent() const { return m_spent; }
    // Holds the step from now on to the run's work reaching the mark, within the run's bound, and each of its searches
    // only to its own bound.
    void holdStageTo(std::size_t mark)
    {
        m_stageEnd = std::min(mark, m_runBound);
        m_searchHold = std::size_t(-1);
        m_searchHeld = false;
    }
    // Holds each search of a connection in the step, from now on to its end, to at most so much work: a search cut
    // short there has spent the step, as one that reached the step's mark, and is taken up again by a later step.
    void holdSearchesTo(std::size_t work) { m_searchHold = work; }
    // Whether the step's work, rather than that of one search, is what a search cut short stopped at.
    bool stageSpent() const { return m_spent >= m_stageEnd || m_searchHeld; }
    bool boundSpent() const { return m_spent >= m_runBound; }

private:
    std::size_t m_searchBound;
    std::size_t m_runBound;
    std::size_t m_stageEnd;
    std::size_t m_spent = 0;
    std::size_t m_searchHold = std::size_t(-1);
    bool m_searchHeld = false;
};

} // namespace orvia::config_toolkit::fitter::router
