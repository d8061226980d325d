#pragma once

#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRouteShares.h"

#include <cstddef>

namespace orvia::config_toolkit::fitter::router {

// How a routing run negotiates and how far one search may go. The caller that owns the settings fills in the work
// bound (the setting named below); the router only reads the options.
struct KvRouterOptions
{
    double historyFactor = 0.23;
    double presentFactor = 0.8;
    double presentGrowth = 1.1;
    int maxIterations = 200;
    // The most work the searches for one connection, or for the connections of one net routed together, do before
    // they give up.
    std::size_t maxWorkUnits = KvRouteSearch::defaultMaxWorkUnits;
    // The most work all the searches of one routing run do together, over every round of the negotiation.
    std::size_t maxRunWorkUnits = defaultMaxRunWorkUnits;

    // The settings key of maxWorkUnits, which a failure at the bound names.
    static constexpr const char *maxWorkUnitsSetting = "KvRouteSearch/maxWorkUnits";
    // The settings key of maxRunWorkUnits, which a failure at the run's bound names.
    static constexpr const char *maxRunWorkUnitsSetting = "KvRouter/maxRunWorkUnits";
    // The run's bound unless the setting says otherwise (KvRouteShares).
    static constexpr std::size_t defaultMaxRunWorkUnits = KvRouteShares::runBound;
};

} // namespace orvia::config_toolkit::fitter::router
