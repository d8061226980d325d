#pragma once

#include <QString>

#include <set>

namespace orvia::config_toolkit::config_hw {

// A route locked to chosen resources: the route's id as the route list gives it, with the wires and switches
// that it is to keep.
struct KvDesignRouteUpdate
{
    QString id;
    std::set<QString> wires;
    std::set<QString> switches;
};

} // namespace orvia::config_toolkit::config_hw
