#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/projmgmt/KvDesignFileLockedRouteData.h"

#include <QString>

#include <functional>
#include <set>
#include <vector>

namespace orvia::config_toolkit::projmgmt {
class KvDesignFileElementNetlist;
}

namespace orvia::config_toolkit::config_hw {

// A copy of the routes that the user locked on a device's nets and mux arms. Taking a personality out releases its
// connections and with them their locked routes; putting it back makes its nets and arms anew, without routes. The
// copy lays each route again on the net or arm that has the same terminals, after the personalities moved.
class KvLockedRouteSnapshot
{
public:
    // Where a location text goes; the text itself when it stays.
    using MoveLocation = std::function<QString(const QString &location)>;

    KvLockedRouteSnapshot() = default;
    // Every locked route of the netlist, its terminals and its mux's location already moved.
    KvLockedRouteSnapshot(const projmgmt::KvDesignFileElementNetlist &netlist, const MoveLocation &moved);

    // Lays each route on the net of the same ports, or on the arm of the same mux and index, when that net or arm
    // exists and holds no route of its own; a route whose net or arm is gone is dropped.
    void restore(projmgmt::KvDesignFileElementNetlist &netlist) const;

private:
    using Locations = std::set<fitter::fitlib::KvFitChipLocation>;

    struct NetRoute
    {
        Locations ports;
        projmgmt::KvDesignFileLockedRouteData route;
    };
    struct ArmRoute
    {
        QString mux;
        fitter::fitlib::KvFitChipLocation terminal;
        int index = -1;
        projmgmt::KvDesignFileLockedRouteData route;
    };

    std::vector<NetRoute> m_nets;
    std::vector<ArmRoute> m_arms;
};

} // namespace orvia::config_toolkit::config_hw
