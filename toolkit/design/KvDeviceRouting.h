#pragma once

#include "base/KvError.h"
#include "toolkit/fitter/router/KvRoutingResult.h"
#include "toolkit/personalities/KvDesignNotice.h"

#include <vector>

namespace orvia::config_toolkit::fitter {

// The routing outcome of one device: success with a route per routed connection, or why there are no routes,
// and the routing-results and short notices produced on the way.
struct KvDeviceRouting
{
    KvError error = KvError::success();
    router::KvRoutes routes;
    std::vector<personalities::KvDesignNotice> notices;
};

} // namespace orvia::config_toolkit::fitter
