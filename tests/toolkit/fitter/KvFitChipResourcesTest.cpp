/*
 * Pins down the texts, parsed values and hashes that chip resources, locations, enumerations and
 * hardware signal connections give. Wires, ports, switches and muxes are built directly, with null
 * or empty ends where needed, because only their names, locations and weight flags are compared.
 * Most later checks are tables: a row holds an input with its expected result, and a loop runs it
 * through the function. The tests share no state, so they can run in any order.
 */
#include "KvFitterTestSupport.h"
#include "toolkit/devicedb/KvFitEnums.h"
#include "toolkit/devicedb/KvHwSignalConnection.h"
#include "toolkit/fitter/fitlib/KvFitBitName.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace orvia::test;
using orvia::config_toolkit::korpa_arch::KvHwSignalConnection;
using orvia::config_toolkit::korpa_arch::readHwSignalConnection;
namespace fitlib = orvia::config_toolkit::fitter::fitlib;

TEST(KvFitChipResources, NamesLocationsAndTexts)
{
    // An empty location text is accepted and adds nothing: the qualified name is the plain name,
    // without a leading dot.
    const KvFitChipWire bare(QStringLiteral("w"), QString());
    EXPECT_EQ(bare.name(), QStringLiteral("w"));
    EXPECT_EQ(bare.qualifiedName(), QStringLiteral("w"));
    EXPECT_TRUE(bare.location().names.empty());
    EXPECT_EQ(bare.describe(), QStringLiteral("Wire: w"));

    // The location text is parsed as well as prefixed: its names come out without their indices,
    // so "ioss[0].port[2]" gives "ioss" and "port".
    const KvFitChipWire inner(QStringLiteral("w"), QStringLiteral("ioss[0].port[2]"));
    EXPECT_EQ(inner.qualifiedName(), QStringLiteral("ioss[0].port[2].w"));
    EXPECT_EQ(inner.location().names, (std::vector<QString> { QStringLiteral("ioss"), QStringLiteral("port") }));

    // A port's plain name already holds its block and bit, so name and qualified name agree. Its
    // place is kept in portLocation, whose last index is the bit, 1 here, while location() stays
    // empty.
    const KvFitChipPort port(KvFitChipLocation(QStringLiteral("ioss"), 0), QStringLiteral("gpio"), 1,
                             QStringLiteral("GPIO"), KvFitSignalType::DIGITAL, KvFitDirection::OUTPUT, true);
    EXPECT_EQ(port.name(), QStringLiteral("ioss[0].gpio[1]"));
    EXPECT_EQ(port.qualifiedName(), QStringLiteral("ioss[0].gpio[1]"));
    EXPECT_EQ(port.describe(), QStringLiteral("Port: ioss[0].gpio[1]"));
    EXPECT_FALSE(port.switchWeight());
    EXPECT_TRUE(port.location().names.empty());
    EXPECT_EQ(port.portLocation.indices.back(), 1);

    const KvFitChipSwitch sw(QStringLiteral("s"), QString(), true, nullptr, nullptr, {});
    EXPECT_EQ(sw.describe(), QStringLiteral("Switch: s"));
    EXPECT_TRUE(sw.switchWeight());
    // The third argument is the weight and the fourth marks the mux as fixed. They are given
    // opposite values so that mixing them up would fail the weight check below.
    const KvFitChipMux mux(QStringLiteral("m"), QString(), false, true, 2, {}, {});
    EXPECT_EQ(mux.describe(), QStringLiteral("Mux: m"));
    EXPECT_FALSE(mux.switchWeight());

    // A non-empty location must parse as one; otherwise the constructor throws instead of keeping
    // the text.
    EXPECT_ANY_THROW(KvFitChipWire(QStringLiteral("w"), QStringLiteral("no location")));
}

// Segment and bit texts are built by hand; they must read exactly as the formatted texts they replace.
TEST(KvFitChipResources, SegmentAndBitTexts)
{
    // The rows cover the step from one digit to two, the largest 32-bit int, a negative index and
    // an empty name, which are the places where hand-built number text can go wrong.
    const struct
    {
        const char *name;
        int index;
        const char *text;
    } cases[] = {
        { "gpio", 0, "gpio[0]" },      { "gpio", 9, "gpio[9]" },
        { "gpio", 10, "gpio[10]" },    { "w", 2147483647, "w[2147483647]" },
        { "w", -12, "w[-12]" },        { "", 3, "[3]" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The bit name and the text of a location without a parent must follow the same format, so
        // both are held to one expected text.
        EXPECT_EQ(fitlib::bitName(QString::fromUtf8(c.name), c.index), QString::fromUtf8(c.text));
        EXPECT_EQ(KvFitChipLocation(QString::fromUtf8(c.name), c.index).text, QString::fromUtf8(c.text));
    }
    // A name holding a placeholder reads as filling "%1[%2]" one argument at a time made it.
    EXPECT_EQ(fitlib::bitName(QStringLiteral("n%1"), 2), QStringLiteral("n2[%2]"));

    // Locations nest through the last argument, the parent, so the innermost segment is written
    // first here. The text, names and indices all run from the outermost segment inwards, and
    // names[i] belongs to indices[i].
    const KvFitChipLocation pin(QStringLiteral("pin"), 12,
                                KvFitChipLocation(QStringLiteral("port"), 3, KvFitChipLocation(QStringLiteral("ioss"), 0)));
    EXPECT_EQ(pin.text, QStringLiteral("ioss[0].port[3].pin[12]"));
    EXPECT_EQ(pin.names, (std::vector<QString> { QStringLiteral("ioss"), QStringLiteral("port"), QStringLiteral("pin") }));
    EXPECT_EQ(pin.indices, (std::vector<std::int32_t> { 0, 3, 12 }));
    // A default-constructed parent counts as no parent and leaves no dot in front.
    EXPECT_EQ(KvFitChipLocation(QStringLiteral("pin"), 1, KvFitChipLocation()).text, QStringLiteral("pin[1]"));
}

TEST(KvFitChipResources, EnumerationTexts)
{
    const struct
    {
        // The pointer's type picks the overload taking a QString; the call with midRef below
        // covers the one taking a string reference.
        int (*fromString)(const QString &, bool *);
        const char *text;
        // The expected number, where -1 stands for a text that is not accepted. Matching is exact:
        // "in_out", "INOUT" and the digit "2" all fail although "IN_OUT" gives 2.
        int value;
    } parses[] = {
        { fitlib::fitDirectionFromString, "IN_OUT", 2 },     { fitlib::fitDirectionFromString, "in_out", -1 },
        { fitlib::fitDirectionFromString, "INOUT", -1 },     { fitlib::fitDirectionFromString, "2", -1 },
        { fitlib::fitSignalTypeFromString, "DIGITAL", 1 },   { fitlib::fitRegisterControlFromString, "ROUTE_ENABLE", 4 },
        { fitlib::fitRegisterControlFromString, "", -1 },
    };
    for (const auto &c : parses) {
        bool ok = false;
        EXPECT_EQ(c.fromString(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        // The flag starts out false, so a row with a value of 0 or more passes only if the
        // function sets it to true.
        EXPECT_EQ(ok, c.value >= 0) << c.text;
    }
    const QString text = QStringLiteral("xIN_OUTx");
    bool ok = false;
    // Six characters from position 1 of "xIN_OUTx" are "IN_OUT". The x on either side would spoil
    // the match if the parser read past the reference's bounds.
    EXPECT_EQ(fitlib::fitDirectionFromString(text.midRef(1, 6), &ok), 2);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fitlib::fitRegisterControlToString(4), QStringLiteral("ROUTE_ENABLE"));
    EXPECT_EQ(fitlib::fitDirectionToString(0), QStringLiteral("INPUT"));
    // A number without a signal type gives an empty text. QString's == treats null and empty
    // alike, so this does not tell which of the two is returned.
    EXPECT_EQ(fitlib::fitSignalTypeToString(7), QString());
}

TEST(KvHwSignalConnection, ReadsAttributes)
{
    const struct
    {
        const char *attributes;
        // The fields are block, inst, signal, wire and connection index. The index may be missing
        // or empty, which reads as -1 without an error, while "two" reads as 0 with one. The other
        // four must be present and valid, yet the remaining fields are still filled in when one is
        // bad.
        KvHwSignalConnection expected;
        bool error;
    } cases[] = {
        { R"(block="peri" inst="0" signal="clock_pclk" wire="3")", { "peri", 0, "clock_pclk", 3, -1 }, false },
        { R"(block="peri" inst="0" signal="clock_pclk" wire="3" connectionIndex="2")",
          { "peri", 0, "clock_pclk", 3, 2 }, false },
        { R"(block="peri" inst="0" signal="clock_pclk" wire="3" connectionIndex="")",
          { "peri", 0, "clock_pclk", 3, -1 }, false },
        { R"(block="peri" inst="0" signal="clock_pclk" wire="3" connectionIndex="two")",
          { "peri", 0, "clock_pclk", 3, 0 }, true },
        { R"(block="peri" inst="" signal="clock_pclk" wire="3")", { "peri", 0, "clock_pclk", 3, -1 }, true },
        { R"(block="" inst="0" signal="clock_pclk" wire="3")", { "", 0, "clock_pclk", 3, -1 }, true },
        { R"(block="peri" inst="0" signal="" wire="3")", { "peri", 0, "", 3, -1 }, true },
        { R"(block="peri" inst="0" signal="s" wire="x")", { "peri", 0, "s", 0, -1 }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        QXmlStreamReader reader(QStringLiteral("<C %1/>").arg(QString::fromUtf8(c.attributes)));
        // Moves the reader onto the C element; before that it has no attributes to hand over.
        reader.readNextStartElement();
        const KvHwSignalConnection read = readHwSignalConnection(reader, reader.attributes());
        EXPECT_TRUE(read == c.expected);
        // The XML of each row is well formed, so an error here comes from the attribute check and
        // not from the parser.
        EXPECT_EQ(reader.hasError(), c.error);
        if (c.error) {
            EXPECT_EQ(reader.errorString(), QStringLiteral("Expected signal attributes"));
        }
    }
}

TEST(KvHwSignalConnection, HashCombinesSeedTextsAndNumbersInOrder)
{
    // Golden value of the 64-bit combine over (seed 7, qHash("ab"), 1, qHash("c"), 2, -1), computed apart.
    const KvHwSignalConnection connection { QStringLiteral("ab"), 1, QStringLiteral("c"), 2, -1 };
    EXPECT_EQ(qHash(connection, 7), 0x9856d051u);

    const KvHwSignalConnection base { QStringLiteral("peri"), 0, QStringLiteral("clock_pclk"), 3, -1 };
    // Each of the first five rows changes one field of the base. The last swaps inst and wire, 0
    // and 3 becoming 3 and 0, which a combine that ignored order would hash alike.
    const KvHwSignalConnection changed[] = {
        { QStringLiteral("perj"), 0, QStringLiteral("clock_pclk"), 3, -1 },
        { QStringLiteral("peri"), 1, QStringLiteral("clock_pclk"), 3, -1 },
        { QStringLiteral("peri"), 0, QStringLiteral("clock_pclj"), 3, -1 },
        { QStringLiteral("peri"), 0, QStringLiteral("clock_pclk"), 4, -1 },
        { QStringLiteral("peri"), 0, QStringLiteral("clock_pclk"), 3, 0 },
        { QStringLiteral("peri"), 3, QStringLiteral("clock_pclk"), 0, -1 },
    };
    EXPECT_EQ(qHash(base, 5), qHash(KvHwSignalConnection(base), 5));
    EXPECT_NE(qHash(base, 5), qHash(base, 6));
    // Unequal values may in principle share a hash, so these checks hold for the chosen texts and
    // seed; a new row or another seed could collide by chance.
    for (const auto &other : changed)
        EXPECT_NE(qHash(base, 5), qHash(other, 5)) << other.block.toStdString() << other.inst << other.wire;
}
