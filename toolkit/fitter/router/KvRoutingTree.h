#pragma once

#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipRoutingResource;
}

namespace orvia::config_toolkit::fitter::router {

class KvRoutingNode;

// The route of one connection: a tree from the source node, each node listing the nodes after it towards the
// targets; a null source means no route was found.
struct KvRoutingTree
{
    KvRoutingNode *sourceNode = nullptr;
    std::unordered_map<KvRoutingNode *, std::vector<KvRoutingNode *>> children;
    std::unordered_map<fitlib::KvFitChipRoutingResource *, std::vector<fitlib::KvFitChipRoutingResource *>>
        resourceChildren;
    // With a null source: the search stopped at its work bound before it found a route or knew there is none.
    bool searchStoppedAtBound = false;
    // With a null source: routes between the connection's ports exist, but none passes every required resource.
    bool requiredOffEveryRoute = false;

    // Fills resourceChildren from children: the one place a route's resources are read off its nodes.
    void fillResourceChildren();
};

} // namespace orvia::config_toolkit::fitter::router
