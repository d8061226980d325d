/*
 * Drives the chip builder with damaged and hand-patched copies of the example library, then
 * exercises its helper classes directly. The failure cases patch one file, open the device and
 * expect buildFitChip to throw a given exception. A second test patches two layouts and reads the
 * resulting bit numbers from a finished chip. The remaining tests skip the full build: they
 * construct a builder on an opened device and call the signal lookup, placeholder, bus name and
 * expression functions themselves. The signal test shares one set of tables between its calls, so
 * its later expectations depend on the earlier calls and their order.
 */
#include "KvExampleChip.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilder.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilderException.h"
#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/fitter/fitlib/KvIpBlockConnector.h"

#include <gtest/gtest.h>

using namespace orvia::test;
using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::fitter::fitlib;
using fitchipbuilder::KvFitChipBuilder;
using fitchipbuilder::KvFitChipBuilderException;
using korpa_arch::KvHwSignalConnection;

namespace {

// The type of exception a case expects. Each catch clause compares it with its own type, so a case
// that fails with the wrong type is reported even when it gives no message.
enum class Kind { Builder, OutOfRange, Runtime };

// One identifier N with a fixed value.
class CountContext : public expressions::IKvExprContext
{
public:
    explicit CountContext(qlonglong value)
        : m_value(value)
    {
    }

    // Returns nothing for a name other than N, which tells a wrong lookup from a wrong value. The
    // item takes its type from the type manager passed in, so the context holds no types itself.
    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                            const QString &name) override
    {
        if (name != QLatin1String("N"))
            return std::nullopt;
        return expressions::KvExprItem(types.int64Type(), QVariant(m_value));
    }

    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &, const QString &,
                                                        const std::vector<expressions::KvExprItem> &) override
    {
        // No function is known here, so the texts evaluated with this context may use N and
        // operators only.
        return std::nullopt;
    }

private:
    qlonglong m_value;
};

} // namespace

// Each case builds from its own patched copy, and both the exception type and, where given, the
// exact message must match. Reaching the line after buildFitChip is itself a failure, since it
// means that the damaged data was accepted.
TEST(KvFitChipBuild, BrokenDataIsRefused)
{
    // Several rows sit just past a rule. In "huge count" the expression gives 2000000 because
    // CNT_NR is 2, which exceeds the limit of 100000. In "connection wider than its port" one
    // extra wire is put before the eight of the port, so 9 names meet 8 bits.
    const struct
    {
        // Shown by SCOPED_TRACE with a failure, as the loop gives the rows no other label.
        const char *name;
        // Relative to the family folder tvk5, as patch expects it.
        const char *file;
        // Only the first occurrence in the file is replaced, so the text has to be specific enough
        // to hit the intended element first.
        const char *from;
        const char *to;
        Kind kind;
        // Compared in full with what(). Null means that only the exception type is checked.
        const char *message;
    } cases[] = {
        { "include cycle", "connectivity/ports/pad_switches.xml", "</ArchIP>",
          "<Include refName=\"pad_switches\" refVer=\"1\" count=\"1\" subBlock=\"false\"/></ArchIP>", Kind::Builder,
          "Connectivity 'pad_switches 1' includes itself." },
        { "sub-block include cycle", "connectivity/ports/gpio_port.xml", "</ArchIP>",
          "<Include refName=\"ioss\" refVer=\"3\" count=\"1\" subBlock=\"true\"/></ArchIP>", Kind::Builder,
          "Connectivity 'gpio_port 1' includes itself." },
        { "huge width", "connectivity/cpuss.xml", "width=\"2\"", "width=\"2000000000\"", Kind::Builder,
          "The count or width '2000000000' gives 2000000000, more than 100000." },
        { "huge count", "connectivity/tcpwm.xml", "count=\"`${CNT_NR}`\"", "count=\"`${CNT_NR * 1000000}`\"",
          Kind::Builder, "The count or width '`${CNT_NR * 1000000}`' gives 2000000, more than 100000." },
        { "huge range", "connectivity/zedo.xml", "inputWire=\"shield_drive[0]\"", "inputWire=\"shield_drive[0:99999999]\"",
          Kind::Builder, "The wire range 'shield_drive[0:99999999]' reaches beyond 100000 wires." },
        { "connection wider than its port", "connectivity/ioss.xml", "pad[`${$idx * PINS_PER_PORT}`:",
          "pad[`${$idx * PINS_PER_PORT + 1}`:`${$idx * PINS_PER_PORT + 1}`,pad[`${$idx * PINS_PER_PORT}`:",
          Kind::Builder,
          "Connection 'pad[`${$idx * PINS_PER_PORT + 1}`:`${$idx * PINS_PER_PORT + 1}`,pad[`${$idx * PINS_PER_PORT}`:"
          "`${$idx * PINS_PER_PORT + PINS_PER_PORT - 1}`]' names 9 wires but port 'pin' has 8 bits." },
        { "switch of two wires", "connectivity/ports/pad_switches.xml", "inputWire=\"pad[$inst]\"",
          "inputWire=\"pad[$inst],pad[0]\"", Kind::Builder, "A switch has invalid number of wires" },
        { "mux input missing", "connectivity/zedo.xml", "<Input wire=\"sense_a[", "<Input wire=\"nowire[",
          Kind::Builder, "Wire 'nowire[0]' does not exist." },
        { "include missing", "connectivity/ioss.xml", "refName=\"pad_switches\"", "refName=\"nothing\"",
          Kind::Builder, "Connectivity 'nothing 1' does not exist." },
        { "expression fails", "connectivity/srss.xml", "width=\"1\"", "width=\"`${NOPE}`\"", Kind::Builder,
          nullptr },
        { "switch wire missing", "connectivity/ports/pad_switches.xml", "outputWire=\"amuxa[$inst]\"",
          "outputWire=\"nope[$inst]\"", Kind::OutOfRange,
          "Error while loading connectivity information for 'ioss' version 3. invalid unordered_map<K, T> key" },
        { "segment clashes with an analog wire", "tvk52/wexel/amuxbus.kvdata", "name=\"amuxb_1\"",
          "name=\"P0_0\"", Kind::Builder, "The wire 'P0_0' is defined twice." },
        { "two bridges of one number", "tvk52/wexel/amuxbus.kvdata", "</Switches>",
          "<Switch number=\"0\" register=\"R\" leftA=\"amuxa_0\" leftAMask=\"1\" leftB=\"amuxb_0\" leftBMask=\"1\" "
          "rightA=\"amuxa_1\" rightAMask=\"1\" rightB=\"amuxb_1\" rightBMask=\"1\"/></Switches>",
          Kind::Builder, "The wire 'AmuxA0_bridge' is defined twice." },
        { "bridge to a missing segment", "tvk52/wexel/amuxbus.kvdata", "leftA=\"amuxa_0\"", "leftA=\"nothing\"",
          Kind::OutOfRange, "invalid unordered_map<K, T> key" },
        { "interrupt past the port", "tvk52/wexel/interrupts.kvdata", "number=\"11\"", "number=\"40\"",
          Kind::OutOfRange, nullptr },
        { "unreadable layout", "tvk52/wexel/clocks.kvdata", "<Roots>", "<Roots><Broken", Kind::Builder, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case keeps one patch from leaking into the next. It is declared
        // before the library, so the copied files still exist for as long as the library and the
        // device are in use.
        QTemporaryDir dir;
        KvExampleLibrary library(dir);
        // A fatal assertion inside patch leaves patch only. If the text is missing, the loop goes
        // on with an unpatched copy and the test is already marked as failed.
        library.patch(QString::fromUtf8(c.file), QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        const auto device = library.open(QStringLiteral("TVK52A-32QFN"));
        // Opening has to succeed even with the damaged files, because the refusal is expected from
        // the build. A failure here ends the whole test, including the cases after this one.
        ASSERT_TRUE(device);
        try {
            buildFitChip(*device);
            ADD_FAILURE() << "built";
        } catch (const KvFitChipBuilderException &error) {
            EXPECT_EQ(c.kind, Kind::Builder) << error.what();
            if (c.message) {
                EXPECT_STREQ(error.what(), c.message);
            }
        } catch (const std::out_of_range &error) {
            // The map lookups and index checks of the build end here, with the standard exception.
            // An exception of neither caught type leaves the test body, and GoogleTest reports it
            // without running the remaining rows.
            EXPECT_EQ(c.kind, Kind::OutOfRange) << error.what();
            if (c.message) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
    }
}

// Both patches go into one library before it is opened, so a single build has to show the added
// HSIOM function and the added port line side by side.
TEST(KvFitChipBuild, PinAndLineBitsOfPatchedLayouts)
{
    QTemporaryDir dir;
    KvExampleLibrary library(dir);
    // Port 2, pin 5, sel 3: hsiom bit (2 * 8 + 5) * 32 + 3.
    library.patch(
        QStringLiteral("tvk52/wexel/pins.kvdata"),
        QStringLiteral("define=\"P2_5_AMUXA\" block=\"ioss\" inst=\"0\" signal=\"amuxa\" wire=\"21\"/>"),
        QStringLiteral("define=\"P2_5_AMUXA\" block=\"ioss\" inst=\"0\" signal=\"amuxa\" wire=\"21\"/>"
                       "<FixedFunction type=\"HSIOM\" sel=\"3\" define=\"P2_5_SWD\" block=\"cpuss\" inst=\"0\" "
                       "signal=\"swd\" wire=\"1\"/>"));
    // Port 3, pin 1 on a PORT_IF line: hsiom bit (3 * 8 + 1) * 32, and a pin record.
    library.patch(QStringLiteral("tvk52/wexel/dsis.kvdata"), QStringLiteral("<Connection type=\"OUT_T\""),
                  QStringLiteral("<Connection type=\"PORT_IF\" bit=\"3\" block=\"port\" inst=\"3\" signal=\"pin\" wire=\"1\"/>"
                                 "<Connection type=\"OUT_T\""));
    const auto device = library.open(QStringLiteral("TVK52A-32QFN"));
    ASSERT_TRUE(device);
    KvFitChip chip = buildFitChip(*device);
    // Pin 5 of port 2 is pin 21 counted over the whole block, and 21 * 32 + 3 = 675.
    KvFitChipPort *hsiom675 = KvLocationNode::findByText(*chip.root, QStringLiteral("ioss[0].hsiom[675]"));
    ASSERT_TRUE(hsiom675);
    EXPECT_EQ(chip.data.pinFunctions.at(hsiom675).define, QStringLiteral("P2_5_SWD"));
    // The record names the pin by port and pin, though the layout gave the function under a flat
    // pin number: 2 * 8 + 5 = 21.
    EXPECT_EQ(chip.data.pinFunctions.at(hsiom675).location, QStringLiteral("ioss[0].port[2].pin[5]"));
    // DSI 1, line bit 3 of port_if: 8 * 1 + 3.
    KvFitChipPort *line = KvLocationNode::findByText(*chip.root, QStringLiteral("udb[0].port_if[11]"));
    ASSERT_TRUE(line);
    // The pair is port then pin, taken from inst 3 and wire 1 of the patched connection.
    EXPECT_EQ(chip.data.dsiPins.at(line), KvPortPin(3, 1));
    bool attached = false;
    // The table is keyed by wire pointers, so the wire is searched for by name. The flag stays
    // false both when no such wire exists and when the line is not among its ports. The bit is (3
    // * 8 + 1) * 32 = 800, at select 0.
    for (const auto &[wire, ports] : chip.root->wirePorts) {
        if (wire->name() == QLatin1String("ioss[0].hsiom[800]"))
            attached = std::find(ports.begin(), ports.end(), line) != ports.end();
    }
    EXPECT_TRUE(attached);
}

// Follows one clock signal from lookup through wires and groups to the switches made of them. The
// tables fill up along the way, so a call added in the middle changes the counts checked at the
// end.
TEST(KvIpBlockConnector, WiresForSignals)
{
    KvExampleLibrary library;
    const auto device = library.open(QStringLiteral("TVK52A-32QFN"));
    ASSERT_TRUE(device);
    KvFitChipBuilder builder(*device);
    fitchipbuilder::KvFitChipBuildTables tables;
    struct Probe : fitchipbuilder::KvIpBlockConnector
    {
        using KvIpBlockConnector::KvIpBlockConnector;
        // Connects nothing, so the tables hold only what the calls below put there.
        void connect() override {}
    } probe(builder, tables.resources, tables.connections, tables.groups);

    // The fields are block, instance, signal, wire and connection index. Only the first row
    // matches in full: the others have an instance or wire out of range, a signal name that is
    // only a prefix, or no wire (-1). The last names port, a block nested in ioss, which is not
    // found without its parent.
    const struct
    {
        KvHwSignalConnection connection;
        bool found;
    } lookups[] = {
        { { "peri", 0, "clock_pclk", 3, -1 }, true },  { { "peri", 1, "clock_pclk", 3, -1 }, false },
        { { "peri", 0, "clock", 3, -1 }, false },       { { "peri", 0, "clock_pclk", -1, -1 }, false },
        { { "peri", 0, "clock_pclk", 6, -1 }, false }, { { "port", 0, "pin", 0, -1 }, false },
    };
    for (const auto &c : lookups)
        EXPECT_EQ(probe.findBlockPort(c.connection) != nullptr, c.found) << c.connection.signal.toStdString();

    const KvHwSignalConnection pclk3 { QStringLiteral("peri"), 0, QStringLiteral("clock_pclk"), 3, -1 };
    // With a connection index of -1 the connector's name plays no part: CLOCKS and DSI get the
    // same wire, and the second call adds no further connection to it.
    KvFitChipRoutingResource *base = probe.wireForSignal(pclk3, QStringLiteral("CLOCKS"));
    EXPECT_EQ(base->name(), QStringLiteral("peri[0].clock_pclk[3]"));
    EXPECT_EQ(probe.wireForSignal(pclk3, QStringLiteral("DSI")), base);
    EXPECT_EQ(tables.connections.at(base).size(), 1u);
    KvHwSignalConnection indexed = pclk3;
    // An index turns the result into a variant of the base wire, named by the index and the
    // connector, and recorded in the group of that connector under the base wire.
    indexed.connectionIndex = 2;
    KvFitChipRoutingResource *variant = probe.wireForSignal(indexed, QStringLiteral("CLOCKS"));
    EXPECT_EQ(variant->name(), QStringLiteral("peri[0].clock_pclk[3]:2:CLOCKS"));
    // A null and an empty connector name count as the same unnamed group, and the wire name then
    // ends after the index, without a trailing colon.
    EXPECT_EQ(probe.wireForSignal(indexed, QStringLiteral("")), probe.wireForSignal(indexed, QString()));
    EXPECT_EQ(probe.wireForSignal(indexed, QString())->name(), QStringLiteral("peri[0].clock_pclk[3]:2"));
    EXPECT_EQ(tables.groups.at(base).at(QStringLiteral("CLOCKS")), std::vector<KvFitChipRoutingResource *> { variant });
    // A port that is not routable collects its variants in one unnamed group.
    KvHwSignalConnection swd { QStringLiteral("cpuss"), 0, QStringLiteral("swd"), 0, 1 };
    probe.wireForSignal(swd, QStringLiteral("PINS"));
    EXPECT_TRUE(tables.groups.at(tables.resources.find(QStringLiteral("cpuss[0].swd[0]"))).count(QString()));

    // One wire in a group gives a switch from the base wire; several give a mux.
    KvLocationNode::Resources muxes;
    KvLocationNode::Resources switches;
    // Three groups exist by now, each with one wire: CLOCKS and the unnamed one of the clock
    // signal, and the unnamed one of swd. That gives three switches and no mux. The checks below
    // also fix their order.
    makeConnectionMuxes(tables.groups, muxes, switches);
    ASSERT_EQ(switches.size(), 3u);
    EXPECT_EQ(switches[2]->name(), QStringLiteral("ConnectionMux_Wire: peri[0].clock_pclk[3]_CLOCKS"));
    EXPECT_EQ(static_cast<const KvFitChipSwitch *>(switches[2].get())->wireA, base);
    EXPECT_TRUE(muxes.empty());
}

TEST(KvFitChipBuilder, IndexPlaceholdersAndBusNames)
{
    // $idx reads the first entry of the list, $inst the second and $idx{n} entry n; a missing
    // first or second entry reads as -1. With { 1, 8 }, "$idx{$idx{0}}" first becomes "$idx{1}"
    // and then 8. In "$idx{3}" no entry 3 exists, so the plain $idx in it is filled with 1 and
    // "{3}" stays.
    const struct
    {
        const char *text;
        KvFitChipBuilder::IndexList list;
        const char *expected;
    } placeholders[] = {
        { "$idx/$inst/$idx{2}", { 4, 7, 9 }, "4/7/9" },
        { "w[$idx]", { 2 }, "w[2]" },
        { "$inst", { 2 }, "-1" },
        { "$idx", {}, "-1" },
        { "$idx{1}$idx{0}", { 5, 6 }, "65" },
        // Replacements run in order, so a filled placeholder may complete the next one.
        { "$idx{$idx{0}}", { 1, 8 }, "8" },
        { "$idx{3}", { 1, 8 }, "1{3}" },
        { "a$b", { 3 }, "a$b" },
        { "plain", { 3 }, "plain" },
    };
    for (const auto &c : placeholders)
        EXPECT_EQ(KvFitChipBuilder::substituteIndexPlaceholder(QString::fromUtf8(c.text), c.list),
                  QString::fromUtf8(c.expected))
            << c.text;

    KvExampleLibrary library;
    const auto device = library.open(QStringLiteral("TVK52A-32QFN"));
    ASSERT_TRUE(device);
    KvFitChipBuilder builder(*device);
    // With no context in the chain, the expressions below can use numbers and index placeholders
    // but no identifiers.
    expressions::KvExprContextChain chain(std::vector<expressions::IKvExprContext *> {});
    const struct
    {
        // Placeholders and expressions are filled in before a range is read: with index 3, the d
        // row becomes d[4:3]. Ranges come out ascending whichever way they are written. Items are
        // trimmed, and an empty item still gives an empty name. Text that is not exactly a name
        // with two plain numbers in brackets is kept as one literal name.
        const char *text;
        std::vector<const char *> names;
    } buses[] = {
        { "a[0:2], b", { "a[0]", "a[1]", "a[2]", "b" } },
        { "a[2:0]", { "a[0]", "a[1]", "a[2]" } },
        { "a[1]", { "a[1]" } },
        { "a,,b", { "a", "", "b" } },
        { "", { "" } },
        { "d[`${$idx + 1}`:$idx]", { "d[3]", "d[4]" } },
        { " c ", { "c" } },
        { "x:y, a[0:1]", { "x:y", "a[0]", "a[1]" } },
        { "_w9[1:1]", { "_w9[1]" } },
        { "a[0:1]x, a[0:], [0:1], a-b[0:1], a[0:1]], a[0:1",
          { "a[0:1]x", "a[0:]", "[0:1]", "a-b[0:1]", "a[0:1]]", "a[0:1" } },
        { "\xc3\xa9[0:1], a[\xd9\xa3:1], a[ 0:1]", { "\xc3\xa9[0:1]", "a[\xd9\xa3:1]", "a[ 0:1]" } },
    };
    for (const auto &c : buses) {
        std::vector<QString> expected;
        for (const char *name : c.names)
            expected.push_back(QString::fromUtf8(name));
        EXPECT_EQ(builder.expandBusName(chain, { 3 }, QString::fromUtf8(c.text)), expected) << c.text;
    }
}

// The builder keeps the values of the texts it evaluated for the instance it was building; an evaluation in any
// other context, after the build or between two, must read that context.
TEST(KvFitChipBuilder, EvaluatesInTheContextItIsGiven)
{
    KvExampleLibrary library;
    const auto device = library.open(QStringLiteral("TVK52A-32QFN"));
    ASSERT_TRUE(device);
    KvFitChipBuilder builder(*device);
    CountContext two(2);
    CountContext five(5);
    expressions::KvExprContextChain first { &two };
    expressions::KvExprContextChain second { &five };
    const QString count = QStringLiteral("`${N}`");
    const QString name = QStringLiteral("w`${N}`_$idx");
    // The same texts alternate between the two chains. A value remembered by text alone would
    // already fail at the second evaluation, and the second round shows that returning to a
    // context seen before works too.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(builder.evaluateInt(first, count, {}), 2);
        EXPECT_EQ(builder.evaluateInt(second, count, {}), 5);
        // Both kinds of substitution meet in one text: N gives 2 and index 1 fills $idx, hence
        // w2_1.
        EXPECT_EQ(builder.evaluateString(first, name, { 1 }), QStringLiteral("w2_1"));
        EXPECT_EQ(builder.evaluateString(second, name, { 1 }), QStringLiteral("w5_1"));
        EXPECT_TRUE(builder.evaluateBool(first, QStringLiteral("`${N == 2}`"), {}));
        EXPECT_FALSE(builder.evaluateBool(second, QStringLiteral("`${N == 2}`"), {}));
    }
}
