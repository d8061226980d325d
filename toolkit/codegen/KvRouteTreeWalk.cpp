/*
 * Finds the start of a route tree and lists its resources in a repeatable order. The tree maps a
 * resource to its followers and does not name its root, so the root is worked out first and the
 * walk starts there; without a root the list is empty.
 */
#include "toolkit/codegen/KvRouteTreeWalk.h"

#include <unordered_set>

namespace orvia::config_toolkit::config_hw::codegen {

using fitter::fitlib::KvFitChipRoutingResource;

// Gathers all followers, then returns the first key that is not among them. A tree in which every
// key also follows another resource gives null too.
const KvFitChipRoutingResource *routeRoot(const KvRouteTree &tree)
{
    std::unordered_set<const KvFitChipRoutingResource *> followers;
    followers.reserve(tree.size());
    for (const auto &entry : tree)
        followers.insert(entry.second.begin(), entry.second.end());
    for (const auto &entry : tree) {
        if (!followers.count(entry.first))
            return entry.first;
    }
    return nullptr;
}

std::vector<const KvFitChipRoutingResource *> resourcesFromRoot(const KvRouteTree &tree)
{
    std::vector<const KvFitChipRoutingResource *> order;
    const KvFitChipRoutingResource *root = routeRoot(tree);
    if (!root)
        return order;
    order.reserve(tree.size());
    std::unordered_set<const KvFitChipRoutingResource *> seen;
    seen.reserve(tree.size());
    std::vector<const KvFitChipRoutingResource *> stack { root };
    while (!stack.empty()) {
        const KvFitChipRoutingResource *resource = stack.back();
        stack.pop_back();
        // A resource reached over two branches is listed once, and a loop in the tree ends here.
        if (!seen.insert(resource).second)
            continue;
        order.push_back(resource);
        const auto found = tree.find(resource);
        if (found == tree.end())
            continue;
        // Pushed in reverse because the stack hands out the last entry first: followers A, B are
        // pushed as B, A, so A and its branch come before B.
        for (auto follower = found->second.rbegin(); follower != found->second.rend(); ++follower)
            stack.push_back(*follower);
    }
    return order;
}

} // namespace orvia::config_toolkit::config_hw::codegen
