/*
 * Records the locked routes of one netlist, puts them back onto a second one built afterwards, and
 * checks where they land. The helpers build a mux and a net at a given location, with or without
 * routes, and flatten the routes of a netlist into strings that can be compared as a list. Both
 * tests follow the same order: fill a netlist, take the snapshot with a function that translates
 * locations, build the new netlist, restore into it. The modified flag of the new netlist then
 * tells whether the restore placed anything.
 */
#include "toolkit/design/KvLockedRouteSnapshot.h"

#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"

#include <gtest/gtest.h>
#include <memory>

using namespace orvia::config_toolkit;
using config_hw::KvLockedRouteSnapshot;
using fitter::fitlib::KvFitChipLocation;
using projmgmt::KvDesignFileElementNetlist;
using projmgmt::KvDesignFileLockedRouteData;

namespace {

// The switch name tells the tests which route they are looking at. One switch is enough, as
// routesOf prints the first of the set.
std::unique_ptr<KvDesignFileLockedRouteData> route(const QString &switchName)
{
    auto locked = std::make_unique<KvDesignFileLockedRouteData>();
    locked->switches.insert(switchName);
    return locked;
}

// A mux "<location>:sense" with arms 0 and 1, a route per arm on the common terminal "<location>.sense[0]" and
// an arm-wide one on arm 1; a net from "<location>.out[0]" to a pin, with or without a route.
void addConnections(KvDesignFileElementNetlist &netlist, const QString &location, bool routes, int arms = 2)
{
    auto mux = std::make_shared<projmgmt::KvDesignFileMuxData>();
    mux->name = location + QStringLiteral(":sense");
    for (int index = 0; index < arms; ++index) {
        auto arm = std::make_shared<projmgmt::KvDesignFileMuxArmData>();
        arm->index = index;
        // The pin depends on the arm's index and not on the location, so it stays the same when
        // the mux is moved.
        arm->ports.insert(KvFitChipLocation(QStringLiteral("ioss[0].port[1].pin[%1]").arg(index)));
        mux->arms[index] = arm;
    }
    // This terminal lies under the location, so a route keyed by it has to get a new key when the
    // mux moves.
    const KvFitChipLocation common(location + QStringLiteral(".sense[0]"));
    if (routes) {
        mux->lockedRoutes[{ common, 0 }] = route(QStringLiteral("sw0"));
        mux->lockedRoutes[{ common, 1 }] = route(QStringLiteral("sw1"));
        // An empty terminal in the key stands for a route of the whole arm; it has no location to
        // translate, just the arm's index.
        mux->lockedRoutes[{ KvFitChipLocation(), 1 }] = route(QStringLiteral("arm1"));
    }
    netlist.muxes().insert(mux);
    auto net = std::make_shared<projmgmt::KvDesignFileNetData>();
    net->ports = { KvFitChipLocation(location + QStringLiteral(".out[0]")),
                   KvFitChipLocation(QStringLiteral("ioss[0].port[2].pin[0]")) };
    if (routes)
        net->lockedRoute = route(QStringLiteral("net"));
    netlist.nets().insert(net);
}

// "(terminal, arm) switch" for every route of the mux, and "net switch" for every net route.
QStringList routesOf(const KvDesignFileElementNetlist &netlist)
{
    QStringList routes;
    for (const auto &mux : netlist.muxes()) {
        for (const auto &[key, locked] : mux->lockedRoutes) {
            // A key can be present with a null route, which is skipped. The first switch is read
            // directly, so a route needs at least one, as route() gives it.
            if (locked)
                routes << QStringLiteral("%1 (%2, %3) %4")
                              .arg(mux->name, key.first.text)
                              .arg(key.second)
                              .arg(*locked->switches.begin());
        }
    }
    for (const auto &net : netlist.nets()) {
        if (net->lockedRoute)
            routes << QStringLiteral("net %1").arg(*net->lockedRoute->switches.begin());
    }
    return routes;
}

} // namespace

TEST(KvLockedRouteSnapshot, RoutesFollowTheMovedMuxAndNetToTheirNewTerminals)
{
    KvDesignFileElementNetlist before;
    addConnections(before, QStringLiteral("zedo[0].zedo[0]"), true);
    // The moved prefix is 15 characters long, so mid(15) keeps what follows it:
    // "zedo[0].zedo[0].sense[0]" becomes "zedo[1].zedo[0].sense[0]". A location such as
    // "ioss[0].port[2].pin[0]" comes back unchanged.
    const KvLockedRouteSnapshot snapshot(before, [](const QString &location) {
        return location.startsWith(QStringLiteral("zedo[0].zedo[0]"))
            ? QStringLiteral("zedo[1].zedo[0]") + location.mid(15)
            : location;
    });

    KvDesignFileElementNetlist after;
    // Built without routes, so whatever routesOf finds later was put there by the restore.
    addConnections(after, QStringLiteral("zedo[1].zedo[0]"), false);
    snapshot.restore(after);
    EXPECT_EQ(
        routesOf(after),
        (QStringList { "zedo[1].zedo[0]:sense (, 1) arm1", "zedo[1].zedo[0]:sense (zedo[1].zedo[0].sense[0], 0) sw0",
                       "zedo[1].zedo[0]:sense (zedo[1].zedo[0].sense[0], 1) sw1", "net net" }));
    // Inserting muxes and nets does not set the flag, as the next test shows, so it is the restore
    // that sets it.
    EXPECT_TRUE(after.isModified());
}

TEST(KvLockedRouteSnapshot, ARouteWhoseArmOrNetIsGoneIsDroppedAndNoneIsReplaced)
{
    KvDesignFileElementNetlist before;
    addConnections(before, QStringLiteral("zedo[0].zedo[0]"), true);
    // Nothing moves here, so a route can be lost only through a missing arm or a place already
    // taken.
    const KvLockedRouteSnapshot snapshot(before, [](const QString &location) { return location; });

    // Arm 1 is not made again; the net and arm 0 already hold routes of their own.
    KvDesignFileElementNetlist after;
    // With one arm there is no arm 1, which leaves "sw1" and "arm1" without a place.
    addConnections(after, QStringLiteral("zedo[0].zedo[0]"), false, 1);
    for (const auto &net : after.nets())
        net->lockedRoute = route(QStringLiteral("own net"));
    const KvFitChipLocation common(QStringLiteral("zedo[0].zedo[0].sense[0]"));
    (*after.muxes().begin())->lockedRoutes[{ common, 0 }] = route(QStringLiteral("own arm"));
    // None of the four recorded routes fits: "sw0" and "net" find their places taken, the other
    // two find no arm. The netlist therefore stays unmodified.
    snapshot.restore(after);
    EXPECT_EQ(routesOf(after),
              (QStringList { "zedo[0].zedo[0]:sense (zedo[0].zedo[0].sense[0], 0) own arm", "net own net" }));
    EXPECT_FALSE(after.isModified());
}
