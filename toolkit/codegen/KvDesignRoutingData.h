#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipRoutingResource;
} // namespace orvia::config_toolkit::fitter::fitlib

namespace orvia::config_toolkit::fitter::router {
struct KvRoutingConnection;
} // namespace orvia::config_toolkit::fitter::router

namespace orvia::config_toolkit::config_hw::codegen {

// The route of one connection: each routing resource to the resources that follow it towards the targets.
using KvRouteTree = std::unordered_map<const fitter::fitlib::KvFitChipRoutingResource *,
                                       std::vector<const fitter::fitlib::KvFitChipRoutingResource *>>;

// The routed connections of one device.
using KvDeviceRoutes = std::unordered_map<const fitter::router::KvRoutingConnection *, KvRouteTree>;

// The routes of every device by device id; a device without routed connections has no entry.
using KvDesignRoutingData = std::unordered_map<std::string, KvDeviceRoutes>;

} // namespace orvia::config_toolkit::config_hw::codegen
