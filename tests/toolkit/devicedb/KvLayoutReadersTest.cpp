/*
 * Runs the device database readers over small XML texts and checks what they build and how they
 * fail. Most tests go through two helpers that write the text into a temporary directory and call
 * the reader with its schema check off. One helper reduces the result to a message string, the
 * other hands back the parsed object. The expectations pin down defaults for absent or unparsable
 * attributes, what happens to repeated elements, the sort order of keyed containers and the exact
 * error wording. The last two tests need no files and cover the value helpers and the spelling of
 * signal names.
 */
#include "KvDeviceDbTestSupport.h"
#include "toolkit/devicedb/KvDeviceDataFile.h"
#include "toolkit/devicedb/KvHwAmuxBus.h"
#include "toolkit/devicedb/KvHwClocks.h"
#include "toolkit/devicedb/KvHwInterrupts.h"
#include "toolkit/devicedb/KvHwModulePinPackage.h"
#include "toolkit/devicedb/KvHwPins.h"
#include "toolkit/devicedb/KvHwSignalConnection.h"
#include "toolkit/devicedb/KvHwTriggers.h"
#include "toolkit/devicedb/KvHwUdbArray.h"
#include "toolkit/devicedb/KvIpConnectivity.h"
#include "toolkit/devicedb/KvKorpaWoundingResourceMap.h"
#include "toolkit/devicedb/KvLayoutValues.h"

#include <QRegularExpression>

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::korpa_arch;
using namespace orvia::config_toolkit::korpa_orvia;
using namespace orvia::config_toolkit::devicedb;

namespace {

// The failure text of a reader over a file with the given content, or "ok".
using Reader = std::function<KvError(const QString &path)>;

// Turns a reader function into the common Reader form, so that readers with different result types
// fit in one table. The parsed value is dropped and only the error state is kept. The fixed false
// switches the schema check off, which lets the tests feed texts that a schema might reject before
// the reader sees them.
template<typename T> Reader reader(KvResultOrError<std::shared_ptr<T>> (*read)(const QString &, bool))
{
    return [read](const QString &path) -> KvError { return read(path, false); };
}

// Writes the content to a file named f.kvdata in a fresh directory and runs the reader on it. The
// random directory path is replaced with D in the message, so an expected text can be written as a
// constant, such as "D/f.kvdata(1,22): ...".
QString outcome(const Reader &read, const QString &content)
{
    QTemporaryDir dir;
    const KvError result = read(orvia::test::writeText(dir, QStringLiteral("f.kvdata"), content));
    QString text = result.isSuccess() ? QStringLiteral("ok") : result.message();
    return text.replace(dir.path(), QStringLiteral("D"));
}

// Reads a text that is meant to succeed and returns the parsed object. The directory is deleted on
// return, while the shared pointer keeps the object alive.
template<typename T>
std::shared_ptr<T> readText(KvResultOrError<std::shared_ptr<T>> (*read)(const QString &, bool), const QString &text)
{
    QTemporaryDir dir;
    auto result = read(orvia::test::writeText(dir, QStringLiteral("f.kvdata"), text), false);
    // This has to be an EXPECT, because the fatal ASSERT macros of GoogleTest need a function that
    // returns void. On failure the helper returns null, so callers check the pointer with
    // ASSERT_TRUE before they use it.
    EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
    return result.isSuccess() ? result.value() : nullptr;
}

} // namespace

// Puts seven readers through the same checks of the document frame: root element, version, empty
// input, missing file and damaged protected content. A new reader with the same frame can be
// covered by adding a row.
TEST(KvLayoutReaders, FrameFailures)
{
    const struct
    {
        const char *name;
        Reader read;
        const char *root;
        // Selects the expected error style. When true, version and root errors come as bare text
        // and a missing file is worded differently; when false, these messages begin with the file
        // name.
        bool throwing;
    } readers[] = {
        { "pins", reader(readHwPins), "Pins", false },
        { "clocks", reader(readHwClocks), "ClockLayout", false },
        { "interrupts", reader(readHwInterrupts), "InterruptLayout", false },
        { "amux", reader(readHwAmuxBus), "AmuxBus", false },
        { "dsis", reader(readHwUdbArray), "DSILayout", false },
        { "triggers", reader(readHwTriggers), "TriggerLayout", false },
        { "connectivity", reader(readIpConnectivity), "ArchIP", true },
    };
    for (const auto &r : readers) {
        SCOPED_TRACE(r.name);
        const QString root = QString::fromUtf8(r.root);
        EXPECT_EQ(outcome(r.read, QStringLiteral("<%1 xml_version=\"1\"/>").arg(root)), QStringLiteral("ok"));
        // Version 0 is accepted as well as 1. The root name is repeated inside an unknown element
        // to show that it is skipped with its whole content and not taken for a second root. One
        // arg call fills all three places, since it replaces each occurrence of the same marker.
        EXPECT_EQ(outcome(r.read, QStringLiteral("<%1 xml_version=\"0\"><Unknown><%1/></Unknown></%1>").arg(root)),
                  QStringLiteral("ok"));
        const QString version2 = outcome(r.read, QStringLiteral("<%1 xml_version=\"2\"/>").arg(root));
        const QString noVersion = outcome(r.read, QStringLiteral("<%1/>").arg(root));
        const QString foreign = outcome(r.read, QStringLiteral("<Foo xml_version=\"1\"/>"));
        if (r.throwing) {
            EXPECT_EQ(version2, QStringLiteral("Unsupported version 2"));
            EXPECT_EQ(noVersion, QStringLiteral("Unsupported version "));
            EXPECT_EQ(foreign, QStringLiteral("Unrecognized element Foo"));
        } else {
            // The column is the length of the whole tag: 19 characters surround the root name, so
            // Pins gives 4 + 19 = 23. The Foo case below has 3 + 19 = 22, which is why its column
            // is a constant.
            EXPECT_EQ(version2, QStringLiteral("D/f.kvdata(1,%1): Unsupported version 2").arg(root.size() + 19));
            // Without a version attribute the message ends in an empty version, so the trailing
            // space is part of the expected text.
            EXPECT_TRUE(noVersion.endsWith(QStringLiteral("): Unsupported version "))) << noVersion.toStdString();
            EXPECT_EQ(foreign, QStringLiteral("D/f.kvdata(1,22): Unrecognized element Foo"));
        }
        // Empty input is reported with a position by every reader in the table, including the one
        // whose other frame errors have none. The rest of the text is left open.
        EXPECT_TRUE(outcome(r.read, QString()).startsWith(QStringLiteral("D/f.kvdata(")));
        QTemporaryDir dir;
        const KvError missing = r.read(dir.filePath(QStringLiteral("missing.kvdata")));
        // The replacement works in place, so it is applied to a copy of the message.
        EXPECT_EQ(QString(missing.message()).replace(dir.path(), QStringLiteral("D")),
                  r.throwing ? QStringLiteral("Could not open file: D/missing.kvdata")
                             : QStringLiteral("D/missing.kvdata: No such file or directory"));
        // The marker at the start makes the reader treat the file as protected, and the bytes
        // after it cannot be unpacked. This fails before any XML is parsed, so the wording is the
        // same for both error styles.
        const QString corrupt = outcome(r.read, QString::fromLatin1(deviceDataFileMarker() + "garbage"));
        EXPECT_EQ(corrupt, QStringLiteral("D/f.kvdata: File failed to decompress."));
    }
}

// Stores a document in protected form and reads it with the ordinary reader, which must unpack it
// without being told.
TEST(KvLayoutReaders, ProtectedFileReadsLikePlain)
{
    const QByteArray plain = "<InterruptLayout xml_version=\"1\"><Interrupt number=\"3\" block=\"b\" inst=\"0\" "
                             "signal=\"s\" wire=\"0\" deep_sleep=\"1\"/></InterruptLayout>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("irq.kvdata"));
    orvia::test::writeFile(path, protectDeviceData(plain, deviceDataFileKey()).value());
    const auto result = readHwInterrupts(path, false);
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    EXPECT_TRUE(result.value()->interrupts.at(3).deepSleep);
    // The schema check reads the file as stored, so a protected file cannot pass it.
    EXPECT_TRUE(readHwInterrupts(path, true).isFailure());
}

// Covers pads, their fixed functions and packages, then the errors that can occur inside them.
TEST(KvLayoutReaders, Pins)
{
    // The text mixes valid content with edge cases: a Pad outside Pads, two Pads sections, a
    // port_pin that is not a number, a pin that refers to an unknown pad, and several spellings of
    // pin names.
    const auto pins = readText(readHwPins, QStringLiteral(R"(<Pins xml_version="1"><Notes><Pad/></Notes>
<Pads><Pad name="X" type="PWR"/></Pads>
<Pads>
  <Pad number="4" name="P1[2]" type="GPIO" port="1" port_pin="x">
    <FixedFunction type="ANALOG" sel="2" define="D" block="ioss" inst="0" signal="amuxa" wire="9"/>
  </Pad>
  <Pad name="VDD" type="PWR"/>
</Pads>
<Packages><Package name="Q" layout="GRID" x="3" y="4">
  <Pin name="P10.07" position="A1"><Pad name="P1[2]"/><Pad name="NOPE"/></Pin>
  <Pin name="XRES" position="A2"/><Pin name="P1.x" position="A3"/><Pin name="P1.-2" position="A4"/>
  <Pin name="P1.2.3" position="A5"/>
</Package></Packages></Pins>)"));
    ASSERT_TRUE(pins);
    // Two pads are left, P1[2] and VDD. The second Pads section replaces the first, so X is gone,
    // and the nameless Pad inside Notes is not counted.
    ASSERT_EQ(pins->pads.size(), 2u);
    const KvHwPad &pad = pins->pads.at(QStringLiteral("P1[2]"));
    EXPECT_EQ(pad.number, 4);
    EXPECT_EQ(pad.port, 1);
    // A port_pin that cannot be parsed becomes -1, whereas the missing number of VDD below becomes
    // 0. Code that uses these fields has to tell the two defaults apart.
    EXPECT_EQ(pad.port_pin, -1);
    EXPECT_EQ(pad.type, KvHwPad::PadType::GPIO);
    ASSERT_EQ(pad.functions.size(), 1u);
    EXPECT_EQ(pad.functions[0].type, KvHwPadFunction::FunctionType::ANALOG);
    EXPECT_EQ(pad.functions[0].connection.wire, 9);
    EXPECT_EQ(pad.functions[0].connection.connectionIndex, -1);
    EXPECT_EQ(pins->pads.at(QStringLiteral("VDD")).number, 0);
    const KvHwPinPackage &package = pins->packages.at(QStringLiteral("Q"));
    EXPECT_EQ(package.layout, KvHwPinPackage::LayoutType::GRID);
    QStringList names;
    for (const auto &pin : package.pins)
        names.append(pin.name);
    // A name of the form P, number, dot, number is rewritten with brackets. P10.07 becomes P10[7]
    // because the second part is read as a number and loses its leading zero, and P1.-2 becomes
    // P1[-2]. XRES, P1.x and P1.2.3 do not fit the form and stay as written.
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("P10[7] XRES P1.x P1[-2] P1.2.3"));
    // The reference to NOPE is kept although no such pad exists, so the reader does not resolve
    // pad names.
    EXPECT_EQ(package.pins[0].pads.size(), 2u);
    EXPECT_EQ(package.pins[0].position2, QStringLiteral("A1"));

    // Type and layout names are matched with case, so gpio is refused. A connectionIndex that is
    // present but not a number is an error, while a missing one is accepted and gives -1 as
    // checked above.
    const auto failures = {
        std::make_pair(R"(<Pads><Pad name="A" type="PWR"/><Pad name="A" type="GND"/></Pads>)", "Duplicate pad A"),
        std::make_pair(R"(<Pads><Pad name="A" type="gpio"/></Pads>)", "Unrecognized pad type gpio"),
        std::make_pair(
            R"(<Pads><Pad name="A" type="PWR"><FixedFunction type="X" block="b" inst="0" signal="s" wire="0"/></Pad></Pads>)",
            "Unrecognized FixedFunction type X"),
        std::make_pair(
            R"(<Pads><Pad name="A" type="PWR"><FixedFunction type="DSI" block="b" inst="0" signal="s" wire="0" connectionIndex="z"/></Pad></Pads>)",
            "Expected signal attributes"),
        std::make_pair(R"(<Packages><Package name="Q" layout="GRID"/><Package name="Q" layout="GRID"/></Packages>)",
                       "Duplicate package Q"),
        std::make_pair(R"(<Packages><Package name="Q" layout="ROUND"/></Packages>)", "Unrecognized layout type ROUND"),
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.second);
        const QString text = outcome(
            reader(readHwPins), QStringLiteral("<Pins xml_version=\"1\">%1</Pins>").arg(QString::fromUtf8(f.first)));
        // The bodies are written on a single line, so the line part is fixed at 1. The column is
        // not checked and the message is compared from its end.
        EXPECT_TRUE(text.startsWith(QStringLiteral("D/f.kvdata(1,"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("): ") + QString::fromUtf8(f.second))) << text.toStdString();
    }
}

// Covers the module package format, whose root carries no version. Its missing file and layout
// errors are worded differently from those of the pin reader.
TEST(KvLayoutReaders, ModulePackage)
{
    const auto module = readText(readHwModulePinPackage, QStringLiteral(R"(<ModulePackage name="M" innerPackage="Q"
  layout="PERIMETER_2_SIDE_OUTER" x="2" y="x">
  <ExternalPin name="G" position="1" moduleConnection="GND"/>
  <ExternalPin name="E" position="2" moduleConnection=""><InnerPin position="A1"/><InnerPin position="B2"/></ExternalPin>
  <ExternalPin name="dup" position="1"/>
  <InternalPin block="zedo" inst="0" signal="cmod" wire="0"><InnerPin position="C3"/></InternalPin>
</ModulePackage>)"));
    ASSERT_TRUE(module);
    EXPECT_EQ(module->name, QStringLiteral("M"));
    EXPECT_EQ(module->y, 0);
    // External pins are keyed by position and the first one wins: the pin named dup also has
    // position 1 and is dropped without an error, so G remains.
    ASSERT_EQ(module->externalPins.size(), 2u);
    EXPECT_EQ(module->externalPins.at(QStringLiteral("1")).name, QStringLiteral("G"));
    EXPECT_TRUE(module->externalPins.at(QStringLiteral("1")).hasModuleConnection);
    // An empty moduleConnection counts as no connection. A nonempty one must name a known pad
    // type, as the VCC case below shows.
    EXPECT_FALSE(module->externalPins.at(QStringLiteral("2")).hasModuleConnection);
    EXPECT_EQ(module->externalPins.at(QStringLiteral("2")).innerPins.size(), 2u);
    EXPECT_EQ(module->internalPins.size(), 1);

    const struct
    {
        const char *body;
        const char *error;
    } failures[] = {
        { R"(<ModulePackage layout="X"/>)", "Unrecognized layout type X" },
        { R"(<ModulePackage layout="GRID"><ExternalPin moduleConnection="VCC"/></ModulePackage>)",
          "Unrecognized pad type VCC" },
        { R"(<Other/>)", "Unrecognized element Other" },
    };
    // These errors carry no file name or position, so the whole text is compared. The missing
    // signal attributes further down are reported with a position, hence the check of the ending
    // only.
    for (const auto &f : failures)
        EXPECT_EQ(outcome(reader(readHwModulePinPackage), QString::fromUtf8(f.body)), QString::fromUtf8(f.error));
    EXPECT_TRUE(
        outcome(reader(readHwModulePinPackage),
                QStringLiteral(R"(<ModulePackage layout="GRID"><InternalPin block="" signal="s"/></ModulePackage>)"))
            .endsWith(QStringLiteral("): Expected signal attributes")));
    QTemporaryDir dir;
    EXPECT_EQ(QString(readHwModulePinPackage(dir.filePath(QStringLiteral("m.xml")), false).message())
                  .replace(dir.path(), QStringLiteral("D")),
              QStringLiteral("Could not open file D/m.xml : No such file or directory"));
}

// Covers the connectivity reader, mainly its defaults for absent attributes and the order in which
// it checks attributes.
TEST(KvLayoutReaders, IpConnectivity)
{
    const auto ip = readText(readIpConnectivity, QStringLiteral(R"(<ArchIP xml_version="1" type="blk" sas_name="blk"
  sas_version="x"><Include refName="sub" count="2" subBlock="true">
  <Connection wire="w" ref_port="p1"/><Connection wire="w" ref_port="p2" valid="false"/></Include>
  <Port name="a" width="1" type="ANALOG" direction="INPUT" routable="TRUE"/>
  <Port name="b" display_name="B" width="1" type="DIGITAL" direction="OUTPUT" routable="yes"/>
  <Register name="r" mask="1" control="ROUTE_ENABLE"/>
  <Mux name="m" count="1" capacity="1" type="ANALOG"><Input wire="w"/><Output wire="w"/><Junk/></Mux>
  <Mux name="n" count="1" capacity="1" type="ANALOG" physical="false" bidirectional="1"/>
  <Block type="t" count="1"><Term name="x" wire="w" direction="INPUT" type="ANALOG"/><DependentBlock type="d"/><DependentBlock type="d"/></Block>
</ArchIP>)"));
    ASSERT_TRUE(ip);
    EXPECT_EQ(ip->sasVersion, 0);
    ASSERT_EQ(ip->ports.size(), 2u);
    // Without a display_name the port's name is shown instead.
    EXPECT_EQ(ip->ports[0].displayName, QStringLiteral("a"));
    EXPECT_TRUE(ip->ports[0].routable);
    EXPECT_EQ(ip->ports[1].displayName, QStringLiteral("B"));
    // The value yes does not count as true here, although isTrueValue accepts it. TRUE in capitals
    // does count, as the first port shows.
    EXPECT_FALSE(ip->ports[1].routable);
    ASSERT_EQ(ip->registers.size(), 1u);
    EXPECT_EQ(ip->registers[0].control, fitter::fitlib::KvFitRegisterControl::ROUTE_ENABLE);
    ASSERT_EQ(ip->muxes.size(), 2u);
    // An absent physical attribute means true and an absent bidirectional attribute means false.
    // The second mux sets both to the opposite, once with a word and once with the digit 1.
    EXPECT_TRUE(ip->muxes[0].physical);
    EXPECT_FALSE(ip->muxes[0].bidirectional);
    // The count and generateCode fields are kept as text, so their defaults are the strings 0 and
    // true and not a number or a flag.
    EXPECT_EQ(ip->muxes[0].inputs[0].count, QStringLiteral("0"));
    EXPECT_EQ(ip->muxes[0].outputs[0].generateCode, QStringLiteral("true"));
    EXPECT_FALSE(ip->muxes[1].physical);
    EXPECT_TRUE(ip->muxes[1].bidirectional);
    // Repeated dependent blocks are kept in document order and not merged.
    EXPECT_EQ(ip->blocks[0].dependentBlocks, QStringList({ QStringLiteral("d"), QStringLiteral("d") }));
    ASSERT_EQ(ip->includes.size(), 1u);
    EXPECT_EQ(ip->includes[0].refVer, 0);
    // Connections of an include are keyed by wire and the last one wins. Both entries use wire w,
    // so p2 with its valid text replaces p1. This is the reverse of the external pins of a module
    // package, where the first is kept.
    EXPECT_EQ(ip->includes[0].connections.size(), 1);
    EXPECT_EQ(ip->includes[0].connections.value(QStringLiteral("w")).refPort, QStringLiteral("p2"));
    EXPECT_EQ(ip->includes[0].connections.value(QStringLiteral("w")).valid, QStringLiteral("false"));

    // Where two attributes are wrong, the expected text shows which is checked first: a Port
    // reports its type X before its direction, a Term reports its direction Y before its type.
    const struct
    {
        const char *child;
        const char *error;
    } failures[] = {
        { R"(<Port name="a" type="Analog" direction="INPUT"/>)", "Unrecognized signal type Analog" },
        { R"(<Port name="a" type="X" direction="Y"/>)", "Unrecognized signal type X" },
        { R"(<Block><Term type="X" direction="Y"/></Block>)", "Unrecognized direction Y" },
        { R"(<Register control=""/>)", "Unrecognized register control type " },
    };
    for (const auto &f : failures)
        EXPECT_EQ(outcome(reader(readIpConnectivity),
                          QStringLiteral("<ArchIP xml_version=\"1\">%1</ArchIP>").arg(QString::fromUtf8(f.child))),
                  QString::fromUtf8(f.error));
}

// Covers the map from wounding names to block names, where repeated entries add up instead of
// replacing one another or failing.
TEST(KvLayoutReaders, Woundings)
{
    const auto map = readText(readKorpaWoundingResourceMap, QStringLiteral(R"(<Woundings xml_version="1">
  <BooleanWounding name="PKG_OPT"><Block name="a"/><Block name="b"/></BooleanWounding>
  <IndexResourceWounding name="IDX"><ResourceIndex index="1"><Block name="x"/></ResourceIndex>
    <ResourceIndex index="2"><Block name="y"/></ResourceIndex><ResourceIndex index="1"><Block name="z"/></ResourceIndex>
    <ResourceIndex index="abc"><Block/></ResourceIndex></IndexResourceWounding>
  <BooleanWounding name="PKG_OPT"><Block name="c"/></BooleanWounding>
  <NaWounding name="EMPTY"/>
</Woundings>)"));
    ASSERT_TRUE(map);
    // The second PKG_OPT element appends c to the list of the first. The extra parentheses keep
    // the commas of the braced list from splitting the macro arguments.
    EXPECT_EQ(map->booleanWoundings.at(QStringLiteral("PKG_OPT")),
              (std::vector<QString> { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    const auto &index = map->indexResourceWoundings.at(QStringLiteral("IDX"));
    // Four ResourceIndex elements give three keys: the two with index 1 are joined to x and z,
    // index 2 stands alone, and abc cannot be parsed and lands under 0. The Block without a name
    // there is stored as an empty string.
    EXPECT_EQ(index.size(), 3u);
    EXPECT_EQ(index.at(1), (std::vector<QString> { QStringLiteral("x"), QStringLiteral("z") }));
    EXPECT_EQ(index.at(0), (std::vector<QString> { QString() }));
    // A wounding without blocks still gets an entry, so its presence can be told from its absence.
    EXPECT_TRUE(map->naWoundings.at(QStringLiteral("EMPTY")).empty());

    // A foreign root is no error for this reader and yields an empty map, unlike the readers in
    // FrameFailures. An unsupported version is still refused.
    EXPECT_TRUE(readText(readKorpaWoundingResourceMap, QStringLiteral("<Other/>"))->booleanWoundings.empty());
    EXPECT_TRUE(outcome(reader(readKorpaWoundingResourceMap), QStringLiteral("<Woundings xml_version=\"2\"/>"))
                    .endsWith(QStringLiteral("): Unsupported version 2")));
}

// Covers root clocks, dividers and peripheral outputs, including the sort order of the roots.
TEST(KvLayoutReaders, Clocks)
{
    const auto clocks = readText(readHwClocks, QStringLiteral(R"(<ClockLayout xml_version="1">
  <Roots><Root signal="x" wire="0"/></Roots>
  <Roots><Root signal="clk_9" wire="0"/><Root signal="clk_10" wire="0"/><Root signal="clk_a" wire="1">
    <Connection block="b" inst="0" signal="s" wire="0"/><Connection block="b" inst="0" signal="s" wire="0"/></Root>
    <Root signal="B"/></Roots>
  <Peri><Dividers><Type int_size="8" fract_size="x"/></Dividers>
    <Outputs><Connection block="b" inst="0" signal="s" wire="0"/></Outputs></Peri>
</ClockLayout>)"));
    ASSERT_TRUE(clocks);
    QStringList order;
    for (const auto &root : clocks->roots)
        order.append(root.first.signal);
    // Roots are sorted by signal as plain text, not by number or document order: capital B comes
    // before the small letters, and clk_10 before clk_9 because 1 is less than 9. Root x is
    // missing since the second Roots section replaces the first.
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("B clk_10 clk_9 clk_a"));
    // No Root in the text names a block, so the reader fills in srss itself.
    EXPECT_EQ(clocks->roots.begin()->first.block, QStringLiteral("srss"));
    EXPECT_EQ(clocks->peri.dividers.size(), 1u);
    EXPECT_EQ(clocks->peri.dividers[0].intSize, 8);
    EXPECT_EQ(clocks->peri.dividers[0].fractSize, 0);
    // An output connection without a number is stored under 0.
    EXPECT_EQ(clocks->peri.outputs.count(0), 1u);

    // In the first case the second Root has no wire, which reads as 0 and so collides with the
    // first as clk_a[0]. Output numbers must be unique too, while the identical connections under
    // one root in the text above are accepted.
    const struct
    {
        const char *body;
        const char *error;
    } failures[] = {
        { R"(<Roots><Root signal="clk_a" wire="0"/><Root signal="clk_a"/></Roots>)", "Duplicate root clock clk_a[0]" },
        { R"(<Peri><Outputs><Connection number="3" block="b" inst="0" signal="s" wire="0"/><Connection number="3" block="b" inst="0" signal="s" wire="0"/></Outputs></Peri>)",
          "Duplicate clock output connection 3" },
        { R"(<Peri><Outputs><Connection number="3" inst="0" signal="s" wire="0"/></Outputs></Peri>)",
          "Expected signal attributes" },
    };
    for (const auto &f : failures) {
        const QString text
            = outcome(reader(readHwClocks),
                      QStringLiteral("<ClockLayout xml_version=\"1\">%1</ClockLayout>").arg(QString::fromUtf8(f.body)));
        EXPECT_TRUE(text.endsWith(QStringLiteral("): ") + QString::fromUtf8(f.error))) << text.toStdString();
    }
}

// Covers four small formats in one test, followed by a shared table of their errors.
TEST(KvLayoutReaders, InterruptsAmuxDsisTriggers)
{
    const auto interrupts = readText(readHwInterrupts, QStringLiteral(R"(<InterruptLayout xml_version="1">
  <Interrupt number="7" deep_sleep="TRUE" block="b" inst="0" signal="s" wire="0"/>
  <Interrupt number="2" deep_sleep="yes" block="b" inst="0" signal="s" wire="0" connectionIndex="4"/>
</InterruptLayout>)"));
    ASSERT_TRUE(interrupts);
    // Interrupts are ordered by number, so 2 comes first although 7 is written first.
    EXPECT_EQ(interrupts->interrupts.begin()->first, 2);
    // As with routable ports, yes is not taken as true for deep_sleep.
    EXPECT_FALSE(interrupts->interrupts.at(2).deepSleep);
    EXPECT_EQ(interrupts->interrupts.at(2).connection.connectionIndex, 4);
    EXPECT_TRUE(interrupts->interrupts.at(7).deepSleep);

    const auto amux = readText(readHwAmuxBus, QStringLiteral(R"(<AmuxBus xml_version="1"><Segments>
  <Segment name="s" bus="B" define="D"><Pad number="5" name="p5"/><Pad number="1" name="p1"/>
    <Connection name="b" block="x" inst="0" signal="s" wire="0"/><Connection name="A" block="x" inst="0" signal="s" wire="1"/></Segment>
  <Segment name="s" bus="a"/></Segments>
  <Switches><Switch number="1" register="R" leftA="s"/><Switch number="1"/></Switches></AmuxBus>)"));
    ASSERT_TRUE(amux);
    // Segments and switches are plain lists, so two entries with the same name or number both
    // stay. Pads and connections within a segment are keyed and sorted, and repeating one is an
    // error.
    ASSERT_EQ(amux->segments.size(), 2u);
    EXPECT_EQ(amux->segments[0].bus, 'B');
    EXPECT_EQ(amux->segments[0].pads.begin()->first, 1);
    EXPECT_EQ(amux->segments[0].connections.begin()->first, QStringLiteral("A"));
    EXPECT_EQ(amux->switches.size(), 2u);
    EXPECT_TRUE(amux->switches[0].leftBMask.isEmpty());

    const auto dsis = readText(readHwUdbArray, QStringLiteral(R"(<DSILayout xml_version="1">
  <DSI number="1"><Connections><Connection type="OUT_P" bit="3" block="b" inst="0" signal="s" wire="0"/>
    <Connection type="OUT_P" bit="3" block="b" inst="0" signal="s" wire="1"/>
    <Connection type="IN_P" bit="5" block="b" inst="0" signal="s" wire="0"/>
    <Connection type="PORT_IF" bit="0" block="b" inst="0" signal="s" wire="0"/></Connections></DSI>
  <DSI number="1"><Connections/></DSI></DSILayout>)"));
    ASSERT_TRUE(dsis);
    const KvHwDsi &dsi = dsis->dsis.at(1);
    // Connections are grouped by the pair of type and bit. Four elements give three groups because
    // both OUT_P entries with bit 3 share one. The second DSI with number 1 is empty and does not
    // clear the first.
    EXPECT_EQ(dsi.connections.size(), 3u);
    EXPECT_EQ(dsi.connections.begin()->first.first, KvHwDsi::ConnectionType::IN_P);
    EXPECT_EQ((dsi.connections.at({ KvHwDsi::ConnectionType::OUT_P, 3 }).size()), 2u);
    std::ostringstream stream;
    // A value with a known name prints that name; 7 has none and prints as its number, so an
    // unexpected value stays readable in a failure message.
    stream << KvHwDsi::ConnectionType(3) << ' ' << KvHwDsi::ConnectionType(7);
    EXPECT_EQ(stream.str(), "PORT_OE 7");

    const auto triggers = readText(readHwTriggers, QStringLiteral(R"(<TriggerLayout xml_version="1">
  <TriggerGroup type="ONE_TO_ONE" name="g" number="2"><Inputs><Input block="b" inst="0" signal="s" wire="0" trigger_on="LEVEL"/></Inputs>
    <Outputs><Output number="4"><Target block="b" inst="0" signal="s" wire="0" trigger_on="EDGE"/>
      <Target block="b" inst="0" signal="s" wire="1" trigger_on="BOTH"/></Output><Output number="9"/></Outputs></TriggerGroup>
  <TriggerGroup type="OTHER" name="g" number="2"/></TriggerLayout>)"));
    ASSERT_TRUE(triggers);
    ASSERT_EQ(triggers->groups.size(), 2u);
    EXPECT_EQ(triggers->groups[0].type, ONE_TO_ONE);
    EXPECT_EQ(triggers->groups[0].inputs[0].triggerOn, LEVEL);
    ASSERT_EQ(triggers->groups[0].outputs.size(), 2u);
    // The number stands on the Output element and is copied to each of its targets, so the second
    // target also carries 4. An Output without targets still takes its place as an empty list,
    // which keeps later positions aligned with the document.
    EXPECT_EQ(triggers->groups[0].outputs[0][1].number, 4);
    EXPECT_TRUE(triggers->groups[0].outputs[1].empty());

    // A bus must be a single character, so both ab and a missing bus fail. Type names are matched
    // with case, and an Input without trigger_on fails with an empty name at the end of the
    // message.
    const struct
    {
        Reader read;
        const char *text;
        const char *error;
    } failures[] = {
        { reader(readHwInterrupts),
          R"(<InterruptLayout xml_version="1"><Interrupt number="5" block="b" inst="0" signal="s" wire="0"/><Interrupt number="5" block="b" inst="0" signal="s" wire="0"/></InterruptLayout>)",
          "Duplicate interrupt 5" },
        { reader(readHwInterrupts),
          R"(<InterruptLayout xml_version="1"><Interrupt block="b" inst="0" wire="0"/></InterruptLayout>)",
          "Expected signal attributes" },
        { reader(readHwAmuxBus), R"(<AmuxBus xml_version="1"><Segments><Segment bus="ab"/></Segments></AmuxBus>)",
          "Invalid bus ID ab" },
        { reader(readHwAmuxBus), R"(<AmuxBus xml_version="1"><Segments><Segment/></Segments></AmuxBus>)",
          "Invalid bus ID " },
        { reader(readHwAmuxBus),
          R"(<AmuxBus xml_version="1"><Segments><Segment bus="a"><Pad number="2"/><Pad number="2"/></Segment></Segments></AmuxBus>)",
          "Duplicate AMUX segment pad 2" },
        { reader(readHwAmuxBus),
          R"(<AmuxBus xml_version="1"><Segments><Segment bus="a"><Connection name="sw0" block="b" inst="0" signal="s" wire="0"/><Connection name="sw0" block="b" inst="0" signal="s" wire="0"/></Segment></Segments></AmuxBus>)",
          "Duplicate AMUX connection sw0" },
        { reader(readHwUdbArray),
          R"(<DSILayout xml_version="1"><DSI><Connections><Connection type="in_p" block="b" inst="0" signal="s" wire="0"/></Connections></DSI></DSILayout>)",
          "Unrecognized connection_type in_p" },
        { reader(readHwTriggers), R"(<TriggerLayout xml_version="1"><TriggerGroup type="one_to_one"/></TriggerLayout>)",
          "Unrecognized trigger group type one_to_one" },
        { reader(readHwTriggers),
          R"(<TriggerLayout xml_version="1"><TriggerGroup type="MUX"><Inputs><Input block="b" inst="0" signal="s" wire="0"/></Inputs></TriggerGroup></TriggerLayout>)",
          "Unrecognized trigger type " },
    };
    for (const auto &f : failures) {
        const QString text = outcome(f.read, QString::fromUtf8(f.text));
        EXPECT_TRUE(text.endsWith(QStringLiteral("): ") + QString::fromUtf8(f.error))) << text.toStdString();
    }
}

// Covers the parsing of number lists and the words accepted as true, boolean or not applicable.
TEST(KvLayoutValues, Helpers)
{
    // A prefix of 0x selects base 16, so 0x1F is 31, but a leading zero does not mean octal, so
    // 010 is 10.
    EXPECT_EQ(parseNumberList(QStringLiteral("3;0x1F;010")), (std::vector<int> { 3, 31, 10 }));
    // One bad item empties the whole list; the valid numbers beside it are not returned.
    for (const char *text : { "1; 2", "1;;2", "-1", "", "1;" })
        EXPECT_TRUE(parseNumberList(QString::fromUtf8(text)).empty()) << text;
    // The list form is that of this pattern, trailing line feed included.
    const QRegularExpression listPattern(
        QStringLiteral("^(([0-9]+|0[xX][0-9a-fA-F]+)(;([0-9]+|0[xX][0-9a-fA-F]+))*)$"));
    // Compares isNumberList with the pattern on borderline input. The dollar sign also matches
    // before one final line feed, so "1\n" passes while "1\n\n" and "1\r\n" do not. The last
    // sample is a digit from outside ASCII, which the range 0-9 excludes and a general Unicode
    // digit test would let in.
    for (const char *text : { "0", "12;3", "0x1F", "0X1f;7", "0x", "0x;1", "00x5", "0x1g", "1;0x", "x1", ";1", "1;",
                              "1\n", "1\n\n", "1\r\n", "\n", "1 ", " 1", "1;\n", "0x1F\n", "7;0xA;0Xb;12", "\xd9\xa1" }) {
        const QString value = QString::fromUtf8(text);
        EXPECT_EQ(isNumberList(value), listPattern.match(value).hasMatch()) << text;
    }
    EXPECT_EQ(parseNumberList(QStringLiteral("4;5\n")), (std::vector<int> { 4, 5 }));
    // Any of these spellings is true regardless of case, and a number counts when it is positive:
    // 2 is true, but 0 and -1 are not.
    for (const char *text : { "yes", "True", "2", "Y" })
        EXPECT_TRUE(isTrueValue(QString::fromUtf8(text))) << text;
    for (const char *text : { "0", "-1", "N", "abc", "" })
        EXPECT_FALSE(isTrueValue(QString::fromUtf8(text))) << text;
    // This asks whether the text is a boolean at all, not whether it is true. So -7 qualifies here
    // even though a negative number is not true, and NA is left to isNaValue.
    for (const char *text : { "no", "False", "0", "-7" })
        EXPECT_TRUE(isBooleanValue(QString::fromUtf8(text))) << text;
    for (const char *text : { "NA", "maybe", "" })
        EXPECT_FALSE(isBooleanValue(QString::fromUtf8(text))) << text;
    for (const char *text : { "na", "Na", "NA" })
        EXPECT_TRUE(isNaValue(QString::fromUtf8(text))) << text;
}

// Checks the form block[inst].signal[wire] and the variant that appends a colon and the connection
// index. An index of -1 means none and adds nothing, while 0 is a real index and gives :0.
TEST(KvHwSignalConnection, SpellsItsNames)
{
    const struct
    {
        const char *block;
        int inst;
        const char *signal;
        int wire;
        int connectionIndex;
        const char *text;
        const char *withIndex;
    } cases[] = {
        { "ioss", 0, "amuxa", 3, -1, "ioss[0].amuxa[3]", "ioss[0].amuxa[3]" },
        { "tcpwm", 12, "line", 0, 2, "tcpwm[12].line[0]", "tcpwm[12].line[0]:2" },
        { "b", -7, "s%1", 2147483647, 0, "b[-7].s%1[2147483647]", "b[-7].s%1[2147483647]:0" },
        { "", int(-2147483647 - 1), "", 10, -1, "[-2147483648].[10]", "[-2147483648].[10]" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        orvia::config_toolkit::korpa_arch::KvHwSignalConnection connection;
        connection.block = QString::fromUtf8(c.block);
        connection.inst = c.inst;
        connection.signal = QString::fromUtf8(c.signal);
        connection.wire = c.wire;
        connection.connectionIndex = c.connectionIndex;
        EXPECT_EQ(connection.toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(connection.toStringWithIndex(), QString::fromUtf8(c.withIndex));
    }
}
