/*
 * Reads XML fragments into the Libraries, ToolInfo and ConfiguratorData elements of a design file
 * and compares what they hold, which error they give and what they write back. Each case passes
 * its XML through readElement, whose returned string is empty on success and the error text
 * otherwise, then looks at the element's accessors and its modified flag. writeElement turns the
 * element back into text, either for an exact comparison or to be read by a second element.
 */
#include "toolkit/projmgmt/KvDesignFileElementConfigurators.h"
#include "toolkit/projmgmt/KvDesignFileElementLibraries.h"
#include "toolkit/projmgmt/KvDesignFileElementToolInfo.h"

#include "tests/toolkit/projmgmt/KvProjMgmtTestSupport.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::projmgmt;
using orvia::test::readElement;
using orvia::test::writeElement;

// Entries are kept sorted by name and then by version, and an entry read twice is stored once. A
// bad Library gives an error but leaves the entries read before it in place.
TEST(KvDesignFileElementLibraries, ReadsSortsAndReportsBadEntries)
{
    // In the first case four Library elements give three entries, since a 1.2 occurs twice, and
    // Other is passed over without an error.
    const struct
    {
        const char *xml;
        const char *error;
        int stored;
    } cases[] = {
        { "<Libraries><Library name=\"b\" version=\"2\"/><Library name=\"a\" version=\"1.2\"/>"
          "<Library name=\"a\" version=\"1.2\"/><Library name=\"a\" version=\"1.0.3\"/><Other/></Libraries>",
          "", 3 },
        { "<Libraries><Library name=\"a\" version=\"1\"/><Library name=\"b\" version=\"1\"/>"
          "<Library version=\"1\"/></Libraries>",
          "Name missing", 2 },
        { "<Libraries><Library name=\"a\" version=\"x\"/></Libraries>",
          "Unable to parse 'x' as a Library version. Invalid version number: x", 0 },
        { "<Libraries><Library name=\"a\"/></Libraries>",
          "Unable to parse '' as a Library version. String version is empty", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        KvDesignFileElementLibraries libraries;
        EXPECT_EQ(readElement(libraries, QString::fromUtf8(c.xml)), QString::fromUtf8(c.error));
        EXPECT_EQ(int(libraries.references().size()), c.stored);
        // The flag is expected only where a read failed after storing something: the second case
        // stores two entries before its nameless Library, the last two cases store none.
        EXPECT_EQ(libraries.isModified(), c.stored > 0 && *c.error != 0);
    }

    KvDesignFileElementLibraries libraries;
    readElement(libraries, QString::fromUtf8(cases[0].xml));
    // Two versions of a are stored; the lookup gives the lower one, 1.0.3, although 1.2 was read
    // first.
    EXPECT_EQ(libraries.findReference(QStringLiteral("a"))->version.toString(true), QStringLiteral("1.0.3"));
    EXPECT_FALSE(libraries.findReference(QStringLiteral("c")));
    // The version read as 2 is written as 2.0, and the order is the sorted one, not the order of
    // the input.
    EXPECT_EQ(writeElement(libraries), QStringLiteral("<Libraries>\n"
                                                      "    <Library name=\"a\" version=\"1.0.3\"/>\n"
                                                      "    <Library name=\"a\" version=\"1.2\"/>\n"
                                                      "    <Library name=\"b\" version=\"2.0\"/>\n"
                                                      "</Libraries>"));
    // KvVersion(2, 0) equals the 2 that was read, so nothing is added and the call returns false;
    // the element still has to report itself modified.
    EXPECT_FALSE(libraries.addReference({ QStringLiteral("b"), KvVersion(2, 0) }));
    EXPECT_TRUE(libraries.isModified());
}

TEST(KvDesignFileElementToolInfo, KeepsTheFileVersionAndWritesTheToolVersion)
{
    KvDesignFileElementToolInfo info(KvVersion(1, 0, 0));
    EXPECT_EQ(readElement(info, QStringLiteral("<ToolInfo version=\"0.9.1.7\"><x/></ToolInfo>")), QString());
    ASSERT_TRUE(info.fileToolVersion());
    EXPECT_EQ(info.fileToolVersion()->toString(true), QStringLiteral("0.9.1.7"));
    EXPECT_EQ(writeElement(info), QStringLiteral("<ToolInfo version=\"1.0.0\"/>"));

    KvDesignFileElementToolInfo bad(KvVersion(1, 0, 0));
    EXPECT_EQ(readElement(bad, QStringLiteral("<ToolInfo version=\"v1\"/>")),
              QStringLiteral("Unable to parse 'v1' as a tool version. Invalid version number: v1"));
    // A version that cannot be parsed leaves no file version at all, rather than a zero one.
    EXPECT_FALSE(bad.fileToolVersion());
}

TEST(KvDesignFileElementConfigurators, ReadsMergesAndWritesCdata)
{
    // The two touch sections merge: the later b replaces value and type (2, int becomes 3, uint)
    // while a stays. The Param outside Params is ignored. The raw text is split over two CDATA
    // sections because the sequence that closes a section cannot stand inside one.
    const QString xml = QStringLiteral(
        "<ConfiguratorData>"
        "<ConfiguratorSettings name=\"touch\"><Param name=\"outside\" value=\"1\" type=\"int\"/>"
        "<Params><Param name=\"b\" value=\"2\" type=\"int\"/><Param name=\"a\" value=\"1\"/></Params></ConfiguratorSettings>"
        "<ConfiguratorSettings name=\"touch\"><Params><Param name=\"b\" value=\"3\" type=\"uint\"/></Params>"
        "<CustomData><CustomBlock name=\"raw\"><![CDATA[<a>&amp; ]]]]><![CDATA[> </a>]]></CustomBlock></CustomData>"
        "</ConfiguratorSettings>"
        "<ConfiguratorSettings name=\"empty\"/>"
        "</ConfiguratorData>");
    KvDesignFileElementConfigurators configurators;
    ASSERT_EQ(readElement(configurators, xml), QString());
    EXPECT_FALSE(configurators.isModified());
    const auto &params = configurators.params(QStringLiteral("touch"));
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params.at(QStringLiteral("b")).value, QStringLiteral("3"));
    EXPECT_EQ(params.at(QStringLiteral("b")).type, QStringLiteral("uint"));
    EXPECT_EQ(params.at(QStringLiteral("a")).type, QString());
    EXPECT_TRUE(configurators.params(QStringLiteral("empty")).empty());
    const QString raw = QStringLiteral("<a>&amp; ]]> </a>");
    EXPECT_EQ(configurators.customData(QStringLiteral("touch")).at(QStringLiteral("raw")), raw);

    const QString written = writeElement(configurators);
    // A section with neither parameters nor custom data is dropped when writing.
    EXPECT_FALSE(written.contains(QStringLiteral("empty")));
    // Reading the written text back shows that the writer splits the closing sequence inside raw
    // again; written unsplit, it would end the section early.
    KvDesignFileElementConfigurators again;
    ASSERT_EQ(readElement(again, written), QString());
    EXPECT_EQ(again.customData(QStringLiteral("touch")).at(QStringLiteral("raw")), raw);

    // Parameter a already has the value 1 and no type, so even setting an equal value marks the
    // element modified.
    again.setParam(QStringLiteral("touch"), QStringLiteral("a"), QStringLiteral("1"), QString());
    EXPECT_TRUE(again.isModified());
    again.setParam(QStringLiteral("new"), QStringLiteral("p"), QStringLiteral("v"), QStringLiteral("t"));
    // CustomData is written as an empty element when a section has parameters but no custom
    // blocks.
    EXPECT_TRUE(writeElement(again).contains(QStringLiteral(
        "<ConfiguratorSettings name=\"new\">\n"
        "        <Params>\n"
        "            <Param name=\"p\" value=\"v\" type=\"t\"/>\n"
        "        </Params>\n"
        "        <CustomData/>\n"
        "    </ConfiguratorSettings>")));
}

// A CustomBlock holds text only. The error's wording is left open here; it just must not be empty.
TEST(KvDesignFileElementConfigurators, CustomBlockWithAnElementIsAReaderError)
{
    KvDesignFileElementConfigurators configurators;
    const QString error = readElement(configurators,
                                      QStringLiteral("<ConfiguratorData><ConfiguratorSettings name=\"c\"><CustomData>"
                                                     "<CustomBlock name=\"b\">text<x/></CustomBlock>"
                                                     "</CustomData></ConfiguratorSettings></ConfiguratorData>"));
    EXPECT_FALSE(error.isEmpty());
}
