/*
 * Copies the locked routes out of a netlist and lays them back once its nets and arms have been
 * made anew. The constructor moves the port, terminal and mux locations as it copies, so restore
 * does plain lookups by the new names and needs no knowledge of the moves. Construct it while the
 * routes still exist, and call restore after the nets and arms are back. Routes are held and laid
 * as copies, so one snapshot can be restored more than once.
 */
#include "toolkit/design/KvLockedRouteSnapshot.h"

#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace orvia::config_toolkit::config_hw {

using fitter::fitlib::KvFitChipLocation;

namespace {

// The moved location; none when the moved text names no location.
std::optional<KvFitChipLocation> movedLocation(const KvFitChipLocation &location,
                                               const KvLockedRouteSnapshot::MoveLocation &moved)
{
    if (location.text.isEmpty())
        return location;
    auto parsed = KvFitChipLocation::parse(moved(location.text));
    return parsed.isSuccess() ? std::optional<KvFitChipLocation>(parsed.value()) : std::nullopt;
}

// A mux is named by its personality's location, a colon and its parameter id: the location part moves.
QString movedMuxName(const QString &name, const KvLockedRouteSnapshot::MoveLocation &moved)
{
    // The last colon splits, so a colon inside the location stays with it: "A:1:sel" moves "A:1"
    // and keeps ":sel".
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : moved(name.left(colon)) + name.mid(colon);
}

} // namespace

KvLockedRouteSnapshot::KvLockedRouteSnapshot(const projmgmt::KvDesignFileElementNetlist &netlist,
                                             const MoveLocation &moved)
{
    for (const auto &net : netlist.nets()) {
        if (!net || !net->lockedRoute)
            continue;
        NetRoute copy { {}, *net->lockedRoute };
        for (const KvFitChipLocation &port : net->ports) {
            // A port that moves to no location drops out of the set, and the route is then sought
            // under the remaining ports.
            if (const auto to = movedLocation(port, moved))
                copy.ports.insert(*to);
        }
        m_nets.push_back(std::move(copy));
    }
    for (const auto &mux : netlist.muxes()) {
        if (!mux)
            continue;
        const QString name = movedMuxName(mux->name, moved);
        for (const auto &[key, route] : mux->lockedRoutes) {
            const auto terminal = movedLocation(key.first, moved);
            if (route && terminal)
                m_arms.push_back({ name, *terminal, key.second, *route });
        }
    }
}

void KvLockedRouteSnapshot::restore(projmgmt::KvDesignFileElementNetlist &netlist) const
{
    bool laid = false;
    for (const NetRoute &saved : m_nets) {
        // Nets are ordered by their port sets: the one of these ports is found as the set finds its key.
        const auto key = std::make_shared<projmgmt::KvDesignFileNetData>();
        key->ports = saved.ports;
        const auto net = netlist.nets().find(key);
        if (net == netlist.nets().end() || (*net)->lockedRoute)
            continue;
        (*net)->lockedRoute = std::make_unique<projmgmt::KvDesignFileLockedRouteData>(saved.route);
        laid = true;
    }
    for (const ArmRoute &saved : m_arms) {
        const auto mux = std::find_if(netlist.muxes().begin(), netlist.muxes().end(),
                                      [&](const auto &candidate) { return candidate && candidate->name == saved.mux; });
        // The arm is checked before the subscript below, which would otherwise add a route entry
        // for an index that has no arm.
        if (mux == netlist.muxes().end() || !(*mux)->arms.count(saved.index))
            continue;
        // The subscript creates an empty entry where there is none, so a missing entry and a null
        // route are handled alike.
        auto &route = (*mux)->lockedRoutes[{ saved.terminal, saved.index }];
        if (route)
            continue;
        route = std::make_unique<projmgmt::KvDesignFileLockedRouteData>(saved.route);
        laid = true;
    }
    if (laid)
        netlist.setModified();
}

} // namespace orvia::config_toolkit::config_hw
