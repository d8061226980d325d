/*
 * Lends out per-node search tables from a pool and wipes them on return, so the next search starts
 * from initial state. The wipe follows the list of touched ids, so a write that bypassed touch
 * would leak into a later search.
 */
#include "toolkit/fitter/router/KvRouteSearchScratch.h"

#include "toolkit/fitter/router/KvScratchPool.h"

namespace orvia::config_toolkit::fitter::router {

std::unique_ptr<KvRouteSearchScratch> KvRouteSearchScratch::take(std::size_t nodeCount)
{
    std::unique_ptr<KvRouteSearchScratch> scratch = KvScratchPool<KvRouteSearchScratch>::take();
    // The table only grows: after a larger graph it keeps the extra entries.
    if (scratch->m_states.size() < nodeCount)
        scratch->m_states.resize(nodeCount);
    return scratch;
}

void KvRouteSearchScratch::giveBack(std::unique_ptr<KvRouteSearchScratch> scratch)
{
    scratch->clearAll();
    KvScratchPool<KvRouteSearchScratch>::giveBack(std::move(scratch));
}

void KvRouteSearchScratch::clearClaims()
{
    for (const int id : m_touched) {
        NodeState &state = m_states[std::size_t(id)];
        state.claimedBy.clear();
        state.memberOf.clear();
        state.groupSizes.clear();
    }
}

void KvRouteSearchScratch::clearAll()
{
    // Has to run while m_touched still lists the ids.
    clearClaims();
    for (const int id : m_touched) {
        NodeState &state = m_states[std::size_t(id)];
        state.predecessors.clear();
        state.record = nullptr;
        state.cost = 0;
        state.hasWay = false;
        state.wayBefore = nullptr;
        state.wayAfter = nullptr;
        state.touched = false;
    }
    m_touched.clear();
}

} // namespace orvia::config_toolkit::fitter::router
