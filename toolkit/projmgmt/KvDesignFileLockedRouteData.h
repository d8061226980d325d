#pragma once

#include <QString>

#include <map>
#include <set>

namespace orvia::config_toolkit::projmgmt {

// A route the user pinned for a net or a mux arm: the switches that make it up and its dynamic switch groups
// (group alias -> dynamic switch name -> that switch's alias). The other resources belong to the design netlist
// and never reach the file.
struct KvDesignFileLockedRouteData
{
    std::set<QString> otherResources;
    std::set<QString> switches;
    std::map<QString, std::map<QString, QString>> dynamicSwitchGroups;
};

} // namespace orvia::config_toolkit::projmgmt
