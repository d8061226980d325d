/*
 * Checks how routes through a mux turn into C register writes and #define lines. The fixture
 * builds one mux with two inputs and a table of select values; a test adds routes, and generate()
 * completes the table and runs KvMuxCodeGen over them. Routes and table entries must both be in
 * place before generation, because the generator reads them at that point. The last test goes
 * through KvConnectivityContributors instead, to see an expression error reach the caller.
 */
#include "KvCodeGenTestSupport.h"
#include "KvRoutedResources.h"
#include "toolkit/codegen/KvConnectivityContributors.h"
#include "toolkit/codegen/KvMuxCodeGen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace orvia::config_toolkit::config_hw::codegen;
using orvia::config_toolkit::fitter::fitlib::KvMuxOutputRegister;

struct MuxCase
{
    // Becomes the end of the test's name, so it may hold just letters, digits and underscores.
    const char *name;
    // The strings are, in order, the register, the shift, the mask, the name of the define and the
    // condition, as the expected lines show.
    KvMuxOutputRegister output;
    std::vector<QString> statements;
    std::vector<QString> defines;
};

// A route from blk[0] through in0 -> mux -> out0 to ctr[1].
class MuxCodeGenTest : public testing::TestWithParam<MuxCase>
{
protected:
    MuxCodeGenTest()
    {
        source = resources.port("blk", 0, "out");
        target = resources.port("ctr", 1, "in");
        in0 = resources.wire("in0");
        in1 = resources.wire("in1");
        out0 = resources.wire("out0");
        mux = resources.mux("m", { in0, in1 }, { out0 });
        // Select values are looked up by input wire: a route that enters through in0 selects 3u,
        // one through in1 selects 4u.
        registers[mux].selectValues = { { in0, "3u" }, { in1, "4u" } };
    }

    // The generator keeps the address of registers, which is a fixture member, so the returned
    // object stays usable in the test body.
    KvMuxCodeGen generate(const KvMuxOutputRegister &output)
    {
        registers[mux].outputRegisters[out0] = output;
        KvMuxCodeGen generator(&registers);
        generator.generate(resources.routes);
        return generator;
    }

    orvia::test::KvRoutedResources resources;
    KvMuxCodeGen::MuxRegisters registers;
    orvia::test::KvRoutedResources::Port *source;
    orvia::test::KvRoutedResources::Port *target;
    orvia::config_toolkit::fitter::fitlib::KvFitChipWire *in0, *in1, *out0;
    orvia::config_toolkit::fitter::fitlib::KvFitChipMux *mux;
};

TEST_P(MuxCodeGenTest, ConditionDecidesTheWriteAndNotTheDefine)
{
    resources.route(source, { target }, { source, in0, mux, out0, target });
    const KvMuxCodeGen generator = generate(GetParam().output);
    EXPECT_EQ(generator.sourceText(), GetParam().statements);
    EXPECT_EQ(generator.headerText(), GetParam().defines);
    const std::vector<QString> include { QStringLiteral("kv_device_headers") };
    // The include goes with the register write: a case that yields just a define has no include.
    EXPECT_EQ(generator.includes(), GetParam().statements.empty() ? std::vector<QString>() : include);
}

// The select value of in0, 3u, is shifted by 4u, while the mask goes into the text as given.
const QString kWrite = QStringLiteral("SEL = (SEL & ~0x7u) | (3u << 4u);");

// A false condition drops the write but keeps the define, an empty define name drops the define,
// and an empty register drops the write. isBlockUsed holds for both ends of the route, blk[0] and
// ctr[1], but not for ctr[2], which no route touches. An expression that calls an unknown function
// yields no write.
INSTANTIATE_TEST_SUITE_P(
    Conditions, MuxCodeGenTest,
    testing::Values(
        MuxCase { "True", { "SEL", "4u", "0x7u", "OUT0_SEL", "true" }, { kWrite }, { "#define OUT0_SEL 3u" } },
        MuxCase { "False", { "SEL", "4u", "0x7u", "OUT0_SEL", "false" }, {}, { "#define OUT0_SEL 3u" } },
        MuxCase { "Empty", { "SEL", "4u", "0x7u", "", "" }, {}, {} },
        MuxCase { "NoRegister", { "", "4u", "0x7u", "OUT0_SEL", "true" }, {}, { "#define OUT0_SEL 3u" } },
        MuxCase { "SourceBlockUsed", { "SEL", "4u", "0x7u", "", "`${isBlockUsed(\"blk[0]\")}`" }, { kWrite }, {} },
        MuxCase { "TargetBlockUsed", { "SEL", "4u", "0x7u", "", "`${isBlockUsed(\"ctr[1]\")}`" }, { kWrite }, {} },
        MuxCase { "OtherBlockUnused", { "SEL", "4u", "0x7u", "", "`${isBlockUsed(\"ctr[2]\")}`" }, {}, {} },
        MuxCase { "FailedEvaluation", { "SEL", "4u", "0x7u", "", "`${noSuchFunction(1)}`" }, {}, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MuxCodeGenTest, ReversedPassIsWrittenInputThenOutput)
{
    // Here the path meets the output wire before the mux. The generator still tells the sides
    // apart: in1 gives the value 4u, and out0 gives the register and the shift 0u.
    resources.route(source, { target }, { source, out0, mux, in1, target });
    const KvMuxCodeGen generator = generate({ "SEL", "0u", "0x7u", "D", "true" });
    EXPECT_EQ(generator.sourceText(), std::vector<QString> { "SEL = (SEL & ~0x7u) | (4u << 0u);" });
    EXPECT_EQ(generator.headerText(), std::vector<QString> { "#define D 4u" });
}

TEST_F(MuxCodeGenTest, SameSelectionTwiceStaysTwiceAndUnlistedMuxAddsNothing)
{
    // This mux has no entry in registers, so the third route below adds no line although it uses
    // the same wires.
    auto *otherMux = resources.mux("other", { in0 }, { out0 });
    resources.route(source, { target }, { source, in0, mux, out0, target });
    resources.route(target, { source }, { target, in0, mux, out0, source });
    resources.route(target, { source }, { target, in0, otherMux, out0, source });
    const KvMuxCodeGen generator = generate({ "SEL", "4u", "0x7u", "D", "true" });
    EXPECT_EQ(generator.sourceText(), (std::vector<QString> { kWrite, kWrite }));
    // Equal lines are not merged. C accepts a macro defined again with the same text, so the
    // repeated define compiles.
    EXPECT_EQ(generator.headerText(), (std::vector<QString> { "#define D 3u", "#define D 3u" }));
}

TEST_F(MuxCodeGenTest, NoRoutedMuxNoLines)
{
    // The table still describes the mux, but no route passes it, so nothing is generated.
    resources.route(source, { target }, { source, in0, target });
    const KvMuxCodeGen generator = generate({ "SEL", "4u", "0x7u", "D", "true" });
    EXPECT_TRUE(generator.sourceText().empty());
    EXPECT_TRUE(generator.headerText().empty());
    EXPECT_TRUE(generator.includes().empty());
}

TEST_F(MuxCodeGenTest, WrongIsBlockUsedCallFailsTheConnectivityPairWithItsMessage)
{
    resources.route(source, { target }, { source, in0, mux, out0, target });
    // Set directly and not through generate(), because writeConnectivityFiles runs the generator
    // itself.
    registers[mux].outputRegisters[out0] = { "SEL", "4u", "0x7u", "D", "`${isBlockUsed(\"a\", \"b\")}`" };
    std::vector<KvDeviceContributors> devices(1);
    devices[0].deviceId = "dev";
    devices[0].contributors.push_back(std::make_unique<KvMuxCodeGen>(&registers));
    // The contributors are held by unique_ptr, so the list can be moved but not copied.
    KvConnectivityContributors contributors(std::move(devices));

    QTemporaryDir dir;
    KvGeneratedFiles files;
    files.outputDirectory = QDir(dir.path());
    KvDesignRoutingData routing;
    // The key has to equal the deviceId above, as it ties the routes to that device's
    // contributors.
    routing["dev"] = resources.routes;
    const auto result = contributors.writeConnectivityFiles("part", "Part", files, routing, {});
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.message(), "function 'isBlockUsed' requires exactly 1 arguments.");
    // The error comes up before either file of the pair is written, so no half of it is left
    // behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
