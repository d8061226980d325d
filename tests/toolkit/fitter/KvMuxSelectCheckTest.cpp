#include "toolkit/fitter/router/KvMuxSelectCheck.h"

#include "KvFitterTestSupport.h"
#include "toolkit/fitter/fitlib/KvFitChipData.h"
#include "toolkit/fitter/router/KvConnectionSearch.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouter.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"

#include <gtest/gtest.h>

using namespace orvia::test;
using namespace orvia::config_toolkit::fitter::router;

namespace {

// Two pads, each with a switch onto bus A and one onto bus B (or, when asked, pad 0 only onto bus A and pad 1 only
// onto bus B), and a channel whose sense input a mux joins to one of the buses: the two pads of a net can only both
// be sensed over the same bus, or over one bus with the other pad joined to it across the other bus. With values,
// the mux table gives the buses those select values (bus A's first).
struct BusSelectChip
{
    explicit BusSelectChip(bool fixedMux, bool padsOnBothBuses = true, const QStringList &values = {})
    {
        KvLocationNode &io = chip.block(QStringLiteral("io"));
        KvLocationNode &channel = chip.block(QStringLiteral("ch"));
        sense = chip.port(channel, QStringLiteral("sense"), 0, KvFitDirection::IN_OUT);
        KvFitChipWire *senseWire = chip.wire(QStringLiteral("senseIn"));
        chip.attach(senseWire, sense);
        KvFitChipWire *busA = chip.wire(QStringLiteral("busA"));
        KvFitChipWire *busB = chip.wire(QStringLiteral("busB"));
        for (int pad = 0; pad < 2; ++pad) {
            pads[pad] = chip.port(io, QStringLiteral("pad"), pad, KvFitDirection::IN_OUT);
            KvFitChipWire *padWire = chip.wire(QStringLiteral("pad%1").arg(pad));
            chip.attach(padWire, pads[pad]);
            if (pad == 0 || padsOnBothBuses)
                onA[pad] = chip.switchBetween(QStringLiteral("pad%1_a").arg(pad), padWire, busA);
            if (pad == 1 || padsOnBothBuses)
                onB[pad] = chip.switchBetween(QStringLiteral("pad%1_b").arg(pad), padWire, busB);
        }
        KvFitChipMux *select
            = chip.mux(chip.root, QStringLiteral("select"), fixedMux, 1, { busA, busB }, { senseWire });
        KvRoutingGraph::MuxTable muxes;
        if (!values.isEmpty()) {
            KvMuxRegisters &registers = muxes[select];
            registers.selectValues = { { busA, values[0] }, { busB, values[1] } };
            registers.outputRegisters[senseWire]
                = { QStringLiteral("SENSE_SEL"), QStringLiteral("0"), QStringLiteral("0x3u"), {}, {} };
        }
        graph = makeRoutingGraph(chip.root, muxes);
    }

    KvHandChip chip;
    KvFitChipPort *sense = nullptr;
    KvFitChipPort *pads[2] = {};
    KvFitChipSwitch *onA[2] = {};
    KvFitChipSwitch *onB[2] = {};
    std::unique_ptr<KvRoutingGraph> graph;
};

const KvPortNameFunction locationName
    = [](const KvFitChipPort *port) { return QStringLiteral("<%1>").arg(port->name()); };

} // namespace

// A net whose connections are locked onto two inputs of a selecting mux routes when one pad can reach the other's
// bus across its own locked switch (the pads are one net), each connection keeping to the input the other took;
// without that way it fails with a message naming the mux and both inputs, whichever way each connection crosses
// it. The same inputs across the net route plainly.
TEST(KvMuxSelectCheck, NetNeedingTwoInputsOfOneMuxFails)
{
    const QString clash = QStringLiteral("Cannot route net '<ch[0].sense[0]>': mux 'select' selects one input at a "
                                         "time, and the net needs both '%1' and '%2'");
    const struct
    {
        const char *name;
        bool padsOnBothBuses;
        char bus[2];
        bool fromChannel;
        QString message;
    } cases[] = {
        { "both pads on bus A", true, { 'A', 'A' }, false, QStringLiteral("Success!") },
        { "both pads on bus B", true, { 'B', 'B' }, false, QStringLiteral("Success!") },
        { "one pad on each bus, joined across bus B", true, { 'A', 'B' }, false, QStringLiteral("Success!") },
        { "one pad on each bus, joined across bus B, the second from the channel",
          true,
          { 'B', 'A' },
          true,
          QStringLiteral("Success!") },
        { "one pad on each bus", false, { 'A', 'B' }, false, clash.arg(QLatin1String("busA"), QLatin1String("busB")) },
        { "second crossing from the channel's side",
          false,
          { 'A', 'B' },
          true,
          clash.arg(QLatin1String("busA"), QLatin1String("busB")) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BusSelectChip fixture(false, c.padsOnBothBuses);
        KvRoutingNet net;
        for (int pad = 0; pad < 2; ++pad) {
            const bool reversed = c.fromChannel && pad == 1;
            const KvFitChipPort *source = reversed ? fixture.sense : fixture.pads[pad];
            const KvFitChipPort *target = reversed ? fixture.pads[pad] : fixture.sense;
            const KvFitChipSwitch *lock = c.bus[pad] == 'A' ? fixture.onA[pad] : fixture.onB[pad];
            KvRoutingConnection connection { source->name(), source, {}, { target }, {}, {} };
            if (lock)
                connection.requiredResources.insert(lock);
            net.push_back(connection);
        }
        const KvRoutingResult result = KvRouter::routeNets(*fixture.graph, { net }, locationName, KvRouterOptions());
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.status, c.message == QLatin1String("Success!") ? 0 : -1);
        if (result.status == 0) {
            EXPECT_EQ(result.routes.size(), 2u);
            EXPECT_EQ(KvMuxSelectCheck::findClash(net, result.routes).mux, nullptr);
        }
    }
}

// The register write holds a select value's number, however the mux table spells it: inputs whose values are one
// number are one select, and a net whose two pads reach the sense input each over its own bus routes. A value that
// is no C integer constant (a macro name, a binary constant, a stray suffix) is one select only with the same text.
TEST(KvMuxSelectCheck, SelectValuesAreTheNumbersTheRegisterWritesHold)
{
    const struct
    {
        const char *busA;
        const char *busB;
        bool oneValue;
    } cases[] = {
        { "1u", "0x1u", true }, { "1", "0x01U", true },     { "1UL", "1", true },        { "0x10", "16lu", true },
        { "010", "8", true },   { " 2u", "2ULL", true },    { "0", "0x0", true },        { "1u", "2u", false },
        { "010", "10", false }, { "SEL_A", "SEL_A", true }, { "SEL_A", "SEL_B", false }, { "SEL_ONE", "1u", false },
        { "1uu", "1u", false }, { "0b1", "1", false },
    };
    const QString clash = QStringLiteral("Cannot route net '<ch[0].sense[0]>': mux 'select' selects one input at a "
                                         "time, and the net needs both 'busA' and 'busB'");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.busA) + " and " + c.busB);
        BusSelectChip fixture(false, false, { QString::fromUtf8(c.busA), QString::fromUtf8(c.busB) });
        KvRoutingNet net;
        for (const KvFitChipPort *pad : fixture.pads)
            net.push_back(KvRoutingConnection { pad->name(), pad, {}, { fixture.sense }, {}, {} });
        const KvRoutingResult result = KvRouter::routeNets(*fixture.graph, { net }, locationName, KvRouterOptions());
        EXPECT_EQ(result.message, c.oneValue ? QStringLiteral("Success!") : clash);
    }
}

// A mux m0 whose outputs o1 and o2 are each written in a select field, and a net from S that needs o1 -> m0 -> a
// beside o2 -> m0 -> b: the writes are legal only when the fields differ. A field is the register and the numbers
// of its shift and mask as the write holds them, however the mux table spells them.
TEST(KvMuxSelectCheck, SelectFieldsAreTheNumbersTheRegisterWritesHold)
{
    const struct
    {
        const char *name;
        KvMuxOutputRegister o1;
        KvMuxOutputRegister o2;
        bool routes;
    } cases[] = {
        { "shift and mask spelled two ways", { "SEL", "0", "0x3u", {}, {} }, { "SEL", "0u", "3", {}, {} }, false },
        { "the same spelling", { "SEL", "0", "0x3u", {}, {} }, { "SEL", "0", "0x3u", {}, {} }, false },
        { "another shift", { "SEL", "0", "0x3u", {}, {} }, { "SEL", "0x2", "0x3u", {}, {} }, true },
        { "another register", { "SEL_ONE", "0", "3", {}, {} }, { "SEL_TWO", "0", "3", {}, {} }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KvHandChip chip;
        KvLocationNode &io = chip.block(QStringLiteral("io"));
        KvFitChipPort *source = chip.port(io, QStringLiteral("s"), 0, KvFitDirection::IN_OUT);
        KvFitChipPort *targets[2] = { chip.port(io, QStringLiteral("a"), 0, KvFitDirection::IN_OUT),
                                      chip.port(io, QStringLiteral("b"), 0, KvFitDirection::IN_OUT) };
        KvFitChipWire *s = chip.wire(QStringLiteral("S"));
        KvFitChipWire *a = chip.wire(QStringLiteral("a"));
        KvFitChipWire *b = chip.wire(QStringLiteral("b"));
        KvFitChipWire *o1 = chip.wire(QStringLiteral("o1"));
        KvFitChipWire *o2 = chip.wire(QStringLiteral("o2"));
        chip.attach(s, source);
        chip.attach(a, targets[0]);
        chip.attach(b, targets[1]);
        chip.switchBetween(QStringLiteral("s_o1"), s, o1);
        chip.switchBetween(QStringLiteral("s_o2"), s, o2);
        KvFitChipMux *m0 = chip.mux(chip.root, QStringLiteral("m0"), false, 1, { a, b }, { o1, o2 });
        KvRoutingGraph::MuxTable muxes;
        KvMuxRegisters &registers = muxes[m0];
        registers.selectValues = { { a, QStringLiteral("0") }, { b, QStringLiteral("1") } };
        registers.outputRegisters[o1] = c.o1;
        registers.outputRegisters[o2] = c.o2;
        const std::unique_ptr<KvRoutingGraph> graph = makeRoutingGraph(chip.root, muxes);
        KvRoutingNet net;
        for (const KvFitChipPort *target : targets)
            net.push_back(KvRoutingConnection { source->name(), source, {}, { target }, {}, {} });
        const KvRoutingResult result = KvRouter::routeNets(*graph, { net }, locationName, KvRouterOptions());
        if (c.routes)
            EXPECT_EQ(result.message, QStringLiteral("Success!"));
        else
            EXPECT_TRUE(result.message.endsWith(
                QStringLiteral(": mux 'm0' selects one input at a time, and the net needs both 'a' and 'b'")))
                << result.message.toStdString();
    }
}

// Only the inputs of the same net count: the routes of another net through the mux, and a fixed mux, which carries
// one signal from its inputs, have nothing to select.
TEST(KvMuxSelectCheck, OnlyTheNetsOwnSelectingMuxesCount)
{
    for (const bool fixedMux : { false, true }) {
        SCOPED_TRACE(fixedMux);
        BusSelectChip fixture(fixedMux);
        std::vector<KvRoutingNet> nets(2);
        for (int pad = 0; pad < 2; ++pad) {
            const KvFitChipSwitch *lock = pad == 0 ? fixture.onA[pad] : fixture.onB[pad];
            nets[std::size_t(pad)].push_back(
                KvRoutingConnection { QString(), fixture.pads[pad], {}, { fixture.sense }, { lock }, {} });
        }
        KvRoutes routes;
        for (const KvRoutingNet &net : nets)
            routes[&net[0]] = KvConnectionSearch::findConnectionPath(*fixture.graph, net[0], KvMuxSelection(),
                                                                     KvRouteSearch::defaultMaxWorkUnits);
        ASSERT_TRUE(routes.at(&nets[0][0]).sourceNode);
        ASSERT_TRUE(routes.at(&nets[1][0]).sourceNode);
        for (const KvRoutingNet &net : nets)
            EXPECT_EQ(KvMuxSelectCheck::findClash(net, routes).mux, nullptr);

        KvRoutingNet both { nets[0][0], nets[1][0] };
        KvRoutes bothRoutes { { &both[0], routes.at(&nets[0][0]) }, { &both[1], routes.at(&nets[1][0]) } };
        const KvMuxSelectCheck::Clash clash = KvMuxSelectCheck::findClash(both, bothRoutes);
        EXPECT_EQ(clash.mux != nullptr, !fixedMux);
        if (clash.mux) {
            EXPECT_EQ(clash.connection, &both[1]);
        }
    }
}
