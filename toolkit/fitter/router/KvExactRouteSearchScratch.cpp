/*
 * Lends out pooled tables: take resets the per-node ones for the given node count, holdStates then
 * widens the per-state ones, and giveBack returns the set to the pool.
 */
#include "toolkit/fitter/router/KvExactRouteSearchScratch.h"

#include "toolkit/fitter/router/KvScratchPool.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::router {

std::unique_ptr<KvExactRouteSearchScratch> KvExactRouteSearchScratch::take(std::size_t nodeCount)
{
    std::unique_ptr<KvExactRouteSearchScratch> scratch = KvScratchPool<KvExactRouteSearchScratch>::take();
    scratch->prepare(nodeCount);
    return scratch;
}

void KvExactRouteSearchScratch::giveBack(std::unique_ptr<KvExactRouteSearchScratch> scratch)
{
    KvScratchPool<KvExactRouteSearchScratch>::giveBack(std::move(scratch));
}

void KvExactRouteSearchScratch::holdStates(std::size_t stateCount)
{
    // The three tables grow together and never shrink here; added stamps are 0, while prepare
    // leaves walkRound at 1 or more, so new states start out invalid.
    if (distance.size() < stateCount) {
        distance.resize(stateCount);
        previous.resize(stateCount);
        walkStamp.resize(stateCount);
    }
}

void KvExactRouteSearchScratch::prepare(std::size_t nodeCount)
{
    treeIndex.assign(nodeCount, -1);
    allowed.assign(nodeCount, -1);
    entryCost.assign(nodeCount, 0.0);
    entryCostKnown.assign(nodeCount, false);
    nodeBar.assign(nodeCount, 0);
    groupBar.assign(nodeCount, 0);
    firstExtraBlock.assign(nodeCount, -1);
    targetMark.assign(nodeCount, 0);
    // No stamp left by an earlier search holds the round the next walk starts from.
    if (++walkRound == 0) {
        // After 4294967295 the count wraps to 0, and old stamps could match coming rounds, so they
        // are wiped.
        std::fill(walkStamp.begin(), walkStamp.end(), 0);
        walkRound = 1;
    }
    open.clear();
    walked.clear();
}

} // namespace orvia::config_toolkit::fitter::router
