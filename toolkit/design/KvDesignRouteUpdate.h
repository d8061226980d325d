#pragma once

#include <QString>

#include <set>

namespace orvia::config_toolkit::config_hw {

// A route the user locks: the route's id as the route list gives it and the resources chosen for it. Only the
// switches are kept; the design stores a locked route as its switches.
struct KvDesignRouteUpdate
{
    QString id;
    std::set<QString> wires;
    std::set<QString> switches;
};

} // namespace orvia::config_toolkit::config_hw
