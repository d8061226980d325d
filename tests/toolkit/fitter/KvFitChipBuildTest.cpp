/*
 * Builds the chip of two example parts and compares the finished structure with the values
 * expected from the library's data. A small view owns the built chip and finds blocks, ports,
 * wires, muxes and switches by name, and the tests follow the returned pointers into the chip's
 * connection and register tables. The first test covers the blocks and what lies inside them, the
 * second the wires and switches that join blocks at the root, and the third a smaller part where
 * some blocks and pins are missing.
 */
#include "KvExampleChip.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilderException.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvia::test;
using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::fitter::fitlib;
using fitchipbuilder::KvFitChipBuilderException;
using FunctionType = korpa_arch::KvHwPadFunction::FunctionType;

namespace {

// Lookups by name in a built chip.
struct ChipView
{
    // Takes the chip over, because the lookups return plain pointers into it: they stay valid only
    // as long as this view does.
    explicit ChipView(KvFitChip &&built)
        : chip(std::move(built))
    {
    }

    // Gives null when no block has this location, which the tests use to check that a block was
    // left out.
    KvLocationNode *block(const char *text) { return KvLocationNode::find(*chip.root, KvFitChipLocation::fromString(QString::fromUtf8(text))); }
    KvFitChipPort *port(const char *text) { return KvLocationNode::findByText(*chip.root, QString::fromUtf8(text)); }

    // Returns the first resource of exactly this name, or null. The list keeps ownership.
    static KvFitChipRoutingResource *named(const KvLocationNode::Resources &resources, const QString &name)
    {
        for (const auto &resource : resources) {
            if (resource->name() == name)
                return resource.get();
        }
        return nullptr;
    }
    KvFitChipRoutingResource *wire(const char *name) { return named(chip.root->wires, QString::fromUtf8(name)); }
    KvFitChipMux *mux(const char *name)
    {
        // Null means either that no such resource exists or that it is not a mux. The cast accepts
        // the null of a failed lookup, so one check by the caller covers both.
        return dynamic_cast<KvFitChipMux *>(named(chip.root->muxes, QString::fromUtf8(name)));
    }
    KvFitChipSwitch *rootSwitch(const char *name)
    {
        return dynamic_cast<KvFitChipSwitch *>(named(chip.root->switches, QString::fromUtf8(name)));
    }
    // The names of what the root's connection table attaches to the wire.
    QStringList attached(const char *wireName)
    {
        QStringList names;
        // An unknown wire name gives a null key, which is simply not found. A missing wire and a
        // wire with nothing attached therefore both read as an empty list.
        const auto found = chip.root->wirePorts.find(wire(wireName));
        if (found != chip.root->wirePorts.end()) {
            for (const KvFitChipRoutingResource *resource : found->second)
                names << resource->name();
        }
        return names;
    }
    // Keeps the order of the resources, so a comparison with a literal list checks the order as
    // well as the content.
    static QStringList names(const std::vector<KvFitChipRoutingResource *> &resources)
    {
        QStringList result;
        for (const KvFitChipRoutingResource *resource : resources)
            result << resource->name();
        return result;
    }

    KvFitChip chip;
};

QStringList childNames(const KvLocationNode &node)
{
    QStringList names;
    for (const auto &child : node.children)
        names << child->location.text;
    return names;
}

} // namespace

// Looks at the block tree and at what each block holds by itself: ports, pad wires, switches,
// muxes and dependencies.
TEST(KvFitChipBuild, BlocksOfTheExamplePart)
{
    KvExampleLibrary library;
    const auto device = library.open(QStringLiteral("TVK52A-32QFN"));
    ASSERT_TRUE(device);
    ChipView view(buildFitChip(*device));
    const KvLocationNode &root = *view.chip.root;
    EXPECT_EQ(root.name, QStringLiteral("TVK52A-32QFN"));
    EXPECT_EQ(childNames(root), QStringList({ "cpuss[0]", "ioss[0]", "peri[0]", "srss[0]", "tcpwm[0]", "udb[0]",
                                              "zedo[0]" }));
    KvLocationNode *ioss = view.block("ioss[0]");
    ASSERT_TRUE(ioss);
    EXPECT_EQ(childNames(*ioss), QStringList({ "ioss[0].port[0]", "ioss[0].port[1]", "ioss[0].port[2]",
                                               "ioss[0].port[3]" }));
    // 4 ports * 8 pins * 32 selects = 1024 bits.
    EXPECT_EQ(ioss->portsByName.at(QStringLiteral("hsiom")).size(), 1024u);
    // The GPIO port's pins hang on the pad wires, eight per port.
    KvFitChipPort *pin = view.port("ioss[0].port[2].pin[3]");
    ASSERT_TRUE(pin);
    // The pad wires belong to the ioss block and are numbered across its ports: port 2, pin 3 is 2
    // * 8 + 3 = 19.
    KvFitChipRoutingResource *pad19 = ChipView::named(ioss->wires, QStringLiteral("pad[19]"));
    ASSERT_TRUE(pad19);
    EXPECT_EQ(ioss->wirePorts.at(pad19), std::vector<KvFitChipRoutingResource *> { pin });
    // The inlined inclusion adds one switch per pad and bus, with the pad's bit as its mask.
    const auto *amuxSwitch = dynamic_cast<const KvFitChipSwitch *>(ChipView::named(ioss->switches, QStringLiteral("pad_amuxa_19")));
    ASSERT_TRUE(amuxSwitch);
    EXPECT_EQ(amuxSwitch->qualifiedName(), QStringLiteral("ioss[0].pad_amuxa_19"));
    EXPECT_EQ(amuxSwitch->wireA, pad19);
    EXPECT_EQ(amuxSwitch->wireB->name(), QStringLiteral("amuxa[19]"));
    ASSERT_EQ(amuxSwitch->controls.size(), 1u);
    EXPECT_EQ(amuxSwitch->controls[0].registerName, QStringLiteral("HSIOM_AMUXA_CTL"));
    EXPECT_EQ(amuxSwitch->controls[0].mask, QStringLiteral("(1u << 19)"));
    // 32 pads, each with one switch to either of the two buses.
    EXPECT_EQ(ioss->switches.size(), 64u);

    KvLocationNode *zedo = view.block("zedo[0]");
    ASSERT_TRUE(zedo);
    EXPECT_EQ(zedo->displayPath, QStringLiteral("Touch"));
    ASSERT_EQ(zedo->muxes.size(), 2u);
    // Taken by position, so the name check that follows also fixes the order of the muxes in the
    // block.
    const auto *senseMux = dynamic_cast<const KvFitChipMux *>(zedo->muxes[1].get());
    EXPECT_EQ(senseMux->name(), QStringLiteral("sense_mux[1]"));
    EXPECT_FALSE(senseMux->fixed);
    // The channel's select joins one of the buses to its sense input, by the device header's name of the value.
    EXPECT_EQ(ChipView::names(senseMux->inputs), QStringList({ "sense_a[1]", "sense_b[1]" }));
    // Two wires per channel: channel 1 drives 2 * 1 and 2 * 1 + 1, while its inputs are bit 1 of
    // each bus.
    EXPECT_EQ(ChipView::names(senseMux->outputs), QStringList({ "sense_bus[2]", "sense_bus[3]" }));
    // Register details are kept apart from the mux, in a table keyed by its pointer. Select values
    // are looked up by input wire and registers by output wire.
    const KvMuxRegisters &registers = view.chip.data.muxes.at(senseMux);
    EXPECT_EQ(registers.selectValues.at(senseMux->inputs[0]), QStringLiteral("ZEDO_SENSE_SEL_AMUXA"));
    EXPECT_EQ(registers.selectValues.at(senseMux->inputs[1]), QStringLiteral("ZEDO_SENSE_SEL_AMUXB"));
    EXPECT_EQ(registers.outputRegisters.at(senseMux->outputs[0]).registerName, QStringLiteral("ZEDO_SENSE_SEL1"));
    EXPECT_TRUE(view.port("zedo[0].zedo[1].sense[1]"));
    EXPECT_EQ(view.block("tcpwm[0].cnt[1]")->displayName, QStringLiteral("Counter 1"));

    // Nested blocks know the blocks they depend on, and every block its top-level instance's IP-block entry.
    KvLocationNode *channel = view.block("zedo[0].zedo[0]");
    // The two tables hold the dependencies from either end: the channel depends on four blocks,
    // and two blocks depend on the port.
    EXPECT_EQ(root.forwardDependencies.at(channel).size(), 4u);
    EXPECT_EQ(root.reverseDependencies.at(view.block("ioss[0].port[3]")).size(), 2u);
    // The location is that of a nested block, yet the parameter read is one of the entry shared
    // with its top-level instance.
    EXPECT_EQ(view.chip.data.locations.value(QStringLiteral("zedo[0].mibo[0]"))->parameters.value(QStringLiteral("CHANNELS")), 2);
}

// Goes through the connectors one after another. An attached list usually names the port that
// gives the wire its name first, then the ports joined to it.
TEST(KvFitChipBuild, ConnectorsOfTheExamplePart)
{
    KvExampleLibrary library;
    const auto device = library.open(QStringLiteral("TVK52A-32QFN"));
    ASSERT_TRUE(device);
    ChipView view(buildFitChip(*device));
    KvFitChipData &data = view.chip.data;

    // Fixed functions: an HSIOM function reaches bit pin * 32 + sel of the hsiom port.
    EXPECT_EQ(view.attached("cpuss[0].swd[0]"), QStringList({ "cpuss[0].swd[0]", "ioss[0].hsiom[9]" }));
    const KvPinFunction &swd = data.pinFunctions.at(view.port("ioss[0].hsiom[9]"));
    EXPECT_EQ(swd.define, QStringLiteral("P0_0_SWD"));
    EXPECT_EQ(swd.location, QStringLiteral("ioss[0].port[0].pin[0]"));
    EXPECT_EQ(swd.function, FunctionType::HSIOM);
    // AUX and HV functions of a pin feed its aux mux; a pad without port lends its functions to its package pin.
    const KvFitChipMux *aux26 = view.mux("ioss[0].aux[26]");
    ASSERT_TRUE(aux26);
    EXPECT_TRUE(aux26->switchWeight());
    EXPECT_FALSE(aux26->fixed);
    EXPECT_EQ(ChipView::names(aux26->inputs), QStringList({ "srss[0].ext_ref[0]", "srss[0].hv_sense[0]" }));
    EXPECT_EQ(view.attached("ioss[0].aux[26]"), QStringList({ "ioss[0].aux[26]" }));
    EXPECT_EQ(ChipView::names(view.mux("ioss[0].aux[27]")->inputs), QStringList({ "srss[0].vref[0]" }));
    EXPECT_FALSE(view.wire("VREF"));
    EXPECT_EQ(view.attached("P0_0"), QStringList({ "ioss[0].analog[0]" }));
    // The same analog bit also hangs on the wire of pin P0_0, so one port can be attached to
    // several wires.
    EXPECT_EQ(view.attached("ioss[0].amuxa[0]"), QStringList({ "ioss[0].amuxa[0]", "ioss[0].analog[0]" }));

    // Clocks and interrupts.
    EXPECT_EQ(view.attached("srss[0].clk_hf[0]"), QStringList({ "srss[0].clk_hf[0]" }));
    EXPECT_EQ(view.attached("peri[0].clock_pclk[1]"), QStringList({ "peri[0].clock_pclk[1]", "tcpwm[0].clock_counter[0]" }));
    EXPECT_EQ(view.attached("zedo[0].interrupt[0]"), QStringList({ "zedo[0].interrupt[0]", "cpuss[0].interrupt[8]" }));
    // Indexed sources of one clock output meet in one connection resource per connector.
    EXPECT_EQ(view.attached("peri[0].clock_pclk[3]:1:INTERRUPTS"), QStringList({ "cpuss[0].interrupt[12]" }));
    const KvFitChipSwitch *viaInterrupts = view.rootSwitch("ConnectionMux_Wire: peri[0].clock_pclk[3]_INTERRUPTS");
    ASSERT_TRUE(viaInterrupts);
    EXPECT_EQ(viaInterrupts->wireA, view.wire("peri[0].clock_pclk[3]"));
    // Indices 0 and 2 are both used by the trigger connector, so its group has two wires and
    // becomes a mux, where the single interrupt wire gave a switch.
    const KvFitChipMux *viaTriggers = view.mux("ConnectionMux_Wire: peri[0].clock_pclk[3]_TRIGGERS");
    ASSERT_TRUE(viaTriggers);
    EXPECT_EQ(ChipView::names(viaTriggers->outputs),
              QStringList({ "peri[0].clock_pclk[3]:0:TRIGGERS", "peri[0].clock_pclk[3]:2:TRIGGERS" }));
    EXPECT_EQ(viaTriggers->capacity, 1);

    // Triggers: a MUX group, a ONE_TO_ONE group and the switch that chains them.
    const KvFitChipMux *group = view.mux("trig_mux[0]");
    ASSERT_TRUE(group);
    // Matches the number of intermediate wires: a group of capacity 2 has intermediate[0] and
    // intermediate[1] as its outputs.
    EXPECT_EQ(group->capacity, 2);
    EXPECT_EQ(ChipView::names(group->outputs), QStringList({ "trig_mux[0].intermediate[0]", "trig_mux[0].intermediate[1]" }));
    EXPECT_EQ(data.triggerInputs.at(group).at(group->inputs[1]).second->define, QStringLiteral("TRIG0_IN_ZEDO_DONE"));
    EXPECT_TRUE(view.mux("trig_one[1][0]"));
    EXPECT_FALSE(view.mux("trig_mux[0]_output_1")->switchWeight());
    // The name puts the input that is fed first and the output that feeds it second, and wireA is
    // that input.
    const KvFitChipSwitch *chain = view.rootSwitch("trig_one[1].input[0]->trig_mux[0].output[1]");
    ASSERT_TRUE(chain);
    EXPECT_FALSE(chain->switchWeight());
    EXPECT_EQ(chain->wireA, view.wire("trig_one[1].input[0]"));

    // DSI lines: a pin connection becomes an ioss signal and a pin record.
    EXPECT_EQ(view.attached("ioss[0].udb_in[24]"), QStringList({ "ioss[0].udb_in[24]", "udb[0].in_p[2]" }));
    EXPECT_EQ(view.attached("ioss[0].oe[25]"), QStringList({ "ioss[0].oe[25]", "udb[0].port_oe[1]" }));
    EXPECT_EQ(data.dsiOutputEnables.at(view.port("udb[0].port_oe[1]")), KvPortPin(3, 1));
    EXPECT_EQ(view.attached("zedo[0].tr_sense[0]"), QStringList({ "zedo[0].tr_sense[0]", "udb[0].out_t[16]" }));

    // Analog mux bus: segments on the amux port bits, switches to block signals, bridges under register control.
    const QStringList segment = view.attached("amuxa_1");
    EXPECT_EQ(segment.size(), 8);
    // The segment starts at bit 16, which is port 2, pin 0: 2 * 8 + 0.
    EXPECT_EQ(segment.front(), QStringLiteral("ioss[0].amuxa[16]"));
    const KvFitChipSwitch *sense = view.rootSwitch("zedo_sense_a1");
    ASSERT_TRUE(sense);
    EXPECT_EQ(sense->wireA, view.wire("amuxa_1"));
    EXPECT_EQ(sense->wireB, view.wire("zedo[0].sense_a[1]"));
    const KvFitChipSwitch *bridge = view.rootSwitch("AMUXT0_BB_SR");
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->wireA, view.wire("amuxb_1"));
    // The switch ends on a wire of the bridge and not on the other segment, so crossing from one
    // segment to the next takes more than this one switch.
    EXPECT_EQ(bridge->wireB, view.wire("AmuxB0_bridge"));
    ASSERT_EQ(bridge->controls.size(), 1u);
    EXPECT_EQ(bridge->controls[0].control, KvFitRegisterControl::FIRMWARE);
    EXPECT_EQ(bridge->controls[0].registerName, QStringLiteral("HSIOM_AMUX_SPLIT_CTL0"));
    EXPECT_EQ(bridge->controls[0].mask, QStringLiteral("0x20"));
    // Segment defines go to the amux bits; the analog bit keeps the pad's first ANALOG define.
    EXPECT_EQ(data.pinFunctions.at(view.port("ioss[0].amuxa[16]")).define, QStringLiteral("AMUX_A_1"));
    EXPECT_EQ(data.pinFunctions.at(view.port("ioss[0].amuxa[16]")).function, FunctionType::HSIOM);
    EXPECT_EQ(data.pinFunctions.at(view.port("ioss[0].analog[16]")).define, QStringLiteral("P2_0_AMUXA"));
}

// The smaller part is built from the same family data, so what is absent here but present in the
// tests above is left out because of the part.
TEST(KvFitChipBuild, WoundedBlocksAndPinsAreLeftOut)
{
    KvExampleLibrary library;
    const auto device = library.open(QStringLiteral("TVK52B-24QFN"));
    ASSERT_TRUE(device);
    ChipView view(buildFitChip(*device));
    EXPECT_TRUE(view.block("zedo[0].zedo[0]"));
    EXPECT_FALSE(view.block("zedo[0].zedo[1]"));
    EXPECT_FALSE(view.block("tcpwm[0]"));
    // The table of locations has to agree with the block tree; an entry left there would still
    // name a block that was not built.
    EXPECT_FALSE(view.chip.data.locations.contains(QStringLiteral("zedo[0].zedo[1]")));
    // P3[2] is not bonded in this package: no aux mux, yet its analog wire.
    EXPECT_FALSE(view.mux("ioss[0].aux[26]"));
    EXPECT_EQ(view.attached("P3_2"), QStringList({ "ioss[0].analog[26]" }));
}
