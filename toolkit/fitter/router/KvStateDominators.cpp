#include "toolkit/fitter/router/KvStateDominators.h"

#include "toolkit/fitter/router/KvRouteStates.h"

#include <algorithm>
#include <utility>

namespace orvia::config_toolkit::fitter::router {

KvStateDominators::KvStateDominators(const KvRouteStates &states, const std::vector<char> &steps,
                                     const std::vector<int> &roots, const KvRoutingNode *left)
    : m_states(states)
    , m_steps(steps)
    , m_top(states.stateCount())
    , m_isRoot(std::size_t(m_top) + 1, 0)
    , m_postorder(std::size_t(m_top) + 1, -1)
    , m_dominator(std::size_t(m_top) + 1, -1)
{
    for (const int root : roots)
        m_isRoot[std::size_t(root)] = 1;
    numberInPostorder(roots, left);
    findDominators();
}

void KvStateDominators::numberInPostorder(const std::vector<int> &roots, const KvRoutingNode *left)
{
    // Depth first without recursion: each open state with the number of its next successor to look at; the root of
    // all roots has the roots as its successors.
    std::vector<char> seen(std::size_t(m_top) + 1, 0);
    std::vector<std::pair<int, int>> open { { m_top, 0 } };
    seen[std::size_t(m_top)] = 1;
    int numbered = 0;
    while (!open.empty()) {
        auto &[state, next] = open.back();
        const bool top = state == m_top;
        const int end = top ? int(roots.size()) : m_states.endStepOut(state) - m_states.firstStepOut(state);
        ++m_work;
        if (next == end) {
            m_postorder[std::size_t(state)] = numbered++;
            m_order.push_back(state);
            open.pop_back();
            continue;
        }
        const int step = top ? -1 : m_states.firstStepOut(state) + next;
        const int successor = top ? roots[std::size_t(next)] : m_states.step(step).head;
        ++next;
        const bool taken = top || (m_steps[std::size_t(step)] && m_states.state(successor).node != left);
        if (taken && !seen[std::size_t(successor)]) {
            seen[std::size_t(successor)] = 1;
            open.emplace_back(successor, 0);
        }
    }
    std::reverse(m_order.begin(), m_order.end());
}

void KvStateDominators::findDominators()
{
    m_dominator[std::size_t(m_top)] = m_top;
    for (bool changed = true; changed;) {
        changed = false;
        for (const int state : m_order) {
            if (state == m_top)
                continue;
            if (m_isRoot[std::size_t(state)]) {
                m_dominator[std::size_t(state)] = m_top;
                continue;
            }
            int dominator = -1;
            for (const int step : m_states.stepsInto(state)) {
                const int before = m_states.step(step).tail;
                ++m_work;
                if (!m_steps[std::size_t(step)] || m_dominator[std::size_t(before)] < 0)
                    continue;
                dominator = dominator < 0 ? before : commonDominator(before, dominator);
            }
            if (dominator != m_dominator[std::size_t(state)]) {
                m_dominator[std::size_t(state)] = dominator;
                changed = true;
            }
        }
    }
}

int KvStateDominators::commonDominator(int a, int b) const
{
    while (a != b) {
        while (m_postorder[std::size_t(a)] < m_postorder[std::size_t(b)])
            a = m_dominator[std::size_t(a)];
        while (m_postorder[std::size_t(b)] < m_postorder[std::size_t(a)])
            b = m_dominator[std::size_t(b)];
    }
    return a;
}

std::vector<int> KvStateDominators::passedOnTheWayTo(const std::vector<int> &sinks) const
{
    int nearest = -1;
    for (const int sink : sinks) {
        if (m_dominator[std::size_t(sink)] < 0)
            continue;
        nearest = nearest < 0 ? sink : commonDominator(sink, nearest);
    }
    std::vector<int> passed;
    for (int state = nearest; state >= 0 && state != m_top; state = m_dominator[std::size_t(state)])
        passed.push_back(state);
    return passed;
}

} // namespace orvia::config_toolkit::fitter::router
