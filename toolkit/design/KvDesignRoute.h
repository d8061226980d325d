#pragma once

#include <QString>

#include <set>

namespace orvia::config_toolkit::config_hw {

// One route of a device as the design reports it: its terminals, the wires and switches it uses (locked by the
// user or chosen by the router) and, for a group that the board support withholds, why.
struct KvDesignRoute
{
    QString id;
    QString displayName;
    std::set<QString> lockedWires;
    std::set<QString> lockedSwitches;
    std::set<QString> unlockedWires;
    std::set<QString> unlockedSwitches;
    std::set<QString> terminals;
    bool reserved = false;
    QString reservedReason;
};

} // namespace orvia::config_toolkit::config_hw
