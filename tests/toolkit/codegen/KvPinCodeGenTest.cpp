/*
 * Feeds hand-made routes and chip tables to the pin code generator and checks the define lines it
 * returns. A test creates ports through the resources, enters some of them in the tables as named
 * functions, DSI pins or DSI output enables, joins ports with route(), and then calls generate(),
 * which works on the tables and routes as they stand at that moment. The tables are keyed by port
 * pointer, so a port has to be the same object in its table entry and in the route path for the
 * two to meet.
 */
#include "KvRoutedResources.h"
#include "toolkit/codegen/KvPinCodeGen.h"
#include "toolkit/fitter/fitlib/KvFitChipData.h"

#include <gtest/gtest.h>

namespace {

using namespace orvia::config_toolkit::config_hw::codegen;
using orvia::config_toolkit::fitter::fitlib::KvFitChipData;
using Kind = KvPinCodeGen::FunctionType;

// The last argument of hsiomModeName is built from two bits: 1 when the pin's output comes over
// DSI and 2 when its output enable does. The output is named first, so 1 gives DSI_GPIO, 2 gives
// GPIO_DSI and 3 gives DSI_DSI.
TEST(PinCodeGenTest, NamesAndModes)
{
    // Runs of brackets and dots fold into one underscore: the "]." after the 1 gives a single one,
    // and the closing bracket at the end adds none beyond the one before ANALOG.
    EXPECT_EQ(KvPinCodeGen::portDefineName("io[1].pad[2]", Kind::ANALOG), "io_1_pad_2_ANALOG");
    EXPECT_EQ(KvPinCodeGen::hsiomModeName(3, 4, 1), "P3_4_DSI_GPIO");
    EXPECT_EQ(KvPinCodeGen::hsiomModeName(3, 4, 2), "P3_4_GPIO_DSI");
    EXPECT_EQ(KvPinCodeGen::hsiomModeName(12, 0, 3), "P12_0_DSI_DSI");
}

// The test framework builds a new fixture object for each test, so tables and routes start empty;
// a test that loops has to clear the routes itself.
class PinCodeGenRoutesTest : public testing::Test
{
protected:
    std::vector<QString> generate()
    {
        // A new generator for each call keeps the lines of an earlier call out of the result.
        KvPinCodeGen generator(&tables);
        generator.generate(resources.routes);
        // Pin defines go to the header alone, so the other two outputs have to stay empty. These
        // are EXPECT checks because an ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(generator.includes().empty());
        EXPECT_TRUE(generator.sourceText().empty());
        return generator.headerText();
    }

    orvia::test::KvRoutedResources resources;
    KvFitChipData tables;
};

TEST_F(PinCodeGenRoutesTest, NoRoutesNoLines)
{
    EXPECT_TRUE(generate().empty());
}

TEST_F(PinCodeGenRoutesTest, PortDefinesSortedAndFirstValueKept)
{
    auto *source = resources.port("blk", 0, "out");
    auto *padB = resources.port("io", 0, "b");
    auto *padA = resources.port("io", 0, "a");
    // This port lies on the route to pad A but has no table entry, so it must not add a line.
    auto *unlisted = resources.port("io", 0, "c");
    tables.pinFunctions[padB] = { "VALUE_B", "io[0].b", Kind::HV };
    tables.pinFunctions[padA] = { "VALUE_A", "io[0].a", Kind::SMARTIO };
    // Pad B is routed before pad A while the expected list starts with io_0_a, so the order comes
    // from the define names and not from the calls.
    resources.route(source, { padB }, { source, padB });
    resources.route(source, { padA }, { source, unlisted, padA });
    EXPECT_EQ(generate(), (std::vector<QString> { "#define io_0_a_SMARTIO VALUE_A", "#define io_0_b_HV VALUE_B" }));
}

TEST_F(PinCodeGenRoutesTest, OutputAndEnableOfOnePinGiveOneDsiDsiDefine)
{
    auto *pin = resources.port("io", 0, "pad");
    auto *driverA = resources.port("udb", 1, "out");
    auto *driverB = resources.port("udb", 2, "oe");
    auto *targetA = resources.port("udb", 1, "in");
    auto *targetB = resources.port("tcpwm", 0, "in");
    tables.dsiPins[pin] = { 2, 5 };
    resources.route(driverA, { targetA }, { driverA, pin, targetA });
    auto *enable = resources.port("io", 0, "oe");
    // The enable is another port but has the same port and pin numbers, 2 and 5, as the pad. The
    // two entries therefore meet in one define, where 1 for the output and 2 for the enable make
    // 3, DSI_DSI.
    tables.dsiOutputEnables[enable] = { 2, 5 };
    resources.route(driverB, { targetB }, { driverB, enable, targetB });
    const std::vector<QString> lines = generate();
    // The check has to stop the test, since front() on an empty vector is undefined.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().endsWith(" P2_5_DSI_DSI")) << lines.front().toStdString();
    // The block in the name is that of a connection's target, udb[1] or tcpwm[0]. The connections
    // get no names here, so either of them may supply it.
    EXPECT_TRUE(lines.front() == "#define udb_1_HSIOM P2_5_DSI_DSI" || lines.front() == "#define tcpwm_0_HSIOM P2_5_DSI_DSI");
}

TEST_F(PinCodeGenRoutesTest, EnableTableWinsAndOnlyFirstPinCounts)
{
    auto *source = resources.port("udb", 0, "out");
    auto *both = resources.port("io", 1, "pad");
    auto *later = resources.port("io", 2, "pad");
    auto *target = resources.port("ctr", 4, "in");
    // The same port is in both tables. Only the enable entry counts, so the mode is 2, GPIO_DSI,
    // and not 3.
    tables.dsiPins[both] = { 1, 1 };
    tables.dsiOutputEnables[both] = { 1, 1 };
    // The second DSI pin on the same path must leave no trace: no line may mention P1_2.
    tables.dsiPins[later] = { 1, 2 };
    resources.route(source, { target }, { source, both, later, target });
    EXPECT_EQ(generate(), std::vector<QString> { "#define ctr_4_HSIOM P1_1_GPIO_DSI" });
}

TEST_F(PinCodeGenRoutesTest, PortDefineKeepsItsValueOverAnHsiomDefineOfTheSameName)
{
    auto *source = resources.port("udb", 0, "out");
    auto *pin = resources.port("io", 1, "pad");
    auto *target = resources.port("ctr", 4, "in");
    // The trailing dot folds into the underscore before HSIOM, so this gives ctr_4_HSIOM, the very
    // name that the DSI pin gets from its target ctr[4]. P1_1_DSI_GPIO must then give way to
    // FROM_PORT.
    tables.pinFunctions[target] = { "FROM_PORT", "ctr[4].", Kind::HSIOM };
    tables.dsiPins[pin] = { 1, 1 };
    resources.route(source, { target }, { source, pin, target });
    EXPECT_EQ(generate(), std::vector<QString> { "#define ctr_4_HSIOM FROM_PORT" });
}

// The routes come in no fixed order; the pin's define is named by the connection first by name, however the two
// connections are stored.
TEST_F(PinCodeGenRoutesTest, PinReachedByTwoConnectionsIsNamedByTheFirstByName)
{
    auto *pin = resources.port("io", 0, "pad");
    tables.dsiPins[pin] = { 2, 5 };
    for (const char *first : { "a", "b" }) {
        SCOPED_TRACE(first);
        // Connections left from the first pass would still include one named "a" and could decide
        // the result of the second.
        resources.routes.clear();
        auto *driverA = resources.port("udb", 1, "out");
        auto *driverB = resources.port("udb", 2, "out");
        auto *targetA = resources.port("ctr", 1, "in");
        auto *targetB = resources.port("ctr", 2, "in");
        resources.route(driverA, { targetA }, { driverA, pin, targetA })->name = QString::fromUtf8(first);
        // The route calls keep their order and only the names are swapped: the connection to
        // ctr[1] is "a" in the first pass and "b" in the second, so the define moves from ctr_1 to
        // ctr_2.
        resources.route(driverB, { targetB }, { driverB, pin, targetB })->name = first == QLatin1String("a") ? "b" : "a";
        EXPECT_EQ(generate(), std::vector<QString> { first == QLatin1String("a") ? "#define ctr_1_HSIOM P2_5_DSI_GPIO"
                                                                                : "#define ctr_2_HSIOM P2_5_DSI_GPIO" });
    }
}

// Two pins whose functions name one define with different values (a pad reached over either analog bus): the
// smaller value is written, whichever route is stored first, so an unchanged design gives the same text every run.
TEST_F(PinCodeGenRoutesTest, OneDefineWithTwoValuesTakesTheSmallerWhateverTheRouteOrder)
{
    for (const bool busBFirst : { true, false }) {
        SCOPED_TRACE(busBFirst ? "bus B first" : "bus A first");
        resources.routes.clear();
        auto *source = resources.port("blk", 0, "out");
        auto *viaA = resources.port("io", 0, "amuxa");
        auto *viaB = resources.port("io", 0, "amuxb");
        tables.pinFunctions[viaA] = { "AMUX_A_0", "io[0].pad[1]", Kind::HSIOM };
        tables.pinFunctions[viaB] = { "AMUX_B_0", "io[0].pad[1]", Kind::HSIOM };
        auto *first = busBFirst ? viaB : viaA;
        auto *second = busBFirst ? viaA : viaB;
        resources.route(source, { first }, { source, first });
        resources.route(source, { second }, { source, second });
        // Both functions give the name io_0_pad_1_HSIOM, and AMUX_A_0 sorts before AMUX_B_0 as
        // text, so it has to win in both passes.
        EXPECT_EQ(generate(), std::vector<QString> { "#define io_0_pad_1_HSIOM AMUX_A_0" });
    }
}

} // namespace
