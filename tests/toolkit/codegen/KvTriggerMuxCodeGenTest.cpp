/*
 * Checks how routed trigger muxes become connect calls and defines. The first half feeds single
 * connections to the static triggerStatements() and covers the choice of call, trigger type and
 * error text. The second half runs the whole generator over hand-built routes through two muxes,
 * with a lookup table from mux and wire to trigger records. There the statements come from the
 * muxes passed on the way, while the header names the triggers at both ends of the connection for
 * use in application code.
 */
#include "KvRoutedResources.h"
#include "toolkit/codegen/KvTriggerMuxCodeGen.h"
#include "toolkit/fitter/fitlib/KvFitChipData.h"

#include <gtest/gtest.h>

namespace {

using namespace orvia::config_toolkit::config_hw::codegen;
using namespace orvia::config_toolkit::korpa_arch;

// Makes a trigger record with the fields these tests need. The default block differs from the
// group name "trig_grp", so a target counts as part of the group itself only where a case passes
// that name.
KvHwTrigger trigger(int number, KvHwTriggerType on, const QString &define, const QString &block = "tcpwm")
{
    KvHwTrigger record;
    record.number = number;
    record.triggerOn = on;
    record.define = define;
    record.connection.block = block;
    return record;
}

struct StatementCase
{
    const char *name;
    KvHwTriggerGroupType kind;
    KvHwTriggerType input;
    // Pairs of output number and target. A number may occur more than once, which puts several
    // targets on the same output.
    std::vector<std::pair<int, KvHwTrigger>> targets;
    std::vector<QString> statements;
};

class TriggerStatementsTest : public testing::TestWithParam<StatementCase>
{
};

TEST_P(TriggerStatementsTest, StatementsOfOneGroup)
{
    KvHwTriggerGroup group;
    group.type = GetParam().kind;
    group.name = "trig_grp";
    group.number = 7;
    const KvHwTrigger input = trigger(0, GetParam().input, "IN_A");
    KvTriggerConnection connection;
    connection.group = &group;
    connection.input = &input;
    // The connection stores pointers, so the target has to be bound by reference to the test
    // parameter, which outlives the call; a copy made by the loop would be gone after its pass.
    for (const auto &[number, target] : GetParam().targets)
        connection.outputs[number].push_back(&target);
    EXPECT_EQ(KvTriggerMuxCodeGen::triggerStatements(connection), GetParam().statements);
}

// BOTH fits either side, so EDGE to BOTH is written as edge and LEVEL to BOTH as level, while EDGE
// to LEVEL becomes an #error with the group number 7 set above. A target in the block "trig_grp"
// is written as level even from an edge input. MuxTwoOutputs lists output 2 before 1 and expects
// them by number. OneToOne expects a single select for output 3 although output 4 is given too,
// and the OTHER kind yields text only on a mismatch.
INSTANTIATE_TEST_SUITE_P(
    Groups, TriggerStatementsTest,
    testing::Values(
        StatementCase { "MuxTwoOutputs", MUX, EDGE, { { 2, trigger(2, EDGE, "OUT_C") }, { 1, trigger(1, BOTH, "OUT_B") } },
                        { "Kv_TrigMux_Connect(IN_A, OUT_B, false, TRIGGER_TYPE_EDGE);",
                          "Kv_TrigMux_Connect(IN_A, OUT_C, false, TRIGGER_TYPE_EDGE);" } },
        StatementCase { "TwoTargetsOfOneOutputJoined", MUX, LEVEL,
                        { { 1, trigger(1, LEVEL, "OUT_B") }, { 1, trigger(1, BOTH, "OUT_D") } },
                        { "Kv_TrigMux_Connect(IN_A, OUT_B | OUT_D, false, TRIGGER_TYPE_LEVEL);" } },
        StatementCase { "LevelToBoth", MUX, LEVEL, { { 1, trigger(1, BOTH, "OUT_B") } },
                        { "Kv_TrigMux_Connect(IN_A, OUT_B, false, TRIGGER_TYPE_LEVEL);" } },
        StatementCase { "EdgeToLevelIsAnError", MUX, EDGE, { { 1, trigger(1, LEVEL, "OUT_B") } },
                        { "#error Trigger group number 7 connects input type EDGE to output type LEVEL" } },
        StatementCase { "TargetOfTheGroupItselfIsLevel", MUX, EDGE, { { 1, trigger(1, EDGE, "OUT_B", "trig_grp") } },
                        { "Kv_TrigMux_Connect(IN_A, OUT_B, false, TRIGGER_TYPE_LEVEL);" } },
        StatementCase { "OneToOne", ONE_TO_ONE, BOTH, { { 3, trigger(3, EDGE, "OUT_E") }, { 4, trigger(4, EDGE, "OUT_F") } },
                        { "Kv_TrigMux_Select(OUT_E, false, TRIGGER_TYPE_EDGE);" } },
        StatementCase { "OtherMatching", OTHER, EDGE, { { 1, trigger(1, EDGE, "OUT_B") } }, {} },
        StatementCase { "OtherMismatched", OTHER, LEVEL, { { 1, trigger(1, EDGE, "OUT_B") } },
                        { "#error Trigger group number 7 connects input type LEVEL to output type EDGE" } },
        StatementCase { "NoOutputs", MUX, EDGE, {}, {} }),
    [](const auto &info) { return std::string(info.param.name); });

// A source port, a chain of two trigger muxes and two target ports.
class TriggerMuxRoutesTest : public testing::Test
{
protected:
    // Sets up a first group of kind MUX, which writes connect calls, and a second of kind OTHER,
    // which writes none when the types match. The tests choose which of these resources a route
    // passes through.
    TriggerMuxRoutesTest()
    {
        first.type = MUX;
        first.name = "first";
        first.number = 3;
        second.type = OTHER;
        second.name = "second";
        second.number = 1;
        source = resources.port("tcpwm", 0, "tr_out", 2);
        inA = resources.wire("inA");
        outA = resources.wire("outA");
        inB = resources.wire("inB");
        outB = resources.wire("outB");
        muxA = resources.mux("muxA", { inA }, { outA });
        muxB = resources.mux("muxB", { inB }, { outB });
        target = resources.port("dma", 1, "tr_in", 0);
        // The records are found by the mux and then by the wire through which the route enters or
        // leaves it. The table points at members of this fixture, so they have to live as long as
        // a generator uses it.
        data.triggerInputs[muxA][inA] = { &first, &inputA };
        data.triggerOutputs[muxA][outA] = { &first, &targetA };
        data.triggerInputs[muxB][inB] = { &second, &inputB };
        data.triggerOutputs[muxB][outB] = { &second, &targetB };
    }

    // Builds a generator that knows "dma[1]" as my_dma and returns other locations unchanged. The
    // alias function keeps its own copy of the list, because the parameter is gone once this
    // method returns.
    KvTriggerMuxCodeGen generator(QStringList aliases = {})
    {
        return KvTriggerMuxCodeGen(
            &data, [](const QString &location) { return location == "dma[1]" ? QString("my_dma") : location; },
            [aliases](const QString &location) { return location == "dma[1]" ? aliases : QStringList(); });
    }

    orvia::test::KvRoutedResources resources;
    orvia::config_toolkit::fitter::fitlib::KvFitChipData data;
    KvHwTriggerGroup first, second;
    KvHwTrigger inputA = trigger(0, EDGE, "IN_A"), targetA = trigger(0, EDGE, "OUT_A");
    KvHwTrigger inputB = trigger(0, EDGE, "IN_B"), targetB = trigger(0, EDGE, "OUT_B");
    orvia::test::KvRoutedResources::Port *source, *target;
    orvia::config_toolkit::fitter::fitlib::KvFitChipWire *inA, *outA, *inB, *outB;
    orvia::config_toolkit::fitter::fitlib::KvFitChipMux *muxA, *muxB;
};

// The source's define takes the input of the first mux, IN_A, and the target's define the output
// of the last, OUT_B. Only muxA adds a statement, as the second group matches edge to edge.
TEST_F(TriggerMuxRoutesTest, ChainKeepsTheNearestInputAndDefinesTheEndPort)
{
    resources.route(source, { target }, { source, inA, muxA, outA, inB, muxB, outB, target });
    // The first alias equals the instance name and would define a name as itself, and the other
    // two become the same identifier dma_alias, so a single alias define is expected.
    KvTriggerMuxCodeGen contributor = generator({ "my_dma", "dma alias", "dma_alias" });
    contributor.generate(resources.routes);
    EXPECT_EQ(contributor.sourceText(), std::vector<QString> { "Kv_TrigMux_Connect(IN_A, OUT_A, false, TRIGGER_TYPE_EDGE);" });
    EXPECT_EQ(contributor.includes(), (std::vector<QString> { "kv_trigmux", "stdbool" }));
    // The instance name without a personality is the location text, made an identifier.
    EXPECT_EQ(contributor.headerText(),
              (std::vector<QString> { "#define my_dma_tr_in_0_TRIGGER_OUT OUT_B",
                                      "#define dma_alias_tr_in_0_TRIGGER_OUT my_dma_tr_in_0_TRIGGER_OUT",
                                      "#define tcpwm_0_tr_out_2_TRIGGER_IN IN_A" }));
}

// The source reaches two muxes through inA with no other mux between, so one define could not name
// both inputs. The labels get the suffixes _0 and _1, in the order in which the muxes follow the
// wire.
TEST_F(TriggerMuxRoutesTest, TwoNearestMuxesGiveIndexedInputLabels)
{
    resources.route(source, { target }, { source, inA, muxA, outA, target });
    // The map holds just the one connection routed above, so its first key is that connection.
    resources.branch(resources.routes.begin()->first, inA, muxB);
    // The branch enters muxB through inA, but the fixture registers that mux under inB, so the
    // record has to be added for this wire before generating.
    data.triggerInputs[muxB][inA] = { &second, &inputB };
    KvTriggerMuxCodeGen contributor = generator();
    contributor.generate(resources.routes);
    EXPECT_EQ(contributor.headerText(),
              (std::vector<QString> { "#define my_dma_tr_in_0_TRIGGER_OUT OUT_A",
                                      "#define tcpwm_0_tr_out_2_TRIGGER_IN_0 IN_A",
                                      "#define tcpwm_0_tr_out_2_TRIGGER_IN_1 IN_B" }));
}

// An edge to edge connection of the OTHER kind needs no call and therefore no header for one.
TEST_F(TriggerMuxRoutesTest, OnlyOtherGroupsNeedNoInclude)
{
    resources.route(source, { target }, { source, inB, muxB, outB, target });
    KvTriggerMuxCodeGen contributor = generator();
    contributor.generate(resources.routes);
    EXPECT_TRUE(contributor.includes().empty());
    EXPECT_TRUE(contributor.sourceText().empty());
    // The defines remain without any statement: one for the target with OUT_B and one for the
    // source with IN_B.
    EXPECT_EQ(contributor.headerText().size(), 2u);
}

} // namespace
