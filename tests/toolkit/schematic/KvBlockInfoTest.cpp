/*
 * Checks the readers of block info files and symbol tables on small files in a temporary folder,
 * and also the drawing reader on files that declare entities. The text helpers build XML from
 * instances and parameters, fileWith puts the bytes on disk, and each test reads that path and
 * compares the result's code, message or contents. Each test makes its own folder, so the tests
 * share no state. A result's value is taken only after its success has been asserted.
 */
#include "toolkit/schematic/KvBlockInfo.h"
#include "toolkit/schematic/KvShapeFileReader.h"
#include "toolkit/schematic/KvSymbolTable.h"

#include "tests/common/KvTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace orvia::config_toolkit::schematic;

namespace {

// Every call for a folder overwrites the same file, so a returned path holds these bytes only
// until the next call: read it before writing again.
QString fileWith(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("file"));
    orvia::test::writeFile(path, bytes);
    return path;
}

// Nothing is escaped, so a caller can pass markup or an entity reference and it reaches the parser
// as written. An empty component still writes the attribute, with an empty value.
QByteArray instance(const char *name, const char *component, const QByteArray &parameters)
{
    return QByteArray("<Instance name=\"") + name + "\" component=\"" + component + "\">" + parameters + "</Instance>";
}

QByteArray parameter(const char *name, const QByteArray &value)
{
    return QByteArray("<Parameter name=\"") + name + "\"><Value>" + value + "</Value></Parameter>";
}

} // namespace

// One instance stands for each rule. A negative index gives no block entry, index text that is not
// a number reads as 0, a type keeps its spaces, and a port number without a port index does not
// make a pin, so it reads as -1.
TEST(KvBlockInfo, ReadsBlocksPinsSwitchesAndTooltips)
{
    QTemporaryDir dir;
    const QByteArray xml = "<?xml version=\"1.0\"?><Root>"
        + instance("ADC_0", "x", parameter("FFBType", "zedo") + parameter("Index", "0") + parameter("ToolTip", "An ADC"))
        + instance("neg", "", parameter("FFBType", "zedo") + parameter("Index", "-1"))
        + instance("word", "", parameter("FFBType", " zedo ") + parameter("Index", "abc"))
        + instance("pin", "", parameter("PortNumber", "3") + parameter("PortIndex", "2"))
        + instance("half", "", parameter("PortNumber", "3"))
        + instance("sw", "swh", parameter("Other", "1"))
        + instance("SW2", "SWH", "")
        + instance("cdata", "", parameter("ToolTip", "plain<![CDATA[kept]]>"))
        + "</Root>";
    const auto result = readBlockInfoFile(fileWith(dir, xml));
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    const KvBlockInfo &info = result.value();
    EXPECT_EQ(info.ffbType("ADC_0"), "zedo");
    EXPECT_EQ(info.index("ADC_0"), 0);
    EXPECT_EQ(info.blockEntries.count("neg"), 0u);
    EXPECT_EQ(info.ffbType("word"), " zedo ");
    EXPECT_EQ(info.index("word"), 0);
    EXPECT_EQ(info.portNumber("pin"), 3);
    EXPECT_EQ(info.portIndex("pin"), 2);
    EXPECT_EQ(info.portNumber("half"), -1);
    // The two blocks are ADC_0 and word: neg drops out for its index, and the other instances have
    // no FFBType.
    EXPECT_EQ(info.blockInstanceNames().size(), 2u);
    EXPECT_EQ(info.pinInstanceNames().size(), 1u);
    EXPECT_EQ(info.switches, (std::unordered_set<std::string> { "sw" }));
    // Tooltips are keyed by the name in lower case, so ADC_0 is found as adc_0.
    EXPECT_EQ(info.tooltips.at("adc_0"), "An ADC");
    // Of mixed text only the CDATA part is kept; the plain text before it is dropped.
    EXPECT_EQ(info.tooltips.at("cdata"), "kept");
    EXPECT_EQ(info.tooltips.size(), 2u);
}

// Malformed XML and XML that merely stops are told apart: a wrong end tag is an error, while an
// empty file or one cut short succeeds with what was read so far.
TEST(KvBlockInfo, FailuresAndEarlyEnds)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.sem"));
    EXPECT_EQ(readBlockInfoFile(missing).message(), QStringLiteral("Could not open file: ") + missing);
    EXPECT_EQ(readBlockInfoFile(missing).code, -1);

    const auto mismatched = readBlockInfoFile(fileWith(dir, "<a><b></a>"));
    EXPECT_EQ(mismatched.code, -1);
    EXPECT_TRUE(mismatched.message().startsWith(QStringLiteral("Error encountered during parsing: ")))
        << mismatched.message().toStdString();

    const auto empty = readBlockInfoFile(fileWith(dir, ""));
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_TRUE(empty.value().blockEntries.empty());

    // The text ends inside the start tag of b, after a was complete, so a must survive with its
    // index.
    const auto cut = readBlockInfoFile(
        fileWith(dir, "<R>" + instance("a", "", parameter("FFBType", "t") + parameter("Index", "1")) + "<Instance name=\"b\""));
    ASSERT_TRUE(cut.isSuccess()) << cut.message().toStdString();
    EXPECT_EQ(cut.value().index("a"), 1);
}

TEST(KvSymbolTable, ReadsLinesAndRefusesBadOnes)
{
    QTemporaryDir dir;
    // Runs of spaces separate the fields, and the number is read as stoi reads it: +4 gives 4 and
    // 7x gives 7. The key zedo 3 comes twice, and the later line wins.
    const auto good = readSymbolTableFile(fileWith(dir, "zedo   3  zedo[0].ch[3] extra\r\nzedo +4 a\nzedo -1 b\n"
                                                        "zedo 7x c\nzedo 3 later\n"));
    ASSERT_TRUE(good.isSuccess()) << good.message().toStdString();
    const KvSymbolTable &table = good.value();
    EXPECT_EQ(table.lookup("zedo", 3), "later");
    EXPECT_EQ(table.lookup("zedo", 4), "a");
    EXPECT_EQ(table.lookup("zedo", -1), "b");
    EXPECT_EQ(table.lookup("zedo", 7), "c");
    EXPECT_EQ(table.lookup("zedo", 9), "");
    EXPECT_EQ(table.lookup("other", 3), "");

    // The number is converted before the third field is fetched, so "a x" fails on the conversion
    // but "a 1" on the missing field. Tabs do not separate, which leaves the tabbed line a single
    // field, and a blank line is refused at the start as at the end.
    const struct { QByteArray text; const char *error; } cases[] = {
        { "a 1 b\n\n", "invalid vector<T> subscript" },
        { "\na 1 b\n", "invalid vector<T> subscript" },
        { "only\n", "invalid vector<T> subscript" },
        { "a 1\n", "invalid vector<T> subscript" },
        { "a x\n", "invalid stoi argument" },
        { "a x y\n", "invalid stoi argument" },
        { "a 99999999999 y\n", "stoi argument out of range" },
        { "a\t1\tb\n", "invalid vector<T> subscript" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto result = readSymbolTableFile(fileWith(dir, c.text));
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.message().toStdString(), c.error);
    }
    EXPECT_TRUE(readSymbolTableFile(fileWith(dir, "")).isSuccess());
    const QString missing = dir.filePath(QStringLiteral("missing.ip"));
    EXPECT_EQ(readSymbolTableFile(missing).message(), QStringLiteral("Cannot open file. ") + missing);
}

// Declared entities referenced many times would expand to gigabytes: both drawing-side readers refuse them, naming
// the file, and read a document type without entities as before.
TEST(KvBlockInfo, DeclaredEntitiesAreRefusedByBothReaders)
{
    using orvia::config_toolkit::KvError;
    // The entity is eight characters long, so even two references stay tiny: the refusal cannot
    // depend on the size of the expansion.
    const QByteArray declared = "<!DOCTYPE R [<!ENTITY x \"xxxxxxxx\">]>";
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        { "referenced in an attribute", declared + "<R>" + instance("&x;&x;", "", "") + "</R>", true },
        { "referenced in element text", declared + "<R>" + instance("a", "", parameter("Index", "&x;")) + "</R>", true },
        { "document type without entities", "<!DOCTYPE R><R>" + instance("a", "", "") + "</R>", false },
    };
    // The readers return different result types; reducing each to its KvError lets one loop run
    // both over the same cases.
    const std::pair<const char *, std::function<KvError(const QString &)>> readers[] = {
        { "block info", [](const QString &path) { return readBlockInfoFile(path).error(); } },
        { "drawing", [](const QString &path) { return readShapeFile(path, {}, {}, {}).error(); } },
    };
    QTemporaryDir dir;
    for (const auto &reader : readers) {
        for (const auto &c : cases) {
            SCOPED_TRACE(reader.first);
            SCOPED_TRACE(c.name);
            const QString path = fileWith(dir, c.bytes);
            const KvError result = reader.second(path);
            if (c.refused)
                EXPECT_EQ(result.message(),
                          path + QStringLiteral(": The file declares XML entities, which this file type does not use."));
            else
                EXPECT_EQ(result.code, 0) << result.message().toStdString();
        }
    }
}
