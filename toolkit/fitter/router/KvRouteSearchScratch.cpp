#include "toolkit/fitter/router/KvRouteSearchScratch.h"

namespace orvia::config_toolkit::fitter::router {

namespace {

// Scratch of finished searches, per thread; a search inside a search takes one of its own.
std::vector<std::unique_ptr<KvRouteSearchScratch>> &idleScratch()
{
    thread_local std::vector<std::unique_ptr<KvRouteSearchScratch>> idle;
    return idle;
}

} // namespace

std::unique_ptr<KvRouteSearchScratch> KvRouteSearchScratch::take(std::size_t nodeCount)
{
    auto &idle = idleScratch();
    std::unique_ptr<KvRouteSearchScratch> scratch;
    if (idle.empty()) {
        scratch = std::make_unique<KvRouteSearchScratch>();
    } else {
        scratch = std::move(idle.back());
        idle.pop_back();
    }
    if (scratch->m_states.size() < nodeCount)
        scratch->m_states.resize(nodeCount);
    return scratch;
}

void KvRouteSearchScratch::giveBack(std::unique_ptr<KvRouteSearchScratch> scratch)
{
    scratch->clearAll();
    idleScratch().push_back(std::move(scratch));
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
