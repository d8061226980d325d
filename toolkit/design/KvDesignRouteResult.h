#pragma once

#include "shell/KvError.h"
#include "toolkit/design/KvDesignRoute.h"

#include <vector>

namespace orvia::config_toolkit::config_hw {

// The routes of a device with the routing status; the routes are listed also when routing failed.
struct KvDesignRouteResult
{
    KvError error = KvError::success();
    std::vector<KvDesignRoute> routes;
};

} // namespace orvia::config_toolkit::config_hw
