#include "toolkit/fitter/router/KvRouter.h"

#include "KvFitterTestSupport.h"
#include "KvRouteFamilies.h"
#include "toolkit/fitter/router/KvCongestion.h"
#include "toolkit/fitter/router/KvConnectionSearch.h"
#include "toolkit/fitter/router/KvExactRouteSearch.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace orvia::test;
using namespace orvia::config_toolkit::fitter::router;

namespace {

// The route search from the port, moving with the signal, to the target nodes, keeping to the filter.
KvRoutingTree searchFrom(const KvRoutingGraph &graph, const KvFitChipPort *source, std::vector<KvRoutingNode *> targets,
                         KvRouteSearch::Filter filter, KvRouteSearch::Cost cost)
{
    KvRouteRequest request;
    request.source = graph.nodeOf(source);
    request.direction = int(KvFitDirection::OUTPUT);
    request.ports = std::move(targets);
    request.filter = std::move(filter);
    request.cost = std::move(cost);
    return KvRouteSearch::searchRoute(graph, request);
}

// Two drivers a and b, two sinks on block t, all tied to their own root wires; one shared wire S between them
// (every hop through a switch), and optionally a longer detour from b's wire to t's second sink.
struct SharedWireChip
{
    explicit SharedWireChip(bool detour)
    {
        KvLocationNode &a = chip.block(QStringLiteral("a"));
        KvLocationNode &b = chip.block(QStringLiteral("b"));
        KvLocationNode &t = chip.block(QStringLiteral("t"));
        aOut = chip.port(a, QStringLiteral("o"), 0, KvFitDirection::OUTPUT);
        bOut = chip.port(b, QStringLiteral("o"), 0, KvFitDirection::OUTPUT);
        tIn0 = chip.port(t, QStringLiteral("i"), 0, KvFitDirection::INPUT);
        tIn1 = chip.port(t, QStringLiteral("i"), 1, KvFitDirection::INPUT);
        KvFitChipWire *wa = chip.wire(QStringLiteral("wa"));
        KvFitChipWire *wb = chip.wire(QStringLiteral("wb"));
        KvFitChipWire *wt0 = chip.wire(QStringLiteral("wt0"));
        KvFitChipWire *wt1 = chip.wire(QStringLiteral("wt1"));
        shared = chip.wire(QStringLiteral("S"));
        chip.attach(wa, aOut);
        chip.attach(wb, bOut);
        chip.attach(wt0, tIn0);
        chip.attach(wt1, tIn1);
        chip.switchBetween(QStringLiteral("sA"), wa, shared);
        chip.switchBetween(QStringLiteral("s0"), shared, wt0);
        chip.switchBetween(QStringLiteral("sB"), wb, shared);
        chip.switchBetween(QStringLiteral("s1"), shared, wt1);
        if (detour) {
            detourWire = chip.wire(QStringLiteral("X1"));
            KvFitChipWire *x2 = chip.wire(QStringLiteral("X2"));
            detourSwitch = chip.switchBetween(QStringLiteral("x1"), wb, detourWire);
            chip.switchBetween(QStringLiteral("x2"), detourWire, x2);
            chip.switchBetween(QStringLiteral("x3"), x2, wt1);
        }
        graph = makeRoutingGraph(chip.root, {});
    }

    static KvRoutingNet net(const KvFitChipPort *source, std::vector<const KvFitChipPort *> targets)
    {
        KvRoutingNet net;
        net.push_back(KvRoutingConnection { source->name(), source, {}, std::move(targets), {}, {} });
        return net;
    }

    bool routeUses(const KvRoutingResult &result, const KvRoutingConnection &connection,
                   const KvFitChipRoutingResource *resource) const
    {
        return result.routes.at(&connection).resourceChildren.count(const_cast<KvFitChipRoutingResource *>(resource));
    }

    void expectReset() const
    {
        for (const auto &node : graph->nodes()) {
            EXPECT_EQ(node->presentCost, node->baseCost) << node->name.toStdString();
            EXPECT_TRUE(node->users.empty());
            EXPECT_EQ(node->history, 0);
        }
    }

    KvHandChip chip;
    KvFitChipPort *aOut, *bOut, *tIn0, *tIn1;
    KvFitChipWire *shared;
    KvFitChipWire *detourWire = nullptr;
    KvFitChipSwitch *detourSwitch = nullptr;
    std::unique_ptr<KvRoutingGraph> graph;
};

const KvPortNameFunction displayName
    = [](const KvFitChipPort *port) { return QStringLiteral("<%1>").arg(port->name()); };

} // namespace

TEST(KvRouteSearch, FollowsSignalDirection)
{
    SharedWireChip fixture(false);
    const KvRoutingGraph &graph = *fixture.graph;
    const auto reached = KvRouteSearch::reachablePorts(graph, fixture.aOut, QString());
    EXPECT_EQ(reached, (KvReachablePorts { { fixture.tIn0, 2 }, { fixture.tIn1, 2 } }));
    const auto drivers = KvRouteSearch::reachablePorts(graph, fixture.tIn1, QString());
    EXPECT_EQ(drivers, (KvReachablePorts { { fixture.aOut, 2 }, { fixture.bOut, 2 } }));

    const auto anything = [](const KvRoutingNode *) { return true; };
    const auto unit = [](const KvRoutingNode *) { return 1.0; };
    const KvRoutingTree tree = searchFrom(graph, fixture.aOut, { graph.nodeOf(fixture.tIn0) }, anything, unit);
    ASSERT_TRUE(tree.sourceNode);
    EXPECT_EQ(tree.children.size(), 7u); // a.o, wa, sA, S, s0, wt0, t.i0
    EXPECT_TRUE(tree.children.at(graph.nodeOf(fixture.tIn0)).empty());
    // Another driver is behind a wire-to-port edge that points the wrong way.
    const KvRoutingTree none = searchFrom(graph, fixture.aOut, { graph.nodeOf(fixture.bOut) }, anything, unit);
    EXPECT_EQ(none.sourceNode, nullptr);

    // A pattern keeps the search off block-internal resources that do not match; root-level ones always pass.
    const auto filtered = KvRouteSearch::reachablePorts(graph, fixture.aOut, QStringLiteral("i\\[1\\]"));
    EXPECT_EQ(filtered, (KvReachablePorts { { fixture.tIn1, 2 } }));
}

TEST(KvRouteSearch, MuxIsCrossedSideToSideAndKeepsItsWay)
{
    KvHandChip chip;
    KvLocationNode &src = chip.block(QStringLiteral("src"));
    KvLocationNode &dst = chip.block(QStringLiteral("dst"));
    KvFitChipPort *s = chip.port(src, QStringLiteral("o"), 0, KvFitDirection::OUTPUT);
    KvFitChipPort *u = chip.port(src, QStringLiteral("i"), 0, KvFitDirection::INPUT);
    KvFitChipPort *t1 = chip.port(dst, QStringLiteral("i"), 0, KvFitDirection::INPUT);
    KvFitChipPort *t2 = chip.port(dst, QStringLiteral("i"), 1, KvFitDirection::INPUT);
    KvFitChipWire *i1 = chip.wire(QStringLiteral("i1"));
    KvFitChipWire *i2 = chip.wire(QStringLiteral("i2"));
    KvFitChipWire *o1 = chip.wire(QStringLiteral("o1"));
    KvFitChipWire *o2 = chip.wire(QStringLiteral("o2"));
    chip.attach(i1, s);
    chip.attach(i2, u);
    chip.attach(o1, t1);
    chip.attach(o2, t2);
    chip.mux(chip.root, QStringLiteral("m"), false, 1, { i1, i2 }, { o1, o2 });
    const auto graph = makeRoutingGraph(chip.root, {});
    const auto anything = [](const KvRoutingNode *) { return true; };
    const auto unit = [](const KvRoutingNode *) { return 1.0; };
    const auto route = [&](std::vector<const KvFitChipPort *> targets) {
        std::vector<KvRoutingNode *> nodes;
        for (const KvFitChipPort *target : targets)
            nodes.push_back(graph->nodeOf(target));
        return searchFrom(*graph, s, nodes, anything, unit).sourceNode != nullptr;
    };
    EXPECT_TRUE(route({ t1 }));
    EXPECT_TRUE(route({ t2 }));
    EXPECT_FALSE(route({ u })) << "from one input to another";
    EXPECT_FALSE(route({ t1, t2 })) << "the second target must use the way the first fixed";
    EXPECT_EQ(KvRouteSearch::reachablePorts(*graph, s, QString()).size(), 2u);
}

// Searches keep their bookkeeping between runs: a search must find exactly what it finds on a fresh graph, whatever
// the searches before it fixed or claimed, and a search run from inside another (here from its node filter) must
// leave the outer one undisturbed.
TEST(KvRouteSearch, EachSearchStartsAfresh)
{
    KvHandChip chip;
    KvLocationNode &src = chip.block(QStringLiteral("src"));
    KvLocationNode &dst = chip.block(QStringLiteral("dst"));
    KvFitChipPort *s = chip.port(src, QStringLiteral("o"), 0, KvFitDirection::OUTPUT);
    KvFitChipPort *t1 = chip.port(dst, QStringLiteral("i"), 0, KvFitDirection::INPUT);
    KvFitChipPort *t2 = chip.port(dst, QStringLiteral("i"), 1, KvFitDirection::INPUT);
    KvFitChipWire *i1 = chip.wire(QStringLiteral("i1"));
    KvFitChipWire *o1 = chip.wire(QStringLiteral("o1"));
    KvFitChipWire *o2 = chip.wire(QStringLiteral("o2"));
    chip.attach(i1, s);
    chip.attach(o1, t1);
    chip.attach(o2, t2);
    chip.mux(chip.root, QStringLiteral("m"), false, 1, { i1 }, { o1, o2 });
    const auto graph = makeRoutingGraph(chip.root, {});
    const auto unit = [](const KvRoutingNode *) { return 1.0; };
    const auto anything = [](const KvRoutingNode *) { return true; };
    const auto route = [&](KvFitChipPort *target, const KvRouteSearch::Filter &filter) {
        return searchFrom(*graph, s, { graph->nodeOf(target) }, filter, unit);
    };

    const KvRoutingTree fresh = route(t2, anything);
    ASSERT_NE(fresh.sourceNode, nullptr);
    // Reaching t1 first fixes the mux's way to o1 within that search only.
    EXPECT_EQ(searchFrom(*graph, s, { graph->nodeOf(t1), graph->nodeOf(t2) },
                                         anything, unit)
                  .sourceNode,
              nullptr);
    const KvRoutingTree after = route(t2, anything);
    ASSERT_NE(after.sourceNode, nullptr);
    EXPECT_EQ(after.children, fresh.children);
    const KvReachablePorts expected { { t1, 1 }, { t2, 1 } };
    EXPECT_EQ(KvRouteSearch::reachablePorts(*graph, s, QString()), expected);

    int inner = 0;
    const KvRoutingTree nested = route(t2, [&](const KvRoutingNode *) {
        ++inner;
        EXPECT_EQ(KvRouteSearch::reachablePorts(*graph, s, QString()), expected);
        return true;
    });
    EXPECT_GT(inner, 0);
    EXPECT_EQ(nested.children, fresh.children);

    // A smaller graph searched after a larger one, and the larger one again.
    SharedWireChip small(false);
    EXPECT_EQ(KvRouteSearch::reachablePorts(*small.graph, small.aOut, QString()),
              (KvReachablePorts { { small.tIn0, 2 }, { small.tIn1, 2 } }));
    EXPECT_EQ(route(t2, anything).children, fresh.children);
}

namespace {

// What an exact search of the connection decided, and the work it took; the node filter may be wrapped.
struct ExactDecision
{
    KvSearchOutcome outcome = KvSearchOutcome::NoneExists;
    bool requiredOffEveryRoute = false;
    std::unordered_map<KvRoutingNode *, std::vector<KvRoutingNode *>> children;
    std::size_t work = 0;

    bool operator==(const ExactDecision &other) const
    {
        return outcome == other.outcome && requiredOffEveryRoute == other.requiredOffEveryRoute
            && children == other.children && work == other.work;
    }

    static ExactDecision of(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                            const std::function<bool(const KvExactRouteSearch::Filter &, const KvRoutingNode *)> &filter
                            = nullptr)
    {
        const KvRouteRequest request
            = KvConnectionSearch::connectionRequest(graph, connection, KvMuxSelection(), 150000);
        KvExactRouteSearch::Filter wrapped = request.filter;
        if (filter)
            wrapped = [&](const KvRoutingNode *node) { return filter(request.filter, node); };
        KvExactRouteSearch exact(graph, request.source, request.direction, wrapped, request.step, request.choice,
                                 request.cost, request.maxWork);
        const KvExactRouteSearch::Result result = exact.search(request.ports, request.required);
        return { result.outcome, result.requiredOffEveryRoute, result.tree.children, exact.work() };
    }
};

} // namespace

// Exact searches keep their tables between searches: on the nets of a selecting grid, which the exact search walks
// many times over, each search must decide as it does in a thread of its own, where nothing searched before it, and
// with the same work, after searches of a smaller graph, of the other connections and of the same one, and from
// inside another exact search (here from that one's node filter), which it must leave undisturbed.
TEST(KvExactRouteSearch, EachSearchStartsAfresh)
{
    // Draws of the winding nets of the benchmarks: seed, net of that seed, part of the connections locked.
    const struct
    {
        unsigned seed;
        int net;
        int locked;
    } draws[] = { { 6333, 8, 0 }, { 6358, 4, 0 }, { 6306, 5, 33 } };
    std::vector<std::unique_ptr<KvRouteFamilyChip>> chips;
    for (const auto &draw : draws) {
        KvRouteFamilies families(draw.seed);
        KvRouteShape shape;
        for (int n = 0; n <= draw.net; ++n) {
            shape = families.selectingGridOf(KvRouteFamilies::GridSize::Large);
            families.lockOnRandomRoutes(shape, draw.locked);
        }
        chips.push_back(std::make_unique<KvRouteFamilyChip>(shape));
    }
    std::vector<std::pair<const KvRouteFamilyChip *, const KvRoutingConnection *>> connections;
    for (const auto &chip : chips) {
        for (const KvRoutingNet &net : chip->nets) {
            for (const KvRoutingConnection &connection : net)
                connections.emplace_back(chip.get(), &connection);
        }
    }
    std::vector<ExactDecision> fresh;
    std::thread([&] {
        for (const auto &[chip, connection] : connections)
            fresh.push_back(ExactDecision::of(*chip->graph, *connection));
    }).join();
    ASSERT_EQ(fresh.size(), connections.size());
    EXPECT_TRUE(std::any_of(fresh.begin(), fresh.end(),
                            [](const ExactDecision &decision) { return decision.work > 10000; }));

    SharedWireChip small(true);
    const KvRoutingNet smallNet = SharedWireChip::net(small.bOut, { small.tIn1 });
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t c = 0; c < connections.size(); ++c) {
            EXPECT_EQ(ExactDecision::of(*small.graph, smallNet.front()).outcome, KvSearchOutcome::Found);
            EXPECT_TRUE(ExactDecision::of(*connections[c].first->graph, *connections[c].second) == fresh[c])
                << "connection " << c << ", pass " << pass;
        }
    }

    const std::size_t last = connections.size() - 1;
    int inner = 0;
    const ExactDecision outer = ExactDecision::of(
        *connections[0].first->graph, *connections[0].second,
        [&](const KvExactRouteSearch::Filter &filter, const KvRoutingNode *node) {
            if (inner++ < 2) {
                EXPECT_TRUE(ExactDecision::of(*connections[last].first->graph, *connections[last].second)
                            == fresh[last]);
            }
            return !filter || filter(node);
        });
    EXPECT_GT(inner, 2);
    EXPECT_TRUE(outer == fresh[0]);
}

// Stages of two wires, each wire of a stage reaching each wire of the next through a non-fixed mux of its own: every
// stage doubles the ways through the chain, and a search that opened a branch per way never ended at this length.
TEST(KvRouteSearch, ChainedMuxesAreSearchedOncePerMuxAndSide)
{
    constexpr int stages = 30;
    KvHandChip chip;
    KvLocationNode &src = chip.block(QStringLiteral("src"));
    KvLocationNode &dst = chip.block(QStringLiteral("dst"));
    KvFitChipPort *s = chip.port(src, QStringLiteral("o"), 0, KvFitDirection::OUTPUT);
    KvFitChipPort *t = chip.port(dst, QStringLiteral("i"), 0, KvFitDirection::INPUT);
    KvFitChipPort *other = chip.port(dst, QStringLiteral("i"), 1, KvFitDirection::INPUT);
    std::vector<KvFitChipRoutingResource *> previous { chip.wire(QStringLiteral("w0_0")),
                                                       chip.wire(QStringLiteral("w0_1")) };
    chip.attach(previous[0], s);
    for (int stage = 1; stage <= stages; ++stage) {
        std::vector<KvFitChipRoutingResource *> next;
        for (int side = 0; side < 2; ++side) {
            next.push_back(chip.wire(QStringLiteral("w%1_%2").arg(stage).arg(side)));
            chip.mux(chip.root, QStringLiteral("m%1_%2").arg(stage).arg(side), false, 1, previous, { next.back() });
        }
        previous = next;
    }
    chip.attach(previous[0], t);
    chip.attach(previous[1], other);
    const auto graph = makeRoutingGraph(chip.root, {});
    const auto anything = [](const KvRoutingNode *) { return true; };
    const auto unit = [](const KvRoutingNode *) { return 1.0; };

    const KvRoutingTree tree
        = searchFrom(*graph, s, { graph->nodeOf(t) }, anything, unit);
    ASSERT_NE(tree.sourceNode, nullptr);
    // Every way through the chain costs the same: the route crosses one mux of each stage.
    std::set<QString> stagesCrossed;
    int muxesUsed = 0;
    for (const auto &[resource, followers] : tree.resourceChildren) {
        if (!dynamic_cast<const KvFitChipMux *>(resource))
            continue;
        ++muxesUsed;
        stagesCrossed.insert(resource->name().section(QLatin1Char('_'), 0, 0));
    }
    EXPECT_EQ(muxesUsed, stages);
    EXPECT_EQ(int(stagesCrossed.size()), stages);

    const auto reached = KvRouteSearch::reachablePorts(*graph, s, QString());
    ASSERT_EQ(reached.size(), 2u);
    EXPECT_EQ(reached.at(t), stages);
    EXPECT_EQ(reached.at(other), stages);
}

TEST(KvRouter, SelectClashLastsWhileTheNetsLeftOnTheMuxDisagree)
{
    // A mux of capacity 3 whose outputs share one select field: two nets through inputs of value 0 and one through
    // an input of value 1, which no setting of the field serves together.
    const KvRouteFamilyChip chip(
        KvRouteShape::fromText("wires 6; m0 0,1,2>3,4,5 =0,0,1 f0,0,0 c3; net src 0>3; net src 1>4; net src 2>5"));
    KvRoutes routes;
    std::vector<const KvRoutingNet *> nets;
    for (const KvRoutingNet &net : chip.nets) {
        const KvRoutingTree &tree = routes[&net[0]] = KvConnectionSearch::findConnectionPath(
            *chip.graph, net[0], KvMuxSelection(), KvRouteSearch::defaultMaxWorkUnits);
        ASSERT_NE(tree.sourceNode, nullptr);
        KvCongestion::commitConnectionRoute(tree, net, 0.23, 0);
        nets.push_back(&net);
    }
    KvCongestion::markSelectClashes(nets, routes);
    const KvRoutingNode *mux = chip.graph->nodeOf(chip.muxes[0])->costOwner;
    ASSERT_TRUE(mux->congested());

    // A net of value 0 leaves: the two left still take both values.
    const KvRoutingNet &valueZero = chip.nets[0];
    const KvRoutingTree kept = routes.at(&valueZero[0]);
    KvCongestion::ripUpConnection(valueZero[0], valueZero, routes, 0.23, 0);
    EXPECT_TRUE(mux->congested());
    KvCongestion::commitConnectionRoute(routes[&valueZero[0]] = kept, valueZero, 0.23, 0);

    // The net of value 1 leaves: the two left agree, and the mux, within its capacity, is no longer congested, so
    // that their routes stay where they are in the rest of the round.
    KvCongestion::ripUpConnection(chip.nets[2][0], chip.nets[2], routes, 0.23, 0);
    EXPECT_FALSE(mux->congested());
    EXPECT_FALSE(KvCongestion::routeIsCongested(routes.at(&valueZero[0])));
    chip.graph->resetNodes();
}

TEST(KvRouter, NegotiatesASharedWire)
{
    SharedWireChip fixture(true);
    const std::vector<KvRoutingNet> nets { SharedWireChip::net(fixture.aOut, { fixture.tIn0 }),
                                           SharedWireChip::net(fixture.bOut, { fixture.tIn1 }) };

    // Both first take the cheap shared wire, ripped up and searched again in each iteration at the prices the
    // congestion sets; its history grows by its occupancy after each iteration.
    KvRoutes routes;
    KvRoutingNode *shared = fixture.graph->nodeOf(fixture.shared);
    for (int iteration = 0; iteration < 2; ++iteration) {
        for (const KvRoutingNet &net : nets) {
            KvCongestion::ripUpConnection(net[0], net, routes, 0.23, 0);
            const KvRoutingTree &tree = routes[&net[0]] = KvConnectionSearch::findConnectionPath(
                *fixture.graph, net[0], KvMuxSelection(), KvRouteSearch::defaultMaxWorkUnits);
            ASSERT_NE(tree.sourceNode, nullptr);
            EXPECT_TRUE(tree.children.count(shared));
            KvCongestion::commitConnectionRoute(tree, net, 0.23, 0);
        }
        EXPECT_TRUE(KvCongestion::updateHistoryCosts(routes));
        EXPECT_EQ(shared->history, 2 * (iteration + 1));
    }
    fixture.graph->resetNodes();

    // One round leaves the wire overused; the set, decided as a whole then, takes the detour.
    KvRouterOptions oneIteration;
    oneIteration.maxIterations = 1;
    const KvRoutingResult once = KvRouter::routeNets(*fixture.graph, nets, displayName, oneIteration);
    EXPECT_EQ(once.status, 0);
    EXPECT_EQ(once.message, QStringLiteral("Success!"));
    EXPECT_NE(fixture.routeUses(once, nets[0][0], fixture.shared), fixture.routeUses(once, nets[1][0], fixture.shared));
    fixture.expectReset();

    const KvRoutingResult result = KvRouter::routeNets(*fixture.graph, nets, displayName, KvRouterOptions());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.message, QStringLiteral("Success!"));
    ASSERT_EQ(result.routes.size(), 2u);
    EXPECT_NE(fixture.routeUses(result, nets[0][0], fixture.shared),
              fixture.routeUses(result, nets[1][0], fixture.shared));
    EXPECT_TRUE(fixture.routeUses(result, nets[1][0], fixture.detourWire));
    fixture.expectReset();

    // The same run gives the same routes.
    const KvRoutingResult again = KvRouter::routeNets(*fixture.graph, nets, displayName, KvRouterOptions());
    EXPECT_EQ(again.routes.at(&nets[1][0]).resourceChildren, result.routes.at(&nets[1][0]).resourceChildren);
}

TEST(KvRouter, OutcomesAndTexts)
{
    SharedWireChip fixture(false);
    KvRoutingGraph &graph = *fixture.graph;
    const std::vector<KvRoutingNet> competing { SharedWireChip::net(fixture.aOut, { fixture.tIn0 }),
                                                SharedWireChip::net(fixture.bOut, { fixture.tIn1 }) };
    const KvRoutingResult stuck = KvRouter::routeNets(graph, competing, displayName, KvRouterOptions());
    EXPECT_EQ(stuck.message, QStringLiteral("Resources 'S' are overused between nets 'a[0].o[0], b[0].o[0]'"));
    EXPECT_EQ(stuck.routes.size(), 2u);
    fixture.expectReset();

    // Two connections of one net on one wire are one user of it.
    KvRoutingNet fanOut = SharedWireChip::net(fixture.aOut, { fixture.tIn0 });
    fanOut.push_back(KvRoutingConnection { fixture.aOut->name(), fixture.aOut, {}, { fixture.tIn1 }, {}, {} });
    const KvRoutingResult shared = KvRouter::routeNets(graph, { fanOut }, displayName, KvRouterOptions());
    EXPECT_EQ(shared.status, 0);

    const struct
    {
        const char *name;
        std::vector<KvRoutingNet> nets;
        int iterations;
        int status;
        const char *message;
    } cases[] = {
        { "no nets", {}, 200, 0, "Success!" },
        { "no nets, no iterations", {}, 0, 0, "Success!" },
        { "nothing tried", { SharedWireChip::net(fixture.aOut, { fixture.tIn0 }) }, 0, -1,
          "Cannot route net 'a[0].o[0]'" },
        { "unreachable", { SharedWireChip::net(fixture.aOut, { fixture.bOut }) }, 200, -1,
          "Cannot route net 'a[0].o[0]'" },
        { "input source", { SharedWireChip::net(fixture.tIn0, { fixture.aOut, fixture.tIn1 }) }, 200, -1,
          "Cannot route net '<a[0].o[0]>'" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KvRouterOptions options;
        options.maxIterations = c.iterations;
        const KvRoutingResult result = KvRouter::routeNets(graph, c.nets, displayName, options);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        fixture.expectReset();
    }
}

// A locked switch is kept only on the way between the connection's ports: b's signal to t's second sink takes the
// detour when one of its switches is locked, the shared wire when the lock is on that way, and a lock on a switch
// that no way from b to the sink passes makes the connection fail, naming the lock, instead of closing the switch on
// a branch that leads nowhere.
TEST(KvRouter, LockedSwitchesLieOnTheWayBetweenThePorts)
{
    SharedWireChip fixture(true);
    KvRoutingGraph &graph = *fixture.graph;
    const auto switchNamed = [&](const char *name) -> const KvFitChipRoutingResource * {
        for (const auto &chipSwitch : fixture.chip.root.switches) {
            if (chipSwitch->name() == QString::fromUtf8(name))
                return chipSwitch.get();
        }
        return nullptr;
    };
    const struct
    {
        const char *name;
        std::vector<const char *> locked;
        std::vector<const KvFitChipPort *> targets;
        std::vector<const char *> used;
        std::vector<const char *> unused;
        const char *failure;
    } cases[] = {
        { "lock on the detour", { "x1" }, { fixture.tIn1 }, { "x1", "x2", "x3" }, { "sB", "s1" }, nullptr },
        { "lock on the detour's wire",
          { "x2", "x3" },
          { fixture.tIn1 },
          { "x1", "x2", "x3" },
          { "sB", "s1" },
          nullptr },
        { "lock on the shortest way", { "sB" }, { fixture.tIn1 }, { "sB", "s1" }, { "x1", "x2", "x3" }, nullptr },
        { "lock behind the source's neighbour",
          { "sA" },
          { fixture.tIn1 },
          {},
          {},
          "Cannot route net 'b[0].o[0]': the switches locked for b[0].o[0] ('sa') do not lie on one route between "
          "the net's ports" },
        { "locks on two ways",
          { "x1", "s1" },
          { fixture.tIn1 },
          {},
          {},
          "Cannot route net 'b[0].o[0]': the switches locked for b[0].o[0] ('s1, x1') do not lie on one route "
          "between the net's ports" },
        // A way through the nearest lock first (s0, over S) ends at t[0].i[0] with no way on to x3; the route
        // branches at b's wire instead.
        { "locks on two branches",
          { "s0", "x3" },
          { fixture.tIn0, fixture.tIn1 },
          { "x1", "x2", "x3", "sB", "s0" },
          { "sA", "s1" },
          nullptr },
        // Without a route at all, the lock is not what stops it.
        { "no way to the target", { "sA" }, { fixture.aOut }, {}, {}, "Cannot route net 'b[0].o[0]'" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KvRoutingNet> nets { SharedWireChip::net(fixture.bOut, c.targets) };
        for (const char *name : c.locked) {
            const KvFitChipRoutingResource *locked = switchNamed(name);
            ASSERT_NE(locked, nullptr) << name;
            nets[0][0].requiredResources.insert(locked);
        }
        const KvRoutingResult result = KvRouter::routeNets(graph, nets, displayName, KvRouterOptions());
        fixture.expectReset();
        if (c.failure) {
            EXPECT_EQ(result.status, -1);
            EXPECT_EQ(result.message, QString::fromUtf8(c.failure));
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.message.toStdString();
        const KvRoutingTree &tree = result.routes.at(&nets[0][0]);
        for (const auto &[node, followers] : tree.children) {
            const KvRoutingNode *branchEnd = node;
            const bool atPort = std::any_of(c.targets.begin(), c.targets.end(), [&](const KvFitChipPort *port) {
                return branchEnd == graph.nodeOf(port);
            });
            EXPECT_TRUE(!followers.empty() || atPort) << "a branch ends at " << node->name.toStdString();
        }
        for (const char *name : c.used)
            EXPECT_TRUE(fixture.routeUses(result, nets[0][0], switchNamed(name))) << name;
        for (const char *name : c.unused)
            EXPECT_FALSE(fixture.routeUses(result, nets[0][0], switchNamed(name))) << name;
    }
    EXPECT_EQ(KvCongestion::connectionNodeCost({ fixture.detourSwitch }, graph.nodeOf(fixture.detourSwitch)), 0.1);
}
