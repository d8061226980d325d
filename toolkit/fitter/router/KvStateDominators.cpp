/*
 * Works out which states every walk from the roots has to pass. The constructor does all the work:
 * it marks the roots, numbers the reached states depth first, then derives immediate dominators
 * from those numbers. The numbering has to run first, since the second pass reads its parents and
 * its order. The queries afterwards only read the finished tables, climbing from dominator to
 * dominator, and a state numbered -1 was never reached.
 */
#include "toolkit/fitter/router/KvStateDominators.h"

#include "toolkit/fitter/router/KvRouteStates.h"

#include <algorithm>
#include <utility>

namespace orvia::config_toolkit::fitter::router {

// The tables per state have one slot more than there are states, as the root of all roots takes
// the number stateCount().
KvStateDominators::KvStateDominators(const KvRouteStates &states, const std::vector<char> &steps,
                                     const std::vector<int> &roots, const KvRoutingNode *left)
    : m_states(states)
    , m_steps(steps)
    , m_left(left)
    , m_top(states.stateCount())
    , m_isRoot(std::size_t(m_top) + 1, 0)
    , m_number(std::size_t(m_top) + 1, -1)
{
    for (const int root : roots)
        m_isRoot[std::size_t(root)] = 1;
    numberInPreorder(roots);
    findDominators();
}

bool KvStateDominators::takes(int step) const
{
    return m_steps[std::size_t(step)] && m_states.state(m_states.step(step).head).node != m_left;
}

void KvStateDominators::numberInPreorder(const std::vector<int> &roots)
{
    // Depth first without recursion: each open state with the number of its next successor to look at; the root of
    // all roots has the roots as its successors.
    std::vector<std::pair<int, int>> open { { m_top, 0 } };
    m_number[std::size_t(m_top)] = 0;
    m_stateOf.push_back(m_top);
    m_parent.push_back(-1);
    while (!open.empty()) {
        // These references point into open, so next must be advanced before emplace_back below,
        // which may move the elements.
        auto &[state, next] = open.back();
        const bool top = state == m_top;
        const int end = top ? int(roots.size()) : m_states.endStepOut(state) - m_states.firstStepOut(state);
        ++m_work;
        if (next == end) {
            open.pop_back();
            continue;
        }
        const int step = top ? -1 : m_states.firstStepOut(state) + next;
        const int successor = top ? roots[std::size_t(next)] : m_states.step(step).head;
        ++next;
        // Numbering a state when it is first met ends cycles and drops repeated roots.
        if ((top || takes(step)) && m_number[std::size_t(successor)] < 0) {
            m_number[std::size_t(successor)] = int(m_stateOf.size());
            m_parent.push_back(m_number[std::size_t(state)]);
            m_stateOf.push_back(successor);
            open.emplace_back(successor, 0);
        }
    }
}

void KvStateDominators::findDominators()
{
    // Lengauer and Tarjan's, on the states by their numbers in preorder: semidominators from the last number back,
    // the ancestors in a forest with path compression giving the least semidominator on a path.
    const int count = int(m_stateOf.size());
    std::vector<int> semi(static_cast<std::size_t>(count));
    std::vector<int> ancestor(std::size_t(count), -1);
    std::vector<int> best(static_cast<std::size_t>(count));
    std::vector<int> sameAs(std::size_t(count), -1);
    std::vector<std::vector<int>> bucket(static_cast<std::size_t>(count));
    m_dominator.assign(std::size_t(count), -1);
    for (int n = 0; n < count; ++n) {
        semi[std::size_t(n)] = n;
        best[std::size_t(n)] = n;
    }
    // The number of least semidominator on the forest's path above v (v linked), compressing the path.
    std::vector<int> path;
    // Needs v linked. The path stops below the forest's root, and compression runs from the top
    // down so that each state takes over a finished best. With 3 under 2 under an unlinked 1, the
    // path is {3, 2}, and 3 ends up directly under 1.
    const auto lowest = [&](int v) {
        path.assign(1, v);
        while (ancestor[std::size_t(ancestor[std::size_t(path.back())])] >= 0)
            path.push_back(ancestor[std::size_t(path.back())]);
        m_work += path.size();
        for (std::size_t k = path.size() - 1; k-- > 0;) {
            const int y = path[k];
            const int above = ancestor[std::size_t(y)];
            const int b = best[std::size_t(above)];
            ancestor[std::size_t(y)] = ancestor[std::size_t(above)];
            if (semi[std::size_t(b)] < semi[std::size_t(best[std::size_t(y)])])
                best[std::size_t(y)] = b;
        }
        return best[std::size_t(v)];
    };
    for (int n = count - 1; n > 0; --n) {
        const int state = m_stateOf[std::size_t(n)];
        const int parent = m_parent[std::size_t(n)];
        // A root has the root of all roots before it, the least number.
        int s = m_isRoot[std::size_t(state)] ? 0 : parent;
        if (!m_isRoot[std::size_t(state)]) {
            for (const int step : m_states.stepsInto(state)) {
                ++m_work;
                const int before = m_number[std::size_t(m_states.step(step).tail)];
                if (before < 0 || !takes(step))
                    continue;
                // A later number is already linked, so its path counts instead. For a root a with
                // steps a-b, a-c, b-d and c-d, the preorder is a 1, b 2, d 3, c 4: at d, b offers
                // 2 but c offers semi[4] = 1, so a wins.
                const int candidate = before <= n ? before : semi[std::size_t(lowest(before))];
                if (candidate < s)
                    s = candidate;
            }
        }
        semi[std::size_t(n)] = s;
        bucket[std::size_t(s)].push_back(n);
        // The link must precede the bucket loop, whose paths run through n.
        ancestor[std::size_t(n)] = parent;
        for (const int v : bucket[std::size_t(parent)]) {
            const int y = lowest(v);
            if (semi[std::size_t(y)] == semi[std::size_t(v)])
                m_dominator[std::size_t(v)] = parent;
            else
                sameAs[std::size_t(v)] = y;
        }
        bucket[std::size_t(parent)].clear();
    }
    // Ascending order matters: sameAs names a smaller number, whose dominator is final by then.
    for (int n = 1; n < count; ++n) {
        if (sameAs[std::size_t(n)] >= 0)
            m_dominator[std::size_t(n)] = m_dominator[std::size_t(sameAs[std::size_t(n)])];
    }
}

int KvStateDominators::commonDominator(int a, int b) const
{
    // A dominator comes before what it dominates in preorder.
    while (a != b) {
        // The larger number climbs, so both meet at 0 at the latest and its -1 is never followed.
        if (a > b)
            a = m_dominator[std::size_t(a)];
        else
            b = m_dominator[std::size_t(b)];
    }
    return a;
}

bool KvStateDominators::reachesAny(const std::vector<int> &sinks) const
{
    return std::any_of(sinks.begin(), sinks.end(), [this](int sink) { return m_number[std::size_t(sink)] >= 0; });
}

std::vector<int> KvStateDominators::passedOnTheWayTo(const std::vector<int> &sinks) const
{
    int nearest = -1;
    for (const int sink : sinks) {
        const int number = m_number[std::size_t(sink)];
        if (number < 0)
            continue;
        // Unreached sinks are left out, as they have no dominator to climb from.
        nearest = nearest < 0 ? number : commonDominator(number, nearest);
    }
    std::vector<int> passed;
    // Stopping at 0 leaves out the root of all roots, which is no real state; a nearest of -1
    // gives an empty list.
    for (int n = nearest; n > 0; n = m_dominator[std::size_t(n)])
        passed.push_back(m_stateOf[std::size_t(n)]);
    return passed;
}

} // namespace orvia::config_toolkit::fitter::router
