/*
 * Checks how the routes of a design become KvDesignRoute records with an id, a display name,
 * terminals, and locked and unlocked switches and wires. The records come from the router's trees,
 * from the netlist's nets and mux arms, or from groups of reserved resources. The first tests feed
 * each source by itself with hand-made ports, wires and switches. The later ones go through
 * KvDesignRoutes::routes, which takes either the router's result or the netlist and then appends
 * the reserved groups. Nodes, trees and resource sets hold plain pointers to local objects, so
 * those objects have to outlive the calls that read them.
 */
#include "toolkit/design/KvDesignRoutes.h"

#include "tests/toolkit/design/KvDesignManagerTestSupport.h"
#include "toolkit/design/KvDesignDeviceContext.h"
#include "toolkit/design/KvDesignManager.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/fitter/fitlib/KvFitChip.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"
#include "toolkit/design/KvDeviceRouting.h"

#include "toolkit/devicedb/KvFitChipLocationParseException.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;
using fitter::fitlib::KvFitChipLocation;
using fitter::fitlib::KvFitChipPort;
using fitter::fitlib::KvFitChipSwitch;
using fitter::fitlib::KvFitChipWire;
using fitter::fitlib::KvFitDirection;
using fitter::fitlib::KvFitSignalType;
using fitter::router::KvRoutingConnection;
using fitter::router::KvRoutingNode;
using fitter::router::KvRoutingTree;
using projmgmt::KvDesignFileLockedRouteData;
using projmgmt::KvDesignFileMuxArmData;
using projmgmt::KvDesignFileMuxData;
using projmgmt::KvDesignFileNetData;

namespace {

// The block, port name and bit together give the terminal text that the route ids are made of:
// "b[0]", "p" and 1 become "b[0].p[1]". The signal type is the argument that decides whether a
// connection counts as analog.
std::unique_ptr<KvFitChipPort> routesTestPort(const char *block, const char *port, int bit, KvFitSignalType type)
{
    return std::make_unique<KvFitChipPort>(KvFitChipLocation(QString::fromUtf8(block)), QString::fromUtf8(port), bit,
                                           QString(), type, KvFitDirection::IN_OUT, true);
}

// Wraps the terminal in angle brackets, so that a display name built through this callback can't
// be mistaken for the id, which uses the bare text.
QString routesTestDisplayPath(const QString &terminal)
{
    return QStringLiteral("<%1>").arg(terminal);
}

// The set puts the locations in their own order and drops duplicates, so the order in which a test
// writes them has no effect.
std::set<KvFitChipLocation> routesTestLocations(std::initializer_list<const char *> texts)
{
    std::set<KvFitChipLocation> locations;
    for (const char *text : texts)
        locations.insert(KvFitChipLocation(QString::fromUtf8(text)));
    return locations;
}

// Keeps the set's order in the list, so a comparison with a QStringList checks the sorting as well
// as the content.
QStringList routesTestTexts(const std::set<KvFitChipLocation> &locations)
{
    QStringList texts;
    for (const KvFitChipLocation &location : locations)
        texts.append(location.text);
    return texts;
}

} // namespace

TEST(KvDesignRoutes, ResourceNamesLoseDotsAndBracketsInLowerCase)
{
    // Brackets vanish, a dot becomes an underscore and letters are lowered: "amux[0].sw[3]" loses
    // its four brackets, then the dot turns into the underscore of "amux0_sw3". An empty name
    // stays empty.
    const struct { const char *qualified; const char *shown; } cases[] = {
        { "amux[0].sw[3]", "amux0_sw3" },
        { "AMUX.Bus", "amux_bus" },
        { "plain", "plain" },
        { "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.qualified);
        EXPECT_EQ(KvDesignRoutes::resourceName(QString::fromUtf8(c.qualified)), QString::fromUtf8(c.shown));
    }
}

// A connection from b to a is listed under the ports in ascending order; a locked switch that the router also used
// is listed only as locked; a connection with a digital source is not an analog route.
TEST(KvDesignRoutes, RoutedConnectionsListAnalogRoutesWithLockedAndChosenResources)
{
    // The source sorts after the target, so an id that starts with "a[0].p[0]" proves that the
    // terminals are sorted and not listed source first.
    auto source = routesTestPort("b[0]", "p", 1, KvFitSignalType::ANALOG);
    auto target = routesTestPort("a[0]", "p", 0, KvFitSignalType::ANALOG);
    auto digital = routesTestPort("c[0]", "d", 0, KvFitSignalType::DIGITAL);
    // A wire's own name and its block form the qualified name "amux[0].w[0]", which is shown as
    // "amux0_w0". The second wire only serves as the other end of the switches and gets no node,
    // so it must not turn up in the record.
    KvFitChipWire wireA(QStringLiteral("w[0]"), QStringLiteral("amux[0]"));
    KvFitChipWire wireB(QStringLiteral("w[1]"), QStringLiteral("amux[0]"));
    KvFitChipSwitch lockedSwitch(QStringLiteral("sw[3]"), QStringLiteral("amux[0]"), true, &wireA, &wireB, {});
    KvFitChipSwitch chosenSwitch(QStringLiteral("sw[4]"), QStringLiteral("amux[0]"), true, &wireA, &wireB, {});
    KvRoutingNode sourceNode(QStringLiteral("s"), source.get(), 1, 1, 0);
    KvRoutingNode wireNode(QStringLiteral("w"), &wireA, 1, 1, 1);
    KvRoutingNode lockedNode(QStringLiteral("l"), &lockedSwitch, 1, 1, 2);
    KvRoutingNode chosenNode(QStringLiteral("c"), &chosenSwitch, 1, 1, 3);
    KvRoutingNode targetNode(QStringLiteral("t"), target.get(), 1, 1, 4);

    // Both connections end at the same analog target. Only the signal type of the source differs,
    // so that alone has to keep the second one out of the result.
    KvRoutingConnection analog;
    analog.source = source.get();
    analog.targets = { target.get() };
    KvRoutingConnection digitalConnection;
    digitalConnection.source = digital.get();
    digitalConnection.targets = { target.get() };

    // The tree runs from the source over the wire to both switches, and only the locked switch
    // leads on to the target. The chosen switch is a dead end but is still expected in the record,
    // because every resource in the tree counts and not just those on the path to a target.
    KvRoutingTree tree;
    tree.sourceNode = &sourceNode;
    tree.children[&sourceNode] = { &wireNode };
    tree.children[&wireNode] = { &lockedNode, &chosenNode };
    tree.children[&lockedNode] = { &targetNode };
    fitter::router::KvRoutes routes;
    routes[&analog] = tree;
    routes[&digitalConnection] = tree;

    // Locked switches are stored under their shown names, so "amux0_sw3" has to be compared with
    // the converted name of the node's switch and not with "sw[3]".
    KvDesignFileLockedRouteData locked;
    locked.switches = { QStringLiteral("amux0_sw3") };
    // The callback notes the terminals it was asked about and returns a pointer to the local lock
    // data, which therefore has to live until routedRoutes returns.
    std::set<KvFitChipLocation> askedFor;
    const auto lockedRouteOf = [&](const std::set<KvFitChipLocation> &terminals) {
        askedFor = terminals;
        return &locked;
    };

    const auto records = KvDesignRoutes::routedRoutes(routes, lockedRouteOf, routesTestDisplayPath);
    // The size is asserted before front() is called, since front() on an empty vector is
    // undefined.
    ASSERT_EQ(records.size(), 1u);
    const KvDesignRoute &route = records.front();
    EXPECT_EQ(route.id, QStringLiteral("a[0].p[0];b[0].p[1]"));
    EXPECT_EQ(route.displayName, QStringLiteral("<a[0].p[0]>, <b[0].p[1]>"));
    EXPECT_EQ(route.terminals, (std::set<QString> { QStringLiteral("a[0].p[0]"), QStringLiteral("b[0].p[1]") }));
    // The lock is looked up by all terminals of the connection, source and target together, not by
    // the targets alone.
    EXPECT_EQ(routesTestTexts(askedFor), (QStringList { QStringLiteral("a[0].p[0]"), QStringLiteral("b[0].p[1]") }));
    EXPECT_EQ(route.lockedSwitches, (std::set<QString> { QStringLiteral("amux0_sw3") }));
    EXPECT_EQ(route.unlockedSwitches, (std::set<QString> { QStringLiteral("amux0_sw4") }));
    // The source and target ports are nodes of the tree too, yet they appear as terminals only and
    // never among the wires.
    EXPECT_EQ(route.unlockedWires, (std::set<QString> { QStringLiteral("amux0_w0") }));
    EXPECT_TRUE(route.lockedWires.empty());
    EXPECT_FALSE(route.reserved);
}

TEST(KvDesignRoutes, NetlistListsEveryNetAndMuxArmWithoutChosenResources)
{
    KvDesignFileNetData net;
    net.ports = routesTestLocations({ "b[0].p[1]", "a[0].p[0]" });
    // The lock's otherResources come back as the record's lockedWires and its switches as
    // lockedSwitches.
    net.lockedRoute = std::make_unique<KvDesignFileLockedRouteData>();
    net.lockedRoute->otherResources = { QStringLiteral("amux0_w0") };
    net.lockedRoute->switches = { QStringLiteral("amux0_sw1") };

    KvDesignFileMuxData mux;
    mux.name = QStringLiteral("m[0]:sense");
    mux.commonLocations = routesTestLocations({ "m[0].in[0]" });
    // Each arm pairs its own port with the mux's common terminal. Arm 0 gives
    // "m[0].in[0];x[0].p[0]" and arm 1 gives "m[0].in[0];x[0].p[1]".
    for (int index : { 0, 1 }) {
        auto arm = std::make_shared<KvDesignFileMuxArmData>();
        arm->index = index;
        arm->ports = routesTestLocations({ index == 0 ? "x[0].p[0]" : "x[0].p[1]" });
        mux.arms[index] = arm;
    }
    // Arm 0 has a route of its own for the common terminal; arm 1 only an arm-wide one.
    mux.lockedRoutes[{ KvFitChipLocation(QStringLiteral("m[0].in[0]")), 0 }]
        = std::make_unique<KvDesignFileLockedRouteData>(KvDesignFileLockedRouteData { {}, { QStringLiteral("own") }, {} });
    // Locks are keyed by common terminal and arm index, and a default-constructed location marks
    // the arm-wide entry. Arm 0 has both kinds, so "wide0" must lose to "own".
    mux.lockedRoutes[{ KvFitChipLocation(), 0 }]
        = std::make_unique<KvDesignFileLockedRouteData>(KvDesignFileLockedRouteData { {}, { QStringLiteral("wide0") }, {} });
    // Arm 1 has no entry for the common terminal, so the lookup falls back to this one and the
    // route carries "wide1".
    mux.lockedRoutes[{ KvFitChipLocation(), 1 }]
        = std::make_unique<KvDesignFileLockedRouteData>(KvDesignFileLockedRouteData { {}, { QStringLiteral("wide1") }, {} });

    // With a common terminal on every mux, the routing error has to come back unchanged next to
    // the routes.
    const KvError routingError(3, QStringLiteral("routing failed"));
    const auto result = KvDesignRoutes::netlistRoutes({ &net }, { &mux }, routesTestDisplayPath, routingError);
    EXPECT_EQ(result.error, routingError);
    // One net and two arms make three routes, with the nets ahead of the muxes.
    ASSERT_EQ(result.routes.size(), 3u);
    EXPECT_EQ(result.routes[0].id, QStringLiteral("a[0].p[0];b[0].p[1]"));
    EXPECT_EQ(result.routes[0].lockedWires, (std::set<QString> { QStringLiteral("amux0_w0") }));
    EXPECT_EQ(result.routes[0].lockedSwitches, (std::set<QString> { QStringLiteral("amux0_sw1") }));
    EXPECT_EQ(result.routes[1].id, QStringLiteral("m[0].in[0];x[0].p[0]"));
    EXPECT_EQ(result.routes[1].lockedSwitches, (std::set<QString> { QStringLiteral("own") }));
    EXPECT_EQ(result.routes[2].id, QStringLiteral("m[0].in[0];x[0].p[1]"));
    EXPECT_EQ(result.routes[2].lockedSwitches, (std::set<QString> { QStringLiteral("wide1") }));
    // The netlist knows only what is locked. Resources chosen by a router can't be known here, so
    // both unlocked sets stay empty.
    for (const KvDesignRoute &route : result.routes) {
        EXPECT_TRUE(route.unlockedSwitches.empty());
        EXPECT_TRUE(route.unlockedWires.empty());
    }
}

TEST(KvDesignRoutes, MuxesWithoutCommonTerminalsReplaceTheRoutingError)
{
    // The first mux has an arm without terminals and the second has no arms at all. Neither has
    // common locations, so both names must appear in the message.
    KvDesignFileMuxData first;
    first.name = QStringLiteral("a[0]:m");
    first.arms[0] = std::make_shared<KvDesignFileMuxArmData>();
    KvDesignFileMuxData second;
    second.name = QStringLiteral("b[0]:n");
    const auto result
        = KvDesignRoutes::netlistRoutes({}, { &first, &second }, routesTestDisplayPath, KvError(2, QStringLiteral("x")));
    EXPECT_TRUE(result.routes.empty());
    // The error passed in has code 2. It is replaced as a whole, code and text, and not merely
    // extended.
    EXPECT_EQ(result.error.code, -1);
    EXPECT_EQ(result.error.message(),
              QStringLiteral("There are muxes in the design that do not have common ports: a[0]:m,b[0]:n."));
}

TEST(KvDesignRoutes, ReservedGroupsNamedAfterTheirOwnerCarryTheirReason)
{
    KvFitChipWire wireA(QStringLiteral("w[0]"), QStringLiteral("amux[0]"));
    KvFitChipWire wireB(QStringLiteral("w[1]"), QStringLiteral("amux[0]"));
    KvFitChipSwitch sw(QStringLiteral("sw[2]"), QStringLiteral("amux[0]"), true, &wireA, &wireB, {});
    auto port = routesTestPort("a[0]", "p", 0, KvFitSignalType::ANALOG);

    // The group mixes a wire, a switch and a port. The wire and the switch are listed as locked,
    // while the port is dropped and doesn't become a terminal either.
    const auto first = KvDesignRoutes::reservedRoute(QStringLiteral("BSP"), QStringLiteral("LED"), { &wireA, &sw, port.get() });
    const auto second = KvDesignRoutes::reservedRoute(QStringLiteral("BSP"), QStringLiteral("Button"), { &wireB });
    EXPECT_EQ(first.id, QStringLiteral("ReservedByBSP"));
    EXPECT_EQ(first.displayName, QStringLiteral("ReservedByBSP"));
    // Groups of one owner share the same id, so the id doesn't identify a reserved route uniquely.
    // Only the reason tells the two apart.
    EXPECT_EQ(second.id, first.id);
    EXPECT_TRUE(first.reserved);
    EXPECT_EQ(first.reservedReason, QStringLiteral("LED"));
    EXPECT_EQ(second.reservedReason, QStringLiteral("Button"));
    EXPECT_EQ(first.lockedSwitches, (std::set<QString> { QStringLiteral("amux0_sw2") }));
    EXPECT_EQ(first.lockedWires, (std::set<QString> { QStringLiteral("amux0_w0") }));
    EXPECT_TRUE(first.terminals.empty());
    EXPECT_TRUE(first.unlockedSwitches.empty());
}

TEST(KvDesignRoutes, RouteIdsNameTheirTerminalsAndLocksKeepOnlySwitches)
{
    // The text is split at semicolons and the empty piece between the two in a row is skipped. The
    // result is a sorted set, so "a[0].p[0]" comes first although it was written last.
    EXPECT_EQ(routesTestTexts(KvDesignRoutes::routeTerminals(QStringLiteral("b[0].p[1];;a[0].p[0]"))),
              (QStringList { QStringLiteral("a[0].p[0]"), QStringLiteral("b[0].p[1]") }));
    EXPECT_EQ(KvDesignRoutes::routeId({ QStringLiteral("b[0].p[1]"), QStringLiteral("a[0].p[0]") }),
              QStringLiteral("a[0].p[0];b[0].p[1]"));
    // One piece that can't be parsed fails the whole id, even after a valid one.
    EXPECT_THROW(KvDesignRoutes::routeTerminals(QStringLiteral("a[0].p[0];not a location[")),
                 fitter::fitlib::KvFitChipLocationParseException);

    // The fields are the route's id, its wires and its switches. An update with wires only still
    // yields a lock object, but an empty one: the wires are not carried over into otherResources.
    KvDesignRouteUpdate wiresOnly { QStringLiteral("a[0].p[0];b[0].p[1]"), { QStringLiteral("amux0_w0") }, {} };
    const auto locked = KvDesignRoutes::lockedRoute(wiresOnly);
    EXPECT_TRUE(locked->switches.empty());
    EXPECT_TRUE(locked->otherResources.empty());
    KvDesignRouteUpdate withSwitch { QString(), {}, { QStringLiteral("amux0_sw3") } };
    EXPECT_EQ(KvDesignRoutes::lockedRoute(withSwitch)->switches, withSwitch.switches);
}

// A failed routing lists the netlist's nets with the routing error; the reserved groups follow, except those
// without an owner name.
TEST(KvDesignRoutes, DeviceRoutesFallBackToTheNetlistAndEndWithReservedGroups)
{
    KvDesignNetlist netlist;
    auto net = std::make_shared<KvDesignFileNetData>();
    net->ports = routesTestLocations({ "b[0].p[1]", "a[0].p[0]" });
    netlist.addNet(net);
    fitter::KvDeviceRouting routing;
    routing.error = KvError(-1, QStringLiteral("No route"));

    KvFitChipWire wire(QStringLiteral("w[0]"), QStringLiteral("amux[0]"));
    // The key is the pair of owner and reason. "LED" is added before "Button", yet "Button" is
    // expected first, so the result follows the order of the keys and not of insertion.
    KvDesignRoutes::ReservedResources reserved;
    reserved[{ QStringLiteral("BSP"), QStringLiteral("LED") }] = { &wire };
    reserved[{ QStringLiteral("BSP"), QStringLiteral("Button") }] = { &wire };
    reserved[{ QString(), QStringLiteral("nobody") }] = { &wire };

    // Without a chip root the display name is made from the plain terminal texts, joined by a
    // comma and a space.
    const auto result = KvDesignRoutes::routes(routing, netlist, nullptr, &reserved);
    EXPECT_EQ(result.error, routing.error);
    // One net and the two groups owned by "BSP" make three; the group with the empty owner adds
    // nothing.
    ASSERT_EQ(result.routes.size(), 3u);
    EXPECT_EQ(result.routes[0].id, QStringLiteral("a[0].p[0];b[0].p[1]"));
    EXPECT_EQ(result.routes[0].displayName, QStringLiteral("a[0].p[0], b[0].p[1]"));
    EXPECT_EQ(result.routes[1].id, QStringLiteral("ReservedByBSP"));
    EXPECT_EQ(result.routes[1].reservedReason, QStringLiteral("Button"));
    EXPECT_EQ(result.routes[2].reservedReason, QStringLiteral("LED"));
    EXPECT_EQ(result.routes[2].lockedWires, (std::set<QString> { QStringLiteral("amux0_w0") }));

    // A successful routing without analog connections lists only the reserved groups.
    const auto routed = KvDesignRoutes::routes(fitter::KvDeviceRouting(), netlist, nullptr, &reserved);
    EXPECT_TRUE(routed.error.isSuccess());
    // The netlist still holds its net here, but after a successful routing it is not consulted, so
    // two records remain instead of three.
    EXPECT_EQ(routed.routes.size(), 2u);
    EXPECT_TRUE(KvDesignRoutes::routes(fitter::KvDeviceRouting(), netlist, nullptr, nullptr).routes.empty());
}

// The example touch design's stored netlist, listed as a device whose routing failed: its net, then one route per arm of
// the sensing mux from the mux's terminal, the first arm with the switches locked in the file.
TEST(KvDesignRoutes, ExampleDesignNetlistRoutes)
{
    orvia::test::KvManagerLibrary library;
    KvDesignManager manager(library.openCopy(orvia::test::managerExampleDesign(QStringLiteral("touch.orvia"))),
                            &library.environment);
    KvDesignDeviceContext &context = manager.deviceContext(QStringLiteral("TVK52A-32QFN[0]"));
    auto *element = manager.designFile().devices()->device(QStringLiteral("TVK52A-32QFN[0]"))->netlist().get();
    // The mux's own terminal is the sensing port, as the netlist takes it from the mux parameter.
    ASSERT_EQ(element->muxes().size(), 1u);
    (*element->muxes().begin())->commonLocations = routesTestLocations({ "zedo[0].zedo[0].sense[1]" });
    // The netlist is built after the common location has been set, so that it sees the changed
    // mux. Without a common location the mux would yield an error instead of its two arm routes.
    KvDesignNetlist netlist(context.chip->root.get(), context.evaluator.get(), element);
    fitter::KvDeviceRouting failed;
    failed.error = KvError(-1, QStringLiteral("not routed"));

    const auto result = KvDesignRoutes::routes(failed, netlist, context.chip->root.get(), nullptr);
    EXPECT_EQ(result.error, failed.error) << result.error.message().toStdString();
    // The ids are collected first so that a wrong count prints all of them and not just the
    // number.
    QStringList ids;
    for (const KvDesignRoute &route : result.routes)
        ids.append(route.id);
    ASSERT_EQ(ids.size(), 3) << ids.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ids[0], QStringLiteral("ioss[0].port[2].pin[1];zedo[0].zedo[1].sense[0]"));
    EXPECT_EQ(ids[1], QStringLiteral("ioss[0].port[1].pin[0];zedo[0].zedo[0].sense[1]"));
    EXPECT_EQ(ids[2], QStringLiteral("ioss[0].port[1].pin[2];zedo[0].zedo[0].sense[1]"));
    EXPECT_EQ(result.routes[1].lockedSwitches,
              (std::set<QString> { QStringLiteral("ioss0_pad_amuxa_8"), QStringLiteral("zedo_sense_a0") }));
    // The second arm has no locked switches, which shows that the first arm's lock is not spread
    // over the whole mux.
    EXPECT_TRUE(result.routes[2].lockedSwitches.empty());
    EXPECT_FALSE(result.routes[0].displayName.isEmpty());
}
