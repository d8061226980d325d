/*
 * Ties two resources and a list of register settings together as a resource of its own, so a path
 * can name the switch as well as its ends. All its fields are fixed at construction.
 */
#pragma once

#include "toolkit/devicedb/KvFitChipRoutingResource.h"
#include "toolkit/devicedb/KvFitSwitchControl.h"

#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {

// A connection between exactly two resources that register settings open or close.
class KvFitChipSwitch : public KvFitChipRoutingResource
{
public:
    KvFitChipSwitch(const QString &name, const QString &locationText, bool switchWeight,
                    KvFitChipRoutingResource *wireA, KvFitChipRoutingResource *wireB,
                    std::vector<KvFitSwitchControl> controls);

    bool switchWeight() const override;
    QString describe() const override;

    const bool isSwitchWeight;
    // The pointer is const, not the resource: it cannot be aimed elsewhere, but the resource
    // behind it can still be changed through it.
    KvFitChipRoutingResource *const wireA;
    KvFitChipRoutingResource *const wireB;
    const std::vector<KvFitSwitchControl> controls;
};

} // namespace orvia::config_toolkit::fitter::fitlib
