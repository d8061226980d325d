/*
 * Turns a design netlist into routing connections through KvRoutingNets::buildRoutingNets and
 * checks sources, targets, locked resources and failures, then checks which graph nodes a net's
 * patterns let it use. NetsFixture holds everything a build needs: tests add nets or muxes to its
 * netlist, call build once, and compare the result with the fixture's own port and switch
 * pointers. Besides the returned nets, a build fills the fixture's demand with how many nets
 * require each locked resource. The filter test needs no netlist and works on a graph and compiled
 * patterns.
 */
#include "KvFitterTestSupport.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"

#include <gtest/gtest.h>

using namespace orvia::test;
using namespace orvia::config_toolkit::fitter::router;
using namespace orvia::config_toolkit::config_hw;
using orvia::config_toolkit::KvResultOrError;

namespace {

// The set sorts the locations and drops duplicates, so the order in which a test writes them has
// no influence on the result.
std::set<KvFitChipLocation> locations(std::initializer_list<const char *> texts)
{
    std::set<KvFitChipLocation> result;
    for (const char *text : texts)
        result.insert(at(text));
    return result;
}

// Block d[0] with ports of every direction, and a root switch between two wires that locked routes name.
struct NetsFixture
{
    NetsFixture()
    {
        KvLocationNode &d = chip.block(QStringLiteral("d"));
        out = chip.port(d, QStringLiteral("out"), 0, KvFitDirection::OUTPUT);
        chip.port(d, QStringLiteral("out"), 1, KvFitDirection::OUTPUT);
        in0 = chip.port(d, QStringLiteral("in"), 0, KvFitDirection::INPUT);
        in1 = chip.port(d, QStringLiteral("in"), 1, KvFitDirection::INPUT);
        io0 = chip.port(d, QStringLiteral("io"), 0, KvFitDirection::IN_OUT);
        io1 = chip.port(d, QStringLiteral("io"), 1, KvFitDirection::IN_OUT);
        KvFitChipWire *a = chip.wire(QStringLiteral("a"));
        KvFitChipWire *b = chip.wire(QStringLiteral("b"));
        lockedSwitch = chip.switchBetween(QStringLiteral("sw"), a, b);
        // Locked routes name switches by text, and this entry is what resolves "sw" to the switch.
        index[QStringLiteral("sw")] = { lockedSwitch };
    }

    // Adds one design net. A locked one names "sw" and also "unknown", which the index does not
    // hold; such a name adds nothing and does not fail the build.
    std::shared_ptr<KvDesignFileNetData> net(std::set<KvFitChipLocation> ports, bool locked = false)
    {
        auto net = std::make_shared<KvDesignFileNetData>();
        net->ports = std::move(ports);
        if (locked) {
            net->lockedRoute = std::make_unique<KvDesignFileLockedRouteData>();
            net->lockedRoute->switches = { QStringLiteral("sw"), QStringLiteral("unknown") };
        }
        netlist.addNet(net);
        return net;
    }

    KvResultOrError<std::vector<KvRoutingNet>> build()
    {
        return KvRoutingNets::buildRoutingNets(chip.root, netlist, index, demand);
    }

    KvHandChip chip;
    // Set in the constructor and compared by identity with the sources, targets and required
    // resources of the result.
    KvFitChipPort *out, *in0, *in1, *io0, *io1;
    KvFitChipSwitch *lockedSwitch;
    KvResourceIndex index;
    KvResourceDemand demand;
    KvDesignNetlist netlist;
};

} // namespace

// An output is preferred as source, then the first in-out port in location order. A net with no
// possible source, or with a single port, leaves no entry in the result and is not an error.
TEST(KvRoutingNets, DesignNetsPickTheirSource)
{
    const struct
    {
        const char *name;
        std::initializer_list<const char *> ports;
        // Null means that no net is expected at all.
        const char *source;
        std::vector<const char *> targets;
    } cases[] = {
        { "output drives inputs", { "d[0].in[1]", "d[0].out[0]", "d[0].in[0]" }, "d[0].out[0]",
          { "d[0].in[0]", "d[0].in[1]" } },
        { "first in-out drives", { "d[0].io[1]", "d[0].io[0]" }, "d[0].io[0]", { "d[0].io[1]" } },
        { "inputs only", { "d[0].in[1]", "d[0].in[0]" }, nullptr, {} },
        { "single port", { "d[0].out[0]" }, nullptr, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case keeps the netlist down to the one net being checked.
        NetsFixture fixture;
        fixture.net(locations(c.ports));
        const auto nets = fixture.build();
        ASSERT_TRUE(nets.isSuccess());
        if (!c.source) {
            EXPECT_TRUE(nets.value().empty());
            continue;
        }
        ASSERT_EQ(nets.value().size(), 1u);
        ASSERT_EQ(nets.value()[0].size(), 1u);
        const KvRoutingConnection &connection = nets.value()[0][0];
        EXPECT_EQ(connection.name, QString::fromUtf8(c.source));
        EXPECT_EQ(connection.source->name(), QString::fromUtf8(c.source));
        ASSERT_EQ(connection.targets.size(), c.targets.size());
        // Targets come in location order: in[1] is written first in the table, yet in[0] is
        // expected first.
        for (std::size_t i = 0; i < c.targets.size(); ++i)
            EXPECT_EQ(connection.targets[i]->name(), QString::fromUtf8(c.targets[i]));
    }
}

// Two arms and two common terminals give 2 × 2 = 4 connections of one target each, grouped by arm:
// out to in[0], out to in[1], then the same two from io[0].
TEST(KvRoutingNets, MuxArmsPairWithEachCommonTerminal)
{
    NetsFixture fixture;
    auto mux = std::make_shared<KvDesignFileMuxData>();
    mux->name = QStringLiteral("d[0]:m");
    mux->commonLocations = locations({ "d[0].in[0]", "d[0].in[1]" });
    auto driving = std::make_shared<KvDesignFileMuxArmData>();
    driving->index = 0;
    driving->ports = locations({ "d[0].out[0]" });
    auto listening = std::make_shared<KvDesignFileMuxArmData>();
    listening->index = 1;
    listening->ports = locations({ "d[0].io[0]" });
    mux->arms = { { 0, driving }, { 1, listening } };
    // A locked route of a mux is keyed by common terminal and arm index. Both routes here belong
    // to arm 0, so the connections of arm 1 stay without required resources.
    mux->lockedRoutes[{ at("d[0].in[0]"), 0 }] = std::make_unique<KvDesignFileLockedRouteData>();
    mux->lockedRoutes[{ at("d[0].in[0]"), 0 }]->switches = { QStringLiteral("sw") };
    mux->lockedRoutes[{ at("d[0].in[1]"), 0 }] = std::make_unique<KvDesignFileLockedRouteData>();
    mux->lockedRoutes[{ at("d[0].in[1]"), 0 }]->switches = { QStringLiteral("sw") };
    fixture.netlist.addMux(mux);

    // Arm and common terminal are both inputs, so nothing can drive. Unlike a design net without a
    // source, the mux still keeps its place in the result, as an empty net.
    auto quiet = std::make_shared<KvDesignFileMuxData>();
    quiet->name = QStringLiteral("d[0]:q");
    quiet->commonLocations = locations({ "d[0].in[0]" });
    auto inputs = std::make_shared<KvDesignFileMuxArmData>();
    inputs->ports = locations({ "d[0].in[1]" });
    quiet->arms = { { 0, inputs } };
    fixture.netlist.addMux(quiet);

    const auto nets = fixture.build();
    ASSERT_TRUE(nets.isSuccess());
    ASSERT_EQ(nets.value().size(), 2u);
    const KvRoutingNet &net = nets.value()[0];
    // The driving arm reaches each common terminal; the in-out arm drives them too.
    ASSERT_EQ(net.size(), 4u);
    EXPECT_EQ(net[0].source, fixture.out);
    EXPECT_EQ(net[0].targets, (std::vector<const KvFitChipPort *> { fixture.in0 }));
    EXPECT_EQ(net[1].targets, (std::vector<const KvFitChipPort *> { fixture.in1 }));
    EXPECT_EQ(net[2].source, fixture.io0);
    // One locked switch brings three resources: itself and the wires on its two sides.
    EXPECT_EQ(net[0].requiredResources.size(), 3u);
    EXPECT_TRUE(net[2].requiredResources.empty());
    EXPECT_TRUE(nets.value()[1].empty());
    // One mux requiring the switch on two connections counts once.
    EXPECT_EQ(fixture.demand.at(fixture.lockedSwitch), 1);
}

// Demand counts nets, not connections: two design nets locked to the same switch give 2, where the
// mux above reached it over two connections and gave 1.
TEST(KvRoutingNets, LockedRoutesAndFailures)
{
    NetsFixture fixture;
    fixture.net(locations({ "d[0].out[0]", "d[0].in[0]" }), true);
    fixture.net(locations({ "d[0].out[1]", "d[0].in[1]" }), true);
    const auto nets = fixture.build();
    ASSERT_TRUE(nets.isSuccess());
    ASSERT_EQ(nets.value().size(), 2u);
    EXPECT_EQ(nets.value()[0][0].requiredResources,
              (KvResourceSet { fixture.lockedSwitch, fixture.lockedSwitch->wireA, fixture.lockedSwitch->wireB }));
    EXPECT_EQ(fixture.demand.at(fixture.lockedSwitch), 2);

    NetsFixture missing;
    missing.net(locations({ "d[0].out[0]", "d[0].in[0]" }), true);
    // The first net could be built, but one location without a port fails the whole build: the
    // caller gets the code and a message naming the location, and no partial list.
    missing.net(locations({ "d[0].out[0]", "ioss[0].gpio[7]" }));
    const auto failed = missing.build();
    EXPECT_EQ(failed.code, -1);
    EXPECT_EQ(failed.message(), QStringLiteral("Could not find port for ioss[0].gpio[7]"));
    EXPECT_FALSE(failed.hasValue());
}

// A node in a block is allowed only if every pattern matches it, so an empty list allows it. Wires
// that belong to the chip itself are allowed whatever the patterns say.
TEST(KvRoutingNets, NodeFilter)
{
    KvHandChip chip(QStringLiteral("chipA"));
    KvLocationNode &io = chip.block(QStringLiteral("ioss"));
    KvFitChipPort *gpio = chip.port(io, QStringLiteral("gpio"), 1, KvFitDirection::INPUT);
    KvFitChipWire *rootWire = chip.wire(QStringLiteral("bare"));
    KvFitChipWire *rooted = chip.wire(io, QStringLiteral("w"));
    // Names the chip as its parent directly, chipA[0], to stand beside the root wire taken from
    // the graph; both must pass although "nothing" matches neither.
    const KvFitChipWire chipWire(QStringLiteral("w"), QStringLiteral("chipA[0]"));
    KvRoutingNode chipNode(QStringLiteral("n"), const_cast<KvFitChipWire *>(&chipWire), 1, 1, 0);
    const auto graph = makeRoutingGraph(chip.root, {});
    // Compiles without checking validity, so the broken pattern "(" gets through to the filter. An
    // invalid QRegularExpression never matches, and the node is refused.
    const auto patterns = [](std::initializer_list<const char *> texts) {
        std::vector<QRegularExpression> compiled;
        for (const char *text : texts)
            compiled.emplace_back(QString::fromUtf8(text));
        return compiled;
    };
    // The gpio rows differ only in their patterns. "gpio" and the block's "ioss[0]" both match, a
    // single miss such as "amux" refuses the node, and "^gpio" fails because the matched text does
    // not begin with the port's own name.
    const struct
    {
        const KvRoutingNode *node;
        std::vector<QRegularExpression> patterns;
        bool allowed;
    } cases[] = {
        { &chipNode, patterns({ "nothing" }), true },
        { graph->nodeOf(rootWire), patterns({ "nothing" }), true },
        { graph->nodeOf(gpio), patterns({ "gpio", "ioss\\[0\\]" }), true },
        { graph->nodeOf(gpio), patterns({ "gpio", "amux" }), false },
        { graph->nodeOf(gpio), patterns({ "^gpio" }), false },
        { graph->nodeOf(gpio), patterns({ "(" }), false },
        { graph->nodeOf(rooted), {}, true },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(KvRoutingNets::isNodeAllowedForNet(graph->name(), c.patterns, c.node), c.allowed)
            << c.node->name.toStdString();
        // This node was made by hand and is not part of the graph, so only the direct check is
        // asked about it.
        if (c.node == &chipNode)
            continue;
        // The bound filter answers the same, also when asked again.
        const auto filter = KvRoutingNets::nodeFilter(graph->name(), c.patterns);
        EXPECT_EQ(filter(c.node), c.allowed) << c.node->name.toStdString();
        EXPECT_EQ(filter(c.node), c.allowed) << c.node->name.toStdString();
    }
    // One filter over every node of the graph, twice in opposite orders.
    const auto gpioOnly = patterns({ "gpio" });
    const auto filter = KvRoutingNets::nodeFilter(graph->name(), gpioOnly);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < graph->nodes().size(); ++i) {
            // The second pass runs backwards: with 5 nodes, i = 0 picks node 4. A filter whose
            // answer for one node leaked into another, or depended on the order of asking, would
            // differ from the direct check.
            const KvRoutingNode *node = graph->nodes()[pass ? graph->nodes().size() - 1 - i : i].get();
            EXPECT_EQ(filter(node), KvRoutingNets::isNodeAllowedForNet(graph->name(), gpioOnly, node))
                << node->name.toStdString();
        }
    }
}
