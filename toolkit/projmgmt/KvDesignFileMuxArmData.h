#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/projmgmt/KvDesignFileLockedRouteData.h"

#include <memory>
#include <set>

namespace orvia::config_toolkit::projmgmt {

// One arm of a mux: its position and its ports. The arm's own route belongs to the design netlist; the routes
// stored in the file live in the mux's lockedRoutes.
struct KvDesignFileMuxArmData
{
    int index = -1;
    std::set<fitter::fitlib::KvFitChipLocation> ports;
    std::unique_ptr<KvDesignFileLockedRouteData> lockedRoute;
};

} // namespace orvia::config_toolkit::projmgmt
