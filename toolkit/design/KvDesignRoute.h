#pragma once

#include <QString>

#include <set>

namespace orvia::config_toolkit::config_hw {

// One analog route of a device as the route editor shows it: its end points, the resources the user locked and
// those the router chose besides, or a group of resources that the board support reserves.
struct KvDesignRoute
{
    // The terminals in ascending order joined with ";", or "ReservedBy<owner>" for a reserved group.
    QString id;
    // The terminals' display paths joined with ", ", or the id for a reserved group.
    QString displayName;
    // Resource names in the lower-case form without dots and brackets, such as "amux0_sw3".
    std::set<QString> lockedWires;
    std::set<QString> lockedSwitches;
    std::set<QString> unlockedWires;
    std::set<QString> unlockedSwitches;
    // The location texts of the route's end points.
    std::set<QString> terminals;
    bool reserved = false;
    QString reservedReason;

    bool operator==(const KvDesignRoute &other) const
    {
        return id == other.id && displayName == other.displayName && lockedWires == other.lockedWires
            && lockedSwitches == other.lockedSwitches && unlockedWires == other.unlockedWires
            && unlockedSwitches == other.unlockedSwitches && terminals == other.terminals
            && reserved == other.reserved && reservedReason == other.reservedReason;
    }
    bool operator!=(const KvDesignRoute &other) const { return !(*this == other); }
};

} // namespace orvia::config_toolkit::config_hw
