#pragma once

#include <cstddef>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRouteStates;
class KvRoutingNode;

// The dominators of a connection's states (KvRouteStates) as walks from some of them, the roots, reach them: a state
// dominates another where every walk from a root to the other passes it. Every route of the connection is a tree of
// the states, so a state every walk to a target's states passes lies on every route that reaches the target that way.
// Found by Cooper, Harvey and Kennedy's iteration over the reverse postorder, with the roots below a root of its own.
class KvStateDominators
{
public:
    // The walks take only the steps marked (a flag per step). With a node left, they start at the roots, which are
    // states of that node, and never come back to it, as a route that passes a node holds it once. The states and the
    // marks must outlive the dominators.
    KvStateDominators(const KvRouteStates &states, const std::vector<char> &steps, const std::vector<int> &roots,
                      const KvRoutingNode *left = nullptr);

    // The states every walk from a root to one of the sinks passes, from the nearest on back to the roots; none where
    // no walk reaches a sink, and no root where there are several.
    std::vector<int> passedOnTheWayTo(const std::vector<int> &sinks) const;
    // The states and steps the walks and the iterations went over.
    std::size_t work() const { return m_work; }

private:
    // The walk from the root of all roots, which numbers the states in postorder.
    void numberInPostorder(const std::vector<int> &roots, const KvRoutingNode *left);
    // The dominator of each state reached, to a fixpoint.
    void findDominators();
    // The nearest common dominator of two states reached.
    int commonDominator(int a, int b) const;

    const KvRouteStates &m_states;
    const std::vector<char> &m_steps;
    // The root of all roots: a state number past the states.
    int m_top = 0;
    std::vector<char> m_isRoot;
    // Per state, its number in postorder (-1: not reached) and its immediate dominator (-1: none yet).
    std::vector<int> m_postorder;
    std::vector<int> m_dominator;
    // The states reached, in reverse postorder.
    std::vector<int> m_order;
    std::size_t m_work = 0;
};

} // namespace orvia::config_toolkit::fitter::router
