/*
 * Tests the block configuration section of a design file: which aliases and personalities survive
 * a read and a write, where reading stops, and when the section counts as modified. A personality
 * is addressed by its id, the location and template name joined by a colon, and that id also
 * decides order and duplicates. The first fixture loads no templates, so stored values pass
 * through unjudged. The second loads the example library's templates, which lets the tests check
 * which parameters are worth writing and which personalities belong to a hardware block profile.
 */
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"

#include "tests/toolkit/projmgmt/KvDesignFileTestSupport.h"
#include "tests/toolkit/projmgmt/KvProjMgmtTestSupport.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/devicedb/KvHwBlockProfileLookup.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::projmgmt;
using orvia::config_toolkit::personalities::KvPersonality;
using orvia::test::lines;
using orvia::test::readElement;
using orvia::test::writeElement;

namespace {

// Collects the ids in the order the element visits them, which is id order. The visitor returns
// true to go on; returning false would end the walk after the first personality.
std::vector<QString> ids(KvDesignFileElementPersonalities &element)
{
    std::vector<QString> out;
    element.forEachPersonality([&](KvPersonality *personality) {
        out.push_back(personality->id());
        return true;
    });
    return out;
}

class Personalities : public ::testing::Test
{
protected:
    // Declared before the element because the element's initialiser asks it for the template
    // manager.
    orvia::test::DesignEnvironment m_environment;
    KvDesignFileElementPersonalities m_element { m_environment.templateManager() };
};

} // namespace

// With no template to tell fixed values from editable ones, nothing may be dropped: the empty
// parameter, the lock reason, the three-part version and the escaped angle brackets all come back.
// A block that has only an alias is kept as well. The input is already in written form, so the
// output must equal it exactly.
TEST_F(Personalities, UnknownTemplatesKeepEveryStoredValue)
{
    const QString xml = lines({
        "<BlockConfig>",
        "    <Block location=\"ioss[0].port[1].pin[0]\">",
        "        <Alias value=\"button0\"/>",
        "    </Block>",
        "    <Block location=\"zedo[0].zedo[0]\">",
        "        <Alias value=\"touch\"/>",
        "        <Alias value=\"sensor\"/>",
        "        <Personality template=\"tvk52zedo\" version=\"1.0.2\" lock_reason=\"Tuned\">",
        "            <Param id=\"scanMode\" value=\"SELF_CAP\"/>",
        "            <Param id=\"threshold\" value=\"&lt;80&gt;\"/>",
        "            <Param id=\"empty\" value=\"\"/>",
        "        </Personality>",
        "    </Block>",
        "</BlockConfig>",
    });
    ASSERT_EQ(readElement(m_element, xml), QString());
    // Filling the element from a file is not an edit, so the flag must be clear straight after
    // reading.
    EXPECT_FALSE(m_element.isModified());
    EXPECT_EQ(ids(m_element), std::vector<QString> { QStringLiteral("zedo[0].zedo[0]:tvk52zedo") });
    EXPECT_EQ(m_element.aliases(QStringLiteral("zedo[0].zedo[0]")),
              (QStringList { QStringLiteral("touch"), QStringLiteral("sensor") }));
    EXPECT_EQ(writeElement(m_element), xml);
}

// In the older layout the alias, template and version are attributes of the block, and blocks may
// sit inside a group element. Writing drops the group, moves the attributes into child elements
// and completes version 1 to 1.0.
TEST_F(Personalities, AttributeLayoutBecomesChildren)
{
    const QString xml = QStringLiteral(
        "<BlockConfig><Peripherals><Block location=\"tcpwm[0].cnt[1]\" alias=\"\" template=\"counter\" version=\"2.1\">"
        "<Param id=\"period\" value=\"1000\"/></Block></Peripherals>"
        "<Block location=\"zedo[0].zedo[0]\" alias=\"touch\" template=\"tvk52zedo\" version=\"1\"/></BlockConfig>");
    ASSERT_EQ(readElement(m_element, xml, 11), QString());
    // An empty alias attribute means no alias; it must not turn into an alias with empty text.
    EXPECT_TRUE(m_element.aliases(QStringLiteral("tcpwm[0].cnt[1]")).isEmpty());
    EXPECT_EQ(writeElement(m_element),
              lines({
                  "<BlockConfig>",
                  "    <Block location=\"tcpwm[0].cnt[1]\">",
                  "        <Personality template=\"counter\" version=\"2.1\">",
                  "            <Param id=\"period\" value=\"1000\"/>",
                  "        </Personality>",
                  "    </Block>",
                  "    <Block location=\"zedo[0].zedo[0]\">",
                  "        <Alias value=\"touch\"/>",
                  "        <Personality template=\"tvk52zedo\" version=\"1.0\"/>",
                  "    </Block>",
                  "</BlockConfig>",
              }));
}

TEST_F(Personalities, NoPersonalityIsLostOnSave)
{
    // Locations that differ only in case, and two templates at one location: the case variants each get a
    // Block, of the two templates the one whose id sorts last is written.
    const QString xml
        = QStringLiteral("<BlockConfig>"
                         "<Block location=\"Zedo[0]\"><Personality template=\"a\" version=\"1.0\"/></Block>"
                         "<Block location=\"zedo[0]\"><Personality template=\"b\" version=\"1.0\"/></Block>"
                         "<Block location=\"zedo[0]\"><Personality template=\"c\" version=\"1.0\"/></Block>"
                         "<Block location=\"zedo[0]\"><Personality template=\"c\" version=\"2.0\"/></Block>"
                         "</BlockConfig>");
    ASSERT_EQ(readElement(m_element, xml), QString());
    // Four personalities are read and three kept. The two with template c share the id zedo[0]:c,
    // so the second is a duplicate and the first, version 1.0, stays.
    EXPECT_EQ(ids(m_element).size(), 3u);
    const QString written = writeElement(m_element);
    // One block is written for Zedo[0] and one for zedo[0]. At the latter both b and c are held in
    // memory, but only c is written because its id sorts last.
    EXPECT_EQ(written.count(QStringLiteral("<Block ")), 2);
    EXPECT_TRUE(written.contains(QStringLiteral("template=\"a\"")));
    EXPECT_TRUE(written.contains(QStringLiteral("<Personality template=\"c\" version=\"1.0\"/>")));
    EXPECT_FALSE(written.contains(QStringLiteral("template=\"b\"")));
}

// Bad content is reported in two ways: a faulty version or a cut-off document comes back as an
// error text, while a malformed location throws.
TEST_F(Personalities, ReadErrors)
{
    const struct
    {
        const char *xml;
        const char *error;
    } cases[] = {
        { "<BlockConfig><Block location=\"z[0]\"><Personality template=\"t\" version=\"x\"/></Block></BlockConfig>",
          "Unable to parse version: x" },
        { "<BlockConfig><Block location=\"z[0]\">",
          "Unexpected end of document found attempting to find end of BlockConfig." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        KvDesignFileElementPersonalities element(m_environment.templateManager());
        const QString error = readElement(element, QString::fromUtf8(c.xml));
        EXPECT_FALSE(error.isEmpty());
        // Only the version message is compared word for word; for the cut-off document any
        // non-empty error will do.
        if (QString::fromUtf8(c.error).startsWith(QStringLiteral("Unable"))) {
            EXPECT_EQ(error, QString::fromUtf8(c.error));
        }
    }
    KvDesignFileElementPersonalities element(m_environment.templateManager());
    // The location has no index in brackets, which is enough for the location parser to refuse it.
    EXPECT_THROW(readElement(element, QStringLiteral("<BlockConfig><Block location=\"zedo\"/></BlockConfig>")),
                 fitter::fitlib::KvFitChipLocationParseException);
}

// The reader must end on its own end tag whatever the section holds: group elements, empty elements and groups
// named like the section itself. What follows the section is read by its caller.
TEST_F(Personalities, ReadingEndsAtTheSectionsOwnEndTag)
{
    const struct
    {
        const char *section;
        // Version 12 goes with the rows that use child elements, version 11 with the row that has
        // the template as an attribute of the block.
        int fileVersion;
        const char *locations; // the personalities' locations, in id order
    } cases[] = {
        { "<BlockConfig/>", 12, "" },
        { "<BlockConfig></BlockConfig>", 12, "" },
        { "<BlockConfig><Group><BlockConfig/></Group><Block location=\"a[0]\"><Personality template=\"t\" "
          "version=\"1\"/></Block></BlockConfig>",
          12, "a[0]" },
        { "<BlockConfig><BlockConfig><Block location=\"a[0]\"><Personality template=\"t\" version=\"1\"/></Block>"
          "</BlockConfig><Block location=\"b[0]\"><Personality template=\"t\" version=\"1\"/></Block></BlockConfig>",
          12, "a[0] b[0]" },
        { "<BlockConfig><Group/><Group><Inner/><BlockConfig></BlockConfig></Group><Block location=\"a[0]\">"
          "<Personality template=\"t\" version=\"1\"/><BlockConfig/></Block></BlockConfig>",
          12, "a[0]" },
        { "<BlockConfig><Peripherals><BlockConfig/><Block location=\"a[0]\" template=\"t\" version=\"1\"/>"
          "</Peripherals><Block location=\"b[0]\" template=\"t\" version=\"1\"><BlockConfig/></Block>"
          "</BlockConfig>",
          11, "a[0] b[0]" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        KvDesignFileElementPersonalities element(m_environment.templateManager());
        // The section is wrapped in a parent and followed by a sibling, so that the test can see
        // exactly where the reader has been left.
        QXmlStreamReader reader(QStringLiteral("<Device>%1<After/></Device>").arg(QString::fromUtf8(c.section)));
        // The first step enters the parent and the second reaches the section, because readXml
        // expects the reader to stand on the section's own start tag.
        ASSERT_TRUE(reader.readNextStartElement());
        ASSERT_TRUE(reader.readNextStartElement());
        element.readXml(reader, c.fileVersion);
        ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        // The name alone would not prove the right end tag, since nested groups share it. The next
        // start element settles it: in the row with a[0] and b[0] in version 12, stopping at the
        // inner end tag would lead to the block at b[0] instead of After.
        EXPECT_TRUE(reader.isEndElement());
        EXPECT_EQ(reader.name(), QLatin1String("BlockConfig"));
        ASSERT_TRUE(reader.readNextStartElement());
        EXPECT_EQ(reader.name(), QLatin1String("After"));
        QStringList locations;
        // Cuts the id at the colon, so a[0]:t contributes a[0].
        for (const QString &id : ids(element))
            locations.append(id.section(QLatin1Char(':'), 0, 0));
        EXPECT_EQ(locations.join(QLatin1Char(' ')), QString::fromUtf8(c.locations));
    }
}

// Aliases are turned into identifiers when set: a space becomes an underscore, and a leading digit
// gets an underscore in front, so 2nd becomes _2nd.
TEST_F(Personalities, AliasesBecomeIdentifiers)
{
    const QString location = QStringLiteral("zedo[0].zedo[0]");
    m_element.setAliases(location, { QStringLiteral("my alias"), QStringLiteral("2nd") });
    EXPECT_EQ(m_element.aliases(location), (QStringList { QStringLiteral("my_alias"), QStringLiteral("_2nd") }));
    EXPECT_TRUE(m_element.isModified());
    // Called for its side effect: writing clears the modified flag, so the next check sees only
    // what the following call does.
    writeElement(m_element);
    // The comparison is made after the conversion. Comparing the raw text "my alias" with the
    // stored "my_alias" would report a change each time the same input is applied again.
    m_element.setAliases(location, { QStringLiteral("my alias"), QStringLiteral("2nd") });
    EXPECT_FALSE(m_element.isModified());
    // Removing the last alias is a change but does not remove the block, which is still written as
    // an empty element.
    m_element.setAliases(location, {});
    EXPECT_TRUE(m_element.isModified());
    EXPECT_EQ(writeElement(m_element),
              lines({ "<BlockConfig>", "    <Block location=\"zedo[0].zedo[0]\"/>", "</BlockConfig>" }));
    // Clearing aliases at a location that has none changes nothing, so the flag cleared by the
    // write above stays clear.
    m_element.setAliases(QStringLiteral("other[0]"), {});
    EXPECT_FALSE(m_element.isModified());
}

TEST_F(Personalities, AddRemoveAndModifiedSignal)
{
    ASSERT_EQ(readElement(m_element,
                          QStringLiteral("<BlockConfig><Block location=\"z[0]\"><Personality template=\"t\" "
                                         "version=\"1.0\"/></Block><Block location=\"z[1]\"><Personality "
                                         "template=\"t\" version=\"1.0\"/></Block></BlockConfig>")),
              QString());
    int visits = 0;
    // The visitor returns false on its first call, as 1 is not greater than 5, so the walk must
    // end after one of the two personalities.
    m_element.forEachPersonality([&](KvPersonality *) { return ++visits > 5; });
    EXPECT_EQ(visits, 1);

    // An unknown id gives null and leaves the element unmodified; it is not treated as an error.
    EXPECT_EQ(m_element.removePersonality(QStringLiteral("z[9]:t")), nullptr);
    EXPECT_FALSE(m_element.isModified());
    auto removed = m_element.removePersonality(QStringLiteral("z[0]:t"));
    ASSERT_TRUE(removed);
    EXPECT_TRUE(m_element.isModified());
    // Clears the flag set by the removal, so that the check below can only fail because of the
    // removed personality.
    writeElement(m_element);
    // The caller still holds the personality after its removal. The element must have stopped
    // listening to it, or edits to a detached object would mark the design as changed.
    removed->setLockReason(QStringLiteral("no longer held"));
    EXPECT_FALSE(m_element.isModified());

    // Adding the same object back connects it again: after the write has cleared the flag set by
    // the addition, a new lock reason marks the element as modified.
    ASSERT_TRUE(m_element.addPersonality(removed).isSuccess());
    writeElement(m_element);
    removed->setLockReason(QStringLiteral("held"));
    EXPECT_TRUE(m_element.isModified());
    EXPECT_TRUE(writeElement(m_element).contains(QStringLiteral("lock_reason=\"held\"")));
    // The id is already taken, even though by this very object, so the addition is refused with a
    // message that names the id.
    const KvError again = m_element.addPersonality(removed);
    EXPECT_EQ(again.message(), QStringLiteral("Personality with id 'z[0]:t' already exists"));
}

namespace {

// The example library's templates in the catalogue.
class PersonalitiesFromTemplates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry has to be in place before the templates are loaded two lines below, as
        // loading is handed this environment.
        environment.environment.schemaRegistry = &schemas;
        content::KvExplicitLocationPathUtils paths { QDir(QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport")) };
        content::loadPersonalityTemplates(*environment.manager, paths, environment.environment);
    }

    orvia::test::DesignEnvironment environment;
    xml_utils::KvXmlSchemaRegistry schemas { KvVersion(1, 0) };
};

} // namespace

TEST_F(PersonalitiesFromTemplates, OnlyEditableValuesAreWritten)
{
    // Pins of a mux, a signal's connection and values the template fixes come from the template, so a stored value
    // for them is dropped on save; editable values are kept.
    const struct
    {
        const char *location;
        const char *templateId;
        const char *param;
        // Whether the stored parameter is expected to appear in the written section.
        bool written;
    } cases[] = {
        { "zedo[0].zedo[0]", "tvk52zedo", "SensorCount", true },
        { "zedo[0].zedo[0]", "tvk52zedo", "sense", false },
        { "zedo[0].zedo[0]", "tvk52zedo", "numChannels", false },
        { "zedo[0].zedo[0]", "tvk52zedo", "scanPeriod", false },
        { "tcpwm[0].cnt[0]", "tvk5counter", "PeriodCount", true },
        { "tcpwm[0].cnt[0]", "tvk5counter", "tr_start", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.param);
        KvDesignFileElementPersonalities element(environment.templateManager());
        // One parameter with the value 3 is stored per case. The version must suit the template,
        // 2.0 for the counter and 1.0 for the other, so that the template is found.
        const QString xml
            = QStringLiteral("<BlockConfig><Block location=\"%1\"><Personality template=\"%2\" "
                             "version=\"%3\"><Param id=\"%4\" value=\"3\"/></Personality></Block>"
                             "</BlockConfig>")
                  .arg(QString::fromUtf8(c.location), QString::fromUtf8(c.templateId),
                       QString::fromUtf8(c.templateId) == QStringLiteral("tvk5counter") ? QStringLiteral("2.0")
                                                                                        : QStringLiteral("1.0"),
                       QString::fromUtf8(c.param));
        ASSERT_EQ(readElement(element, xml), QString());
        std::vector<KvPersonality *> read;
        element.forEachPersonality([&](KvPersonality *personality) {
            read.push_back(personality);
            return true;
        });
        ASSERT_EQ(read.size(), 1u);
        // Guards the result below: without its template a personality keeps each stored value, and
        // the cases that expect a dropped one would fail for the wrong reason.
        EXPECT_FALSE(content::hasMissingTemplate(*read.front()));
        const QString written = writeElement(element);
        // The personality itself is written in each case, also when its only stored parameter is
        // dropped.
        EXPECT_TRUE(written.contains(QStringLiteral("template=\"%1\"").arg(QString::fromUtf8(c.templateId))));
        EXPECT_EQ(written.contains(QStringLiteral("id=\"%1\"").arg(QString::fromUtf8(c.param))), c.written)
            << written.toStdString();
    }
}

TEST_F(PersonalitiesFromTemplates, PersonalitiesAtAProfile)
{
    // Declared before the opened device so that it is destroyed after it, since the device was
    // opened with a pointer to it.
    devicedb::KvDeviceDbCache cache;
    auto opened = devicedb::KvDcDevice::open(
        QDir(orvia::test::exampleDevicesPath() + QStringLiteral("/tvk5/tvk52/TVK52A-32QFN")), &cache);
    ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();
    const devicedb::KvDcDevice &device = *opened.value();
    KvDesignFileElementPersonalities element(environment.templateManager());
    // The third personality names a template that the catalogue does not have, to show that it is
    // still found through its location.
    ASSERT_EQ(readElement(element,
                          QStringLiteral("<BlockConfig>"
                                         "<Block location=\"zedo[0].zedo[0]\"><Personality template=\"tvk52zedo\" "
                                         "version=\"1.0\"/></Block>"
                                         "<Block location=\"tcpwm[0].cnt[0]\"><Personality template=\"tvk5counter\" "
                                         "version=\"2.0\"/></Block>"
                                         "<Block location=\"tcpwm[0].cnt[1]\"><Personality template=\"gone\" "
                                         "version=\"1.0\"/></Block>"
                                         "</BlockConfig>")),
              QString());
    const struct
    {
        const char *profileOf;
        // The profile of the first block yields only that block's personality. Looking up cnt[0]
        // also yields the personality at cnt[1], because the result covers the blocks that share
        // the profile, not just the location asked for.
        std::vector<QString> ids;
    } cases[] = {
        { "zedo[0].zedo[0]", { QStringLiteral("zedo[0].zedo[0]:tvk52zedo") } },
        { "tcpwm[0].cnt[0]",
          { QStringLiteral("tcpwm[0].cnt[0]:tvk5counter"), QStringLiteral("tcpwm[0].cnt[1]:gone") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.profileOf);
        // The profile is looked up from a single block location on the opened device; the element
        // then uses device and profile together to pick its personalities.
        const auto profile = devicedb::findHwBlockProfile(device, QString::fromUtf8(c.profileOf));
        ASSERT_TRUE(profile.isSuccess()) << profile.message().toStdString();
        std::vector<QString> found;
        for (KvPersonality *personality : element.personalitiesAt(device, profile.value()))
            found.push_back(personality->id());
        // Compares the order too: the ids are expected sorted, cnt[0] before cnt[1].
        EXPECT_EQ(found, c.ids);
    }
}
