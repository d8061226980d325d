#pragma once

#include <cstddef>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRouteStates;
class KvRoutingNode;

// The dominators of a connection's states (KvRouteStates) as walks from some of them, the roots, reach them: a state
// dominates another where every walk from a root to the other passes it. Every route of the connection is a tree of
// the states, so a state every walk to a target's states passes lies on every route that reaches the target that way.
// Found by Lengauer and Tarjan's algorithm, with the roots below a root of its own, in time near the steps' number
// whatever the cycles of the states (an iteration to a fixpoint took hundreds of passes on a grid's wires).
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
    // Whether a walk from a root reaches one of the sinks.
    bool reachesAny(const std::vector<int> &sinks) const;
    // The states and steps the walks and the algorithm went over.
    std::size_t work() const { return m_work; }

private:
    // Whether the walks take the step.
    bool takes(int step) const;
    // The walk from the root of all roots, which numbers the states it reaches in preorder (the root of all roots 0).
    void numberInPreorder(const std::vector<int> &roots);
    // The immediate dominator of each state reached.
    void findDominators();
    // The nearest common dominator of two states reached, by their numbers.
    int commonDominator(int a, int b) const;

    const KvRouteStates &m_states;
    const std::vector<char> &m_steps;
    const KvRoutingNode *m_left = nullptr;
    // The root of all roots: a state number past the states.
    int m_top = 0;
    std::vector<char> m_isRoot;
    // Per state, its number in preorder (-1: not reached); per number, its state, its parent in the walk and its
    // immediate dominator (-1 for the root of all roots).
    std::vector<int> m_number;
    std::vector<int> m_stateOf;
    std::vector<int> m_parent;
    std::vector<int> m_dominator;
    std::size_t m_work = 0;
};

} // namespace orvia::config_toolkit::fitter::router
