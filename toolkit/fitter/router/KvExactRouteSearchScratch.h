#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

// The tables of one exact route search, per node and per search state, kept between searches: a run builds many
// exact searches over one graph (the walks of every connection, the states of each connection's formula, the
// searches of every round), and tables of six states a node, allocated and filled anew by each, cost more than most
// of those searches do, the more so beside other work, where fresh memory is slow to come by. The tables per node are
// set to their initial values when taken; those per state are valid only where the walk stamp holds the round of the
// latest walk, whose count goes on from one search to the next, so that they need no clearing at all.
class KvExactRouteSearchScratch
{
public:
    // Scratch for nodeCount nodes, its tables per node set to their initial values: one left by an earlier search
    // when there is one, its walk round past every stamp it holds.
    static std::unique_ptr<KvExactRouteSearchScratch> take(std::size_t nodeCount);
    // Makes room for stateCount states.
    void holdStates(std::size_t stateCount);
    // Keeps the scratch for the next search.
    static void giveBack(std::unique_ptr<KvExactRouteSearchScratch> scratch);

    // Per node.
    std::vector<int> treeIndex;
    std::vector<std::int8_t> allowed;
    std::vector<double> entryCost;
    std::vector<bool> entryCostKnown;
    std::vector<std::uint32_t> nodeBar;
    std::vector<std::uint32_t> groupBar;
    std::vector<int> firstExtraBlock;
    std::vector<std::uint32_t> targetMark;
    // Per state, valid where walkStamp holds walkRound.
    std::vector<double> distance;
    std::vector<int> previous;
    std::vector<std::uint32_t> walkStamp;
    std::uint32_t walkRound = 0;
    // The heap of a walk and the states it took, kept for their memory.
    std::vector<std::pair<double, int>> open;
    std::vector<int> walked;

private:
    void prepare(std::size_t nodeCount);
};

} // namespace orvia::config_toolkit::fitter::router
