#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingNode;
struct KvRoutePathRecord;

// The per-node bookkeeping of one route search, indexed by the nodes' ids. Tables are kept between searches and
// only the nodes a search touched are cleared after it, so a search costs what it visits, not the size of the
// graph, and reuses the memory of the searches before it.
class KvRouteSearchScratch
{
public:
    // The node a node was reached from, and the branch that node was in.
    struct Step
    {
        KvRoutingNode *node = nullptr;
        KvRoutePathRecord *record = nullptr;
    };

    struct NodeState
    {
        // The node sets, by number, that hold the node.
        std::vector<int> claimedBy;
        // The branches whose group of the node's cost owner holds the node.
        std::vector<const KvRoutePathRecord *> memberOf;
        // For a cost owner: the branches that hold a group of it, each with the group's size.
        std::vector<std::pair<const KvRoutePathRecord *, int>> groupSizes;
        // The latest step to the node popped in each branch.
        std::vector<std::pair<const KvRoutePathRecord *, Step>> predecessors;
        // The branch and the cost of the node's latest pop; no branch until it is popped.
        KvRoutePathRecord *record = nullptr;
        double cost = 0;
        // The way through a mux that a reached target fixed.
        bool hasWay = false;
        const KvRoutingNode *wayBefore = nullptr;
        const KvRoutingNode *wayAfter = nullptr;
        bool touched = false;
    };

    // Scratch for a graph of nodeCount nodes: one left by an earlier search when there is one.
    static std::unique_ptr<KvRouteSearchScratch> take(std::size_t nodeCount);
    // Clears what the search touched and keeps the scratch for the next search.
    static void giveBack(std::unique_ptr<KvRouteSearchScratch> scratch);

    // The state of a node, to be written.
    NodeState &touch(int id)
    {
        NodeState &state = m_states[std::size_t(id)];
        if (!state.touched) {
            state.touched = true;
            m_touched.push_back(id);
        }
        return state;
    }
    const NodeState &at(int id) const { return m_states[std::size_t(id)]; }
    // Forgets which node sets and groups hold the touched nodes; steps, pops and mux ways stay.
    void clearClaims();
    // Brings every touched node back to its initial state.
    void clearAll();

private:
    std::vector<NodeState> m_states;
    std::vector<int> m_touched;
};

} // namespace orvia::config_toolkit::fitter::router
