#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/projmgmt/KvDesignFileLockedRouteData.h"

#include <memory>
#include <set>

namespace orvia::config_toolkit::projmgmt {

// One net of a device: the ports it connects and the route pinned for it, if any.
struct KvDesignFileNetData
{
    std::set<fitter::fitlib::KvFitChipLocation> ports;
    std::unique_ptr<KvDesignFileLockedRouteData> lockedRoute;
};

// Nets ordered by their port sets, compared port by port; a null record first. Nets with equal port sets are
// one key.
struct KvDesignFileNetDataLess
{
    bool operator()(const std::shared_ptr<KvDesignFileNetData> &a,
                    const std::shared_ptr<KvDesignFileNetData> &b) const
    {
        if (!a || !b)
            return !a && b;
        return a->ports < b->ports;
    }
};

} // namespace orvia::config_toolkit::projmgmt
