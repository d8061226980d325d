/*
 * Rebuilds a route's resource tree from its node tree, dropping what an earlier call left.
 */
#include "toolkit/fitter/router/KvRoutingTree.h"

#include "toolkit/fitter/router/KvRoutingNode.h"

namespace orvia::config_toolkit::fitter::router {

void KvRoutingTree::fillResourceChildren()
{
    resourceChildren.clear();
    for (const auto &[node, followers] : children) {
        // Nodes with the same resource merge their followers into one list.
        auto &resources = resourceChildren[node->resource];
        for (const KvRoutingNode *follower : followers)
            resources.push_back(follower->resource);
    }
}

} // namespace orvia::config_toolkit::fitter::router
