#include "KvCompleteRouteReference.h"
#include "KvFitterTestSupport.h"
#include "KvRouteFamilies.h"
#include "KvTangledMuxFamily.h"
#include "toolkit/fitter/router/KvCongestion.h"
#include "toolkit/fitter/router/KvConnectionSearch.h"
#include "toolkit/fitter/router/KvMuxSelectCheck.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRefusalText.h"
#include "toolkit/fitter/router/KvRouteCheck.h"
#include "toolkit/fitter/router/KvRouteSatSearch.h"
#include "toolkit/fitter/router/KvRouteSetSatSearch.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRouter.h"

#include <QRegularExpression>

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <random>
#include <set>

using namespace orvia::test;
using namespace orvia::config_toolkit::fitter::router;
using orvia::config_toolkit::fitter::fitlib::KvFitChipPort;

// Named apart from the other route tests' helpers, which a unity build compiles beside these.
namespace kv_route_set_test {

// What the router's answer comes to, whatever its text names.
std::string decisionOf(const KvRoutingResult &result)
{
    if (result.status == 0)
        return "routed";
    if (result.message.contains(QLatin1String("bound of")))
        return "bound";
    if (result.message.contains(QLatin1String("are overused between")))
        return "overused";
    return "refused";
}

// Why the routes of a routed set are not a routing: a connection without a route, a route the route check refuses or
// that ends off its ports, routes that ask a select field for two values, or a cost owner serving more nets than its
// capacity; empty when they are one.
std::string routingProblem(const KvRoutingResult &result, const KvRouteFamilyChip &chip)
{
    for (const KvRoutingNet &net : chip.nets) {
        for (const KvRoutingConnection &connection : net) {
            const auto route = result.routes.find(&connection);
            if (route == result.routes.end())
                return "a connection without a route";
            const KvRouteRequest request
                = KvConnectionSearch::connectionRequest(*chip.graph, connection, KvMuxSelection(), 0);
            std::vector<KvRoutingNode *> targets = request.required;
            targets.insert(targets.end(), request.ports.begin(), request.ports.end());
            if (!KvRouteCheck::isLegal(*chip.graph, route->second, request.direction, targets, request.filter)
                || !KvRouteCheck::branchesEndAt(route->second, request.ports))
                return "the route check refuses a route";
        }
    }
    std::vector<const KvRoutingNet *> nets;
    for (const KvRoutingNet &net : chip.nets)
        nets.push_back(&net);
    if (!KvMuxSelectCheck::findSetClashes(nets, result.routes).empty())
        return "a select field is asked for two values";
    return chip.overusedOwner(result);
}

// The shape's chip is routed, every route legal.
void expectRoutedLegally(const KvRouteShape &shape)
{
    SCOPED_TRACE(shape.text());
    const KvRouteFamilyChip chip(shape);
    const KvRoutingResult result = chip.route();
    EXPECT_EQ(result.message, QStringLiteral("Success!"));
    EXPECT_EQ(routingProblem(result, chip), "");
}

// The complete reference finds a routing of the small chip's nets exactly where it is said to have one, and the router
// routes the nets legally there and refuses them for their overuse elsewhere.
void expectReferenceAndRouterSay(const KvRouteFamilyChip &chip, bool routable)
{
    const KvCompleteRouteReference reference(*chip.graph, 200000, &chip.muxTable);
    bool complete = true;
    EXPECT_EQ(reference.routableTogether(chip.nets, complete), routable);
    EXPECT_TRUE(complete);
    const KvRoutingResult result = chip.route();
    EXPECT_EQ(decisionOf(result), routable ? "routed" : "overused") << result.message.toStdString();
    if (routable) {
        EXPECT_EQ(routingProblem(result, chip), "");
    } else {
        static const QRegularExpression named(QStringLiteral("^Resources '[^']+' are overused between nets '[^']+'$"));
        EXPECT_TRUE(named.match(result.message).hasMatch()) << result.message.toStdString();
    }
}

// The set's formula decided with far more work than the router's bound, as the yardstick of the set families.
KvRouteSetSatSearch::Result decideWithin(const KvRouteFamilyChip &chip, std::uint64_t maxWork)
{
    std::vector<const KvRoutingNet *> nets;
    std::vector<std::vector<KvRouteRequest>> requests;
    for (const KvRoutingNet &net : chip.nets) {
        nets.push_back(&net);
        requests.emplace_back();
        for (const KvRoutingConnection &connection : net)
            requests.back().push_back(
                KvConnectionSearch::connectionRequest(*chip.graph, connection, KvMuxSelection(), 0));
    }
    const KvRoutes noGuesses;
    KvRouteSetSatSearch search(*chip.graph, nets, requests, noGuesses, KvSatFormula::Aim::Decide);
    return search.decide(maxWork);
}

KvSearchOutcome decideAmply(const KvRouteFamilyChip &chip)
{
    return decideWithin(chip, 2000000000).outcome;
}

// The shape that draw makes at the index from the seed, each draw taking the families' generator on.
template<typename Draw> KvRouteShape drawnAt(unsigned seed, int index, Draw draw)
{
    KvRouteFamilies draws(seed);
    KvRouteShape shape;
    for (int n = 0; n <= index; ++n)
        shape = draw(draws);
    return shape;
}

// The set of many targets drawn at the index from the seed.
KvRouteShape manyTargetSetDrawn(unsigned seed, int index)
{
    return drawnAt(seed, index, [](KvRouteFamilies &draws) { return draws.manyTargetSet(); });
}

// The net on a selecting grid, about a third of its connections locked on a route of theirs, drawn at the index from
// the seed.
KvRouteShape lockedGridNetDrawn(unsigned seed, KvRouteFamilies::GridSize size, int index)
{
    return drawnAt(seed, index, [size](KvRouteFamilies &draws) {
        KvRouteShape shape = draws.selectingGridOf(size, false);
        draws.lockOnRandomRoutes(shape, 33);
        return shape;
    });
}

// A set routable, but not by the negotiation, whose formula as a whole is long to decide.
KvRouteShape longToDecide()
{
    return manyTargetSetDrawn(31337, 15);
}

// The shape with the one net alone.
KvRouteShape shapeOfNet(KvRouteShape shape, std::size_t net)
{
    shape.nets = { shape.nets[net] };
    return shape;
}

// The shape with its nets, and each net's connections, in an order drawn from the seed.
KvRouteShape reordered(KvRouteShape shape, unsigned seed)
{
    std::mt19937 random(seed);
    std::shuffle(shape.nets.begin(), shape.nets.end(), random);
    for (KvRouteShape::Net &net : shape.nets)
        std::shuffle(net.begin(), net.end(), random);
    return shape;
}

// Every order of the shape's nets and of each net's connections.
std::vector<KvRouteShape> everyOrder(const KvRouteShape &shape)
{
    std::vector<KvRouteShape> orders { shape };
    for (std::size_t n = 0; n < shape.nets.size(); ++n) {
        std::vector<KvRouteShape> more;
        for (const KvRouteShape &order : orders) {
            KvRouteShape::Net connections = order.nets[n];
            std::sort(connections.begin(), connections.end(),
                      [](const auto &a, const auto &b) { return a.source < b.source; });
            do {
                KvRouteShape copy = order;
                copy.nets[n] = connections;
                more.push_back(copy);
            } while (std::next_permutation(connections.begin(), connections.end(),
                                           [](const auto &a, const auto &b) { return a.source < b.source; }));
        }
        orders = std::move(more);
    }
    std::vector<KvRouteShape> result;
    for (KvRouteShape order : orders) {
        std::vector<std::size_t> nets(order.nets.size());
        std::iota(nets.begin(), nets.end(), std::size_t(0));
        do {
            KvRouteShape copy = order;
            for (std::size_t i = 0; i < nets.size(); ++i)
                copy.nets[i] = order.nets[nets[i]];
            result.push_back(copy);
        } while (std::next_permutation(nets.begin(), nets.end()));
    }
    return result;
}

// The sets the issue of routing sets as a whole was shown with.
// A net of one connection on 27 muxes whose locks lie on no route between its ports: fixed m19 (13>17,12) and m23
// (32>16) are only entered from wires that m8 alone leads to, so that a tree through both would branch once more than
// its two ports allow.
const char *const lockOffEveryRoute
    = "wires 35; m0 10,7,32,25>21,31 =1,1,2,2; m1 8>26 fixed; m2 32,9,17>19,31; m3 19,4>26,3 f1,1; m4 26,25,12,4>11; "
      "m5 34,33,30>12,21,8 f0,0,0; m6 17,29,8,16>23,27,20; m7 17>33,25 fixed; m8 2,13,27,29>32,14 f1,0; "
      "m9 21,34>5,19,1 f2,0,2; m10 23,31>21; m11 11,2,24,26>22; m12 20,10,22>12; m13 2,19>34,25,30 f1,0,0; "
      "m14 0,8,22>23,24; m15 2>25,20 fixed; m16 22>14 fixed; m17 34,2,11,5>4,1,28 f2,2,0; m18 28,1,10,15>16 =1,0,3,0; "
      "m19 13>17,12 fixed; m20 17>11,9 fixed; m21 2,26,17>20,0,33 =0,0,2; m22 20,1,22>21,29,18 f2,2,1; m23 32>16 "
      "fixed; "
      "m24 33>7 fixed; m25 16>22 fixed; m26 34>12 fixed; s0 1,23; s1 34,6; s2 23,6; s3 6,12; s4 19,21; s5 7,21; "
      "s6 14,23; s7 7,6; s8 12,3; s9 21,4; net iosrc 12>13,14 lock m8 lock m12 lock m16 lock m19 lock m23 lock s2";
// Three nets on 27 muxes that have no routing together.
const char *const threeNetsWithoutRouting
    = "wires 27; m0 3>2 fixed; m1 7,0>6,19,23; m2 20,10>5,16,19 f0,2,1; m3 17,5,9,2>6,16; m4 8,14,16,26>1; "
      "m5 19>11,0 fixed; m6 12>4 fixed; m7 23,6,15,13>22,0,18; m8 4,17,12,3>24; m9 6,0>21 =1,0; m10 16>4 fixed; "
      "m11 12>1,17 fixed; m12 3>15,21 fixed; m13 21,19>24,25; m14 4,0,3>11,24,18 f2,0,0; m15 18,0,23>16,2,14 =1,1,1; "
      "m16 22,0>17,6,23 f2,0,2; m17 24,17,12,16>14; m18 16>7,15 fixed; m19 2,0,15,5>20,24,4; m20 19,3,16>14,20; "
      "m21 13>10 fixed; m22 23,12>6,8; m23 24>17 fixed; m24 20>12 fixed; m25 19>25 fixed; m26 22>10 fixed; s0 5,15; "
      "s1 1,10; s2 4,21; s3 3,14; s4 18,9; s5 5,1; s6 9,15; s7 2,19; s8 7,17; "
      "net iosrc 17>6,16,24 lock m3 lock m8 lock m11 lock m14 iosrc 1>5,19,20 lock m2 lock m4 lock m20 lock s5 "
      "iosrc 12>0 lock m8 lock m14; net iosrc 25>2,3,7 lock m1 lock m13 lock s7 iosrc 8>4,11 lock m6 lock m14 lock s4; "
      "net iosrc 9>18,22,26 lock m3 lock m4 lock m7 lock m15 lock m18 lock s4 iosrc 10>14,15,23 lock m2 lock m11 "
      "lock m15 lock m20 lock s0";
// Two nets of four and five targets on 48 muxes that have a routing, which the negotiation alone leaves overused.
const char *const twoNetsTheNegotiationOveruses
    = "wires 51; m0 0,39,16,44,23>38,41,40; m1 50,8,34,32,33>7,2 f1,1; m2 40>12 fixed; m3 22,46,18>30; "
      "m4 36,40>12,43; m5 14,7,32,30,0,47>6,1,10 =1,3,0,4,5,3; m6 22,3,19>39,35,43,17; m7 2,24,14,19,34,32>23,44,40; "
      "m8 44>7,29 fixed; m9 36>14,25 fixed; m10 6,3,43,1,35>16; m11 39,17,26,32>36,25,49,14 f1,1,3,0; m12 41>21 fixed; "
      "m13 8>16,35 fixed; m14 16,29,31,4,14,20>21,39,24,8 f1,2,3,1; m15 12>50 fixed; m16 7>46 fixed; m17 38,32>47,48; "
      "m18 39,40,2,36,41,19>25,32,12; m19 46>0 fixed; m20 36,0,15,37,35,32>42 =0,4,1,1,1,4; m21 36,48,3,49,8>21,7,12; "
      "m22 11,39,31,22,28>21,13,16 f2,2,2; m23 44,32,5,11>50,1 =3,2,2,0 f0,1; m24 42,44,7,6,9,1>39,2,3 f1,2,0; "
      "m25 32,22>44,40,42,36 =0,0; m26 37,34>47,6 =0,1 f0,1; m27 15,46,2>22,49 =2,1,0 f0,0; m28 11>14,10 fixed; "
      "m29 30,5,50,0,1,20>19 =1,5,0,2,5,5; m30 43,8,19>10,44; m31 47,37,6,0,4,1>7 =0,5,4,3,3,0; m32 46,26>27; "
      "m33 44,26>25,36,3 f0,1,1; m34 41,38,17>45,16; m35 27,11>4,24,2 =1,0; m36 24,36,48,4,1>28; "
      "m37 36,5,43,28,44,30>7,18; m38 8,30,12,0>46,39 =2,0,3,3; m39 23,14>0,4,12 =1,1; m40 8,5,14,31,41,32>40,24,45 "
      "f2,2,0; "
      "m41 18>6 fixed; m42 22,24>20; m43 3,17,10,20>14,29 f1,1; m44 17>13 fixed; m45 10,0,48>30 =0,2,0; "
      "m46 18,40,47,24>36,31,45; m47 4>11 fixed; s0 26,7; s1 26,44; s2 20,48; s3 29,46; s4 1,26; s5 36,48; s6 42,7; "
      "s7 48,6; s8 50,1; s9 48,47; net iosrc 15>5,8,16,36 lock m37 lock m40; net src 9>1,28,30,35,46 lock m6 lock s1";
// Three nets on 13 muxes, routable, which the negotiation left overused in the orders that put `net iosrc 8>17`
// first.
const char *const threeNetsRoutedInSomeOrders
    = "wires 19; m0 5>4 fixed; m1 7>0,3,1,2,4 f0,1,2,3,4; m2 8>4,0,3,2 f0,1,1,1; m3 9>3,2,4 f0,1,2; "
      "m4 10>3,0,1,4 f0,1,2,3; m5 11>3,4,1 f0,1,0; m6 12>3,0,2,4 f0,1,1,0; m7 13>2,4,1,3,0 f0,1,2,3,4; "
      "m8 14>3,4,0,1 f0,1,2,3; m9 15>1,4,3,2 f0,1,2,3; m10 2,3>16; m11 0,2>17; m12 3,0,2>18 =2,0,2; s0 1,0; s1 1,3; "
      "s2 3,0; s3 0,6; net iosrc 8>17; net iosrc 15>18 lock m12 iosrc 12>6 lock s3; net iosrc 9>16";

// The hard case of the given name (data/routeSetsAtTheBound.tsv).
KvRouteShape hardCase(const std::string &name)
{
    const std::vector<std::pair<std::string, KvRouteShape>> shapes
        = namedRouteShapes(dataPath(QStringLiteral("routeSetsAtTheBound.tsv")));
    const auto found
        = std::find_if(shapes.begin(), shapes.end(), [&name](const auto &named) { return named.first == name; });
    EXPECT_NE(found, shapes.end()) << name;
    return found == shapes.end() ? KvRouteShape() : found->second;
}

} // namespace kv_route_set_test

using namespace kv_route_set_test;

TEST(KvRouteSet, ASetTheNegotiationLeavesOverusedIsRoutedWhereItHasARouting)
{
    expectRoutedLegally(KvRouteShape::fromText(twoNetsTheNegotiationOveruses));

    // Where the run's bound stops the decision of a set that the negotiation left overused, the overuse is told with
    // the bound, which stopped that decision and not the negotiation: a set of many targets after one round of
    // negotiation, with a bound too small to decide it.
    const KvRouteFamilyChip bounded(longToDecide());
    KvRouterOptions options;
    options.maxIterations = 1;
    options.maxRunWorkUnits = 2000000;
    const KvRoutingResult open = KvRouter::routeNets(
        *bounded.graph, bounded.nets, [](const KvFitChipPort *port) { return port->name(); }, options);
    EXPECT_TRUE(open.message.startsWith(QLatin1String("Resources '"))) << open.message.toStdString();
    EXPECT_TRUE(open.message.contains(QLatin1String("' are overused between nets '"))) << open.message.toStdString();
    EXPECT_TRUE(open.message.endsWith(
        QLatin1String("': the router stopped at its bound of 2000000 work units for one routing run (the setting "
                      "\"KvRouter/maxRunWorkUnits\") before it found a routing of the nets together or showed that "
                      "there is none.")))
        << open.message.toStdString();
}

// Eight nets on 94 muxes that older commits route in 0.1-0.2 s, and that the negotiation leaves overused; on
// the nodes its rounds took the set is routed where the solver looks for a model first, and the formula of the
// whole set is not decided within the run's bound.
const char *const eightNetsRoutedOnTheNodesTheNegotiationTook
    = "wires 125; m0 75,69,73,18>74,80 f0,1; m1 23,91>13; m2 78,79,32>19,41 f1,2; m3 104,65>70 =1,1; "
      "m4 38,111,63>26 =0,2,0; m5 99,68>69; m6 86,69,21>115,59 =1,1,2; m7 58,44,33>120,27; m8 110,21>61,91,74 =2,0; "
      "m9 90,111>72; m10 19,44,96>113,14,94; m11 121,18>29,44,26; m12 86,36,9,75>121 =1,1,1,1; m13 25>0 fixed; "
      "m14 8,101,110>11; m15 37,108,101>38,73 =2,1,1; m16 65,57,44,46>77; m17 20,29,70,105>47; "
      "m18 36,112,72,73>86,79 f2,0; m19 66>77 fixed; m20 49,107>16,17,45 f0,1,0; m21 83,53,62>29,12; "
      "m22 61,56>108,78,59 =0,1; m23 110>7,79 fixed; m24 72>61,119 fixed; m25 38,78>94,81,42 f0,1,1; "
      "m26 119>95,104 fixed; m27 110,27,60>67,21; m28 118,114,82,104>49; m29 43>106 fixed; m30 75,51>71,117,63 f1,0,1; "
      "m31 104>112 fixed; m32 56,110>61; m33 33>46,102 fixed; m34 78>116 fixed; m35 11,119,25>114,10,62 f1,0,0; "
      "m36 117>86 fixed; m37 95,24>70; m38 57,89>36,31 f1,2; m39 118,120>62 =1,2; m40 23,96,25,3>46,7,8; m41 57,76>37; "
      "m42 22,51>38,108,45; m43 88,49,22>80 =0,2,2; m44 65>116 fixed; m45 101,79>36,80,40; m46 87,95,6>71,39,85; "
      "m47 46>71,48 fixed; m48 3,26,29>23,32 f2,0; m49 122,109,7>43; m50 104,11>97,49 =1,0; m51 99,47,36,111>82,92,87; "
      "m52 101>109,77 fixed; m53 55,79>14,83 f2,2; m54 17>28 fixed; m55 66,114>102; m56 36,64,106>16,43; "
      "m57 118,107,121>57,9; m58 116,90>54,94; m59 13,23>98; m60 78,46,112,54>93,8,17; "
      "m61 83,92,53,61>103,72,63 f0,2,1; m62 79,73>117,60,8; m63 86,117,83,94>100,73; m64 64,60,61,68>55 =1,2,1,2; "
      "m65 5,29>65,33,0; m66 7>13 fixed; m67 45,112,110>6,28,104; m68 124,68>73,12 f0,0; m69 90,17,118>124 =1,2,1; "
      "m70 111,106>32; m71 12>81,100 fixed; m72 67>97 fixed; m73 115,18,55,116>42; m74 53>18,13 fixed; "
      "m75 119,84,94,33>30,9 f1,1; m76 74,79>19,91; m77 25>103,105 fixed; m78 13,82,79>45,66,117; "
      "m79 117,63>60,42,25 =0,0 f1,2,0; m80 109>123,106 fixed; m81 86,91,115>94,49; m82 86,61>105 =0,2; "
      "m83 13,7>4,55,88; m84 9,70,89>12,13,83; m85 121,96>21,28; m86 79,115,94>16,95,0; m87 81>82 fixed; "
      "m88 86,40,15>38,111; m89 14,24,41,72>18,87,11 =2,1,2,0; m90 38,33>13,36,47; m91 95,32,82,89>66,15,36; "
      "m92 43,28>97; m93 60,113,111>14,10,121 f1,0,0; s0 28,51; s1 78,106; s2 67,9; s3 42,54; s4 99,27; s5 46,110; "
      "s6 30,27; s7 89,103; s8 33,120; s9 98,60; s10 104,90; s11 109,92; s12 103,54; s13 61,95; s14 93,64; "
      "net iosrc 105>11,94; net src 14>114,7; net iosrc 118>40,18,60; net iosrc 83>91,25,86,88; net src 12>98,85,121; "
      "net src 74>103,99,72; net src 24>61; net src 17>80,8";

// Sets of many targets that the negotiation leaves overused, and that the formula of the whole set did not decide
// within the run's bound, are routed on the nodes the negotiation's rounds took, or a step beyond them, in a
// fraction of the bound.
TEST(KvRouteSet, ASetIsRoutedOnOrNearTheNodesTheNegotiationTookWhereItLiesThere)
{
    const struct
    {
        unsigned seed;
        int index;
    } sets[] = { { 31337, 15 }, { 31337, 39 }, { 4242, 36 } };
    for (const auto &set : sets)
        expectRoutedLegally(manyTargetSetDrawn(set.seed, set.index));
    expectRoutedLegally(KvRouteShape::fromText(eightNetsRoutedOnTheNodesTheNegotiationTook));
}

// Sets of many targets whose negotiation leaves a few of their nets clashing: those nets, routed anew on what the
// others' routes leave them, are a routing of the set, where neither the nodes the negotiation took nor the formula of
// the whole set gave one within the run's bound.
TEST(KvRouteSet, TheNetsTheNegotiationLeftClashingAreRoutedAnewAroundTheOthers)
{
    const struct
    {
        unsigned seed;
        int index;
    } sets[] = { { 9101, 3 }, { 8131, 224 } };
    for (const auto &set : sets)
        expectRoutedLegally(manyTargetSetDrawn(set.seed, set.index));
}

// 18 small nets on 123 muxes (small-nets-54 of the hard cases) whose rounds kept a few owners overused from the 7th
// round to the last: the congested connections could leave them only through owners that legal routes held, and a
// round routed anew only the congested ones, so that the set was left at the bound at every bound. Every few rounds
// every connection is routed anew, and the set is routed within the default bound, as older commits routed it.
TEST(KvRouteSet, RoundsFrozenOnAFewOwnersAreTakenUpByAWholeRound)
{
    expectRoutedLegally(hardCase("small-nets-54"));
}

// 60 small nets on 379 muxes, some locked, whose owners' walks have spent their share after a third of the
// connections: the walks take the connections in the order of the wires they lie on, not of their ports, which the
// chip numbers as the caller lists the connections, so that the same ones are walked, and the set refused, whatever
// the order of its nets and of their connections.
TEST(KvRouteSet, TheOwnersWalksTakeTheConnectionsInTheOrderOfWhereTheyLie)
{
    const KvRouteShape shape = hardCase("locked-small-nets-25");
    for (const unsigned seed : { 0u, 1u, 2u }) {
        SCOPED_TRACE(seed);
        const KvRouteFamilyChip chip(seed == 0 ? shape : reordered(shape, seed));
        EXPECT_EQ(decisionOf(chip.route()), "overused");
    }
}

// Nets of 14 and 16 connections on locked grids of 165 and 249 muxes, whose connections take one input per mux only
// as the joint search routes them: the trials of each connection as the lead of the others spent what the run had
// left, and the net ended at the run's bound, where older commits route it in 0.1-0.2 s.
TEST(KvRouteSet, TheTrialsOfEachConnectionAsLeadLeaveTheJointSearchEnoughToRouteTheNet)
{
    const struct
    {
        unsigned seed;
        KvRouteFamilies::GridSize size;
        int index;
    } nets[] = { { 4711, KvRouteFamilies::GridSize::Medium, 19 }, { 5281, KvRouteFamilies::GridSize::Large, 28 } };
    for (const auto &net : nets)
        expectRoutedLegally(lockedGridNetDrawn(net.seed, net.size, net.index));
}

// A net of three locked connections on 191 tangled muxes (the tangled family's ninth draw of its seed 21) that one
// connection's trial as the lead of the others routes after 1,500,000 units, and the joint search not within the run:
// trials held to a few hundred thousand units, as on nets the joint search routes soon, left it at the run's bound.
// Its connections in other orders are routed too.
TEST(KvRouteSet, ANetThatOnlyALongLeadTrialRoutesIsRouted)
{
    KvTangledMuxFamily draws(21);
    std::mt19937 sizes(21 * 7 + 1);
    KvRouteShape shape;
    for (int n = 0; n <= 8; ++n)
        shape = draws.draw(std::uniform_int_distribution<int>(44, 300)(sizes), false);
    ASSERT_EQ(shape.nets.size(), 1u);
    ASSERT_EQ(shape.nets.front().size(), 3u);
    expectRoutedLegally(shape);
    for (const unsigned seed : { 1u, 2u })
        expectRoutedLegally(reordered(shape, seed));
}

// The decision of a set stops where its work reaches its bound, within a step of the solver: one call on a
// formula of many connections, bounded by its conflicts alone, went on to several times its bound and seconds of
// CPU.
TEST(KvRouteSet, TheDecisionOfASetStopsAtItsBound)
{
    const KvRouteFamilyChip chip(longToDecide());
    for (const std::uint64_t bound : { 600000ull, 1500000ull }) {
        const KvRouteSetSatSearch::Result result = decideWithin(chip, bound);
        EXPECT_EQ(result.outcome, KvSearchOutcome::Stopped) << bound;
        EXPECT_GE(result.work, bound);
        EXPECT_LE(result.work, bound + bound / 50) << bound;
    }
}

// A set without a routing whose nets each route on their own is refused, at the default bound, for what its
// negotiation overused; at a smaller bound it is refused so or left at the bound, never refused in the name of one of
// its nets.
TEST(KvRouteSet, ASetWithoutARoutingIsRefusedAsASetAtEveryBound)
{
    const KvRouteFamilyChip chip(KvRouteShape::fromText(threeNetsWithoutRouting));
    EXPECT_EQ(decideAmply(chip), KvSearchOutcome::NoneExists);
    static const QRegularExpression overuse(QStringLiteral("^Resources '[^']+' are overused between nets '[^']+'$"));
    const KvRoutingResult result = chip.route();
    EXPECT_TRUE(overuse.match(result.message).hasMatch()) << result.message.toStdString();
    for (const std::size_t bound : { 20000, 100000, 300000, 1000000, 3000000 }) {
        KvRouterOptions options;
        options.maxRunWorkUnits = bound;
        const KvRoutingResult bounded = chip.route(options);
        EXPECT_NE(decisionOf(bounded), "refused") << bound << ": " << bounded.message.toStdString();
        EXPECT_NE(decisionOf(bounded), "routed") << bound;
    }
}

// Where more nets are locked to an owner than it serves, the set is refused before any search, at every bound, for
// the owners the locks overuse and the connections locked to them; two connections of one net locked to an owner
// count one net. A connection that no walk routes is named before them.
TEST(KvRouteSet, LocksBeyondAnOwnersCapacityRefuseTheSetBeforeAnySearch)
{
    const std::string oneNetLockedTwice
        = "wires 7; m0 0,1,2>3,4,5 f0,1,2; m1 1>6 fixed; net src 0>3 lock m0 src 0>4 lock m0; net src 1>6 lock m1";
    const struct
    {
        std::string shape;
        const char *message;
    } cases[] = {
        { oneNetLockedTwice, "Success!" },
        { oneNetLockedTwice + "; net src 2>5 lock m0",
          "Resources 'm0' are overused between nets 'src[0].o[0], src[1].o[0], src[3].o[0]'" },
        { oneNetLockedTwice + "; net src 2>5 lock m0; net src 6>0", "Cannot route net 'src[4].o[0]'" },
    };
    for (const auto &c : cases) {
        const KvRouteFamilyChip chip(KvRouteShape::fromText(c.shape));
        EXPECT_EQ(chip.route().message.toStdString(), c.message) << c.shape;
    }
    KvRouterOptions oneUnit;
    oneUnit.maxRunWorkUnits = 1;
    EXPECT_EQ(KvRouteFamilyChip(KvRouteShape::fromText(cases[1].shape)).route(oneUnit).message.toStdString(),
              cases[1].message);
}

// What every route of a connection must pass refuses a set once the negotiation's first round has not routed it, before
// any later step, where more nets must pass an owner than it serves, or two nets must take one select field with two
// values; and only then, as the complete reference holds: a mux of capacity 2 lets two nets pass and a third not, a net
// that may cross a mux by two values is not held to either, two connections of one net on a mux are one user, and locks
// each in front of one wire put both nets on it.
TEST(KvRouteSet, WhatEveryRouteMustPassRefusesTheSetAfterTheFirstRound)
{
    const std::string threeFields = "wires 6; m0 0,1,2>3,4,5 f0,1,2 c2; net src 0>3; net src 1>4";
    const std::string oneField = "wires 6; m0 0,1,5>2,3 =0,1,1 f0,0 c2; ";
    const std::string fields = "wires 5; m0 0,1>2,3 f0,1; ";
    const std::string locksBeforeAWire = "wires 5; m0 0>2; m1 1>2; m2 2>3; m3 2>4; s0 0,3; s1 1,4; ";
    const struct
    {
        std::string shape;
        const char *message;
    } cases[] = {
        { threeFields, "Success!" },
        { threeFields + "; net src 2>5",
          "Resources 'm0' are overused between nets 'src[0].o[0], src[1].o[0], src[2].o[0]'" },
        { oneField + "s0 0,5; net src 0>2; net src 1>3", "Success!" },
        { oneField + "net src 0>2; net src 1>3",
          "Resources 'm0' are overused between nets 'src[0].o[0], src[1].o[0]'" },
        { fields + "net src 0>2 src 1>3", "Success!" },
        { fields + "net src 0>2; net src 1>3", "Resources 'm0' are overused between nets 'src[0].o[0], src[1].o[0]'" },
        { locksBeforeAWire + "net src 0>3; net src 1>4", "Success!" },
        { locksBeforeAWire + "net src 0>3 lock m0; net src 1>4 lock m1",
          "Resources 'w2' are overused between nets 'src[0].o[0], src[1].o[0]'" },
        { "wires 6; m0 0,1>2,3 =1,2 f0,0 c2; m1 0>4; m2 4>1; m3 1>5; m4 5>0; net src 0>2; net src 1>3",
          "Resources 'm0' are overused between nets 'src[0].o[0], src[1].o[0]'" },
        // The only way to a port, or on from a lock, through the wire another net's port fills.
        { "wires 4; m0 1>2; m1 0>2; m2 2>3; net src 1>2; net src 0>3",
          "Resources 'w2' are overused between nets 'src[0].o[0], src[1].o[0]'" },
        { "wires 5; m0 1>2; m1 0>4; m2 4>2; m3 2>3; m4 0>3; net src 1>2; net src 0>3 lock m1",
          "Resources 'w2' are overused between nets 'src[0].o[0], src[1].o[0]'" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shape);
        const KvRouteFamilyChip chip(KvRouteShape::fromText(c.shape));
        const bool routable = c.message == std::string("Success!");
        const KvCompleteRouteReference reference(*chip.graph, 200000, &chip.muxTable);
        bool complete = true;
        EXPECT_EQ(reference.routableTogether(chip.nets, complete), routable);
        EXPECT_TRUE(complete);
        KvRoutingStatistics statistics;
        const KvRoutingResult result = KvRouter::routeNets(
            *chip.graph, chip.nets, [](const KvFitChipPort *port) { return port->name(); }, KvRouterOptions(),
            &statistics);
        EXPECT_EQ(result.message.toStdString(), c.message);
        if (routable) {
            EXPECT_EQ(routingProblem(result, chip), "");
        } else {
            // The rounds counted: the first, and the second it ended by entering.
            EXPECT_LE(statistics.iterations, 2);
        }
    }
}

// Two nets on 22 muxes without a routing, where one net's search in the negotiation's first round would go on to the
// run's bound while the set's formula refutes the set in a few thousand units: the search is cut short at the
// negotiation's last mark, and the set is refused for its overuse, where the run ended at its bound.
TEST(KvRouteSet, NoNetSearchOfASetTakesThePartOfTheSetsFormula)
{
    const KvRouteFamilyChip chip(KvRouteShape::fromText(
        "wires 29; m0 25,24,8,13>21; m1 28>25 fixed; m2 11,12,2>17,7 f1,1; m3 10,23,8,14>1,28,25 f0,2,1; "
        "m4 0,6>8,3 f0,2; m5 16>18,2 fixed; m6 22>16 fixed; m7 28,15>24,20,5 =0,1 f2,2,1; m8 16,26,6,14>4; "
        "m9 2>25,16 fixed; m10 16>24 fixed; m11 6>16,21 fixed; m12 22,23>15,13,9; m13 24,15>28,6; "
        "m14 3,24>23,15,18 =1,1; m15 10>11,8 fixed; m16 15>6 fixed; m17 27,24,11,20>16,15,3; m18 1>4,8 fixed; "
        "m19 9>11 fixed; m20 4>22,2 fixed; m21 4,16,26>24,0,12 =0,0,2; s0 24,5; s1 7,0; s2 1,24; s3 21,20; s4 7,18; "
        "net iosrc 11>14 lock m1 lock s3 lock s0 src 14>10,23 lock m16 lock m14 lock m15 src 3>9 lock m9 lock m14; "
        "net src 4>2"));
    EXPECT_EQ(decideAmply(chip), KvSearchOutcome::NoneExists);
    const KvRoutingResult result = chip.route();
    EXPECT_EQ(decisionOf(result), "overused") << result.message.toStdString();
}

// The net a plain refusal names, by its display name.
const KvRoutingNet *netNamedIn(const KvRouteFamilyChip &chip, const QString &refusal)
{
    for (const KvRoutingNet &net : chip.nets) {
        for (const KvRoutingConnection &connection : net) {
            const QString name
                = KvRefusalText::netDisplayName([](const KvFitChipPort *port) { return port->name(); }, connection);
            if (refusal.startsWith(QStringLiteral("Cannot route net '%1'").arg(name)))
                return &net;
        }
    }
    return nullptr;
}

// Sets of nets with many locks, at the default bound and at a ninth of it: a net that a plain refusal names has no
// routing of its own, whatever the set's other nets and however little work the run had.
TEST(KvRouteSet, ARefusalNamesANetWithoutARoutingOfItsOwn)
{
    KvRouteFamilies draws(7705);
    for (int index = 0; index < 30; ++index) {
        const KvRouteShape shape = draws.manyLocksSet();
        SCOPED_TRACE(shape.text());
        const KvRouteFamilyChip chip(shape);
        for (const std::size_t bound : { std::size_t(1000000), KvRouterOptions::defaultMaxRunWorkUnits }) {
            KvRouterOptions options;
            options.maxRunWorkUnits = bound;
            const KvRoutingResult result = chip.route(options);
            if (decisionOf(result) != "refused")
                continue;
            const KvRoutingNet *named = netNamedIn(chip, result.message);
            ASSERT_NE(named, nullptr) << result.message.toStdString();
            const KvRouteFamilyChip alone(shapeOfNet(shape, std::size_t(named - chip.nets.data())));
            EXPECT_EQ(decideAmply(alone), KvSearchOutcome::NoneExists)
                << bound << ": " << result.message.toStdString();
        }
    }
}

// Locks that lie on no route between the ports are refused in milliseconds, the locked switch named: the solver
// counts the branches of a tree, where without the count it refuted the connection after hundreds of thousands of
// conflicts, and the two fixed muxes alone after over a million.
TEST(KvRouteSet, LocksOnNoRouteAreRefutedWithoutSearchingAtLength)
{
    const KvRouteFamilyChip chip(KvRouteShape::fromText(lockOffEveryRoute));
    EXPECT_EQ(
        chip.route().message,
        QStringLiteral("Cannot route net 'dst[13].i[0]': the switches locked for src[0].o[0] ('s2') do not lie on "
                       "one route between the net's ports"));

    KvRouteShape fixedMuxesAlone = KvRouteShape::fromText(lockOffEveryRoute);
    fixedMuxesAlone.nets[0][0].locks = { { true, 19 }, { true, 23 } };
    for (const KvRouteShape &shape : { KvRouteShape::fromText(lockOffEveryRoute), fixedMuxesAlone }) {
        SCOPED_TRACE(shape.text());
        const KvRouteFamilyChip locked(shape);
        const KvRouteRequest request
            = KvConnectionSearch::connectionRequest(*locked.graph, locked.nets[0][0], KvMuxSelection(), 0);
        EXPECT_EQ(KvRouteSatSearch::decide(*locked.graph, request, KvRouteShares::solverForAConnection).outcome,
                  KvSearchOutcome::NoneExists);
    }
}

// A cost owner that every route of one net passes is barred to the other nets alone: where another net must pass it
// too the set has no routing, and the narrowing of the states shows it before the solver runs; where the other is a
// connection of the same net, or has a way around it, the set is routed. The complete reference agrees on each.
TEST(KvRouteSet, WhatEveryRouteOfANetPassesIsBarredToTheOtherNetsOnly)
{
    const struct
    {
        const char *what;
        const char *shape;
        bool routable;
    } cases[] = {
        { "two nets through one wire", "wires 5; m0 0,1>2 fixed; m1 2>3 fixed; m2 2>4 fixed; net src 0>3; net src 1>4",
          false },
        { "one net's two connections through one wire",
          "wires 5; m0 0,1>2 fixed; m1 2>3 fixed; m2 2>4 fixed; net src 0>3 src 1>4", true },
        { "two nets, one with a way around the wire",
          "wires 6; m0 0,1>2 fixed; m1 2>3 fixed; m2 2>4 fixed; m3 0>5 fixed; m4 5>3 fixed; net src 0>3; net src 1>4",
          true },
        { "two nets, the way around through a wire the other must pass",
          "wires 7; m0 0,1>2 fixed; m1 2>3 fixed; m2 2>4 fixed; m3 0>5 fixed; m4 5>3 fixed; m5 1>5 fixed; "
          "m6 5>6 fixed; m7 6>4 fixed; net src 0>3; net src 1>4",
          true },
        { "a lock reached in two directions, one through a wire the other net must pass",
          "wires 8; s0 0,1; s1 1,3; s2 3,5; m0 0>2 fixed; m1 2>3 fixed; m2 6>2 fixed; m3 2>7 fixed; "
          "net iosrc 0>5 lock s2; net src 6>7",
          true },
    };
    for (const auto &set : cases) {
        SCOPED_TRACE(set.what);
        const KvRouteFamilyChip chip(KvRouteShape::fromText(set.shape));
        const KvRouteSetSatSearch::Result decided = decideWithin(chip, 2000000000);
        EXPECT_EQ(decided.outcome,
                  set.routable ? KvSearchOutcome::Found : KvSearchOutcome::NoneExists);
        // The narrowing alone refutes the set, within far less work than the solver needs for it; and cut short at
        // any point, it refutes nothing that has a routing.
        if (!set.routable) {
            EXPECT_EQ(decideWithin(chip, 100).outcome, KvSearchOutcome::NoneExists);
        }
        for (std::uint64_t bound = 1; set.routable && bound <= 200; bound += 3)
            EXPECT_NE(decideWithin(chip, bound).outcome, KvSearchOutcome::NoneExists) << bound;
        expectReferenceAndRouterSay(chip, set.routable);
    }
}

// A mux of capacity 2 or 3 lets as many nets pass, but a select field holds one value whichever nets cross it: nets
// through outputs of one field share an input (or inputs of one value), and nets through fields apart take inputs of
// their own. Where every net must pass the mux, what the others take bars it before the solver runs; where each has a
// way around, the formula counts the nets on the mux. The set's formula, the complete reference and the router agree
// on each set.
TEST(KvRouteSet, ASelectFieldHoldsOneValueWhicheverNetsCrossItsMux)
{
    const struct
    {
        const char *what;
        const char *shape;
        bool routable;
    } cases[] = {
        { "capacity 1: one net at a time", "wires 4; m0 0,1>2,3 f0,1; net src 0>2; net src 1>3", false },
        { "capacity 2, one field for two inputs", "wires 4; m0 0,1>2,3 f0,0 c2; net src 0>2; net src 1>3", false },
        { "capacity 2, fields apart", "wires 4; m0 0,1>2,3 f0,1 c2; net src 0>2; net src 1>3", true },
        { "capacity 2, one field for two inputs of one value",
          "wires 4; m0 0,1>2,3 =0,0 f0,0 c2; net src 0>2; net src 1>3", true },
        { "capacity 2, one field, a way around it for one net",
          "wires 4; m0 0,1>2,3 f0,0 c2; m1 1>3 fixed; net src 0>2; net src 1>3", true },
        { "capacity 2, three nets", "wires 6; m0 0,1,2>3,4,5 f0,1,2 c2; net src 0>3; net src 1>4; net src 2>5",
          false },
        { "capacity 3, fields apart", "wires 6; m0 0,1,2>3,4,5 f0,1,2 c3; net src 0>3; net src 1>4; net src 2>5",
          true },
        { "capacity 3, two nets on one field",
          "wires 6; m0 0,1,2>3,4,5 f0,1,1 c3; net src 0>3; net src 1>4; net src 2>5", false },
        { "capacity 2, three nets, each with a way around through one wire",
          "wires 9; m0 0,1,2>4,5,6 f0,1,2 c2; m1 0,1,2>8 fixed; m2 8>4 fixed; m3 8>5 fixed; m4 8>6 fixed; "
          "net src 0>4; net src 1>5; net src 2>6",
          true },
        { "capacity 2, four nets, each with a way around through one wire",
          "wires 9; m0 0,1,2,3>4,5,6,7 f0,1,2,3 c2; m1 0,1,2,3>8 fixed; m2 8>4 fixed; m3 8>5 fixed; m4 8>6 fixed; "
          "m5 8>7 fixed; net src 0>4; net src 1>5; net src 2>6; net src 3>7",
          false },
        { "capacity 2, each net on both fields, which its connections share",
          "wires 8; m0 0,1,2,3>4,5,6,7 f0,1,0,1 c2; net src 0>4 src 0>5; net src 1>6 src 1>7", false },
        { "capacity 2, two nets locked to it, fields apart",
          "wires 4; m0 0,1>2,3 f0,1 c2; net src 0>2 lock m0; net src 1>3 lock m0", true },
        { "capacity 2, three nets locked to it, fields apart",
          "wires 6; m0 0,1,2>3,4,5 f0,1,2 c2; net src 0>3 lock m0; net src 1>4 lock m0; net src 2>5 lock m0", false },
    };
    for (const auto &set : cases) {
        SCOPED_TRACE(set.what);
        const KvRouteFamilyChip chip(KvRouteShape::fromText(set.shape));
        EXPECT_EQ(decideAmply(chip),
                  set.routable ? KvSearchOutcome::Found : KvSearchOutcome::NoneExists);
        expectReferenceAndRouterSay(chip, set.routable);
    }
}

// The overuse of a set is read from its routes, whatever the owners' users and marks say: the negotiation marks a
// select clash where a round ends, and a run stopped within a round once refused "Resources '' are overused between
// nets ''" for routes that clashed on a mux it had not marked again. Each net's route of its own, found on a graph
// where no owner has a user or a mark, is named by what the routes overuse together: the owners beyond their
// capacity and the muxes a field of which the nets take with two values, each with the nets that take part.
TEST(KvRouteSet, TheOveruseOfASetIsNamedByItsRoutesAlone)
{
    const struct
    {
        const char *what;
        const char *shape;
        const char *message;
    } cases[] = {
        { "capacity 2, one field, values 0 and 1", "wires 4; m0 0,1>2,3 f0,0 c2; net src 0>2; net src 1>3",
          "Resources 'm0' are overused between nets 'src[0].o[0], src[1].o[0]'" },
        { "capacity 3, two nets on one field, a third on another",
          "wires 6; m0 0,1,2>3,4,5 f0,0,1 c3; net src 0>3; net src 1>4; net src 2>5",
          "Resources 'm0' are overused between nets 'src[0].o[0], src[1].o[0]'" },
        { "capacity 2, three nets, fields apart",
          "wires 6; m0 0,1,2>3,4,5 f0,1,2 c2; net src 0>3; net src 1>4; net src 2>5",
          "Resources 'm0' are overused between nets 'src[0].o[0], src[1].o[0], src[2].o[0]'" },
        { "capacity 2, fields apart", "wires 4; m0 0,1>2,3 f0,1 c2; net src 0>2; net src 1>3", "" },
    };
    const KvPortNameFunction portName = [](const KvFitChipPort *port) { return port->name(); };
    for (const auto &set : cases) {
        SCOPED_TRACE(set.what);
        const KvRouteFamilyChip chip(KvRouteShape::fromText(set.shape));
        KvRoutes routes;
        std::vector<const KvRoutingNet *> nets;
        for (const KvRoutingNet &net : chip.nets) {
            nets.push_back(&net);
            for (const KvRoutingConnection &connection : net)
                routes.emplace(
                    &connection,
                    KvConnectionSearch::findConnectionPath(*chip.graph, connection, KvMuxSelection(), 100000));
        }
        EXPECT_EQ(KvCongestion::describeOveruse(portName, KvCongestion::overuseOf(nets, routes)).toStdString(),
                  set.message);
        // The router refuses the set in the same words.
        const KvRoutingResult result = chip.route();
        EXPECT_EQ(result.message.toStdString(), *set.message ? set.message : "Success!");
    }
}

// Eight nets of two to four targets on 71 muxes that have no routing together: older commits ended them overused in
// under a second, where the formula of the whole set, with every state a walk reaches, needed more than a run leaves it
// after the negotiation.
const char *const eightNetsWithoutRouting
    = "wires 94; m0 89,32>36; m1 51,39,44>87; m2 61>29,47 fixed; m3 64,38,87,67>78; m4 72,43,48,41>4; "
      "m5 16,80,17,15>60,19 f1,2; m6 12>87 fixed; m7 65,52>89,58,35 =0,2; m8 49,32,42>53; m9 70>81,6 fixed; "
      "m10 42,14,70>68,77,17 f2,2,1; m11 72,56,37>80,85,15 f1,1,0; m12 75>45 fixed; m13 24,22,93>49,21,35; "
      "m14 19>7 fixed; m15 49>92,1 fixed; m16 65,18,22,52>27,28 =2,1,0,1; m17 36,45>38,6,82; "
      "m18 63,55,80,71>68,66 f0,0; m19 72,1,88>41,75 =0,1,1; m20 79,27,5,8>49,19,48 f2,0,1; m21 45,69,72,15>19,6; "
      "m22 4,71,59>21; m23 5,67,78,4>64,38,32; m24 39,45>16,75; m25 50,89,13>2,20,14 =2,0,2; m26 12,39>9,64,56 =2,1; "
      "m27 84,31,89,41>54,85; m28 92,42,90>72 =1,0,0; m29 47,25,69>63,33,86; m30 33,79,47,86>59,10 =0,1,2,0; "
      "m31 35>23 fixed; m32 25,20>46 =0,1; m33 76,88,74>78,14 f0,2; m34 37,33,18,19>0,3,52 f2,1,0; "
      "m35 41,19>61,80,0; m36 29>76 fixed; m37 78,15,52>17,39 =0,0,0 f2,1; m38 66,12>91,11; m39 24>54,15 fixed; "
      "m40 82>27 fixed; m41 83,80,85,84>37,82,12 =0,1,1,0; m42 17,1,19>33,16,18; m43 24,21,2,91>38; m44 92,37>12,79; "
      "m45 42,76,36,37>64,23; m46 73>85 fixed; m47 80,24,83>64,5; m48 56>10,48 fixed; m49 47,70,72,13>85,11 f0,0; "
      "m50 30>72,29 fixed; m51 1>13,29 fixed; m52 40,75>47,38,20 f1,2,1; m53 87,40,63>31; m54 75,59,85>4; "
      "m55 72,53,66>17,9,1 f1,0,2; m56 72,50,39>32,18,13; m57 35,49,29>4,5,76 f1,0,1; m58 47>32,3 fixed; "
      "m59 32,5,22,18>36; m60 15,1>5; m61 28,4,89,63>11; m62 4,60,14>12,45; m63 34,74,38>19,17 f0,1; m64 4,83>88,73; "
      "m65 6,72>32,79,58 f1,2,2; m66 80,88>14,0,53; m67 65,22>60; m68 38>55,2 fixed; m69 92,43,46,17>35; "
      "m70 66,93,64,88>23,6,41 f2,1,0; s0 75,31; s1 35,41; s2 14,23; s3 49,2; s4 63,14; s5 31,90; s6 49,74; "
      "s7 81,54; s8 64,67; s9 88,51; s10 29,90; s11 59,82; s12 75,69; s13 20,67; net src 30>80,0; net src 43>37,64; "
      "net src 55>68,21,81,49; net iosrc 65>29,90,38; net iosrc 14>51,12,79,45; net iosrc 15>36,28,32,52; "
      "net iosrc 76>73,67,4,54; net iosrc 24>27,47,16,69";

TEST(KvRouteSet, ASetWithoutARoutingIsRefutedOnTheStatesItsRoutingsMayHold)
{
    const KvRouteFamilyChip chip(KvRouteShape::fromText(eightNetsWithoutRouting));
    const KvRoutingResult result = chip.route();
    EXPECT_EQ(decisionOf(result), "overused") << result.message.toStdString();
}

// Two nets on a mesh of 40 small muxes, rich in cycles, that have no routing together: models of the set's formula
// hold cycles of states apart from the sources one after another, and each cut by the steps that enter it shuts it out
// of every later model.
const char *const meshWithoutRouting
    = "wires 40; m0 1,5>0 f0; m1 2,0>1,6 f0,1; m2 7,1>2 f0; m3 2,4,8>3 f0; m4 9,3>4 f0; m5 6,0>5,10 f0,1; "
      "m6 5,7>6 f0; m7 8,12>7 f0; m8 7,3,9,13>8 f0; m9 8,4>9,14 f0,1; m10 5,15>10 f0; m11 10,6>11,12 f0,1; "
      "m12 13,7>12 f0; m13 14,8,18,12>13 f0; m14 9,13,19>14 f0; m15 10,16,20>15 f0; m16 21,17,11,15>16 f0; "
      "m17 22,16,18>17 f0; m18 13,17,19>18 f0; m19 24,14,18>19 f0; m20 25,21,15>20 f0; m21 20>21 fixed; "
      "m22 27,17,23,21>22 f0; m23 22,18,28>23 f0; m24 23,29>24 f0; m25 30,26>25 f0; m26 21,25>26 f0; "
      "m27 22,32,26>27 f0; m28 33,29,23,27>28 f0; m29 24,34>29,28 f0,1; m30 31,25>30,35 f0,1; "
      "m31 36,32,30>31 f0; m32 33,31,37,27>32 f0; m33 28,32,38,34>33 f0; m34 39,33,29>34 f0; m35 30,36>35 f0; "
      "m36 37,35,31>36 f0; m37 38,36>37 f0; m38 37,33>38 f0; m39 38>39 fixed; s0 10,11; s1 36,37; s2 0,1; "
      "net iosrc 15>2,4,33 lock m5 lock m15; net src 34>3";

TEST(KvRouteSet, ACycleRichSetIsRefutedByCuttingTheCyclesItsModelsHold)
{
    const KvRouteFamilyChip chip(KvRouteShape::fromText(meshWithoutRouting));
    EXPECT_EQ(decideWithin(chip, 1000000).outcome, KvSearchOutcome::NoneExists);
    EXPECT_EQ(decisionOf(chip.route()), "overused");
}

// Two nets on 84 muxes, one of two connections with 9 and 8 targets, the other of 4 and 3, which older commits route:
// the negotiation's rounds come near a routing only after several million units of work, where a formula kept to
// what they took finds it.
const char *const manyTargetsNearTheRounds
    = "wires 91; m0 83,78,65>8 f0; m1 84,35,66,67>61,36 f1,1; m2 21,46,64,28>6,40 f0,1; "
      "m3 66,67,71,64>51,61 f1,0; m4 17,60>69,20,16 f0,1,2; m5 54,3,86,39,77>26 f0; "
      "m6 39,85,44,84,2>32,38,71 f1,0,0; m7 52,25>76 f0; m8 89,22,40,78>58,31 f1,1; "
      "m9 46,37,26,89>61,40,7 f0,0,1; m10 14,78>51,21 f0,1; m11 60,18,37,78>13,86 f0,0; m12 39,9,26,5,76>23 f0; "
      "m13 10,21,16>33,57 f0,1; m14 56,49,37,23,16>84 f0; m15 86,69,8,24>44,52 f0,1; m16 4,59>61,46 =1,1 f0,0; "
      "m17 53,74>88,73,12 f0,1,2; m18 69,30,43,78>73 f0; m19 3,84,70>8 f0; m20 79,7,3,0,88>57,51,49 f2,0,1; "
      "m21 44,46,69>42,85,75 f2,1,0; m22 33,88,7,66,5>39,4,49 f0,1,2; m23 25>58,57 fixed; m24 24>44 fixed; "
      "m25 30,72,9>70 f0; m26 53>7 fixed; m27 35,25,10>16 f0; m28 45,67,14,30>77 =3,0,2,3 f0; "
      "m29 41,30,20,85>35,71,23 f0,1,2; m30 41,81>65,11 f0,1; m31 21,29,1>8 f0; m32 27,20,90,21>79 f0; "
      "m33 12,87>5,59 f0,1; m34 12,57,53>9,27 f0,0; m35 42,80,47,71,84>10,30 f0,1; "
      "m36 32,8,86,63,5>31,53,2 f0,1,2; m37 79,1,72>33 f0; m38 70,4,24,86>41,67,52 f0,1,2; m39 38,12>27,77 f1,1; "
      "m40 38,62,12,43>33,80,88 f0,1,2; m41 49,8,51,77>90,84,53 f0,2,0; m42 53,23,79,3>82,64 f0,1; "
      "m43 16>80,24 fixed; m44 16,24,20>63,39 f0,1; m45 3,13,14,35,22>65 f0; m46 81,18>33,67,21 f0,1,2; "
      "m47 42,60,36,9,52>15 =2,3,0,0,0 f0; m48 74,82,47,70>78 f0; m49 70,41,65>58,11,34 f0,0,2; "
      "m50 32,1,5,23,2>3,66,6 f0,1,2; m51 4,40>45,57,54 f0,1,2; m52 90,8>61,62 f0,0; "
      "m53 17,90,29,23,21>80,3 f0,1; m54 44,39,4>74 f0; m55 35,37,84,50>43 f0; m56 2,8,0,69,89>40,25 f0,1; "
      "m57 28,77,30,81,26>12,74 f1,0; m58 74,64,0>89,46 f1,0; m59 22,4,78,25,36>5 f0; m60 2>28,82 fixed; "
      "m61 9,55,39,20>45 f0; m62 76,74,13,35>77,34,3 f0,1,2; m63 40,6,82,80>53,22 f0,1; "
      "m64 85,17,75>59 =0,0,2 f0; m65 10,3,8,56>71,34 f0,1; m66 25,64>11 f0; m67 80,83,41,38>28,12 f0,1; "
      "m68 18,16,13,83>15 f0; m69 88,68,35>13,82,61 f0,1,2; m70 76>90 fixed; m71 24,90,71,66>30,69,87 f0,1,2; "
      "m72 33>86 fixed; m73 65,31,52,72>6,15 =1,3,0,3 f0,1; m74 56,26,36,17>33,52,89 =1,1,1,2 f0,1,2; "
      "m75 0,4,83,9>57,84,51 f0,1,1; m76 68>8 fixed; m77 25,65,36,19,16>58 f0; m78 4,23,31>70,39 f0,1; "
      "m79 27,77>79 f0; m80 43,66,21,53,61>52,38 f0,1; m81 89,42,4>41,76 =1,0,2 f0,1; m82 48,32,89>66,65 f0,0; "
      "m83 64,42,2,82,85>69,83 f0,1; s0 26,84; s1 27,69; s2 6,39; "
      "net iosrc 75>2,9,11,23,28,51,80,83,87 iosrc 90>17,20,30,36,37,53,56,73 lock m4; "
      "net src 71>5,16,65,79 lock m20 lock m36 src 32>24,62,63 lock m40 lock m63";

// The run's bound is shared by marks of its work that do not depend on the bound: a run under a larger bound that
// decides a set within the smaller bound's work decides it the same way under the smaller one, and a set is left at the
// bound only where deciding it takes more.
TEST(KvRouteSet, ALargerBoundDecidesNothingOtherwiseWithinTheSmallerOnesWork)
{
    std::vector<KvRouteShape> shapes { KvRouteShape::fromText(manyTargetsNearTheRounds),
                                       KvRouteShape::fromText(meshWithoutRouting),
                                       KvRouteShape::fromText(threeNetsWithoutRouting) };
    for (const unsigned seed : { 31337u, 4242u }) {
        KvRouteFamilies draws(seed);
        for (int n = 0; n < 6; ++n)
            shapes.push_back(draws.manyTargetSet());
    }
    const auto run = [](const KvRouteFamilyChip &chip, std::size_t bound, KvRoutingStatistics &statistics) {
        KvRouterOptions options;
        options.maxRunWorkUnits = bound;
        return KvRouter::routeNets(*chip.graph, chip.nets, [](const KvFitChipPort *port) { return port->name(); },
                                   options, &statistics);
    };
    for (const KvRouteShape &shape : shapes) {
        SCOPED_TRACE(shape.text());
        const KvRouteFamilyChip chip(shape);
        for (const std::size_t bound : { std::size_t(400000), std::size_t(1500000), std::size_t(4000000),
                                         KvRouterOptions::defaultMaxRunWorkUnits }) {
            KvRoutingStatistics smaller, larger;
            const KvRoutingResult small = run(chip, bound, smaller);
            const KvRoutingResult large = run(chip, 2 * bound, larger);
            if (decisionOf(large) == "bound" || larger.work > bound) {
                EXPECT_GT(smaller.work, 0u);
                continue;
            }
            EXPECT_EQ(small.message, large.message) << bound;
            EXPECT_EQ(smaller.work, larger.work) << bound;
        }
    }
    expectRoutedLegally(KvRouteShape::fromText(manyTargetsNearTheRounds));
}

// Whichever order its nets and their connections come in, the set is routed.
TEST(KvRouteSet, EveryOrderOfASetRoutesIt)
{
    const std::vector<KvRouteShape> orders = everyOrder(KvRouteShape::fromText(threeNetsRoutedInSomeOrders));
    ASSERT_EQ(orders.size(), 12u);
    for (const KvRouteShape &order : orders)
        expectRoutedLegally(order);
}

// Sets of three to eight nets on chips of buses and of switching networks: the router routes a set exactly where
// the set's formula, given far more work, finds a routing (and where small, the complete reference agrees), every
// routing is legal, and no set is left at the bound. Shuffled, a set comes to the same.
TEST(KvRouteSet, SetsOfNetsOnBusesAndSwitchingNetworksAreDecidedWhateverTheirOrder)
{
    struct Family
    {
        const char *name;
        unsigned seed;
        KvRouteShape (KvRouteFamilies::*draw)();
    };
    const Family families[] = { { "buses", 7701, &KvRouteFamilies::touchBusSet },
                                { "switching networks", 7702, &KvRouteFamilies::switchingNetworkSet } };
    for (const Family &family : families) {
        KvRouteFamilies draws(family.seed);
        int routed = 0;
        int referenceChecked = 0;
        for (int n = 0; n < 40; ++n) {
            const KvRouteShape shape = (draws.*family.draw)();
            SCOPED_TRACE(std::string(family.name) + " " + std::to_string(n) + ": " + shape.text());
            const KvRouteFamilyChip chip(shape);
            const KvSearchOutcome truth = decideAmply(chip);
            ASSERT_NE(truth, KvSearchOutcome::Stopped);
            const KvRoutingResult result = chip.route();
            const std::string decision = decisionOf(result);
            EXPECT_EQ(decision == "routed", truth == KvSearchOutcome::Found)
                << result.message.toStdString();
            EXPECT_NE(decision, "bound");
            if (decision == "routed") {
                ++routed;
                EXPECT_EQ(routingProblem(result, chip), "");
            }
            if (chip.muxCount() <= 12) {
                const KvCompleteRouteReference reference(*chip.graph, 200000, &chip.muxTable);
                bool complete = true;
                const bool routable = reference.routableTogether(chip.nets, complete);
                if (complete) {
                    ++referenceChecked;
                    EXPECT_EQ(routable, truth == KvSearchOutcome::Found);
                }
            }
            const KvRouteFamilyChip shuffled(reordered(shape, unsigned(n) + 1));
            EXPECT_EQ(decisionOf(shuffled.route()), decision);
        }
        std::printf("%s: 40 sets, routed %d, held against the complete reference %d\n", family.name, routed,
                    referenceChecked);
    }
}

// The same set is decided alike wherever its graph lies in memory: three chips of one shape, all alive at once, come
// to the same answer and the same routes. Two sets of many targets were routed or left at the bound depending on the
// runs before them in the process, through sums and clauses taken in the order of node addresses.
TEST(KvRouteSet, ASetIsDecidedAlikeWhereverItsGraphLies)
{
    KvRouteFamilies draws(4242);
    std::vector<KvRouteShape> shapes;
    for (int n = 0; n <= 36; ++n) {
        KvRouteShape shape = draws.manyTargetSet();
        if (n == 25 || n == 36)
            shapes.push_back(std::move(shape));
    }
    const auto answerOf = [](const KvRouteFamilyChip &chip) {
        const KvRoutingResult result = chip.route();
        std::string answer = result.message.toStdString();
        for (const KvRoutingNet &net : chip.nets) {
            for (const KvRoutingConnection &connection : net) {
                const auto route = result.routes.find(&connection);
                if (route == result.routes.end())
                    continue;
                std::set<std::string> names;
                for (const auto &entry : route->second.children)
                    names.insert(entry.first->name.toStdString());
                for (const std::string &name : names)
                    answer += " " + name;
                answer += ";";
            }
        }
        return answer;
    };
    for (const KvRouteShape &shape : shapes) {
        SCOPED_TRACE(shape.text());
        std::vector<std::unique_ptr<KvRouteFamilyChip>> chips;
        std::vector<std::string> answers;
        for (int copy = 0; copy < 3; ++copy) {
            chips.push_back(std::make_unique<KvRouteFamilyChip>(shape));
            answers.push_back(answerOf(*chips.back()));
        }
        EXPECT_EQ(answers[1], answers[0]);
        EXPECT_EQ(answers[2], answers[0]);
    }
}

