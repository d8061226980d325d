#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/projmgmt/KvDesignFileLockedRouteData.h"
#include "toolkit/projmgmt/KvDesignFileMuxArmData.h"

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <utility>

namespace orvia::config_toolkit::projmgmt {

// One mux of a device. name is the mux's location text, a colon and the mux's own name. commonLocations, the
// mux's common terminals, is filled by the design netlist, never read from the file; locked routes are keyed by
// (common terminal, arm index), a default location standing for a route stored without a common terminal.
struct KvDesignFileMuxData
{
    using RouteKey = std::pair<fitter::fitlib::KvFitChipLocation, int>;

    QString name;
    std::set<fitter::fitlib::KvFitChipLocation> commonLocations;
    std::map<int, std::shared_ptr<KvDesignFileMuxArmData>> arms;
    std::map<RouteKey, std::unique_ptr<KvDesignFileLockedRouteData>> lockedRoutes;
};

// Muxes ordered by name; a null record first.
struct KvDesignFileMuxDataLess
{
    bool operator()(const std::shared_ptr<KvDesignFileMuxData> &a,
                    const std::shared_ptr<KvDesignFileMuxData> &b) const
    {
        if (!a || !b)
            return !a && b;
        return a->name < b->name;
    }
};

} // namespace orvia::config_toolkit::projmgmt
