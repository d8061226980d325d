#pragma once

#include "base/KvError.h"
#include "toolkit/design/KvDesignRoute.h"
#include "toolkit/design/KvDesignRouteResult.h"
#include "toolkit/design/KvDesignRouteUpdate.h"
#include "toolkit/design/KvLockOwner.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/fitter/router/KvRoutingResult.h"
#include "toolkit/projmgmt/KvDesignFileLockedRouteData.h"
#include "toolkit/projmgmt/KvDesignFileMuxData.h"
#include "toolkit/projmgmt/KvDesignFileNetData.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvLocationNode;
}

namespace orvia::config_toolkit::fitter {
class KvPreplacedFitter;
struct KvDeviceRouting;
} // namespace orvia::config_toolkit::fitter

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipRoutingResource;
}

namespace orvia::config_toolkit::personalities {
struct KvDesignNotice;
}

namespace orvia::config_toolkit::config_hw {

class KvDesignNetlist;

// The analog routes of a device as the route editor lists them, built from the router's result, or from the
// netlist when routing failed, followed by the resources the board support reserves; and the parsing of a route
// lock the user asks for.
class KvDesignRoutes
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::KvDesignRoutes)

public:
    using Locations = std::set<fitter::fitlib::KvFitChipLocation>;
    using Resources = std::vector<const fitter::fitlib::KvFitChipRoutingResource *>;
    // The display path of a terminal text on the device's chip.
    using DisplayPath = std::function<QString(const QString &terminal)>;
    // The netlist's locked route for exactly these terminals, or null.
    using LockedRouteOf = std::function<const projmgmt::KvDesignFileLockedRouteData *(const Locations &terminals)>;

    // What the board support reserves on a device, per owner and reason.
    using ReservedResources = std::map<KvLockOwner, std::set<const fitter::fitlib::KvFitChipRoutingResource *>>;
    using Notices = std::function<std::vector<personalities::KvDesignNotice>()>;

    // The device's routes: from its routing when that succeeded, else from its netlist; the reserved groups of
    // owners with a name follow. The chip gives display paths; without it the terminal texts are shown.
    static KvDesignRouteResult routes(const fitter::KvDeviceRouting &routing, const KvDesignNetlist &netlist,
                                      devicedb::KvLocationNode *chip, const ReservedResources *reserved);
    // Locks the route that the update's id names to its switches, drops the device's routing and generates the
    // design again with the notices of that moment. A part of the id that is not a location throws
    // KvFitChipLocationParseException before anything is stored.
    static KvError updateRoutes(KvDesignNetlist &netlist, fitter::KvPreplacedFitter &fitter,
                                const std::string &deviceId, const KvDesignRouteUpdate &update,
                                const Notices &allNotices);

    // A resource's qualified name as routes show it: dots become "_", brackets go, lower case ("amux0_sw3").
    static QString resourceName(const QString &qualifiedName);
    // The terminals in ascending order joined with ";".
    static QString routeId(const std::set<QString> &terminals);

    // One record per routed connection whose source carries an analog signal, in route id order.
    static std::vector<KvDesignRoute> routedRoutes(const fitter::router::KvRoutes &routes,
                                                   const LockedRouteOf &lockedRouteOf,
                                                   const DisplayPath &displayPath);
    // The routes the netlist asks for, without router choices: one per net, one per common terminal and arm of
    // each mux. The error stays the routing error unless a mux has no common terminal.
    static KvDesignRouteResult netlistRoutes(const std::vector<const projmgmt::KvDesignFileNetData *> &nets,
                                             const std::vector<const projmgmt::KvDesignFileMuxData *> &muxes,
                                             const DisplayPath &displayPath, const KvError &routingError);
    // The record of the resources that one owner reserves for a reason.
    static KvDesignRoute reservedRoute(const QString &owner, const QString &reason, const Resources &resources);

    // The terminals a route id names; parts that are empty or name no segment are left out. Throws
    // KvFitChipLocationParseException for a part that does not parse.
    static Locations routeTerminals(const QString &routeId);
    // The locked route the design keeps for an update: its switches only.
    static std::unique_ptr<projmgmt::KvDesignFileLockedRouteData> lockedRoute(const KvDesignRouteUpdate &update);

private:
    static KvDesignRoute terminalRoute(const std::set<QString> &terminals, const DisplayPath &displayPath,
                                       const projmgmt::KvDesignFileLockedRouteData *locked);
};

} // namespace orvia::config_toolkit::config_hw
