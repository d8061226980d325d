#include "toolkit/fitter/router/KvRouteSatSearch.h"

#include "KvCompleteRouteReference.h"
#include "KvRouteFamilies.h"
#include "toolkit/fitter/router/KvConnectionSearch.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteCheck.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRoutingNets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace orvia::test;
using namespace orvia::config_toolkit::fitter::router;
using orvia::config_toolkit::fitter::fitlib::KvFitChipPort;
using orvia::config_toolkit::fitter::fitlib::KvFitChipRoutingResource;

namespace {

// Far more work than the graphs here need: a connection left undecided is a fault of the encoding's rounds.
constexpr std::uint64_t kBudget = 500000000;

const char *nameOf(KvSearchOutcome outcome)
{
    switch (outcome) {
    case KvSearchOutcome::Found:
        return "Routed";
    case KvSearchOutcome::NoneExists:
        return "NoRoute";
    case KvSearchOutcome::Stopped:
        break;
    }
    return "Unknown";
}

// The connection's request as the router makes it, keeping to the selection. The connection must outlive the
// request.
KvRouteRequest requestFor(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                          const KvMuxSelection &selection = KvMuxSelection())
{
    return KvConnectionSearch::connectionRequest(graph, connection, selection, KvRouteSearch::defaultMaxWorkUnits);
}

// Why a routed result is not a legal route of the request, by the router's own check; empty when it is one.
std::string checkProblem(const KvRoutingGraph &graph, const KvRouteRequest &request,
                         const KvRouteSatSearch::Result &result)
{
    if (result.outcome != KvSearchOutcome::Found)
        return {};
    if (result.tree.sourceNode != request.source)
        return "the tree does not hang from the source";
    std::vector<KvRoutingNode *> targets = request.required;
    targets.insert(targets.end(), request.ports.begin(), request.ports.end());
    if (!KvRouteCheck::isLegal(graph, result.tree, request.direction, targets, request.filter, request.step,
                               request.choice))
        return "the router's check refuses the tree";
    if (!KvRouteCheck::branchesEndAt(result.tree, request.ports))
        return "a branch ends off the ports";
    if (result.tree.resourceChildren.size() != result.tree.children.size())
        return "the tree's resources are not filled";
    return {};
}

// What the reference knows of the connection: routable, not, or nothing (beyond its limit).
enum class Known { Routable, NotRoutable, Nothing };

Known referenceAnswer(const KvCompleteRouteReference &reference, const KvRoutingConnection &connection)
{
    const KvCompleteRouteReference::ConnectionRoutes routes = reference.routesOf(connection);
    if (!routes.lockedSelects.empty())
        return Known::Routable;
    if (routes.complete || routes.locksOffEveryWalk)
        return Known::NotRoutable;
    return Known::Nothing;
}

// Figures of one family: connections decided alike with the reference, left unknown, compared with nothing, and
// the slowest decision.
struct SatTally
{
    int connections = 0;
    int routed = 0;
    int noRoute = 0;
    int unknown = 0;
    int beyondReference = 0;
    double slowestMs = 0;
    double totalMs = 0;
    std::uint64_t mostWork = 0;
    int mostSolves = 0;

    void print(const char *family) const
    {
        std::printf("%s: %d connections, routed %d, no route %d, unknown %d, beyond the reference %d; %.2f ms each on "
                    "average, slowest %.1f ms, most work %llu, most solver calls %d\n",
                    family, connections, routed, noRoute, unknown, beyondReference,
                    connections ? totalMs / connections : 0.0, slowestMs, (unsigned long long)mostWork,
                    mostSolves);
    }
};

KvRouteSatSearch::Result timedDecision(const KvRoutingGraph &graph, const KvRouteRequest &request, SatTally &tally,
                                       std::uint64_t budget = kBudget)
{
    const auto start = std::chrono::steady_clock::now();
    KvRouteSatSearch::Result result = KvRouteSatSearch::decide(graph, request, budget);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    tally.slowestMs = std::max(tally.slowestMs, ms);
    tally.totalMs += ms;
    tally.mostWork = std::max(tally.mostWork, result.work);
    tally.mostSolves = std::max(tally.mostSolves, result.solves);
    ++tally.connections;
    tally.routed += result.outcome == KvSearchOutcome::Found ? 1 : 0;
    tally.noRoute += result.outcome == KvSearchOutcome::NoneExists ? 1 : 0;
    tally.unknown += result.outcome == KvSearchOutcome::Stopped ? 1 : 0;
    return result;
}

// Decides every connection of the shape's first net and holds each answer against the reference: a route is legal
// by the router's check and by the reference's rules, and only where the reference knows of one; no route only where
// the reference knows there is none.
void compareWithReference(const KvRouteShape &shape, SatTally &tally, const std::string &label,
                          long referenceSteps = 2000000)
{
    SCOPED_TRACE(label + ": " + shape.text());
    const KvRouteFamilyChip chip(shape);
    const KvCompleteRouteReference reference(*chip.graph, referenceSteps, &chip.muxTable);
    for (const KvRoutingConnection &connection : chip.nets.front()) {
        SCOPED_TRACE(connection.name.toStdString());
        const KvRouteRequest request = requestFor(*chip.graph, connection);
        const KvRouteSatSearch::Result result = timedDecision(*chip.graph, request, tally);
        EXPECT_EQ(checkProblem(*chip.graph, request, result), "");
        if (result.outcome == KvSearchOutcome::Found) {
            EXPECT_EQ(reference.problem(result.tree, connection), "");
        }
        const Known known = referenceAnswer(reference, connection);
        tally.beyondReference += known == Known::Nothing ? 1 : 0;
        if (known == Known::Routable) {
            EXPECT_NE(result.outcome, KvSearchOutcome::NoneExists) << "the reference routes it";
        }
        if (known == Known::NotRoutable) {
            EXPECT_NE(result.outcome, KvSearchOutcome::Found) << "the reference has no route";
        }
    }
}

// The exact search's answer: routable, not, or nothing when it stopped at its bound.
Known exactSearchAnswer(const KvRoutingGraph &graph, const KvRouteRequest &request)
{
    const KvRoutingTree tree = KvRouteSearch::searchRoute(graph, request);
    if (tree.sourceNode)
        return Known::Routable;
    return tree.searchStoppedAtBound ? Known::Nothing : Known::NotRoutable;
}

} // namespace

// Connections whose locks, fixed muxes and pins that drive and listen make the quick and exact searches work hard:
// each is routed legally. The second's route runs w0, m0 (output to input), w2, m22 (output to input), w8, m3, w10,
// the fixed m4, w11, m5, w14, m6 (output to input), w13, s2 and w1.
TEST(KvRouteSatSearch, RoutesLockedConnectionsOfPinsThatDriveAndListen)
{
    const char *shapes[] = {
        "wires 29; m0 6>17 fixed; m1 24,6>22,2 f1,0; m2 7,19,11>20,4,1; m3 8,22,11,3>9,0,14; m4 16,15>5,11,28 f0,1,1; "
        "m5 17,13>23,10,3; m6 18,4>21,6,11; m7 11>1 fixed; m8 23>10 fixed; m9 9,1,27,6>7; m10 21>20 fixed; m11 19>11 "
        "fixed; m12 12,15>10; m13 0,24,10>22,28; m14 7>21,24 fixed; m15 5,1,13,16>28,27,18; m16 12,20,27>13; m17 "
        "9,14,18,12>16,26; m18 7>9,20 fixed; m19 21,8,26>17,11,5 f1,2,2; m20 6,15,14,2>4,3; m21 24,7,0,14>17,8,1 "
        "=1,1,0,0 f2,2,0; m22 2>1,12 fixed; m23 10>16 fixed; s0 24,25; s1 15,11; s2 23,14; s3 9,7; s4 28,7; s5 4,17; "
        "s6 25,10; s7 15,16; net iosrc 15>12,16 lock m23 lock m0 lock s6",
        "wires 65; m0 2>0,3,4; m1 5,7>2,6; m2 8>5,9; m3 8>10; m4 10>11 fixed; m5 11,15>14; m6 12,13>14,16 =0,1; m7 "
        "4>10,9 fixed; m8 6>7,11 fixed; m9 20,5>13,19,18 f1,0,1; m10 11,18>12,4; m11 18,24>12,20,3 f1,1,0; m12 "
        "17,4>2,7; m13 14,6,1,13>0,9,15 =1,2,1,2; m14 24,2>31; m15 12,6,20>8,10,19; m16 36,7,13>17 =1,1,1; m17 "
        "20,36>0,3 fixed; m18 5,38,37>21,8,19 f2,2,0; m19 18,41,32,34>33 =0,1,1,0; m20 3,33,27>35,20 f2,0; m21 "
        "44,40,18,46>35; m22 30,1,8>2; m23 34,20,13,48>43,46,10 f2,1,0; m24 45>42,27 fixed; m25 46>7 fixed; m26 "
        "43,38>18,4; m27 9,43>40,37 fixed; m28 2,9>47 fixed; m29 28,42,37>25; m30 61,34,57,54>40,33,35; s0 0,11; s1 "
        "11,12; s2 13,1; s3 29,64; s4 13,51; s5 59,53; s6 60,28; net iosrc 0>1 lock m4 lock m6",
    };
    for (const char *text : shapes) {
        SCOPED_TRACE(text);
        const KvRouteFamilyChip chip(KvRouteShape::fromText(text));
        const KvRoutingConnection &connection = chip.nets.front().front();
        const KvRouteRequest request = requestFor(*chip.graph, connection);
        const KvRouteSatSearch::Result result = KvRouteSatSearch::decide(*chip.graph, request, kBudget);
        ASSERT_EQ(nameOf(result.outcome), std::string("Routed"));
        EXPECT_EQ(checkProblem(*chip.graph, request, result), "");
        EXPECT_EQ(KvCompleteRouteReference(*chip.graph, 1, &chip.muxTable).problem(result.tree, connection), "");
    }
}

// Small graphs worked by hand: a mux drives one node only, a route crosses a mux from one side to the other, a
// route never enters again a group it has left, and a required node on no way to the ports leaves no route.
TEST(KvRouteSatSearch, DecidesHandWorkedGraphs)
{
    const struct
    {
        const char *shape;
        KvSearchOutcome outcome;
    } cases[] = {
        // Two targets on the two outputs of one mux: each is reached, not both.
        { "wires 3; m0 0>1,2; net src 0>1,2", KvSearchOutcome::NoneExists },
        { "wires 4; m0 0>1,2; s0 0,3; m1 3>2; net src 0>1,2", KvSearchOutcome::Found },
        // In by an output and out by another output: not a crossing.
        { "wires 3; m0 1>0,2; net src 0>2", KvSearchOutcome::NoneExists },
        { "wires 3; m0 0,1>2; m1 2>1; net src 0>1", KvSearchOutcome::Found },
        // Wires 1 and 2 are one group: the way through s1 leaves it and enters it again.
        { "wires 5; s0 0,1; s1 1,3; s2 3,2; s3 2,4; l0 1,2; net src 0>4 lock s1", KvSearchOutcome::NoneExists },
        { "wires 5; s0 0,1; s1 1,3; s2 3,2; s3 2,4; l0 1,2; net src 0>4", KvSearchOutcome::Found },
        // A lock beside the way: a branch to it would end off the ports.
        { "wires 3; s0 0,1; s1 1,2; net src 0>1 lock s1", KvSearchOutcome::NoneExists },
        // A lock the route passes on a ring back to the way.
        { "wires 4; s0 0,1; s1 1,2; s2 2,3; s3 3,1; net src 0>1 lock s2", KvSearchOutcome::NoneExists },
        { "wires 5; s0 0,1; s1 1,2; s2 2,3; s3 3,4; net src 0>4 lock s2", KvSearchOutcome::Found },
        // A fixed mux carries the signal one way only.
        { "wires 2; m0 1>0 fixed; net src 0>1", KvSearchOutcome::NoneExists },
        { "wires 2; m0 1>0 fixed; net iosrc 0>1", KvSearchOutcome::NoneExists },
        { "wires 3; m0 0>1 fixed; s0 1,2; net iosrc 0>2", KvSearchOutcome::Found },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shape);
        const KvRouteFamilyChip chip(KvRouteShape::fromText(c.shape));
        const KvRoutingConnection &connection = chip.nets.front().front();
        const KvRouteRequest request = requestFor(*chip.graph, connection);
        const KvRouteSatSearch::Result result = KvRouteSatSearch::decide(*chip.graph, request, kBudget);
        EXPECT_EQ(nameOf(result.outcome), std::string(nameOf(c.outcome)));
        EXPECT_EQ(checkProblem(*chip.graph, request, result), "");
        EXPECT_EQ(nameOf(result.outcome),
                  nameOf(exactSearchAnswer(*chip.graph, request) == Known::Routable ? KvSearchOutcome::Found
                                                                                    : KvSearchOutcome::NoneExists));
    }
}

// Connections of the route families held against the complete reference: the single connections with locks on,
// beside and off their ways, the nets of pins that drive and listen with fixed muxes and locks, the graphs without
// a route, the nets meeting in selecting muxes, random muxes with two targets locked to a mux and locked selecting
// grids. Every connection is decided, never against the reference, and every route is legal.
TEST(KvRouteSatSearch, AgreesWithTheCompleteReferenceOnTheFamilies)
{
    KvRouteFamilies families(8101);
    SatTally single, pins, noRoute, shared, twoTargets, grids;
    for (int g = 0; g < 60; ++g) {
        KvRouteShape shape = families.singleConnectionGraph();
        const int switches = int(shape.switches.size());
        for (int l = 0; l < 3; ++l) {
            shape.nets.front().front().locks.clear();
            for (int k = families.uniform(0, 2); k > 0; --k)
                shape.nets.front().front().locks.push_back({ false, families.uniform(0, switches - 1) });
            compareWithReference(shape, single, "single " + std::to_string(g));
        }
    }
    for (int n = 0; n < 200; ++n)
        compareWithReference(families.directedLockedNet(), pins, "pins " + std::to_string(n));
    for (int g = 0; g < 40; ++g) {
        const bool forks = families.chance(50);
        compareWithReference(
            families.noRouteGraph(families.uniform(3, 6), families.uniform(3, 8), families.uniform(forks ? 2 : 1, 3),
                                  forks ? KvRouteFamilies::Gate::Forks : KvRouteFamilies::Gate::TurnsBack),
            noRoute, "no route " + std::to_string(g));
    }
    for (int n = 0; n < 100; ++n)
        compareWithReference(families.sharedSelectNet(true), shared, "shared " + std::to_string(n));
    for (int n = 0; n < 30; ++n)
        compareWithReference(families.lockedMuxTwoTargets(30, 120), twoTargets, "two targets " + std::to_string(n),
                             5000);
    for (int n = 0; n < 20; ++n) {
        KvRouteShape shape = families.selectingGridOf(KvRouteFamilies::GridSize::Small);
        families.lockOnRandomRoutes(shape, 33);
        compareWithReference(shape, grids, "grid " + std::to_string(n), 5000);
    }
    const std::pair<const char *, SatTally *> tallies[] = {
        { "single connections with locks", &single },   { "pins that drive and listen", &pins },
        { "graphs without a route", &noRoute },         { "nets meeting in selecting muxes", &shared },
        { "two targets locked to a mux", &twoTargets }, { "locked selecting grids", &grids },
    };
    for (const auto &[family, tally] : tallies) {
        tally->print(family);
        EXPECT_EQ(tally->unknown, 0) << family;
    }
    EXPECT_EQ(noRoute.routed, 0);
    EXPECT_GT(noRoute.noRoute, 0);
}

// A connection held to the inputs another connection of its net took (the step filter) and, at muxes with a select
// field per output, to its crossings (the choice filter): decided alike with the exact search wherever that decides,
// and routed legally under the selection.
TEST(KvRouteSatSearch, KeepsToTheSelectionOfTheNet)
{
    KvRouteFamilies families(8102);
    SatTally tally;
    int held = 0;
    for (int n = 0; n < 150; ++n) {
        KvRouteShape shape = families.chance(50) ? families.sharedSelectNet(false) : families.directedLockedNet();
        families.splitSelectFields(shape, 60);
        SCOPED_TRACE("net " + std::to_string(n) + ": " + shape.text());
        const KvRouteFamilyChip chip(shape);
        const KvRoutingNet &net = chip.nets.front();
        const KvRoutingTree first = KvConnectionSearch::findConnectionPath(*chip.graph, net.front(), KvMuxSelection(),
                                                                           KvRouteSearch::defaultMaxWorkUnits);
        if (!first.sourceNode || net.size() < 2)
            continue;
        KvMuxSelection selection;
        for (const KvMuxSelection::Choice &choice : KvMuxSelection::choicesOf(first))
            selection.fix(choice);
        if (selection.isEmpty())
            continue;
        for (std::size_t c = 1; c < net.size(); ++c) {
            ++held;
            const KvRouteRequest request = requestFor(*chip.graph, net[c], selection);
            const KvRouteSatSearch::Result result = timedDecision(*chip.graph, request, tally);
            EXPECT_EQ(checkProblem(*chip.graph, request, result), "");
            const Known known = exactSearchAnswer(*chip.graph, request);
            if (known == Known::Routable) {
                EXPECT_NE(result.outcome, KvSearchOutcome::NoneExists) << "the exact search routes it";
            }
            if (known == Known::NotRoutable) {
                EXPECT_NE(result.outcome, KvSearchOutcome::Found) << "the exact search finds no route";
            }
        }
    }
    tally.print("connections held to their net's selection");
    EXPECT_GT(held, 50);
    EXPECT_EQ(tally.unknown, 0);
}

// A budget too small to decide leaves the connection unknown, never answered otherwise than with a budget large
// enough: the rounds stop where the budget does, whatever clauses they had added by then.
TEST(KvRouteSatSearch, ASmallBudgetLeavesConnectionsUnknownButNeverWrong)
{
    KvRouteFamilies families(8103);
    SatTally ample, small;
    for (int n = 0; n < 60; ++n) {
        KvRouteShape shape = families.selectingGridOf(KvRouteFamilies::GridSize::Small, families.chance(50));
        families.lockOnRandomRoutes(shape, 50);
        SCOPED_TRACE("grid " + std::to_string(n) + ": " + shape.text());
        const KvRouteFamilyChip chip(shape);
        for (const KvRoutingConnection &connection : chip.nets.front()) {
            const KvRouteRequest request = requestFor(*chip.graph, connection);
            const KvRouteSatSearch::Result decided = timedDecision(*chip.graph, request, ample);
            for (const std::uint64_t budget : { 0, 200, 600, 2000 }) {
                const KvRouteSatSearch::Result cut = timedDecision(*chip.graph, request, small, budget);
                EXPECT_EQ(checkProblem(*chip.graph, request, cut), "");
                if (cut.outcome != KvSearchOutcome::Stopped) {
                    EXPECT_EQ(nameOf(cut.outcome), std::string(nameOf(decided.outcome)));
                }
            }
        }
    }
    ample.print("locked grids, ample budget");
    small.print("locked grids, budgets of 0 to 2,000 units");
    EXPECT_EQ(ample.unknown, 0);
    EXPECT_GT(small.unknown, 0);
}

// The same request decided twice gives the same route: the answer depends on the request and the budget only.
TEST(KvRouteSatSearch, DecidesTheSameWayEveryTime)
{
    KvRouteFamilies families(8104);
    for (int n = 0; n < 10; ++n) {
        KvRouteShape shape = families.selectingGridOf(KvRouteFamilies::GridSize::Medium);
        families.lockOnRandomRoutes(shape, 50);
        SCOPED_TRACE("grid " + std::to_string(n) + ": " + shape.text());
        const KvRouteFamilyChip chip(shape);
        for (const KvRoutingConnection &connection : chip.nets.front()) {
            const KvRouteRequest request = requestFor(*chip.graph, connection);
            const KvRouteSatSearch::Result first = KvRouteSatSearch::decide(*chip.graph, request, kBudget);
            const KvRouteSatSearch::Result second = KvRouteSatSearch::decide(*chip.graph, request, kBudget);
            EXPECT_EQ(nameOf(first.outcome), std::string(nameOf(second.outcome)));
            EXPECT_EQ(first.work, second.work);
            EXPECT_EQ(first.tree.resourceChildren, second.tree.resourceChildren);
        }
    }
}
