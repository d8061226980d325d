/*
 * Builds small chips by hand with KvHandChip, turns them into a KvRoutingGraph and checks the
 * nodes, edges, base costs and cost groups that come out. Resources are looked up through nodeOf
 * by the pointers kept from building the chip, so ports, wires, muxes and switches are all added
 * before the graph is made. The last two tests turn to the state a routing run leaves on nodes,
 * which is users, history and present cost, and to the resets that take it back.
 */
#include "KvFitterTestSupport.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvia::test;
using orvia::config_toolkit::fitter::router::KvRoutingEdge;
using orvia::config_toolkit::fitter::router::KvRoutingGraph;
using orvia::config_toolkit::fitter::router::KvRoutingNet;
using orvia::config_toolkit::fitter::router::KvRoutingNode;

namespace {

// The one plain edge between the two nodes, or null.
const KvRoutingEdge *edgeBetween(const KvRoutingNode *a, const KvRoutingNode *b)
{
    // A node lists its incoming edges as well as its outgoing ones, so walking the list of one end
    // is enough. Both orientations are compared because the caller does not know which end the
    // graph made the source: for an input port, a is the port but edge->from is the wire.
    for (const KvRoutingEdge *edge : a->plainEdges) {
        if ((edge->from == a && edge->to == b) || (edge->from == b && edge->to == a))
            return edge;
    }
    return nullptr;
}

} // namespace

// Seen from outside the block, an input port is fed by its wire, an output port drives it, and an
// in-out port gets one undirected edge instead of two directed ones.
TEST(KvRoutingGraph, PortEdgesFollowTheSignal)
{
    const struct
    {
        KvFitDirection direction;
        bool directed;
        bool portDrives;
    } cases[] = {
        { KvFitDirection::INPUT, true, false },
        { KvFitDirection::OUTPUT, true, true },
        { KvFitDirection::IN_OUT, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.direction));
        KvHandChip chip;
        KvLocationNode &pin = chip.block(QStringLiteral("pin"));
        KvFitChipPort *port = chip.port(pin, QStringLiteral("pad"), 0, c.direction);
        KvFitChipWire *wire = chip.wire(QStringLiteral("net"));
        chip.attach(wire, port);
        const KvRoutingGraph graph(chip.root, {});
        EXPECT_EQ(graph.name(), QStringLiteral("chip"));
        const KvRoutingNode *portNode = graph.nodeOf(port);
        const KvRoutingNode *wireNode = graph.nodeOf(wire);
        EXPECT_EQ(portNode->name, QStringLiteral("p:.pin[0].pad[0]"));
        EXPECT_EQ(wireNode->name, QStringLiteral("w:chip[0].net"));
        EXPECT_EQ(portNode->baseCost, 50);
        EXPECT_EQ(wireNode->baseCost, 1);
        const KvRoutingEdge *edge = edgeBetween(portNode, wireNode);
        // Stops the test here on a null edge, since the checks below read through the pointer.
        ASSERT_TRUE(edge);
        EXPECT_EQ(edge->directed, c.directed);
        // For the undirected in-out edge, which end is stored as from carries no meaning, so it is
        // left unchecked.
        if (c.directed) {
            EXPECT_EQ(edge->from, c.portDrives ? portNode : wireNode);
        }
        EXPECT_TRUE(graph.terminalPorts().count(port));
        // Port and wire join without a switch: one group, owned by the wire.
        EXPECT_EQ(portNode->costOwner, wireNode);
    }
}

// Inside the block the signal runs the other way round than outside: an input port drives the
// inner wire named after its bit, and an output port is driven by it. gpio bit 0 pairs with the
// wire gpio[0], bit 1 with gpio[1].
TEST(KvRoutingGraph, TiedPortGroupsJoinTheBlocksInnerWires)
{
    for (const KvFitDirection direction : { KvFitDirection::INPUT, KvFitDirection::OUTPUT }) {
        KvHandChip chip;
        KvLocationNode &io = chip.block(QStringLiteral("ioss"));
        KvFitChipPort *bit0 = chip.port(io, QStringLiteral("gpio"), 0, direction);
        KvFitChipPort *bit1 = chip.port(io, QStringLiteral("gpio"), 1, direction);
        KvFitChipWire *inner0 = chip.wire(io, QStringLiteral("gpio[0]"));
        chip.wire(io, QStringLiteral("gpio[1]"));
        KvFitChipWire *other = chip.wire(io, QStringLiteral("x"));
        chip.switchBetween(io, QStringLiteral("s"), inner0, other);
        const KvRoutingGraph graph(chip.root, {});
        for (const KvFitChipPort *bit : { bit0, bit1 }) {
            const KvRoutingNode *portNode = graph.nodeOf(bit);
            // at(0) throws if the port got no edge at all, so a missing tie fails the test instead
            // of reading past the list.
            const KvRoutingEdge *edge = portNode->plainEdges.at(0);
            EXPECT_TRUE(edge->directed);
            EXPECT_EQ(edge->from == portNode, direction == KvFitDirection::INPUT);
            // Unlike the pad in the first test, a port tied to inner wires is not a terminal.
            EXPECT_FALSE(graph.terminalPorts().count(bit));
        }
    }

    // Both bits exist but only gpio[0] has a wire, so the lookup for bit 1 must fail and take the
    // whole construction with it. The exception text is compared word for word, so a standard
    // library that words it differently fails here too.
    KvHandChip broken;
    KvLocationNode &io = broken.block(QStringLiteral("ioss"));
    broken.port(io, QStringLiteral("gpio"), 0, KvFitDirection::INPUT);
    broken.port(io, QStringLiteral("gpio"), 1, KvFitDirection::INPUT);
    KvFitChipWire *inner0 = broken.wire(io, QStringLiteral("gpio[0]"));
    broken.switchBetween(io, QStringLiteral("s"), inner0, broken.wire(io, QStringLiteral("x")));
    try {
        KvRoutingGraph graph(broken.root, {});
        FAIL() << "a tied group without its wire must not build";
    } catch (const std::out_of_range &error) {
        EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key");
    }
}

// The group spans two levels: pin sits in the nested block port[1], is tied by name to the inner
// wire pin[0], and is attached to w in the enclosing ioss[0]. All three share w as cost owner, the
// wire nearest the root, while far lies behind a switch and owns itself.
TEST(KvRoutingGraph, CostOwnerIsTheHighestWireAndSwitchesKeepGroupsApart)
{
    KvHandChip chip;
    KvLocationNode &io = chip.block(QStringLiteral("ioss"));
    KvLocationNode &port = chip.block(io, QStringLiteral("port"), 1);
    KvFitChipWire *outer = chip.wire(io, QStringLiteral("w"));
    KvFitChipPort *pin = chip.port(port, QStringLiteral("pin"), 0, KvFitDirection::IN_OUT);
    KvFitChipWire *inner = chip.wire(port, QStringLiteral("pin[0]"));
    KvFitChipWire *far = chip.wire(port, QStringLiteral("far"));
    chip.switchBetween(port, QStringLiteral("s"), inner, far);
    chip.attach(io, outer, pin);
    const KvRoutingGraph graph(chip.root, {});
    EXPECT_EQ(outer->qualifiedName(), QStringLiteral("ioss[0].w"));
    for (const KvFitChipRoutingResource *member : { static_cast<const KvFitChipRoutingResource *>(pin),
                                                    static_cast<const KvFitChipRoutingResource *>(inner),
                                                    static_cast<const KvFitChipRoutingResource *>(outer) })
        EXPECT_EQ(graph.nodeOf(member)->costOwner, graph.nodeOf(outer)) << member->qualifiedName().toStdString();
    EXPECT_EQ(graph.nodeOf(far)->costOwner, graph.nodeOf(far));
}

// A fixed mux has nothing to select, so its two inputs and one output become three plain directed
// edges. A selectable mux keeps inputs and outputs in separate lists and has no plain edges.
TEST(KvRoutingGraph, MuxLayersAndEdgesOf)
{
    for (const bool fixed : { true, false }) {
        KvHandChip chip;
        KvFitChipWire *i1 = chip.wire(QStringLiteral("i1"));
        KvFitChipWire *i2 = chip.wire(QStringLiteral("i2"));
        KvFitChipWire *o = chip.wire(QStringLiteral("o"));
        KvFitChipMux *mux = chip.mux(chip.root, QStringLiteral("m"), fixed, 2, { i1, i2 }, { o });
        const KvRoutingGraph graph(chip.root, {});
        const KvRoutingNode *muxNode = graph.nodeOf(mux);
        EXPECT_EQ(muxNode->capacity, 2);
        EXPECT_EQ(graph.isMuxNode(muxNode), !fixed);
        if (fixed) {
            ASSERT_EQ(muxNode->plainEdges.size(), 3u);
            EXPECT_EQ(edgeBetween(muxNode, graph.nodeOf(i1))->from, graph.nodeOf(i1));
            EXPECT_EQ(edgeBetween(muxNode, graph.nodeOf(o))->to, graph.nodeOf(o));
            EXPECT_TRUE(edgeBetween(muxNode, graph.nodeOf(o))->directed);
            continue;
        }
        EXPECT_TRUE(muxNode->plainEdges.empty());
        EXPECT_EQ(muxNode->muxInputEdges.size(), 2u);
        EXPECT_EQ(muxNode->muxOutputEdges.size(), 1u);
        // The edges offered depend on the node the walk came from: arriving from an input gives
        // the outputs, arriving from an output gives the inputs, so a walk cannot leave by the
        // side it entered. An ordinary wire with no previous node gets three lists.
        const auto fromInput = graph.edgesOf(muxNode, graph.nodeOf(i1));
        ASSERT_EQ(fromInput.size(), 2u);
        EXPECT_EQ(fromInput[1], &muxNode->muxOutputEdges);
        const auto fromOutput = graph.edgesOf(muxNode, graph.nodeOf(o));
        EXPECT_EQ(fromOutput[1], &muxNode->muxInputEdges);
        EXPECT_EQ(graph.edgesOf(graph.nodeOf(i1), nullptr).size(), 3u);
    }
}

TEST(KvRoutingGraph, CostsAndUsers)
{
    KvRoutingNode node(QStringLiteral("n"), nullptr, 50, 2, 0);
    // The nets are empty and serve only as keys: users tells them apart by address.
    const KvRoutingNet nets[3];
    for (const KvRoutingNet &net : nets)
        node.addUser(&net);
    node.history = 2;
    node.updateCost(0.23, 0.8);
    // The figure fits (base 50 + history 2 × 0.23) × (1 + 0.8 × 3 users / capacity 2) = 50.46 ×
    // 2.2 = 111.012.
    EXPECT_NEAR(node.presentCost, 111.012, 1e-9);
    EXPECT_TRUE(node.overused());

    KvRoutingNode single(QStringLiteral("s"), nullptr, 1, 1, 1);
    single.addUser(&nets[0]);
    // The same net may use a node more than once, and each use is counted. One removal lowers the
    // count from 2 to 1, and only the second drops the net's entry.
    single.addUser(&nets[0]);
    single.removeUser(&nets[0]);
    EXPECT_EQ(single.users.at(&nets[0]), 1);
    EXPECT_EQ(single.occupancy(), 1);
    single.removeUser(&nets[0]);
    EXPECT_TRUE(single.users.empty());

    node.reset();
    EXPECT_EQ(node.presentCost, 50);
    EXPECT_EQ(node.history, 0);
    EXPECT_TRUE(node.users.empty());

    // With capacity 0 and no users, a plain division of users by capacity would give 0 / 0; the
    // cost must stay at its base instead.
    KvRoutingNode empty(QStringLiteral("e"), nullptr, 50, 0, 2);
    empty.updateCost(0.23, 0.8);
    EXPECT_EQ(empty.presentCost, 50);
}

// The graph resets what a run changed, through any of the changes, again after every reset.
TEST(KvRoutingGraph, ResetNodesClearsEveryChangedNodeOnEachRound)
{
    KvHandChip chip;
    KvFitChipWire *usedWire = chip.wire(QStringLiteral("used"));
    KvFitChipWire *pricedWire = chip.wire(QStringLiteral("priced"));
    KvFitChipWire *releasedWire = chip.wire(QStringLiteral("released"));
    KvRoutingGraph graph(chip.root, {});
    KvRoutingNode *used = graph.nodeOf(usedWire);
    KvRoutingNode *priced = graph.nodeOf(pricedWire);
    KvRoutingNode *released = graph.nodeOf(releasedWire);
    const KvRoutingNet nets[2];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Each node is changed in a different way: used gets users and a history but no new price,
        // priced gets a history and a price but no user.
        used->addUser(&nets[0]);
        used->addUser(&nets[1]);
        used->history = 4;
        priced->history = 1;
        priced->updateCost(1.0, 0.5);
        released->addUser(&nets[0]);
        graph.resetNodes();
        // The user is gone again before the reset, so a reset that looked only at nodes still in
        // use would miss the history and price left here.
        released->addUser(&nets[1]);
        released->removeUser(&nets[1]);
        released->history = 2;
        released->updateCost(1.0, 0.5);
        graph.resetNodes();
        for (const KvRoutingNode *node : { used, priced, released }) {
            SCOPED_TRACE(node->name.toStdString());
            EXPECT_EQ(node->presentCost, node->baseCost);
            EXPECT_TRUE(node->users.empty());
            EXPECT_EQ(node->history, 0);
        }
    }
}
