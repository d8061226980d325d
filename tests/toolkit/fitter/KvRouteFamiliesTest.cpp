#include "KvRouteFamilies.h"

#include "KvCompleteRouteReference.h"
#include "KvFitterTestSupport.h"
#include "KvTangledMuxFamily.h"
#include "base/KvError.h"
#include "toolkit/fitter/router/KvConnectionSearch.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRefusalText.h"
#include "toolkit/fitter/router/KvRouteCheck.h"
#include "toolkit/fitter/router/KvRouteSatSearch.h"
#include "toolkit/fitter/router/KvRouteSearch.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>

using namespace orvia::test;
using namespace orvia::config_toolkit::fitter::router;

namespace {

// Figures of one family: nets the reference routes, nets the router routes legally or refuses, routes that break a
// rule, refusals of routable nets, refusals whose text is not true, and the slowest net.
struct FamilyTally
{
    int nets = 0;
    int routable = 0;
    int routed = 0;
    int refused = 0;
    int illegal = 0;
    int refusedRoutable = 0;
    int untrueMessages = 0;
    int tooLarge = 0;
    int atBound = 0;
    double slowestMs = 0;

    void print(const char *family) const
    {
        std::printf("%s: %d nets, routable (reference) %d, routed %d, refused %d (of them routable %d), illegal %d, "
                    "untrue refusals %d, beyond the reference %d; slowest net %.1f ms\n",
                    family, nets, routable, routed, refused, refusedRoutable, illegal, untrueMessages, tooLarge,
                    slowestMs);
    }
};

// A net of a seeded family, the given draw of its seed: what it is, and the message the router gives for it.
struct FamilyDraw
{
    unsigned seed;
    int net;
    const char *shape;
    const char *message;
};

// How many of the draws are recorded as refused.
template<std::size_t N> int refusalsAmong(const FamilyDraw (&draws)[N])
{
    return int(std::count_if(std::begin(draws), std::end(draws),
                             [](const FamilyDraw &draw) { return std::string(draw.message) != "Success!"; }));
}

const KvRoutingConnection *connectionNamed(const KvRoutingNet &net, const QString &name)
{
    for (const KvRoutingConnection &connection : net) {
        if (connection.source->name() == name)
            return &connection;
    }
    return nullptr;
}

// The mux of the chip with the name.
const KvRoutingNode *muxNamed(const KvRouteFamilyChip &chip, const QString &name)
{
    for (const KvFitChipMux *mux : chip.muxes) {
        if (mux->qualifiedName() == name)
            return chip.graph->nodeOf(mux);
    }
    return nullptr;
}

// Why the router's refusal of the net says something the reference does not confirm; empty when it is true. The
// plain text and an overuse are true of any net without a route; a mux that "selects one input at a time" only when
// every connection has a route of its own and holding that mux to any one select leaves the net no routing; the
// muxes the connections "cannot agree on" only when every connection has a route of its own; the lock text only
// when the named connection has a route without its locks and none with them. A stopped search has no place on
// graphs this small.
std::string untrueRefusal(const QString &message, const KvRoutingNet &net,
                          const KvCompleteRouteReference::NetVerdict &verdict, const KvRouteFamilyChip &chip,
                          const KvCompleteRouteReference &reference)
{
    static const QRegularExpression plain(QStringLiteral("^Cannot route net '([^']*)'$"));
    static const QRegularExpression overuse(QStringLiteral("^Resources '.*' are overused between nets '.*'$"));
    static const QRegularExpression select(QStringLiteral(
        "^Cannot route net '[^']*': mux '([^']*)' selects one input at a time, and (the net needs both '[^']*' and "
        "'[^']*'|no input serves every connection of the net, which need '.*')$"));
    static const QRegularExpression disputed(QStringLiteral(
        "^Cannot route net '[^']*': its connections cannot agree on the inputs that muxes '([^']*)(', '[^']*)*' "
        "select$"));
    static const QRegularExpression locks(QStringLiteral("^Cannot route net '[^']*': the switches locked for "
                                                         "([^ ]*) \\('[^']*'\\) do not lie on one route between the "
                                                         "net's ports$"));
    if (verdict.routable)
        return "the net has a routing";
    if (plain.match(message).hasMatch() || overuse.match(message).hasMatch())
        return {};
    const QRegularExpressionMatch selectMatch = select.match(message);
    if (selectMatch.hasMatch()) {
        if (!verdict.everyConnectionRoutable())
            return "a connection has no route even on its own";
        const KvRoutingNode *mux = muxNamed(chip, selectMatch.captured(1));
        if (!mux)
            return "the text names no mux of the chip";
        return reference.holdingLeavesNoRouting(verdict, mux) ? std::string()
                                                              : "the named mux held to one select leaves a routing";
    }
    if (disputed.match(message).hasMatch())
        return verdict.everyConnectionRoutable() ? std::string() : "a connection has no route even on its own";
    const QRegularExpressionMatch lockMatch = locks.match(message);
    if (lockMatch.hasMatch()) {
        const KvRoutingConnection *connection = connectionNamed(net, lockMatch.captured(1));
        if (!connection)
            return "the lock text names no connection of the net";
        const KvCompleteRouteReference::ConnectionRoutes &routes
            = verdict.connections[std::size_t(connection - net.data())];
        if (!routes.lockedSelects.empty())
            return "the named connection has a route through its locks";
        if (!routes.routableWithoutLocks)
            return "the named connection has no route even without its locks";
        return {};
    }
    return "a text the net does not call for";
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Why the routes of a routed net are not a routing: a connection without a route, a route that breaks a rule (by
// the reference's rules or the router's own check), or a mux asked for two selects; empty when they are one.
std::string routingProblem(const KvRoutingResult &result, const KvRouteFamilyChip &chip, const KvRoutingNet &net,
                           const KvCompleteRouteReference &reference)
{
    std::vector<KvCompleteRouteReference::Selects> selects;
    for (const KvRoutingConnection &connection : net) {
        const auto route = result.routes.find(&connection);
        if (route == result.routes.end())
            return "a connection without a route";
        const std::string problem = reference.problem(route->second, connection);
        if (!problem.empty())
            return problem;
        std::vector<KvRoutingNode *> ports;
        for (const KvFitChipPort *target : connection.targets)
            ports.push_back(chip.graph->nodeOf(target));
        if (!KvRouteCheck::isLegal(*chip.graph, route->second, int(connection.source->direction), ports,
                                   [](const KvRoutingNode *) { return true; }))
            return "the router's own check refuses the route";
        selects.push_back(reference.selectsOf(route->second));
    }
    return KvCompleteRouteReference::agree(selects) ? std::string() : "a mux is asked for two inputs";
}

// Routes the chip's first net and holds the answer against the complete reference: a routed net has a legal route
// through its locks for every connection (by the reference's rules and by the router's own check), one input per
// mux across the net; a refused net has no routing at all and a refusal that says something true. Beyond what the
// reference can count, a routed net is still held to the rules, and no net stops at the bound.
QString compareWithReference(const KvRouteShape &shape, FamilyTally &tally, const std::string &label,
                             long referenceSteps = 2000000)
{
    SCOPED_TRACE(label + ": " + shape.text());
    const KvRouteFamilyChip chip(shape);
    const KvRoutingNet &net = chip.nets.front();
    const KvCompleteRouteReference reference(*chip.graph, referenceSteps, &chip.muxTable);
    const KvCompleteRouteReference::NetVerdict verdict = reference.judge(net);
    const auto start = std::chrono::steady_clock::now();
    const KvRoutingResult result = chip.route();
    tally.slowestMs = std::max(tally.slowestMs, millisecondsSince(start));
    if (!verdict.complete) {
        ++tally.tooLarge;
        EXPECT_FALSE(result.message.contains(QLatin1String("stopped at its bound"))) << result.message.toStdString();
        if (result.status == 0) {
            EXPECT_EQ(routingProblem(result, chip, net, reference), "");
        }
        return result.message;
    }
    ++tally.nets;
    tally.routable += verdict.routable ? 1 : 0;
    if (result.status != 0) {
        ++tally.refused;
        tally.refusedRoutable += verdict.routable ? 1 : 0;
        EXPECT_FALSE(verdict.routable) << "a routable net is refused: " << result.message.toStdString();
        const std::string untrue = untrueRefusal(result.message, net, verdict, chip, reference);
        tally.untrueMessages += untrue.empty() ? 0 : 1;
        EXPECT_EQ(untrue, "") << result.message.toStdString();
        return result.message;
    }
    const std::string problem = routingProblem(result, chip, net, reference);
    tally.illegal += problem.empty() ? 0 : 1;
    tally.routed += problem.empty() ? 1 : 0;
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(problem.empty() ? verdict.routable : true) << "the reference misses the router's route";
    return result.message;
}

// The net of the chip with a connection of the name.
const KvRoutingNet *netWithConnection(const KvRouteFamilyChip &chip, const QString &name)
{
    for (const KvRoutingNet &net : chip.nets) {
        if (connectionNamed(net, name))
            return &net;
    }
    return nullptr;
}

// Routes every net of the chip at once and holds the answer against the reference: nets that can be routed together
// are routed, each net legally with one input per mux, and no cost owner serves more nets than its capacity; nets
// refused have no routing together, and a refusal that names one net says something true of that net alone.
void compareNetsWithReference(const KvRouteShape &shape, FamilyTally &tally, const std::string &label)
{
    SCOPED_TRACE(label + ": " + shape.text());
    const KvRouteFamilyChip chip(shape);
    const KvCompleteRouteReference reference(*chip.graph, 2000000, &chip.muxTable);
    bool complete = true;
    const bool routable = reference.routableTogether(chip.nets, complete);
    const auto start = std::chrono::steady_clock::now();
    const KvRoutingResult result = chip.route();
    tally.slowestMs = std::max(tally.slowestMs, millisecondsSince(start));
    if (!complete) {
        ++tally.tooLarge;
        return;
    }
    ++tally.nets;
    tally.routable += routable ? 1 : 0;
    if (result.status != 0) {
        ++tally.refused;
        tally.refusedRoutable += routable ? 1 : 0;
        EXPECT_FALSE(routable) << "nets that can be routed together are refused: " << result.message.toStdString();
        static const QRegularExpression named(QStringLiteral("^Cannot route net '([^']*)'"));
        const QRegularExpressionMatch match = named.match(result.message);
        if (const KvRoutingNet *net = match.hasMatch() ? netWithConnection(chip, match.captured(1)) : nullptr) {
            const std::string untrue = untrueRefusal(result.message, *net, reference.judge(*net), chip, reference);
            tally.untrueMessages += untrue.empty() ? 0 : 1;
            EXPECT_EQ(untrue, "") << result.message.toStdString();
        }
        return;
    }
    std::string problem = chip.overusedOwner(result);
    for (const KvRoutingNet &net : chip.nets) {
        if (problem.empty())
            problem = routingProblem(result, chip, net, reference);
    }
    tally.illegal += problem.empty() ? 0 : 1;
    tally.routed += problem.empty() ? 1 : 0;
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(problem.empty() ? routable : true) << "the reference misses the router's routing";
}

// 300 nets of the shared-select family from the seed, each held against the reference.
void compareSharedSelectNets(unsigned seed, bool locks, const char *family)
{
    KvRouteFamilies families(seed);
    FamilyTally tally;
    for (int n = 0; n < 300; ++n)
        compareWithReference(families.sharedSelectNet(locks), tally, "net " + std::to_string(n));
    tally.print(family);
    EXPECT_EQ(tally.tooLarge, 0);
}

// The switches of a one-connection chip by where they lie from the connection's routes: on some route, beside one
// (a wire of theirs is on a route) or off every way.
struct SwitchPlaces
{
    std::vector<int> on, beside, off;
};

SwitchPlaces placeSwitches(const KvRouteFamilyChip &chip)
{
    const KvCompleteRouteReference::ConnectionRoutes routes
        = KvCompleteRouteReference(*chip.graph).routesOf(chip.nets.front().front());
    const auto onRoute = [&](const KvFitChipRoutingResource *resource) {
        return routes.nodesOnRoutes.count(chip.graph->nodeOf(resource)->id) != 0;
    };
    SwitchPlaces places;
    for (std::size_t s = 0; s < chip.switches.size(); ++s) {
        const KvFitChipSwitch *chipSwitch = chip.switches[s];
        if (onRoute(chipSwitch))
            places.on.push_back(int(s));
        else if (onRoute(chipSwitch->wireA) || onRoute(chipSwitch->wireB))
            places.beside.push_back(int(s));
        else
            places.off.push_back(int(s));
    }
    return places;
}

// Lock sets of each kind the places allow, each switch drawn at random from its place.
std::vector<std::pair<std::string, std::vector<KvRouteShape::Lock>>> lockSets(SwitchPlaces places,
                                                                              KvRouteFamilies &families)
{
    for (std::vector<int> *place : { &places.on, &places.beside, &places.off }) {
        for (std::size_t i = place->size(); i > 1; --i)
            std::swap((*place)[i - 1], (*place)[std::size_t(families.uniform(0, int(i) - 1))]);
    }
    const auto locks = [](std::initializer_list<int> switches) {
        std::vector<KvRouteShape::Lock> made;
        for (const int s : switches)
            made.push_back({ false, s });
        return made;
    };
    std::vector<std::pair<std::string, std::vector<KvRouteShape::Lock>>> sets;
    const std::vector<int> &on = places.on, &beside = places.beside, &off = places.off;
    if (!on.empty())
        sets.emplace_back("one on the way", locks({ on[0] }));
    if (on.size() >= 2)
        sets.emplace_back("two on the way", locks({ on[0], on[1] }));
    if (on.size() >= 3)
        sets.emplace_back("three on the way", locks({ on[0], on[1], on[2] }));
    if (!beside.empty())
        sets.emplace_back("one beside the way", locks({ beside[0] }));
    if (!off.empty())
        sets.emplace_back("one off every way", locks({ off[0] }));
    if (!on.empty() && !beside.empty())
        sets.emplace_back("on and beside the way", locks({ on[0], beside[0] }));
    if (!on.empty() && !off.empty())
        sets.emplace_back("on and off the way", locks({ on[0], off[0] }));
    return sets;
}

// A graph without a route of 3 to 6 wires around the source, 3 to 8 muxes and one to three targets, behind either
// kind of gate.
KvRouteShape smallNoRouteGraph(KvRouteFamilies &families)
{
    const bool forks = families.chance(50);
    const int regionWires = families.uniform(3, 6);
    const int regionMuxes = families.uniform(3, 8);
    const int targets = families.uniform(forks ? 2 : 1, 3);
    return families.noRouteGraph(regionWires, regionMuxes, targets,
                                 forks ? KvRouteFamilies::Gate::Forks : KvRouteFamilies::Gate::TurnsBack);
}

KvRouteShape::Connection routeTo(int source, std::vector<int> targets, std::vector<KvRouteShape::Lock> locks = {})
{
    return { source, std::move(targets), std::move(locks) };
}

} // namespace

// The reference on graphs small enough to count their routes by hand.
TEST(KvCompleteRouteReference, CountsTheRoutesOfHandWorkedGraphs)
{
    using Lock = KvRouteShape::Lock;
    // Rows 0 and 1 onto buses 2 and 3, which a selecting mux joins to the common 4.
    KvRouteShape bus { 5, { { { 2, 3 }, { 4 } } }, { { 0, 2 }, { 1, 3 } }, {}, {} };
    KvRouteShape busWithBridge = bus;
    busWithBridge.switches.emplace_back(1, 2);
    const struct
    {
        const char *name;
        KvRouteShape shape;
        std::vector<long> routes; // per connection, counted without the locks
        bool routable;
        bool everyConnectionRoutable;
    } cases[] = {
        { "a straight way",
          { 3, { { { 0 }, { 1 } }, { { 1 }, { 2 } } }, {}, {}, { { routeTo(0, { 2 }) } } },
          { 1 },
          true,
          true },
        { "a mux drives one node",
          { 3, { { { 0 }, { 1, 2 } } }, {}, {}, { { routeTo(0, { 1, 2 }) } } },
          { 0 },
          false,
          false },
        { "two muxes towards two targets",
          { 3, { { { 2, 1 }, { 0 } }, { { 1, 2 }, { 0 } } }, {}, {}, { { routeTo(2, { 0, 1 }) } } },
          { 2 },
          true,
          true },
        { "every way turns back through a mux it crossed",
          { 5, { { { 0, 3 }, { 1, 2 } }, { { 1 }, { 2 } }, { { 3 }, { 4 } } }, {}, {}, { { routeTo(0, { 4 }) } } },
          { 0 },
          false,
          false },
        { "a group once left is not entered again",
          { 4, { { { 0 }, { 1 } }, { { 1 }, { 2 } }, { { 2 }, { 3 } } }, {}, { { 0, 2 } }, { { routeTo(0, { 3 }) } } },
          { 1 },
          true,
          true },
        { "a lock only a group re-entry reaches",
          { 4,
            { { { 0 }, { 1 } }, { { 1 }, { 2 } }, { { 2 }, { 3 } } },
            {},
            { { 0, 2 } },
            { { routeTo(0, { 3 }, { Lock { true, 0 } }) } } },
          { 1 },
          false,
          false },
        { "rows on two buses need both inputs",
          { bus.wires, bus.muxes, bus.switches, {}, { { routeTo(0, { 4 }), routeTo(1, { 4 }) } } },
          { 1, 1 },
          false,
          true },
        { "a bridge puts both rows on bus A",
          { busWithBridge.wires,
            busWithBridge.muxes,
            busWithBridge.switches,
            {},
            { { routeTo(0, { 4 }), routeTo(1, { 4 }) } } },
          { 2, 2 },
          true,
          true },
        { "a lock onto bus B takes the other row over the bridge",
          { busWithBridge.wires,
            busWithBridge.muxes,
            busWithBridge.switches,
            {},
            { { routeTo(0, { 4 }), routeTo(1, { 4 }, { Lock { false, 1 } }) } } },
          { 2, 2 },
          true,
          true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KvRouteFamilyChip chip(c.shape);
        const KvCompleteRouteReference reference(*chip.graph);
        const KvCompleteRouteReference::NetVerdict verdict = reference.judge(chip.nets.front());
        ASSERT_TRUE(verdict.complete);
        std::vector<long> routes;
        for (const KvRoutingConnection &unlocked : chip.nets.front()) {
            KvRoutingConnection free = unlocked;
            free.requiredResources.clear();
            routes.push_back(reference.routesOf(free).routes);
        }
        EXPECT_EQ(routes, c.routes);
        EXPECT_EQ(verdict.routable, c.routable);
        EXPECT_EQ(verdict.everyConnectionRoutable(), c.everyConnectionRoutable);
    }
}

// The first ten draws of each family from the seed its tests take, by a digest of their one-line texts: the recorded
// draws and the texts expected of them were settled on these nets, so a build that draws other nets from the same
// seeds (a compiler that evaluates a call's arguments in another order, a standard library that draws its numbers
// otherwise) fails here, naming the family, instead of holding the router to nets nobody settled.
TEST(KvRouteFamilies, EachFamilyDrawsTheRecordedNets)
{
    using Size = KvRouteFamilies::GridSize;
    using Draw = std::function<KvRouteShape(KvRouteFamilies &)>;
    const auto lockedGrid = [](Size size, bool loops) -> Draw {
        return [size, loops](KvRouteFamilies &families) {
            KvRouteShape shape = families.selectingGridOf(size, loops);
            families.lockOnRandomRoutes(shape, 33);
            return shape;
        };
    };
    const struct
    {
        const char *family;
        unsigned seed;
        Draw draw;
        const char *digest;
    } cases[] = {
        { "shared selects, no locks", 4901, [](KvRouteFamilies &f) { return f.sharedSelectNet(false); },
          "fc90b74d8399566e" },
        { "shared selects, random locks", 4902, [](KvRouteFamilies &f) { return f.sharedSelectNet(true); },
          "07ff6a217b6e939f" },
        { "one connection, locks on, beside and off the way", 4903,
          [](KvRouteFamilies &f) { return f.singleConnectionGraph(); }, "aa34d6f2e5d6714b" },
        { "no route, small", 4904, smallNoRouteGraph, "f6cd8db12a04805d" },
        { "no route, 85 nodes", 4905,
          [](KvRouteFamilies &f) { return f.noRouteGraph(32, 42, 1, KvRouteFamilies::Gate::TurnsBack); },
          "7c50bc8563ef5c4c" },
        { "no route, 68 nodes", 4906,
          [](KvRouteFamilies &f) { return f.noRouteGraph(27, 29, 6, KvRouteFamilies::Gate::Forks); },
          "f5c69bb2a0b84bd6" },
        { "selecting grids", 4908, [](KvRouteFamilies &f) { return f.plainSelectingGrid(); }, "7c08258dd4f10317" },
        { "shared selects, a field per output", 4910,
          [](KvRouteFamilies &f) {
              KvRouteShape shape = f.sharedSelectNet(f.chance(50));
              f.splitSelectFields(shape, 70);
              return shape;
          },
          "1329123bb8405035" },
        { "nets competing for the buses", 6301, [](KvRouteFamilies &f) { return f.competingBusNets(); },
          "f2dad6a1ca47db65" },
        { "locked on their own routes, 24-61 muxes", 6301, lockedGrid(Size::Small, false), "482550bf0afee705" },
        { "locked on their own routes, 118-168 muxes", 6301, lockedGrid(Size::Medium, false), "8266657cea618a85" },
        { "locked on their own routes, 240-300 muxes", 6321, lockedGrid(Size::Large, false), "e91bda682492643e" },
        { "locked grids with loops, 24-61 muxes", 6401, lockedGrid(Size::Small, true), "7e028a9fd99cfb6f" },
        { "locked grids with loops, 118-168 muxes", 6402, lockedGrid(Size::Medium, true), "d95f5ffedaf9b8a3" },
        { "locked grids with loops, 240-300 muxes", 6403, lockedGrid(Size::Large, true), "45fa07e5314c61ed" },
        { "locked connections to two targets, 30-300 muxes", 6901,
          [](KvRouteFamilies &f) { return f.lockedMuxTwoTargets(30, 300); }, "47216d5d12049b6a" },
        { "locked nets of pins that drive and listen", 6931, [](KvRouteFamilies &f) { return f.directedLockedNet(); },
          "3ac9619dd58f4599" },
        { "many small nets", 9501, [](KvRouteFamilies &f) { return f.manySmallNetsSet(); }, "218ebb6ea1f5cfe9" },
    };
    for (const auto &c : cases) {
        KvRouteFamilies families(c.seed);
        QCryptographicHash digest(QCryptographicHash::Sha1);
        for (int n = 0; n < 10; ++n)
            digest.addData(QByteArray::fromStdString(c.draw(families).text() + "\n"));
        EXPECT_EQ(digest.result().toHex().left(16).toStdString(), c.digest)
            << c.family << " (seed " << c.seed << ") draws other nets than those its tests were settled on";
    }
}

// Nets of two to four connections meeting in selecting muxes, without locks: the router routes every net that has a
// routing with one input per mux, legally, and refuses only nets without one, saying why truly.
TEST(KvRouteFamilies, SharedSelectingMuxesWithoutLocks)
{
    compareSharedSelectNets(4901, false, "shared selects, no locks");
}

// The same with random locks on about half the connections.
TEST(KvRouteFamilies, SharedSelectingMuxesWithRandomLocks)
{
    compareSharedSelectNets(4902, true, "shared selects, random locks");
}

// One-connection nets whose locked switches lie on a way between the ports, beside it or off every way, one and
// several: the router routes every net that has a legal route through all its locks, and refuses the others with a
// true text (the lock text only where the locks alone stand in the way).
TEST(KvRouteFamilies, LocksOnBesideAndOffTheWay)
{
    KvRouteFamilies families(4903);
    std::map<std::string, FamilyTally> tallies;
    for (int g = 0; g < 150; ++g) {
        KvRouteShape shape = families.singleConnectionGraph();
        const SwitchPlaces places = placeSwitches(KvRouteFamilyChip(shape));
        for (const auto &[kind, locks] : lockSets(places, families)) {
            shape.nets.front().front().locks = locks;
            compareWithReference(shape, tallies[kind], "graph " + std::to_string(g) + ", " + kind);
        }
    }
    for (const auto &[kind, tally] : tallies) {
        tally.print(kind.c_str());
        EXPECT_EQ(tally.tooLarge, 0);
    }
}

// Graphs in which no route exists, though every target can be reached when nodes may be passed twice: the router
// says so in the plain text, never that it stopped at its bound. The small ones are confirmed by the reference; at
// the larger sizes (85 nodes, 46 muxes and one target; 68 nodes, 31 muxes and six targets) the construction shows
// it.
TEST(KvRouteFamilies, GraphsWithoutARouteAreToldSo)
{
    KvRouteFamilies families(4904);
    const QString plain = QStringLiteral("Cannot route net 'src[0].o[0]'");
    FamilyTally small;
    for (int g = 0; g < 80; ++g)
        EXPECT_EQ(compareWithReference(smallNoRouteGraph(families), small, "graph " + std::to_string(g)), plain);
    small.print("no route, small");
    EXPECT_EQ(small.routable, 0);
    EXPECT_EQ(small.tooLarge, 0);

    const struct
    {
        int regionWires, regionMuxes, targets;
        KvRouteFamilies::Gate gate;
        std::size_t nodes;
        int muxes;
    } sizes[] = { { 32, 42, 1, KvRouteFamilies::Gate::TurnsBack, 85, 46 },
                  { 27, 29, 6, KvRouteFamilies::Gate::Forks, 68, 31 } };
    for (const auto &size : sizes) {
        FamilyTally large;
        for (int g = 0; g < 4; ++g) {
            const KvRouteShape shape
                = families.noRouteGraph(size.regionWires, size.regionMuxes, size.targets, size.gate);
            SCOPED_TRACE(shape.text());
            const KvRouteFamilyChip chip(shape);
            ASSERT_EQ(chip.graph->nodes().size(), size.nodes);
            ASSERT_EQ(chip.muxCount(), size.muxes);
            const auto start = std::chrono::steady_clock::now();
            const KvRoutingResult result = chip.route();
            large.slowestMs = std::max(large.slowestMs, millisecondsSince(start));
            ++large.nets;
            ++large.refused;
            EXPECT_EQ(result.message, plain);
        }
        large.print(("no route, " + std::to_string(size.nodes) + " nodes").c_str());
    }
}

// Muxes whose outputs feed each other's inputs round a ring: a route may go round the ring once, never twice, and a
// net whose connections need two inputs of one mux on the ring is refused with the select text, which is then true.
TEST(KvRouteFamilies, MuxesRoundARing)
{
    // Wires 2 -> 3 -> 4 -> 2 through m1, m2 and m0; the sources sit on wires 0 and 1, the targets beyond the ring.
    const std::vector<KvRouteShape::Mux> ring = { { { 0, 4 }, { 2 } }, { { 2 }, { 3 } }, { { 3 }, { 4 } } };
    const struct
    {
        const char *name;
        KvRouteShape shape;
        bool routable;
    } cases[] = {
        { "two connections need both inputs of the ring's mux",
          { 6,
            { { { 0, 4 }, { 2 } }, { { 2, 1 }, { 3 } }, { { 3 }, { 4 } }, { { 3, 4 }, { 5 } } },
            {},
            {},
            { { routeTo(0, { 5 }), routeTo(1, { 5 }) } } },
          false },
        { "once round the ring to the exit mux",
          { 6, { ring[0], ring[1], ring[2], { { 4, 1 }, { 5 } } }, { { 1, 3 } }, {}, { { routeTo(0, { 5 }) } } },
          true },
        { "into the ring over a switch and round to the wire before it",
          { 6, { ring[0], ring[1], ring[2], { { 4, 1 }, { 5 } } }, { { 1, 3 } }, {}, { { routeTo(1, { 2 }) } } },
          true },
    };
    FamilyTally tally;
    for (const auto &c : cases) {
        const QString message = compareWithReference(c.shape, tally, c.name);
        EXPECT_EQ(message == KvError::success().message(), c.routable) << c.name << ": " << message.toStdString();
    }
    EXPECT_EQ(tally.routed, 2);
    EXPECT_EQ(tally.tooLarge, 0);
}

// One select per value and per field. Rows onto two bus wires that one selecting mux joins to the common: where the
// mux table gives both wires one value (the bits of a multi-bit input), both rows are joined at once; with a value
// each, or no entry, the mux joins one. A mux whose outputs each have a select register field joins each output to
// an input of its own: m0 takes inputs a and b and outputs o1 and o2, which one source reaches over a switch each,
// and the net needs S -> o1 -> m0 -> a beside S -> o2 -> m0 -> b; written in two fields the writes are legal field
// by field and the net routes, written in one field, or with no entry in the mux table, the mux selects one input
// for both and the net is refused.
TEST(KvRouteFamilies, OneSelectPerValueAndPerField)
{
    const auto rows = [](std::vector<int> values) {
        return KvRouteShape { 5,
                              { { { 2, 3 }, { 4 }, std::move(values) } },
                              { { 0, 2 }, { 1, 3 } },
                              {},
                              { { routeTo(0, { 4 }), routeTo(1, { 4 }) } } };
    };
    // Wires: S, o1, o2, a, b.
    const auto twoOutputs = [](std::vector<int> fields) {
        return KvRouteShape { 5,
                              { { { 3, 4 }, { 1, 2 }, {}, std::move(fields) } },
                              { { 0, 1 }, { 0, 2 } },
                              {},
                              { { routeTo(0, { 3 }), routeTo(0, { 4 }) } } };
    };
    const QString needsBothBuses = QStringLiteral(
        "Cannot route net 'src[1].o[0]': mux 'm0' selects one input at a time, and the net needs both 'w2' and 'w3'");
    const QString needsBothInputs = QStringLiteral(
        "Cannot route net 'src[1].o[0]': mux 'm0' selects one input at a time, and the net needs both 'w3' and 'w4'");
    const struct
    {
        const char *name;
        KvRouteShape shape;
        QString message;
    } cases[] = {
        { "one value for both bus wires", rows({ 7, 7 }), KvError::success().message() },
        { "a value each", rows({ 0, 1 }), needsBothBuses },
        { "no entry in the mux table", rows({}), needsBothBuses },
        { "o1 and o2 in two fields", twoOutputs({ 1, 2 }), KvError::success().message() },
        { "o1 and o2 in one field", twoOutputs({ 1, 1 }), needsBothInputs },
        { "two outputs, no entry in the mux table", twoOutputs({}), needsBothInputs },
    };
    FamilyTally tally;
    for (const auto &c : cases)
        EXPECT_EQ(compareWithReference(c.shape, tally, c.name), c.message) << c.name;
    EXPECT_EQ(tally.routed, 2);
    EXPECT_EQ(tally.tooLarge, 0);
}

// Nets of the shared-select family with random locks, where most muxes of two or more outputs write their outputs
// in select fields of their own: every net is decided alike with the reference, which joins each field of a mux to
// one select across the net.
TEST(KvRouteFamilies, SharedSelectingMuxesWithASelectFieldPerOutput)
{
    KvRouteFamilies families(4910);
    FamilyTally tally;
    int split = 0;
    for (int n = 0; n < 300; ++n) {
        KvRouteShape shape = families.sharedSelectNet(families.chance(50));
        families.splitSelectFields(shape, 70);
        split += std::any_of(shape.muxes.begin(), shape.muxes.end(),
                             [](const KvRouteShape::Mux &mux) { return !mux.fields.empty(); })
            ? 1
            : 0;
        compareWithReference(shape, tally, "net " + std::to_string(n));
    }
    tally.print("shared selects, a field per output");
    EXPECT_EQ(tally.tooLarge, 0);
    EXPECT_GT(split, 100);
}

// Four rows onto one common: m0 selects bus 0 or bus 1 onto mid, m1 selects mid or bus 2 onto the common. Row 1
// reaches only bus 1, the other rows bus 2 and bus 0. Row 1 holds m1 on mid and m0 on bus 1, and the other rows, once
// m1 is on mid, need m0 on bus 0: no routing, though holding either mux alone to one input still leaves one. The
// refusal names both muxes, not one of them with inputs that every row could do without.
TEST(KvRouteFamilies, RefusalNamesTheMuxesTheConnectionsCannotAgreeOn)
{
    // Wires: bus 0, bus 1, bus 2, mid, common, rows 1 to 4.
    KvRouteShape shape { 9, { { { 0, 1 }, { 3 } }, { { 3, 2 }, { 4 } } }, { { 5, 1 } }, {}, {} };
    KvRouteShape::Net net { routeTo(5, { 4 }) };
    for (int row = 6; row <= 8; ++row) {
        shape.switches.emplace_back(row, 2);
        shape.switches.emplace_back(row, 0);
        net.push_back(routeTo(row, { 4 }));
    }
    shape.nets.push_back(net);
    FamilyTally tally;
    EXPECT_EQ(compareWithReference(shape, tally, "four rows"),
              QStringLiteral("Cannot route net 'src[0].o[0]': its connections cannot agree on the inputs that muxes "
                             "'m0', 'm1' select"));
    EXPECT_EQ(tally.refused, 1);
    EXPECT_EQ(tally.untrueMessages, 0);
}

// A net whose first and last connection meet at one selecting mux, with connections between of private selecting
// muxes: the router decides it without trying every routing of the connections between, routing the routable
// variant and refusing the other, naming the mux and the two inputs the first and last connection need.
TEST(KvRouteFamilies, FarApartConflictsAreDecided)
{
    KvRouteFamilies families(4907);
    FamilyTally tally;
    const struct
    {
        int connections, privateMuxes;
    } sizes[] = { { 4, 2 }, { 6, 2 }, { 8, 2 }, { 10, 2 }, { 6, 3 } };
    for (const auto &size : sizes) {
        for (const bool routable : { true, false }) {
            const std::string label = "K " + std::to_string(size.connections) + ", T "
                + std::to_string(size.privateMuxes) + (routable ? ", routable" : ", unroutable");
            const KvRouteShape shape = families.farApartConflict(size.connections, size.privateMuxes, routable);
            const QString message = compareWithReference(shape, tally, label);
            EXPECT_EQ(message,
                      routable
                          ? KvError::success().message()
                          : QStringLiteral("Cannot route net 'src[%1].o[0]': mux 'm1' selects one input at a time, "
                                           "and the net needs both 'w2' and 'w6'")
                                .arg(size.connections - 1))
                << label;
        }
    }
    tally.print("far-apart conflicts");
    EXPECT_EQ(tally.tooLarge, 0);
}

// Random grids of selecting muxes, one net of six to ten connections each: every net the reference decides within
// a small budget (the grids have more routes than it can count) is decided alike, with a true text, and no net
// stops at the bound.
TEST(KvRouteFamilies, SelectingGridsAreDecided)
{
    KvRouteFamilies families(4908);
    FamilyTally tally;
    for (int n = 0; n < 40; ++n)
        compareWithReference(families.plainSelectingGrid(), tally, "grid " + std::to_string(n), 5000);
    tally.print("selecting grids");
}

// A net of rows that selects bus A or bus B beside nets that each need a bus of their own. In the hand-worked shape
// the rows reach bus B over one switch and bus A only over a detour, and the other net only bus B: the rows first
// take the cheap bus B, and negotiation must move all of them, and the select with them, onto bus A. In the random
// shapes the router routes every set of nets that can be routed together, legally and without sharing a wire
// between nets, and refuses only sets that cannot.
TEST(KvRouteFamilies, NetsCompetingForTheBusesASelectChooses)
{
    // Wires: rows 0 and 1, bus A 2, bus B 3, the common 4, detours 5 and 6, the driver 7 and the pad 8.
    const KvRouteShape handWorked { 9,
                                    { { { 2, 3 }, { 4 } } },
                                    { { 0, 3 }, { 1, 3 }, { 0, 5 }, { 5, 2 }, { 1, 6 }, { 6, 2 }, { 7, 3 }, { 3, 8 } },
                                    {},
                                    { { routeTo(0, { 4 }), routeTo(1, { 4 }) }, { routeTo(7, { 8 }) } } };
    FamilyTally handTally;
    compareNetsWithReference(handWorked, handTally, "rows on the cheaper bus the other net needs");
    EXPECT_EQ(handTally.routed, 1);

    KvRouteFamilies families(6301);
    FamilyTally tally;
    for (int n = 0; n < 300; ++n)
        compareNetsWithReference(families.competingBusNets(), tally, "shape " + std::to_string(n));
    tally.print("nets competing for the buses");
    EXPECT_EQ(tally.tooLarge, 0);
    EXPECT_GT(tally.routable, 0);
    EXPECT_GT(tally.nets - tally.routable, 0);
}

// A lock on a switch the design gives to another user (another row's pad) is refused at once, naming the switch and
// that user, for every switch of random selecting grids: never after a search of the whole graph up to the bound,
// whose text would tell the user to raise it.
TEST(KvRouteFamilies, LockOnABarredSwitchIsRefusedNamingIt)
{
    KvRouteFamilies families(4909);
    for (int g = 0; g < 3; ++g) {
        const KvRouteShape shape = families.selectingGrid(6, 7, 50, 8);
        KvRouteFamilyChip chip(shape);
        for (std::size_t s = 0; s < chip.switches.size(); ++s) {
            SCOPED_TRACE("grid " + std::to_string(g) + ", switch " + std::to_string(s));
            KvRoutingConnection &first = chip.nets.front().front();
            first.requiredResources = { chip.switches[s] };
            first.barredResources = { { chip.switches[s], first.targets.front() } };
            const QString message = chip.route().message;
            EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot route net 'src[0].o[0]': the switch '")))
                << message.toStdString();
            EXPECT_TRUE(message.endsWith(QStringLiteral(", which the design gives to another row or user")))
                << message.toStdString();
        }
    }
}

// A selecting grid whose connections a user has partly locked, held against the reference where it can decide (none
// at the bound), with every locked connection routed on its own; the net's message, and the locked connections
// counted into locked.
QString compareLockedGrid(const KvRouteShape &shape, FamilyTally &tally, const std::string &label, int &locked)
{
    const QString message = compareWithReference(shape, tally, label, 5000);
    const KvRouteFamilyChip chip(shape);
    for (const KvRoutingConnection &connection : chip.nets.front()) {
        if (connection.requiredResources.empty())
            continue;
        SCOPED_TRACE(label + ", " + connection.name.toStdString() + ": " + shape.text());
        ++locked;
        const KvRoutingTree tree = KvConnectionSearch::findConnectionPath(*chip.graph, connection, KvMuxSelection(),
                                                                          KvRouteSearch::defaultMaxWorkUnits);
        EXPECT_TRUE(tree.sourceNode) << (tree.searchStoppedAtBound ? "stopped at the bound" : "refused");
    }
    return message;
}

// Selecting grids of the size whose connections a user has partly locked, each locked connection to one or two
// resources of one legal route of its own: every locked connection has a route through its locks and is routed on
// its own, and every net is decided alike with the reference where it can decide, none at the bound.
// With `loops` the grids wrap round like a torus.
void compareLockedGrids(KvRouteFamilies::GridSize size, unsigned seed, int nets, const char *family, bool loops = false)
{
    KvRouteFamilies families(seed);
    FamilyTally tally;
    int locked = 0;
    for (int n = 0; n < nets; ++n) {
        KvRouteShape shape = families.selectingGridOf(size, loops);
        families.lockOnRandomRoutes(shape, 33);
        compareLockedGrid(shape, tally, std::string(family) + ", grid " + std::to_string(n), locked);
    }
    tally.print(family);
    EXPECT_GE(locked, nets);
}

TEST(KvRouteFamilies, ConnectionsLockedOnARouteOfTheirOwnAreDecided)
{
    compareLockedGrids(KvRouteFamilies::GridSize::Small, 6301, 40, "locked on their own routes, 24-61 muxes");
    compareLockedGrids(KvRouteFamilies::GridSize::Small, 6302, 40, "locked on their own routes, 24-61 muxes");
    // A net whose locked connection needs more than a share of the bound before anything is decided.
    compareLockedGrids(KvRouteFamilies::GridSize::Small, 37, 40, "locked on their own routes, 24-61 muxes");
    // A net refused once a locked connection's search under decided values was cut short at its share, before the
    // combinations that refuse it were learnt (the fourth).
    compareLockedGrids(KvRouteFamilies::GridSize::Small, 6355, 4, "locked on their own routes, 24-61 muxes");
}

TEST(KvRouteFamilies, ConnectionsLockedOnARouteOfTheirOwnAreDecidedOnLargerGrids)
{
    compareLockedGrids(KvRouteFamilies::GridSize::Medium, 6301, 13, "locked on their own routes, 118-168 muxes");
    // A net whose reason for refusing values is cut down with searches that could each take the whole bound.
    compareLockedGrids(KvRouteFamilies::GridSize::Medium, 6305, 13, "locked on their own routes, 118-168 muxes");
}

TEST(KvRouteFamilies, ConnectionsLockedOnARouteOfTheirOwnAreDecidedUpTo300Muxes)
{
    compareLockedGrids(KvRouteFamilies::GridSize::Large, 6321, 6, "locked on their own routes, 240-300 muxes");
}

// A connection of a locked grid of 24-61 muxes whose walks to its port all pass the same five nodes, which its ways
// need not pass in the order of its cheapest walk: it is routed on its own, by a route the reference finds legal,
// instead of being refused as having no route.
TEST(KvRouteFamilies, AConnectionWhoseWalksAllPassTheSameNodesIsRouted)
{
    KvRouteFamilies families(6304);
    KvRouteShape shape;
    for (int n = 0; n <= 1; ++n) {
        shape = families.selectingGridOf(KvRouteFamilies::GridSize::Small);
        families.lockOnRandomRoutes(shape, 33);
    }
    SCOPED_TRACE(shape.text());
    const KvRouteFamilyChip chip(shape);
    const KvRoutingConnection &connection = chip.nets.front()[1];
    ASSERT_TRUE(connection.requiredResources.empty());
    const KvCompleteRouteReference reference(*chip.graph, 2000000, &chip.muxTable);
    const KvRoutingTree tree = KvConnectionSearch::findConnectionPath(*chip.graph, connection, KvMuxSelection(),
                                                                      KvRouteSearch::defaultMaxWorkUnits);
    ASSERT_TRUE(tree.sourceNode) << (tree.searchStoppedAtBound ? "stopped at the bound" : "refused");
    EXPECT_EQ(reference.problem(tree, connection), "");
}

// Nets of locked grids of 240-300 muxes, each the given draw of its seed, that once ended at the bound: every one is
// decided, the routable ones routed legally, with every locked connection routed on its own.
TEST(KvRouteFamilies, LockedNetsOfUpTo300MuxesWhoseRoutesWindFarAreDecided)
{
    const FamilyDraw cases[] = {
        { 6306, 5, "an unlocked connection whose routes all wind far from its cheapest walks", "Success!" },
        { 6309, 9, "a connection locked to a switch whose routes all wind far", "Success!" },
        { 6320, 12, "a connection locked to two switches whose routes all wind far", "Success!" },
        { 6335, 1,
          "an unlocked connection and one locked to two switches whose routes wind far, and one with no route at all",
          "Cannot route net 'src[7].o[0]'" },
        { 6342, 4, "two unlocked connections whose routes wind far", "Success!" },
        { 6391, 1, "an unlocked connection whose routes wind far", "Success!" },
    };
    FamilyTally tally;
    int locked = 0;
    for (const auto &c : cases) {
        KvRouteFamilies families(c.seed);
        KvRouteShape shape;
        for (int n = 0; n <= c.net; ++n) {
            shape = families.selectingGridOf(KvRouteFamilies::GridSize::Large);
            families.lockOnRandomRoutes(shape, 33);
        }
        const std::string label = "seed " + std::to_string(c.seed) + ", grid " + std::to_string(c.net) + ": " + c.shape;
        EXPECT_EQ(compareLockedGrid(shape, tally, label, locked).toStdString(), c.message) << label;
    }
    tally.print("locked nets of 240-300 muxes that ended at the bound");
    EXPECT_GE(locked, int(std::size(cases)));
    // Each recorded refusal is one the reference proves (a connection without any route), not only the router's.
    EXPECT_EQ(tally.refused, refusalsAmong(cases));
}

// Grids that wrap round like a torus, whose connections a user has partly locked: the ways between two wires go round
// rings both ways, so a matching of a path readily leaves a locked resource on a ring of its own beside the path.
// Every locked connection is routed on its own and every net decided alike with the reference, none at the bound.
TEST(KvRouteFamilies, ConnectionsLockedOnGridsWithLoopsAreDecided)
{
    compareLockedGrids(KvRouteFamilies::GridSize::Small, 6401, 40, "locked grids with loops, 24-61 muxes", true);
    compareLockedGrids(KvRouteFamilies::GridSize::Medium, 6402, 13, "locked grids with loops, 118-168 muxes", true);
    compareLockedGrids(KvRouteFamilies::GridSize::Large, 6403, 4, "locked grids with loops, 240-300 muxes", true);

    // A grid with loops of 118-168 muxes whose connection src[8] is locked to two muxes that a route of 35 nodes
    // passes, while every matching left one of them on a ring apart from its path: it ended at the bound.
    const KvRouteShape shape = KvRouteShape::fromText(
        "wires 110; m0 93,105>94; m1 38,48>37; m2 6,16>5; m3 48,58>59; m4 1,10>0; m5 33,32>43; m6 80,68>79; m7 13,25>24"
        "; m8 39,51>40; m9 0,109>10; m10 4,92>103; m11 20,10>21; m12 11,13>12; m13 6,16>5; m14 76,74>75; m15 89,99>100;"
        " m16 46,68>57; m17 29,39>28; m18 73,95>84; m19 58,46>47; m20 39,61>50; m21 33,35>34; m22 74,52>63; m23 16,4>15"
        "; m24 30,18>29; m25 77,67>78; m26 0,22>11; m27 70,82>71; m28 3,13>14; m29 7,107>106; m30 86,77>87; m31 80,68>6"
        "9; m32 42,32>43; m33 81,93>82; m34 16,14>15; m35 103,3>102; m36 108,8>9; m37 103,3>4; m38 86,74>85; m39 53,75>"
        "64; m40 102,4>103; m41 4,92>103; m42 11,10>0; m43 67,69>68; m44 104,94>105; m45 88,90>89; m46 45,67>56; m47 46"
        ",34>45; m48 44,65>54; m49 23,13>12; m50 107,7>8; m51 24,14>13; m52 88,90>89; m53 65,87>76; m54 79,69>80; m55 1"
        "5,5>4; m56 71,69>70; m57 23,35>24; m58 12,24>13; m59 96,98>97; m60 44,66>55; m61 92,4>103; m62 45,55>56; m63 5"
        "1,63>52; m64 53,65>54; m65 28,38>39; m66 79,67>68; m67 33,32>22; m68 53,65>64; m69 46,44>45; m70 12,21>11; m71"
        " 98,77>87; m72 64,52>63; m73 33,55>44; m74 75,65>76; m75 94,96>95; m76 57,67>56; m77 62,40>51; m78 2,12>1; m79"
        " 95,105>106; m80 96,8>107; m81 17,7>6; m82 92,80>81; m83 41,39>40; m84 79,67>78; m85 79,67>78; m86 83,93>82; m"
        "87 72,94>83; m88 38,48>37; m89 65,56>55; m90 108,96>107; m91 78,66>77; m92 61,71>72; m93 42,52>41; m94 54,42>4"
        "3; m95 82,92>81; m96 6,8>7; m97 8,106>7; m98 94,82>93; m99 91,81>92; m100 22,24>23; m101 64,74>75; m102 88,87>"
        "77; m103 6,94>105; m104 84,94>83; m105 96,108>97; m106 105,95>94; m107 6,8>7; m108 100,90>101; m109 13,101>2; "
        "m110 56,78>67; m111 95,105>106; m112 74,84>73; m113 102,4>103; m114 29,51>40; m115 83,81>82; m116 109,97>98; m"
        "117 85,83>84; m118 91,79>80; m119 51,73>62; m120 89,98>88; m121 36,38>37; s0 0,11; s1 1,2; s2 4,5; s3 5,16; s4"
        " 6,7; s5 7,8; s6 7,18; s7 8,19; s8 11,12; s9 12,13; s10 14,15; s11 14,25; s12 17,18; s13 17,28; s14 19,20; s15"
        " 25,36; s16 27,28; s17 28,39; s18 34,45; s19 43,54; s20 44,55; s21 45,56; s22 46,47; s23 48,49; s24 49,50; s25"
        " 51,62; s26 52,53; s27 53,64; s28 54,65; s29 56,57; s30 58,59; s31 59,60; s32 59,70; s33 60,61; s34 61,62; s35"
        " 62,73; s36 63,74; s37 65,76; s38 66,77; s39 68,79; s40 71,72; s41 71,82; s42 72,73; s43 72,83; s44 74,85; s45"
        " 75,76; s46 76,87; s47 77,78; s48 77,88; s49 80,81; s50 84,85; s51 84,95; s52 86,87; s53 86,97; s54 87,77; s55"
        " 89,100; s56 90,91; s57 95,96; s58 98,109; s59 99,100; s60 100,101; s61 101,2; s62 104,5; s63 105,6; net src 2"
        "2>98 src 99>98 src 88>98 lock s7 lock m83 src 89>98 lock m66 lock s24 src 77>98 src 55>98 src 1>98 src 77>98 s"
        "rc 23>98 lock m59 lock m9 src 45>98 src 45>98 lock s40 lock s44");
    ASSERT_EQ(shape.nets.front()[8].locks.size(), 2u);
    FamilyTally tally;
    int locked = 0;
    EXPECT_EQ(compareLockedGrid(shape, tally, "two locks off a ring", locked).toStdString(), "Success!");
    EXPECT_GE(locked, 1);
}

// Random muxes of three inputs and two outputs, half of them with a select field per output, 30-300 muxes, and one net
// whose first connection runs to two targets and is locked to a mux drawn at random: every net is decided alike with
// the reference where it can decide (a refusal in a text that is true of the net), the others routed legally or
// refused, none at the bound. A net whose first connection has no route even without its lock (one of its targets
// lies where no walk from the source reaches) is refused at once in the plain text; the search through the lock took
// such nets to its bound, the first of them the 28th.
TEST(KvRouteFamilies, LockedConnectionsToTwoTargetsAreDecided)
{
    KvRouteFamilies families(6901);
    FamilyTally tally;
    int withoutRoute = 0;
    for (int n = 0; n < 96; ++n) {
        const KvRouteShape shape = families.lockedMuxTwoTargets(30, 300);
        const std::string label = "net " + std::to_string(n);
        const QString message = compareWithReference(shape, tally, label, 5000);
        const KvRouteFamilyChip chip(shape);
        // Without its lock, and with too small a limit to count its routes: complete only where walks decide.
        KvRoutingConnection unlocked = chip.nets.front().front();
        unlocked.requiredResources.clear();
        const KvCompleteRouteReference::ConnectionRoutes routes
            = KvCompleteRouteReference(*chip.graph, 1, &chip.muxTable).routesOf(unlocked);
        if (routes.complete && !routes.routableWithoutLocks) {
            ++withoutRoute;
            EXPECT_EQ(message.toStdString(), "Cannot route net 'src[0].o[0]'") << label << ": " << shape.text();
        }
    }
    tally.print("locked connections to two targets, 30-300 muxes");
    EXPECT_GE(withoutRoute, 5);
    EXPECT_GT(tally.routed, 0);
}

// Nets of that family, each the given draw of its seed, whose search through the lock ended at the bound: every one is
// decided, the routable ones routed legally and the others refused in the plain text, alike with the reference where
// it decides.
TEST(KvRouteFamilies, LockedConnectionsToTwoTargetsThatEndedAtTheBoundAreDecided)
{
    const FamilyDraw cases[] = {
        { 7001, 22, "a target reached only through the locked mux, from an output to an input", "Success!" },
        { 7001, 43, "a target that most ways to the locked mux leave out of reach", "Success!" },
        { 7003, 15, "a target that most ways to the locked mux leave out of reach", "Success!" },
        { 7001, 33, "a lock on a mux whose outputs lead nowhere else", "Cannot route net 'src[0].o[0]'" },
        { 7003, 33, "a lock on a mux whose outputs lead nowhere else", "Cannot route net 'src[0].o[0]'" },
        { 7003, 77, "a lock on a mux whose outputs lead nowhere else", "Cannot route net 'src[0].o[0]'" },
    };
    FamilyTally tally;
    for (const auto &c : cases) {
        KvRouteFamilies families(c.seed);
        KvRouteShape shape;
        for (int n = 0; n <= c.net; ++n)
            shape = families.lockedMuxTwoTargets(30, 300);
        const std::string label = "seed " + std::to_string(c.seed) + ", net " + std::to_string(c.net) + ": " + c.shape;
        EXPECT_EQ(compareWithReference(shape, tally, label, 5000).toStdString(), c.message) << label;
    }
    tally.print("locked connections to two targets that ended at the bound");
    // Each recorded refusal is one the reference proves (a lock off every walk to the targets).
    EXPECT_EQ(tally.refused, refusalsAmong(cases));
}

// A pin that drives and listens, on wire S, and a connection locked to mux M (inputs I and W, output O) on its way to
// the target on W. A fixed mux drives S from I, so that the cheapest walk meets M against the signal, by its inputs,
// from where no way goes on to W; the way with the signal runs from S over a row of switches to O and enters M by its
// output, from where W and the target follow. With a row of two switches or more that way is the dearer one, and the
// connection was refused in the plain text.
TEST(KvRouteFamilies, ALockWhoseCheapestWayInLeadsNowhereIsRouted)
{
    // Wires: S, I, W, O, then the row between S and O.
    FamilyTally tally;
    for (int row = 1; row <= 4; ++row) {
        KvRouteShape shape { 4 + row - 1, { { { 1 }, { 0 } }, { { 1, 2 }, { 3 } } }, {}, {}, {} };
        shape.muxes[0].fixed = true;
        for (int s = 0; s < row; ++s)
            shape.switches.emplace_back(s == 0 ? 0 : 3 + s, s + 1 == row ? 3 : 4 + s);
        KvRouteShape::Connection connection = routeTo(0, { 2 }, { { true, 1 } });
        connection.inOut = true;
        shape.nets.push_back({ connection });
        const std::string label = "a row of " + std::to_string(row) + " switches";
        EXPECT_EQ(compareWithReference(shape, tally, label).toStdString(), "Success!") << label;
    }
    EXPECT_EQ(tally.routed, 4);
}

// Nets of small chips with fixed muxes beside the selecting ones and sources that are mostly pins that drive and
// listen, their first connection locked to switches or muxes drawn at random: a walk meets a lock with the signal or
// against it, by a mux's inputs or its outputs, by one select value or another, and the cheapest of those ways need
// not be one that goes on. Every net is decided alike with the reference; about one net in a hundred, routable, was
// refused.
TEST(KvRouteFamilies, LockedNetsOfPinsThatDriveAndListenAreDecided)
{
    KvRouteFamilies families(6931);
    FamilyTally tally;
    for (int n = 0; n < 500; ++n)
        compareWithReference(families.directedLockedNet(), tally, "net " + std::to_string(n));
    tally.print("locked nets of pins that drive and listen");
    EXPECT_EQ(tally.tooLarge, 0);
    EXPECT_GT(tally.routed, 200);
    EXPECT_GT(tally.refused, 100);
}

namespace {

// What the router's answer comes to, the same whatever the order of a net's connections: "routed", "overused",
// "bound" or "refused". A refusal names the first connection, in the net's order, that has no route: every
// connection before it has a route of its own.
std::string outcomeOf(const KvRoutingResult &result, const KvRouteFamilyChip &chip)
{
    if (result.status == 0)
        return "routed";
    if (result.message.contains(QLatin1String("stopped at its bound")))
        return "bound";
    if (result.message.contains(QLatin1String("are overused between")))
        return "overused";
    static const QRegularExpression named(QStringLiteral("^Cannot route net '([^']*)'"));
    const QString name = named.match(result.message).captured(1);
    for (const KvRoutingConnection &connection : chip.nets.front()) {
        if (KvRefusalText::netDisplayName([](const KvFitChipPort *port) { return port->name(); }, connection) == name)
            return "refused";
        const KvRoutingTree own = KvConnectionSearch::findConnectionPath(*chip.graph, connection, KvMuxSelection(),
                                                                         KvRouteSearch::defaultMaxWorkUnits);
        if (!own.sourceNode)
            return "refused, naming a connection after " + connection.source->name().toStdString()
                + ", which has no route of its own";
    }
    return "refused, naming no connection of the net";
}

// Whether the SAT solver, with far more work than the router gives it, finds a route for the named connection
// alone: a refusal that it routes is untrue.
bool solverRoutesRefusedConnection(const KvRoutingResult &result, const KvRouteFamilyChip &chip)
{
    static const QRegularExpression plain(QStringLiteral("^Cannot route net '([^']*)'$"));
    const QRegularExpressionMatch match = plain.match(result.message);
    for (const KvRoutingNet &net : chip.nets) {
        for (const KvRoutingConnection &connection : net) {
            if (!match.hasMatch() || connection.source->name() != match.captured(1))
                continue;
            const KvRouteSatSearch::Result decided = KvRouteSatSearch::decide(
                *chip.graph, KvConnectionSearch::connectionRequest(*chip.graph, connection, KvMuxSelection(), 0),
                500000000);
            return decided.outcome != KvSearchOutcome::NoneExists;
        }
    }
    return false;
}

// Routes every net of the chip at once: routed nets are a legal routing with no cost owner beyond its capacity
// (by the reference's rules and the router's own check), refusals are confirmed by the reference where it can count
// the routes, and refusals of one connection in the plain text by the SAT solver asked on its own.
void holdChipToTheRules(const KvRouteShape &shape, FamilyTally &tally, const std::string &label)
{
    SCOPED_TRACE(label + ": " + shape.text());
    const KvRouteFamilyChip chip(shape);
    const KvRoutingResult result = chip.route();
    ++tally.nets;
    if (result.status == 0) {
        ++tally.routed;
        const KvCompleteRouteReference reference(*chip.graph, 2000000, &chip.muxTable);
        std::string problem = chip.overusedOwner(result);
        for (const KvRoutingNet &net : chip.nets) {
            if (problem.empty())
                problem = routingProblem(result, chip, net, reference);
        }
        EXPECT_EQ(problem, "");
        return;
    }
    if (result.message.contains(QLatin1String("stopped at its bound"))) {
        ++tally.atBound;
        return;
    }
    ++tally.refused;
    if (solverRoutesRefusedConnection(result, chip)) {
        ++tally.untrueMessages;
        ADD_FAILURE() << "the solver routes the refused connection: " << result.message.toStdString();
    }
}

} // namespace

// Chips unlike the other families': muxes of two to four inputs and one to three outputs drawn at random, a third of
// them fixed, pins that drive and listen, and nets locked to one to three resources, alone or beside a second net,
// on 15 to 31 muxes and on 44 to 300. Routings are legal, a single connection is refused only where the SAT solver
// finds no route for it either, and no more chips are left at a bound than the exact search alone, without the
// solver and with a bound for each search only, left on the same draws (6, 4, 2 and 1 of them).
TEST(KvRouteFamilies, TangledMuxChipsAreDecided)
{
    const struct
    {
        unsigned seed;
        int draws;
        int fewestMuxes;
        int mostMuxes;
        bool twoNets;
        int mostAtBound;
    } families[] = { { 1, 60, 15, 31, false, 6 }, { 11, 40, 15, 31, true, 4 }, { 21, 10, 44, 300, false, 2 },
                     { 31, 6, 44, 300, true, 1 } };
    for (const auto &family : families) {
        KvTangledMuxFamily draws(family.seed);
        std::mt19937 sizes(family.seed * 7 + 1);
        FamilyTally tally;
        for (int n = 0; n < family.draws; ++n) {
            const int muxes = std::uniform_int_distribution<int>(family.fewestMuxes, family.mostMuxes)(sizes);
            holdChipToTheRules(draws.draw(muxes, family.twoNets), tally,
                               "seed " + std::to_string(family.seed) + ", draw " + std::to_string(n));
        }
        std::printf("tangled muxes, seed %u: %d chips, routed %d, refused %d, at a bound %d\n", family.seed,
                    tally.nets, tally.routed, tally.refused, tally.atBound);
        EXPECT_LE(tally.atBound, family.mostAtBound) << "seed " << family.seed;
    }
}

// Sets of 17 to 40 small nets on random chips of 80 to 200 muxes, each net planted on a walk of its own over one to
// three of the chip's muxes, so that every set has a routing: every set is routed, legally, and none is left at the
// bound, where the negotiation ends with a few nets clashing as often as not.
TEST(KvRouteFamilies, SetsOfManySmallNetsAreRouted)
{
    KvRouteFamilies draws(9501);
    FamilyTally tally;
    for (int n = 0; n < 30; ++n)
        holdChipToTheRules(draws.manySmallNetsSet(), tally, "draw " + std::to_string(n));
    std::printf("many small nets: %d sets, routed %d, refused %d, at a bound %d\n", tally.nets, tally.routed,
                tally.refused, tally.atBound);
    EXPECT_EQ(tally.routed, tally.nets);
    EXPECT_EQ(tally.atBound, 0);
}

// The draws of the tangled family from a seed, as one text each: a build that draws other shapes fails here.
TEST(KvRouteFamilies, TheTangledFamilyDrawsTheSameShapes)
{
    KvTangledMuxFamily draws(1);
    const KvRouteShape first = draws.draw(6, false);
    const KvRouteShape second = draws.draw(6, true);
    EXPECT_EQ(first.text(), "wires 8; m0 7,0,1,2>3,5,4; m1 4>1,3 fixed; m2 4,5>7; m3 1,7,6>5,2 =2,1,2; m4 6,0,2,1>7; "
                            "m5 3>5,7 fixed; s0 4,1; s1 5,2; net iosrc 5>2,6 lock m4");
    EXPECT_EQ(second.text(), "wires 8; m0 5,2,3,6>1,0 =1,1,2,0 f2,0; m1 4>0 fixed; m2 7>1,2 fixed; m3 4>0 fixed; m4 "
                             "1,7,4>2,5 f1,1; m5 3,4,0,6>5,1; s0 0,5; s1 7,6; s2 4,0; net iosrc 7>2 lock m3 lock s1 "
                             "iosrc 4>5,6 lock s2; net src 4>5");
}

namespace {

// A net of three connections on 45 muxes without a routing, one of whose connections' search goes on to the run's
// bound.
const std::string netOfThreeWithoutRouting
    = "wires 50; m0 6>46 fixed; m1 33,7,44>43,36; m2 0>15 fixed; m3 20,33,15,36>28,47 f0,2; m4 7,3>44,38 "
      "fixed; m5 29,38,3,23>26,33,19 f1,2,1; m6 35,49>33,5,13 =0,0; m7 28,29,40>7,4,42 f1,2,2; m8 16,21,32>49 "
      "=0,1,1; m9 23,30,21>1,43; m10 33,35,10>48 =1,1,1; m11 30,49>21,47,15; m12 35,11>13,1 fixed; m13 25>31 "
      "fixed; m14 8,35,13>26,20; m15 20,10,13,14>46,28,3 f1,2,0; m16 2,17>30 fixed; m17 1,22>23; m18 "
      "6,32>47,23,28 f1,0,2; m19 19>7 fixed; m20 31,48>41,7 fixed; m21 21,22,10,47>16,26,14; m22 10,27,43>37; "
      "m23 20,14>38,8 fixed; m24 16,0,43,7>32,28,9; m25 20,26,22,19>2; m26 48,44>13; m27 26,16,25>10,35,48 "
      "f1,1,2; m28 48,26>16 =0,0; m29 43,30>31 fixed; m30 4,12>33,18,20; m31 24>7 fixed; m32 49,48>37 fixed; "
      "m33 18>40,12 fixed; m34 9,28>0 fixed; m35 32,20,47,9>39,23; m36 21,47>46,11,38 f0,0,0; m37 0,9>5; m38 "
      "44,42,12,7>45 =1,2,0,1; m39 3>17 fixed; m40 24>42,9 fixed; m41 28,39,18>15,3 f0,1; m42 24,28>0,30,4; "
      "m43 9,28,15,17>5 =1,1,1,1; m44 1>44 fixed; s0 24,16; s1 22,5; s2 29,22; s3 45,22; s4 8,7; s5 13,14; s6 "
      "36,34; s7 38,30; s8 30,38; s9 48,22; s10 35,34; s11 7,39; s12 45,40; s13 47,33; s14 27,44; net iosrc "
      "27>43,37,26 lock m44 iosrc 27>18,5 iosrc 47>42,9";

} // namespace

// The shapes that were slow or undecided: a two-net set whose negotiation searched the same connections in full
// round after round (refused after 104 s), a net that the exact search left at its bound though a route passes its
// three locks (routed), and a net routed through two locks far from its cheapest walks, which with a connection from
// a wire that reaches nothing is refused naming that connection, whether it is listed first or last. Besides, three
// sets that ended at the bound where older commits decided them in tenths of a second: 17 small nets on 88 muxes,
// which the negotiation leaves with a few clashes after its last round and the formula of the whole set routes from
// there (routed); a net of three connections on 45 muxes without a routing, whose search went on to the bound where
// its formula refutes it in a few thousand units (refused, naming it); and four locked nets on 54 muxes without a
// routing together, each with a routing of its own, one of whose searches took the run, where three nets are locked
// to one mux and two to each of seven others (refused for the overuse of their locks, before any search).
TEST(KvRouteFamilies, ShapesThatEndedAtTheBoundOrTookMinutesAreDecided)
{
    const std::string manySmallNets
        = "wires 118; m0 27,89,26,24>22 f0; m1 6,39>42 f0; m2 7,75,52,30>65,27,99 f2,1,0; m3 96,59,82,33>49 f0; m4 "
          "78,40,11>17 f0; m5 109,13,17>99 f0; m6 64,57,32,11>113 f0; m7 92,26>12,49,46 f0,1,2; m8 103,15>52,48 "
          "f1,1; m9 57>79 fixed; m10 40,65>34 f0; m11 67>78,3 fixed; m12 107>30 fixed; m13 26,41>82,96,52 f0,1,2; "
          "m14 93,18>96,38 =0,1 f0,1; m15 104,3>106 f0; m16 104,42,73>116,103 f1,0; m17 86,92,108>72 =2,0,1 f0; "
          "m18 106,40,46>113,25,105 f0,0,2; m19 84,82,29>56,58,89 =1,2,2 f1,1,1; m20 84,7,95>41,43,86 =2,1,0 "
          "f1,2,0; m21 102,84,98>64,65,111 f0,2,0; m22 30>89,9 fixed; m23 18,84,50>79,107,94 =0,2,1 f0,1,2; m24 "
          "68,82>101,93 f0,0; m25 6,61>81,88 f0,1; m26 57,99,51,95>110,42,93 f0,1,2; m27 56,107>25 f0; m28 "
          "2,72>1,108 f1,1; m29 25,19,92,9>93,67,37 f0,1,2; m30 23>5,85 fixed; m31 60,71,24,61>45,7 f1,0; m32 "
          "4,69,76>19,68,64 f0,1,2; m33 1,4>49 f0; m34 19,116,98>47,109,38 f0,1,2; m35 109,106,55>28,99 f1,0; m36 "
          "81,96,73>17,108,92 f1,2,1; m37 3,99>44,33 f0,1; m38 80,69,71>29,51 f0,0; m39 17,36,83>101,114,93 "
          "f0,1,2; m40 50,96,53,102>74,99 f0,1; m41 94,37,90,38>5,69 f1,1; m42 47,30,69,67>93,90,54 f0,1,1; m43 "
          "96,112,78>18,74,98 f0,1,2; m44 92,103,85,116>9,100,49 f0,1,2; m45 9,70,87,59>108,5,74 f0,1,2; m46 "
          "3,8,12>109,63 f0,1; m47 115>2,25 fixed; m48 20,59,114,107>79 f0; m49 89,24,50>44 f0; m50 "
          "57,63,21,88>51,56,2 f0,1,2; m51 20,104,10>78,91,26 f0,1,2; m52 10,16,28,102>114,101,39 f0,0,0; m53 "
          "66,0,100>34 =1,1,0 f0; m54 88,45,55,44>60,30,63 f0,0,0; m55 95,74,51>64 f0; m56 79,13,63,29>8 f0; m57 "
          "100,83,56,65>5 f0; m58 12,57,37,103>45 f0; m59 82,27>46,113 f0,1; m60 79,39>14,117,58 f0,1,2; m61 "
          "49,91,79>18,84 f0,1; m62 51,60,68,79>111,21,83 f2,1,1; m63 68>33,112 fixed; m64 11>89 fixed; m65 "
          "26>83,63 fixed; m66 97,98>106,62,29 =1,0 f0,1,2; m67 32>50 fixed; m68 81,91,86>77,100 =2,0,2 f1,0; m69 "
          "35,40,114>26,91 f1,1; m70 52,5,62>80,12,94 f0,1,2; m71 76,80,112,9>100 f0; m72 82,14>51,106 f1,1; m73 "
          "5,41,3>30,112 f0,0; m74 34,92>115,84 f0,0; m75 55>64,97 fixed; m76 3,38,112>48,28 f0,1; m77 "
          "80,104,111,75>63 f0; m78 42,52,108,95>92,59,13 f1,1,0; m79 19,59,2>116,72,17 f0,0,0; m80 "
          "106,33,61,37>97 f0; m81 100,69,34>11 =0,1,0 f0; m82 73,2>25,35 f1,1; m83 61,101,86,116>79,90,33 f0,1,2; "
          "m84 35,106>104,65 f0,1; m85 84,3>51 f0; m86 16>100,95 fixed; m87 5,51>2,45 f0,1; s0 100,75; s1 73,55; "
          "s2 76,57; s3 99,84; s4 26,51; s5 68,112; s6 57,96; s7 14,25; s8 72,55; s9 13,56; s10 69,52; s11 91,99; "
          "net src 101>97; net src 3>18,51; net src 92>58,76; net src 37>69,87; net src 89>2,19; net src 74>46; "
          "net src 29>15; net src 57>41; net src 98>24,25; net src 11>103; net iosrc 59>35,61; net iosrc 8>110; "
          "net src 106>14,21 lock m62; net iosrc 90>78; net src 86>77; net iosrc 50>9; net src 72>28,55";
    // 31 small nets on 141 muxes: where a net left a mux whose select field two nets had taken with two values, the
    // mux stayed congested to the end of the round, and the net left on it was routed anew too, round after round.
    const std::string manySmallNetsLeftClashing
        = "wires 190; m0 109,189,11>125,159; m1 144>85 fixed; m2 34,52>42,3,113 f1,1,0; m3 10,35>95,87 f2,1; m4 "
          "115,182>68,121 =1,1 f1,0; m5 93,149>136,169; m6 37,11,16>136,58; m7 47,93,53,19>35,64; m8 "
          "94,169,95,185>155,140 f1,1; m9 166>6 fixed; m10 136>157 fixed; m11 59,81,164>55,28 f1,2; m12 "
          "12,15>182,170; m13 88,49,148>28,18,23 =1,1,1 f1,1,0; m14 109,168>139,112,99; m15 139,32>27,89 f1,0; m16 "
          "123,50>18,34; m17 173>97 fixed; m18 175,77,34>87,33; m19 49,30,113>15,144,104; m20 "
          "65,189,129,145>105,61,119; m21 189,96>130,176,169 =0,0 f0,2,2; m22 173,166>168,45; m23 "
          "41,144,57,138>93,128,137 =1,0,1,2 f1,2,1; m24 140,0>53,86; m25 3,135,0,183>2,97 f1,2; m26 "
          "154,166,187,113>143,65; m27 6,13,110>42,146,120 f2,1,1; m28 169,72,77>46,36; m29 112,110,61>26,96,178 "
          "f0,0,0; m30 61,151>1,133 f1,0; m31 178,41,117>142,141 f1,1; m32 12,188,22>152,30,184 =2,1,0; m33 "
          "188,148>167,98,104 f2,2,1; m34 17>64 fixed; m35 148,161,79>178,114 f2,2; m36 2,160,65,49>18,139 f1,0; m37 "
          "141>72,166 fixed; m38 120,159,146>158,149,138; m39 172,65,36>185,78 =1,2,2; m40 97,160>16,12 =1,0; m41 "
          "10>125,124 fixed; m42 155,21,145>50,188 f1,1; m43 94,31,80,158>99,41 =1,0,2,1; m44 80,22>10,158,102 =1,0 "
          "f0,2,0; m45 161,137,114>179,16 =1,0,0; m46 25,33,42>167,66 f1,0; m47 46,83,142>109,18,120 f1,2,1; m48 "
          "175>35 fixed; m49 59,36,75>79,21; m50 54,177,21,73>82,145 f0,2; m51 106>89,143 fixed; m52 "
          "57,154,99,14>119,63,91 =2,1,1,2 f1,2,2; m53 30,115,117,56>93,145,114 f1,0,0; m54 47>57 fixed; m55 "
          "145,178>119,95,139 f1,1,2; m56 188>45 fixed; m57 181,117,32,107>142,158,60 f1,0,0; m58 "
          "64,168,42>111,54,52; m59 151,24,35,110>134,73,143; m60 142,122>47,173 f0,1; m61 98>41,90 fixed; m62 "
          "122,160>180,115,42; m63 1,156,135>92,75,72 f2,0,0; m64 148,19>13,142 f2,1; m65 96,154,168,17>21,75; m66 "
          "32,160,156,148>143,15 f0,0; m67 185,109,29>102,14 f0,0; m68 132>122 fixed; m69 143,77,40>100,21,87; m70 "
          "130,16,62>28,47; m71 94,45,188>133,110,68; m72 51,109>0,149 f0,0; m73 42,100,29>183,30,166 f0,1,2; m74 "
          "60,78,111,19>154,2; m75 99,129,15>106,174; m76 94,164,30,91>110,136,49; m77 95,56>91,121,84 =1,1 f1,1,0; "
          "m78 146,33>101,183,166 =2,0 f1,0,1; m79 99,24,142,183>103,23,86 f0,2,0; m80 175,176>3,83,17 f0,1,1; m81 "
          "3,75>135,113,123 f2,2,0; m82 8,71,142>51,48 f2,2; m83 99,138>119,152 =1,2; m84 134,139,142>175,108,145 "
          "f1,1,1; m85 88,112,9>49,143 f0,0; m86 51,146,163,25>54,116 f2,1; m87 26,178,50,176>74,63 f1,1; m88 "
          "76,161>173,168,70; m89 67,173,105,23>56,86 f1,0; m90 92,18,26>146,61 =2,1,1 f0,1; m91 153,139>73,69 f1,0; "
          "m92 10,23,102>151,170 f0,0; m93 62,80,129>69,78,3 f2,1,2; m94 43,68>7,8,186; m95 113>2,153 fixed; m96 "
          "82>92 fixed; m97 143,176>29,82,55 =0,0 f1,2,0; m98 117,41,42>167,157,46 =1,1,0; m99 130,177,116>98,72,35; "
          "m100 150,149>112,122 f0,1; m101 9,159,50>32,74 f1,2; m102 10,21,132>163,154,115; m103 69>26,177 fixed; "
          "m104 166>13 fixed; m105 10,80,58>104,101,179 =1,1,0; m106 99,177>186,81 =2,2 f2,1; m107 164>69,123 fixed; "
          "m108 109,177>145,67; m109 157,159,116>186,154 f1,2; m110 19,100,175,146>151,109,90; m111 112,62>1,149; "
          "m112 40,69,174,148>178,81,146 =2,2,0,1; m113 94,150>100,0 f2,0; m114 118,116>2,134,26 =1,1 f1,1,0; m115 "
          "101>80,46 fixed; m116 133,38>176,105 f1,2; m117 40,114>20,49 f1,1; m118 99,86,134>113,187 f2,1; m119 "
          "104,42>161,116,180 =0,0 f0,2,0; m120 183,157,44,18>105,115,141 f1,1,1; m121 9,48>179,96; m122 "
          "160,83,44,93>95,133,104; m123 189,188,185>77,36 =2,0,0; m124 178>6 fixed; m125 27,41,7>170,106,31; m126 "
          "16,120>164,4,160; m127 79>38 fixed; m128 137,117,42,125>86,144,60 f2,2,0; m129 173,52,15>54,103 f2,0; "
          "m130 70,11,129,99>75,65,137 =0,1,1,1 f0,1,1; m131 18>132 fixed; m132 86,61,19,173>25,79 f0,2; m133 "
          "157,9,143,19>103,74; m134 68,162,90>22,24,144 f0,0,0; m135 139>48,51 fixed; m136 70,98>25,144 f1,0; m137 "
          "107,20>120,182,36 f2,1,0; m138 180,122,157>108,78 f0,0; m139 97,93,118,162>61,139; m140 16,49>24,141; s0 "
          "6,114; s1 37,40; s2 19,57; s3 170,141; s4 127,65; s5 167,90; s6 122,17; s7 137,69; s8 2,90; s9 69,125; "
          "s10 133,127; s11 5,175; s12 179,6; s13 72,149; s14 39,185; net src 10>125,44,145 lock m122; net src "
          "96>176,75; net src 161>74,20; net src 182>107; net src 29>72,22; net src 0>53,71; net src 175>84,52,85; "
          "net iosrc 93>169 lock m5; net iosrc 33>66,13; net src 189>87; net src 160>132,12 lock m40; net src "
          "178>146,108,148; net src 76>70; net iosrc 49>24,91; net src 11>62,60; net src 185>140,36; net src 59>105 "
          "lock m116; net src 50>63,123; net iosrc 167>158; net src 104>45,2; net src 122>42,57; net src "
          "99>73,100,88; net src 16>28,164,157 lock m126; net src 15>170,32,92; net src 14>78; net src 69>26,81 lock "
          "m112; net iosrc 94>7 lock m71; net src 83>86; net src 173>168,27; net iosrc 98>154,177; net src 101>58,31";
    const std::string fourLockedNetsWithoutRouting
        = "wires 59; m0 7,1,15,33>32 =1,1,0,3; m1 49,20,47,56>31; m2 10,24,12,54>40,50,25 =3,0,3,2; m3 48>20,37 "
          "fixed; m4 43,7,30,42>9,17,55 f2,0,2; m5 37>43 fixed; m6 33>24,39 fixed; m7 31,1,43,13>21,5; m8 "
          "1,21,53,47>17,50,26 f2,0,1; m9 32,46,3>31,5,18; m10 3,19,7,53>15,8; m11 51,20>46,52,10 f0,1,1; m12 "
          "58,27,37,5>36 =2,1,1,3; m13 30,40,31,54>21; m14 21>26 fixed; m15 42,25>8 =1,1; m16 58,46,53,17>32; m17 "
          "50,12,13>38,5 f0,1; m18 57,9,34>54,47 f1,1; m19 30>2 fixed; m20 54,8,23,46>30; m21 27,12,51>1,48 f0,0; "
          "m22 40,14,30>37; m23 38>22,6 fixed; m24 0,44>50,26,53; m25 2,21>37; m26 48,44,23>39; m27 "
          "4,37,2,11>24,33,53 f2,1,1; m28 1,41,24,3>37; m29 35>7 fixed; m30 42>25,22 fixed; m31 37>45,49 fixed; "
          "m32 5,51,50,11>28; m33 56,52,15>2,29,54; m34 22,37>32; m35 48,4,33,6>41,26,0 =0,2,2,1; m36 "
          "34,48,42>1,15,16; m37 27>39 fixed; m38 38>42,3 fixed; m39 38,22,12,0>9,52,1; m40 58>23,20 fixed; m41 "
          "11>46 fixed; m42 7,17,33>23,54,6; m43 4>16 fixed; m44 12,1>47,19,9 f1,0,1; m45 42>5 fixed; m46 3>16 "
          "fixed; m47 11,10,32>27,42,19 f0,1,2; m48 51,8,47,7>48,27,10; m49 10>8 fixed; m50 32>7 fixed; m51 46>25 "
          "fixed; m52 12>2 fixed; m53 33>18 fixed; s0 15,48; s1 18,8; s2 0,42; s3 46,7; s4 28,7; s5 6,14; s6 "
          "43,19; s7 28,27; s8 12,20; s9 42,15; s10 15,3; s11 2,25; s12 9,6; s13 28,33; s14 56,10; s15 36,14; s16 "
          "28,30; s17 42,24; s18 53,58; net iosrc 8>49 lock m1 lock m9 lock m10 iosrc 22>27,30 lock m4 lock m23 "
          "lock m30 lock m34 lock m39 lock m47 iosrc 7>14,52,56 lock m42 lock m49 lock s2 lock s5; net iosrc "
          "25>17,32 lock m30 lock m42 lock m47 lock m48 lock m49; net iosrc 57>15,41 lock m18 lock m35 lock m42 "
          "iosrc 51>0,16 lock m20 lock m21 lock m22 lock m36 iosrc 2>19,36 lock m4 lock m10 lock m12 lock m25 lock "
          "m33 lock m51; net iosrc 18>5,46 lock m9 lock m22 lock m49";
    // Two nets each locked to a mux of its own in front of one wire both must pass (refused as its overuse, where older
    // commits took 0.6-1.4 s and the run ended at its bound); two nets whose only way is one select field of the
    // capacity-2 mux m208 with two values (likewise); and a set with a lock collision on m11 beside a net that has no
    // route even alone, which is named first, as older commits named it.
    const std::string lockedPair
        = "wires 219; m0 9,34,187>68 f0; m1 193,159,143,150>131,14 =1,1,3,0 f0,1; m2 179,88>85 f0; m3 "
          "204,216,189>106,127 f0,1; m4 95,144,109,6>163 f0; m5 204,143>144 f0; m6 156>179,62 fixed; m7 "
          "167,19,175>10,101 f0,1; m8 27,3>101,175 f0,1; m9 39,40,71>95,125,164 f0,2,2; m10 63,24,201,84>132,139,192 "
          "f0,1,2; m11 64,148,198,204>145,28,187 f0,1,2; m12 172,85,15,19>162,178,18 =1,0,3,3 f0,1,2; m13 "
          "73,13>157,205,84 f1,1,0; m14 89,134,124>10,136,143 =1,0,2 f1,0,2; m15 150,116>198 f0; m16 "
          "201,163,202,67>97 f0; m17 125,145,68,48>158,80,21 f0,1,2; m18 40,185,104>124,132 f0,1; m19 135>199,144 "
          "fixed; m20 21,189>78,25 f0,0; m21 52,102,109,152>184,215 f0,1; m22 175,0>77,167 f0,1; m23 "
          "63,126,175>102,19,57 f0,1,2; m24 75>87,126 fixed; m25 143>206,71 fixed; m26 116>157,102 fixed; m27 "
          "211,168,82,122>30,41,114 =1,2,1,2 f0,1,2; m28 24,214,92,151>95,21,52 f1,1,1; m29 15,124,70>143,85,163 "
          "=2,1,2 f1,0,2; m30 32,52,45>197,191 =2,0,0 f1,1; m31 94>59,173 fixed; m32 181,207,145>112,187,118 f0,1,2; "
          "m33 20>140,214 fixed; m34 57,52,35,208>82,74,8 f1,0,1; m35 38>2 fixed; m36 9,107,193>53,81,142 f2,1,1; m37 "
          "14,23,127,145>4,64 f0,1; m38 95,132>195,4 f1,0; m39 197>169,3 fixed; m40 212,192>20 f0; m41 73,99,19>43,45 "
          "f0,1; m42 105,66,198>114,203 f0,1; m43 8,68,179>194,145 f0,1; m44 75,71,50>141 f0; m45 36,211,110>178 f0; "
          "m46 200,30>120,112,39 f0,1,2; m47 152,4,71,95>112,102,59 f0,1,2; m48 75,2,37,156>94,180,128 =3,2,2,0 "
          "f0,1,2; m49 29,179,24,82>153,197 f0,0; m50 215,166,66>39 f0; m51 106,19>4,206 f1,0; m52 35,101>133 f0; m53 "
          "54,3,65,150>21,11,165 f0,1,2; m54 163>85 fixed; m55 130>144 fixed; m56 197,3>98,157 f0,1; m57 "
          "139,49>127,97 f0,1; m58 144,7,134,138>23,73,90 f0,1,2; m59 183,199,190>96 f0; m60 "
          "53,134,113,109>177,105,73 f0,1,2; m61 189,17>136,34,60 f0,1,2; m62 13,110,187>101,15,45 f2,1,0; m63 "
          "135,191,176>183,76,126 f2,0,1; m64 114,10,216,23>96 f0; m65 206,167,152>188,12,166 f0,1,2; m66 "
          "211,113,188>210,116,192 f0,1,2; m67 204,87>177 f0; m68 88,121,40>52 f0; m69 30,178,76>40,136,107 =1,1,1 "
          "f0,1,2; m70 4,111,209,100>60 f0; m71 47,174>63 f0; m72 173,142>84 f0; m73 147,204,152,24>34,52,138 f0,1,2; "
          "m74 156,135>148,130,86 f0,1,2; m75 155,91,43>191,156 f0,1; m76 193,118,188>110,200 f0,1; m77 105>156,58 "
          "fixed; m78 118>151,37 fixed; m79 93,84,46>136 f0; m80 109,108>93 f0; m81 113>95 fixed; m82 "
          "148,106>178,75,134 f2,0,2; m83 207,8>86 f0; m84 111,154>83 =1,0 f0; m85 44,0,179,158>25 f0; m86 "
          "26,194>193,201 f0,1; m87 77,109>193,186 =1,1 f0,1; m88 66,117,187>127 f0; m89 29>95 fixed; m90 "
          "28,94,175,7>137,79 f0,1; m91 150>48 fixed; m92 125,210>0,112 f0,1; m93 148,12,103>93 f0; m94 94>25,179 "
          "fixed; m95 47,38>172,165 f0,1; m96 198,16>169,189 f0,1; m97 153,113,26>181,38 f0,1; m98 144>171,59 fixed; "
          "m99 163,104,126>61,5 f1,0; m100 103,213,90,25>8,64,154 f2,1,0; m101 75,90,105>104,39 =2,2,0 f0,0; m102 "
          "24,211,157,153>108,193 f0,1; m103 2,202>37,178,7 f2,2,1; m104 147,138>215 =0,0 f0; m105 129,142>35,15 "
          "f0,1; m106 156,62,61,144>161 f0; m107 81,100,3>67,124 f0,1; m108 172,216>135,184,35 f0,0,0; m109 "
          "155,193,86,91>144 =1,3,1,3 f0; m110 167,170>156,90,210 f0,1,2; m111 89,180,30,5>19 f0; m112 119,167>187 "
          "f0; m113 70,65,74>119,136 =2,2,1 f0,1; m114 56,30,130,139>27,215 f0,1; m115 60,202>103 f0; m116 "
          "109,64>31,144 f0,1; m117 150>89 fixed; m118 117,119,100,78>134 f0; m119 17,65,29>2 f0; m120 "
          "42,208>122,190,115 f0,1,2; m121 208,206,202,2>197,60 f0,1; m122 214,93>79,29 f0,1; m123 "
          "15,117,125,131>121,208,132 f0,1,2; m124 46,144>156 f0; m125 64>119 fixed; m126 49,50,103,104>79 f0; m127 "
          "144,83,122>140,133 f0,1; m128 12,215,40,120>152 =3,0,1,1 f0; m129 179,74>135 f0; m130 54,125,30>136,131,26 "
          "f0,0,1; m131 165,208,106>83 f0; m132 72>45 fixed; m133 34,122,119,210>68 f0; m134 181>71 fixed; m135 "
          "63,117,39,140>139 f0; m136 15,126,104,66>29,91 f0,1; m137 25,118,61,36>77,86,176 f1,2,0; m138 102,177>156 "
          "f0; m139 53,136,41>190,143 =2,2,0 f0,1; m140 23>193,47 fixed; m141 61,95,56>97 f0; m142 165,207>123,198 "
          "f0,1; m143 17,7,120>32,13 =0,2,1 f1,0; m144 110,21>96 =1,0 f0; m145 140,24,14>150,98 f0,1; m146 "
          "7,75,25>191 f0; m147 103,34>192 f0; m148 15,11,211>181,27,209 =0,1,2 f1,1,2; m149 157,169,59,14>170,149 "
          "f0,0; m150 60,154,142>95 f0; m151 114,153,158,184>43 =0,1,1,0 f0; m152 173,172,81,67>167,82 =3,3,1,0 f0,1; "
          "m153 195,23,108,7>134 =2,1,3,0 f0; m154 12>207,90 fixed; m155 173,75,95>15,73,12 f0,1,2; m156 "
          "155,18,136>112 f0; m157 53,141,55>78,175 f0,0; m158 181,168,17>103,158 f0,0; m159 198>208,134 fixed; m160 "
          "209,101,94,125>163 f0; m161 84,49,99>154,95,86 f0,1,2; m162 27>67 fixed; m163 139,101,201,165>8,76 f0,1; "
          "m164 182,162>159,42 f0,1; m165 28,42,32,16>166,196 f0,1; m166 170,157,104,120>35 f0; m167 "
          "121,202>196,9,154 f0,2,1; m168 172,21>143 f0; m169 125,207,61,185>38,209,116 f0,1,2; m170 "
          "127,42,100>57,50,5 f0,1,2; m171 42,50,113>180,149,173 f0,1,2; m172 102,32,34>175,150,88 f1,0,0; m173 "
          "46,56,192>42,158 f0,1; m174 188>92 fixed; m175 108,132>199 f0; m176 173,6,22>77,197 f0,1; m177 "
          "27,196,104,8>138,120 f0,1; m178 102,48,143,144>118,147,9 f0,1,2; m179 8,28,134>41,99 f0,1; m180 "
          "59,105,207>122,202,107 =1,2,1 f0,1,2; m181 39,209,71>92,156 f0,1; m182 132,163,206,188>176,194 f0,1; m183 "
          "162,97,94>11,2 f0,1; m184 150>217; m185 217>85; m186 139>217; m187 217>154; m188 162>218; m189 218>101; "
          "m190 37>218; m191 218>2; s0 21,95; s1 166,128; s2 174,160; s3 177,20; s4 79,199; s5 189,190; s6 94,54; s7 "
          "74,151; s8 171,66; s9 88,191; s10 87,47; s11 179,204; s12 189,151; s13 80,124; s14 165,78; s15 26,79; s16 "
          "210,113; s17 198,84; s18 104,212; s19 152,49; s20 144,104; s21 58,198; s22 22,26; s23 184,181; s24 128,7; "
          "s25 12,173; s26 69,57; s27 62,84; s28 131,137; s29 125,38; s30 131,86; s31 201,126; s32 199,140; s33 "
          "204,0; s34 77,104; s35 192,177; s36 11,53; s37 195,205; net src 162>101 lock m188; net iosrc 84>10 lock "
          "m14; net src 74>133 lock m34; net iosrc 37>2 lock m190; net src 90>24 lock m18; net iosrc 194>82 lock "
          "m152; net iosrc 156>153; net iosrc 148>53,128 lock m93; net src 126>88 lock s9; net src 5>125; net src "
          "173>158; net src 105>198; net src 159>3,9 lock m123; net src 122>46,145 lock m120; net iosrc 114>140; net "
          "src 47>54,80; net iosrc 192>195 lock m50; net src 206>113; net src 116>21 lock m174; net src 202>210; net "
          "src 150>85 lock m184; net src 187>27,181 lock m148; net iosrc 72>45; net src 184>28,97; net src 70>151; "
          "net iosrc 209>120; net src 34>109 lock m73; net src 177>174 lock m67; net src 139>154 lock m161; net src "
          "169>16,216; net src 203>29; net iosrc 200>118 lock m76";
    const std::string fieldPair
        = "wires 224; m0 147,114,213>28 f0; m1 76,16,189>159,208 f0,1; m2 185>142 fixed; m3 199,61,177>162,33 f1,1; "
          "m4 68,67,94>151,163 f0,1; m5 142,0,214,149>188 f0; m6 113,80,163>117 f0; m7 143,137>152 f0; m8 "
          "77,83,202,159>208 f0; m9 31,94>209,142 f0,1; m10 96,33,160,154>91,209,26 f2,2,1; m11 48>63,109 fixed; m12 "
          "189,31,116,177>84 f0; m13 29,24>161,50,132 =1,0 f1,0,2; m14 0,168,169>215,200 f0,1; m15 112>84,189 fixed; "
          "m16 48,19>95,107,60 f0,0,2; m17 36,84,63,106>212,1 f0,1; m18 101,214,76>208,98 f0,0; m19 "
          "135,97,44,184>197,160,164 f2,1,1; m20 198,134>3,61,78 f1,0,1; m21 121,153,188,186>30,13 f0,1; m22 "
          "97,79,57>160,25 =0,0,2 f0,1; m23 117,142,65>37,190 f1,1; m24 149,58,150,196>46 f0; m25 29>113,214 fixed; "
          "m26 86,34>24,210 f0,1; m27 63,158>166 =0,0 f0; m28 147,20,52,138>119,68 f1,0; m29 4,12>80 f0; m30 "
          "28,124,168>201,92,30 f0,1,2; m31 40,103,188,126>214,113 f0,1; m32 166,77,136>58,64,79 f0,1,2; m33 "
          "54,103,147>24 f0; m34 104>37 fixed; m35 80,215,141>200 f0; m36 60,206,43>31 f0; m37 10,66,110,194>182 f0; "
          "m38 39,199,147>125,197 f1,1; m39 144,197>78,172 f0,1; m40 126,124>74 f0; m41 67,118>91,200 f0,1; m42 "
          "175,144,197,166>120 f0; m43 102,141>35 f0; m44 45,7,140>4,111,103 f0,1,1; m45 206>54 fixed; m46 "
          "156,161,53>11,212,86 =1,1,1 f2,1,0; m47 169,21>84 f0; m48 30,127,31,113>14 f0; m49 144>115 fixed; m50 "
          "204,41,102>63,46,64 f0,1,2; m51 146,190,15,141>90,136 f0,1; m52 100,42>37,83 f0,1; m53 18,75>135,154,201 "
          "f2,0,1; m54 135,183,31>187,41,212 f0,2,1; m55 109,110,146,131>41,97 f1,0; m56 211,18,51>46 f0; m57 "
          "30,144>166,190,168 f0,1,2; m58 29,90,163,98>140,205 f0,1; m59 152,200,96>35 =2,1,2 f0; m60 210>36,63 "
          "fixed; m61 61,23,149>71,192 =0,0,2 f1,1; m62 72>154,119 fixed; m63 70,170,115,210>202,205 f0,1; m64 "
          "114,178,52,12>211,175,85 f2,2,1; m65 196,142,212>5,92 f1,1; m66 37,128>194,104,174 =0,0 f0,1,2; m67 "
          "15,141,61>106 f0; m68 111,212>146 f0; m69 14,95,182,26>31,127 f0,1; m70 160,214,179,1>41 f0; m71 "
          "12,123,63,168>17 f0; m72 179,121>2,116,68 f2,2,2; m73 106>110,167 fixed; m74 134,4>91 f0; m75 "
          "107,17,21,22>8 f0; m76 13,65,34>18 f0; m77 130,161>185 =1,1 f0; m78 3,54,115,23>191,146,95 f0,1,2; m79 "
          "141,206,145>99 f0; m80 186,126,89>133 f0; m81 137,54,114,214>103,19,36 f0,1,2; m82 186,63,6>85,146,105 "
          "f0,1,2; m83 8,32,77>184,193 f0,1; m84 105,121>75,80,198 f0,1,0; m85 55>142 fixed; m86 "
          "110,201,180,190>109,85 f1,1; m87 54,117>171,168 f0,1; m88 150,130,77>127,60 f0,1; m89 97>4 fixed; m90 "
          "109,39,171,200>97,123 f0,0; m91 147,98>195,70 =0,0 f1,0; m92 81,5,48>201,7 f0,1; m93 23,141,56>18,205,72 "
          "f0,1,2; m94 153>89 fixed; m95 113,2,175>129 f0; m96 0,88,8,19>142 f0; m97 18,124,204,4>35,131,148 f0,1,2; "
          "m98 57,146>19,104 f1,0; m99 149,89,3,205>194,208 f0,1; m100 136,101,33,168>64,59 f0,1; m101 2,1>188,10 "
          "=1,1 f1,0; m102 162,169>29,121,207 f2,2,2; m103 59,29,58,113>22,169 =0,0,2,1 f0,0; m104 116>72,113 fixed; "
          "m105 49,73,106,45>17,194,210 f0,1,2; m106 155,215,105,92>70 f0; m107 15,34,153,163>113,215,140 f0,1,2; "
          "m108 145>211 fixed; m109 69,162>91 f0; m110 71,38>114,164 f0,1; m111 83,74,9,53>148,123,34 f1,0,1; m112 "
          "136,43>119,20,99 =0,0 f2,2,1; m113 56,85,180>165 f0; m114 143,94,180>0,156,52 f0,1,2; m115 "
          "183,214,119,191>52,158,5 f0,1,2; m116 157,162,184,213>149,53,25 f0,2,2; m117 82,112,58>136,142,21 =0,2,1 "
          "f0,1,2; m118 124,73,45>49 =1,1,1 f0; m119 130,4,95>165 f0; m120 107,84,80,15>100,215,93 f0,1,2; m121 "
          "100,64>69,104 f0,1; m122 163,158>103,62,169 f0,1,2; m123 188,183>68 f0; m124 174,185,146,180>81,73 f0,1; "
          "m125 126,127,199,164>141,168,19 f0,1,2; m126 171,214,159,150>209,207,10 f0,0,2; m127 106,119>10,165,188 "
          "f0,1,2; m128 5,97,4>61,152 f0,1; m129 212,35,119>213 f0; m130 117,78>48,184 f0,1; m131 "
          "88,205,140>181,161,84 f2,1,0; m132 106,161,91>147 f0; m133 177,167,98>78,194 f0,1; m134 170,151,28>176 f0; "
          "m135 155,36,52,17>100,215 f1,0; m136 43,161,31>155,8,197 f1,0,2; m137 117,128,7>144,24,167 f0,1,2; m138 "
          "148,45,47,38>181,106,179 f0,2,1; m139 127,80,207>191,205,65 f0,1,2; m140 131,89,125>95 f0; m141 "
          "6,74,14>102,150 f0,1; m142 8,161,32,47>143,185 =0,1,2,0 f1,0; m143 2,156>13,65,52 f0,1,2; m144 39,28>215 "
          "f0; m145 97,194,56>49,21,184 f0,1,2; m146 190,136,50,215>6 f0; m147 71,50,160>69,159 f1,1; m148 "
          "22,95>143,2,11 f0,1,2; m149 173,95,25>207,82 f1,1; m150 66,167,54>156,15,125 f0,1,2; m151 "
          "137,162,181>78,132 f0,1; m152 182>177 fixed; m153 8,119>5,176,6 f0,2,1; m154 15,18,204>51,134 f0,1; m155 "
          "174,6>137,49,183 f0,1,2; m156 80,1>6 f0; m157 91>44 fixed; m158 182,111>125,17,82 =1,0 f0,1,2; m159 "
          "78,46>47,101 f0,1; m160 99,45,77>214,2,109 f0,1,2; m161 6>171 fixed; m162 109>214,173 fixed; m163 "
          "34,128,197,17>101,92,103 f2,0,0; m164 144,87,29,12>175,189 f0,1; m165 124,82,213>33 f0; m166 "
          "70,87,126>122,50,82 f0,1,2; m167 70,197,85,73>137 f0; m168 75,70,206,168>140,66,162 f0,1,2; m169 "
          "156,19>132 f0; m170 21,78>194,58,212 f0,1,2; m171 117,204>150,95,84 f0,1,2; m172 58>121 fixed; m173 "
          "148,63,48>106 f0; m174 170,106,105>48,186,101 f0,1,2; m175 96,69>17,152 f1,0; m176 108>164 fixed; m177 "
          "200,102>203 f0; m178 163>170 fixed; m179 129,25,69>133,26,105 f2,1,2; m180 45,42,172>34,30 f0,1; m181 "
          "100>201,53 fixed; m182 71,164>191,181 f0,1; m183 6,156,131>181,13,142 f0,1,2; m184 175,50,55,33>65 f0; "
          "m185 33>82,47 fixed; m186 101,209,34,214>168,144 f0,1; m187 153,163,147>91,88 =2,2,0 f1,1; m188 "
          "121,149,102>72,69 f0,1; m189 40,160,156>73 f0; m190 7,14,88>158,82,193 f0,1,2; m191 192,168>86 f0; m192 "
          "177>34,2 fixed; m193 130,71,62,215>5,3 f0,1; m194 148,36,90>91,12,30 f0,2,2; m195 180>14,200 fixed; m196 "
          "139,158>204,89 =0,0 f0,1; m197 1,52,137>196 f0; m198 70>166,206 fixed; m199 137,29>56 f0; m200 "
          "72,47>209,123 =0,1 f0,0; m201 18,105>33,178 =0,1 f0,0; m202 73,202>79,122 =0,1 f0,0; m203 153,159>197,12 "
          "=0,1 f0,0; m204 158,2>95,167 =0,1 f0,0; m205 157,113>114,48 =0,1 f0,0; m206 24,28>34,213 =0,1 f0,0; m207 "
          "176,195>67,125 =0,1 f0,0; m208 216,217>218,219 =1,2 f0,0 c2; m209 220,221>222,223 =1,1 f0,0 c2; s0 "
          "141,180; net src 188>88; net src 157>114; net src 69>84,155; net src 216>218; net src 60>143,187; net "
          "iosrc 195>125; net iosrc 196>7; net iosrc 133>25,186; net iosrc 15>3,68; net iosrc 105>178; net src "
          "181>21; net iosrc 136>32; net iosrc 47>123; net iosrc 83>52,91; net src 2>167; net src 115>80,166; net "
          "iosrc 36>42,54; net src 132>215; net src 24>34; net iosrc 0>81,124; net iosrc 220>222; net iosrc 153>197; "
          "net src 159>12; net src 113>48; net src 73>79; net iosrc 72>209; net iosrc 94>212; net src 158>95; net src "
          "221>223; net src 101>43,127; net iosrc 78>120; net src 18>33; net src 162>56; net src 202>122; net src "
          "28>213; net src 217>219; net src 190>41; net src 176>67";
    const std::string netWithoutRoute
        = "wires 32; m0 0>8 fixed; m1 4>9 fixed; m2 1,5>10,11 f0,1; m3 2,6>12,13 =1,0 f0,0; m4 3,7>14,15 =1,0 f0,0; "
          "m5 8,12>16 f0; m6 8,12>17 f0; m7 9,13>18 f0; m8 9,13>19 f0; m9 10,14>20 f0; m10 10,14>21 f0; m11 11,15>22 "
          "f0; m12 11,15>23 f0; m13 16,20>24 f0; m14 16,20>25 f0; m15 17,21>26 f0; m16 17,21>27 f0; m17 18,22>28 f0; "
          "m18 18,22>29 f0; m19 19,23>30,31 f0,1; s0 22,29; net src 7>28 lock m4 lock m11; net src 0>30; net src "
          "2>27,31; net src 5>29 lock m11 lock m18; net iosrc 6>24,25 lock m3 lock m5 lock m14";
    const std::string tangled = "wires 65; m0 2>0,3,4; m1 5,7>2,6; m2 8>5,9; m3 8>10; m4 10>11 fixed; m5 11,15>14; m6 "
                                "12,13>14,16 =0,1; m7 4>10,9 fixed; m8 6>7,11 fixed; m9 20,5>13,19,18 f1,0,1; m10 "
                                "11,18>12,4; m11 18,24>12,20,3 f1,1,0; m12 17,4>2,7; m13 14,6,1,13>0,9,15 =1,2,1,2; "
                                "m14 24,2>31; m15 12,6,20>8,10,19; m16 36,7,13>17 =1,1,1; m17 20,36>0,3 fixed; m18 "
                                "5,38,37>21,8,19 f2,2,0; m19 18,41,32,34>33 =0,1,1,0; m20 3,33,27>35,20 f2,0; m21 "
                                "44,40,18,46>35; m22 30,1,8>2; m23 34,20,13,48>43,46,10 f2,1,0; m24 45>42,27 fixed; "
                                "m25 46>7 fixed; m26 43,38>18,4; m27 9,43>40,37 fixed; m28 2,9>47 fixed; m29 "
                                "28,42,37>25; m30 61,34,57,54>40,33,35; s0 0,11; s1 11,12; s2 13,1; s3 29,64; s4 "
                                "13,51; s5 59,53; s6 60,28";
    const struct
    {
        std::string shape;
        const char *message;
    } cases[] = {
        { "wires 25; m0 15,20>12,7 fixed; m1 22,20,10>5 =0,1,0; m2 17,15,9,21>11,5,0; m3 14>13 fixed; m4 13>16 fixed; "
          "m5 21,15,6>7,12,22; m6 17,4>16,3 fixed; m7 22,18,19,7>14; m8 11>3,4 fixed; m9 5,0,23,6>11; m10 "
          "12,0,17,9>16 =1,1,1,2; m11 5>8,23 fixed; m12 10,1>6; m13 15,24,7,22>14,19,13 f1,1,1; m14 19,13,8>5,3; m15 "
          "24,17,15,20>21,10 f2,1; m16 16,13,10,17>6,1,11 f1,1,1; m17 21,18,24,9>0,16,14 f0,0,2; m18 1,17>9 fixed; "
          "m19 14>4 fixed; s0 23,10; s1 11,15; s2 15,21; s3 24,1; s4 7,22; s5 18,19; s6 18,4; net iosrc 18>17,13 lock "
          "m19 iosrc 0>18,13 iosrc 1>3,24; net src 14>21",
          "Resources 'm13, m5, w14, w21, w22' are overused between nets 'dst[13].i[0], src[3].o[0]'" },
        { "wires 29; m0 6>17 fixed; m1 24,6>22,2 f1,0; m2 7,19,11>20,4,1; m3 8,22,11,3>9,0,14; m4 16,15>5,11,28 "
          "f0,1,1; m5 17,13>23,10,3; m6 18,4>21,6,11; m7 11>1 fixed; m8 23>10 fixed; m9 9,1,27,6>7; m10 21>20 fixed; "
          "m11 19>11 fixed; m12 12,15>10; m13 0,24,10>22,28; m14 7>21,24 fixed; m15 5,1,13,16>28,27,18; m16 "
          "12,20,27>13; m17 9,14,18,12>16,26; m18 7>9,20 fixed; m19 21,8,26>17,11,5 f1,2,2; m20 6,15,14,2>4,3; m21 "
          "24,7,0,14>17,8,1 =1,1,0,0 f2,2,0; m22 2>1,12 fixed; m23 10>16 fixed; s0 24,25; s1 15,11; s2 23,14; s3 9,7; "
          "s4 28,7; s5 4,17; s6 25,10; s7 15,16; net iosrc 15>12,16 lock m23 lock m0 lock s6",
          "Success!" },
        { tangled + "; net iosrc 0>1 lock m4 lock m6", "Success!" },
        { tangled + "; net src 50>1 iosrc 0>1 lock m4 lock m6", "Cannot route net 'src[0].o[0]'" },
        { tangled + "; net iosrc 0>1 lock m4 lock m6 src 50>1", "Cannot route net 'src[1].o[0]'" },
        { manySmallNets, "Success!" },
        { manySmallNetsLeftClashing, "Success!" },
        { netOfThreeWithoutRouting, "Cannot route net 'dst[26].i[0]'" },
        { fourLockedNetsWithoutRouting,
          "Resources 'm10, m22, m30, m4, m42, m47, m49, m9' are overused between nets 'dst[0].i[0], dst[14].i[0], "
          "dst[15].i[0], dst[17].i[0], dst[19].i[0], dst[27].i[0], dst[46].i[0], dst[49].i[0]'" },
        { lockedPair, "Resources 'w218' are overused between nets 'dst[2].i[0], src[0].o[0]'" },
        { fieldPair, "Resources 'm208' are overused between nets 'src[35].o[0], src[3].o[0]'" },
        { netWithoutRoute, "Cannot route net 'src[1].o[0]'" },
    };
    for (const auto &c : cases) {
        FamilyTally tally;
        const KvRouteShape shape = KvRouteShape::fromText(c.shape);
        ASSERT_EQ(shape.text(), c.shape);
        holdChipToTheRules(shape, tally, "fixture");
        const KvRouteFamilyChip chip(shape);
        EXPECT_EQ(chip.route().message.toStdString(), c.message) << c.shape;
    }
}

// A search in the negotiation's first rounds that could take the run's bound is cut short there, and the first look
// at the set's formula, made only where those rounds do not decide the set, refutes it: the net of three connections
// without a routing is refused, named, within half the default bound.
TEST(KvRouteFamilies, ASearchThatCouldTakeTheRunLeavesTheSetToTheFirstLook)
{
    const KvRouteFamilyChip chip(KvRouteShape::fromText(netOfThreeWithoutRouting));
    KvRouterOptions options;
    options.maxRunWorkUnits = KvRouterOptions::defaultMaxRunWorkUnits / 2;
    EXPECT_EQ(chip.route(options).message.toStdString(), "Cannot route net 'dst[26].i[0]'");
}

// A net comes to the same whatever the order of its connections: routed, refused, overused or left at the bound;
// a refusal names the first connection, in the order given, that has no route.
TEST(KvRouteFamilies, TheOrderOfANetsConnectionsDecidesNothing)
{
    KvTangledMuxFamily draws(5);
    int permuted = 0;
    for (int n = 0; n < 40; ++n) {
        const KvRouteShape shape = draws.draw(20, false);
        const KvRouteShape::Net &net = shape.nets.front();
        if (net.size() < 2)
            continue;
        ++permuted;
        std::vector<std::size_t> order(net.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::string first;
        do {
            KvRouteShape reordered = shape;
            for (std::size_t i = 0; i < order.size(); ++i)
                reordered.nets.front()[i] = net[order[i]];
            SCOPED_TRACE(reordered.text());
            const KvRouteFamilyChip chip(reordered);
            const std::string outcome = outcomeOf(chip.route(), chip);
            if (first.empty())
                first = outcome;
            EXPECT_EQ(outcome, first);
        } while (std::next_permutation(order.begin(), order.end()));
    }
    EXPECT_GT(permuted, 10);
}
