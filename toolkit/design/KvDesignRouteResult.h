#pragma once

#include "base/KvError.h"
#include "toolkit/design/KvDesignRoute.h"

#include <vector>

namespace orvia::config_toolkit::config_hw {

// The routes of one device, or why they could not be listed.
struct KvDesignRouteResult
{
    KvError error;
    std::vector<KvDesignRoute> routes;
};

} // namespace orvia::config_toolkit::config_hw
