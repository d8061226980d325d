#pragma once

#include "toolkit/codegen/KvDesignRoutingData.h"

#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

// The resource of the tree that follows no other resource; null for an empty tree.
const fitter::fitlib::KvFitChipRoutingResource *routeRoot(const KvRouteTree &tree);

// The resources of the tree depth first from the root, each resource's followers in the tree's order, so that
// the same route gives the same order on every run.
std::vector<const fitter::fitlib::KvFitChipRoutingResource *> resourcesFromRoot(const KvRouteTree &tree);

} // namespace orvia::config_toolkit::config_hw::codegen
