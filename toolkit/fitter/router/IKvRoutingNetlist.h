#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/projmgmt/KvDesignFileLockedRouteData.h"
#include "toolkit/projmgmt/KvDesignFileMuxData.h"
#include "toolkit/projmgmt/KvDesignFileNetData.h"

#include <QString>

#include <set>
#include <unordered_set>

namespace orvia::config_toolkit::fitter::router {

// What the router reads of a device's netlist: the nets and muxes to route, with the resource patterns and locked
// routes the design fixed for them. The design's netlist answers it.
class IKvRoutingNetlist
{
public:
    using Locations = std::set<fitlib::KvFitChipLocation>;

    virtual ~IKvRoutingNetlist() = default;

    // The distinct net and mux records, in no fixed order; not owned.
    virtual std::unordered_set<projmgmt::KvDesignFileNetData *> netRecords() const = 0;
    virtual std::unordered_set<projmgmt::KvDesignFileMuxData *> muxRecords() const = 0;
    // The pattern of the resources a route may use at the terminal (its text); empty when free.
    virtual QString allowedPatternOf(const QString &terminal) const = 0;
    // The locked route of the net or mux arm that the terminals form, not owned; null when none.
    virtual const projmgmt::KvDesignFileLockedRouteData *lockedRouteFor(const Locations &terminals) const = 0;
};

} // namespace orvia::config_toolkit::fitter::router
