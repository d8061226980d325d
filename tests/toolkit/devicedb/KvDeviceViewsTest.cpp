/*
 * Reads small XML files through the arch, wexel and studio view readers and the IP block reader,
 * and checks what KvDeviceDbCache keeps of such results. The tests pin the defaults for absent or
 * malformed attributes, the treatment of repeated elements, the resolving of paths and the wording
 * and position of errors. The profile test also shares a counter with a Qt message handler, which
 * it installs for its lookups and then takes out again.
 */
#include "KvDeviceDbTestSupport.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/devicedb/KvHwKorpaWexelDieView.h"
#include "toolkit/devicedb/KvKorpaStudioArchView.h"
#include "toolkit/devicedb/KvKorpaStudioDieView.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::devicedb;
using namespace orvia::config_toolkit::korpa_arch;

namespace {

// Messages contain the random path of the temporary folder; with "D" in its place they can be
// compared with fixed text such as D/v.xml(1,23).
QString strip(QString text, const QTemporaryDir &dir)
{
    return text.replace(dir.path(), QStringLiteral("D"));
}

// Stands outside the tests because a Qt message handler is a plain function pointer and cannot
// capture a local variable.
int warningsSeen = 0;

// Passes nothing on, so messages of other types are silent too while it is installed.
void countWarning(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtWarningMsg)
        ++warningsSeen;
}

} // namespace

// A field value the reader cannot use falls back to a default without failing the file, whereas an
// unsupported version fails it.
TEST(KvKorpaStudioArchView, ReadsFieldsAndProfiles)
{
    QTemporaryDir dir;
    const QString path
        = orvia::test::writeText(dir, QStringLiteral("view.xml"), QStringLiteral(R"(<View xml_version="1">
  <Connectivity location="conn"/><Wounding location="/abs/w.xml"/>
  <PinResourceType value="io[0].port[%1$d].pin[%2$d]"/><HasUserControllableMcu value="1"/>
  <Profiles><Profile purpose="routing" diagramType="SMARTIO" evalPriority="x" displayName="A" resources="blk"/>
    <Profile purpose="ROUTING" displayName="B" resources="(" evalPriority="3"/><Junk/></Profiles>
  <Profiles><Profile displayName="A" resources="blk"/></Profiles></View>)"));
    const auto view = readKorpaStudioArchView(path, false);
    ASSERT_TRUE(view.isSuccess()) << view.message().toStdString();
    const KvKorpaStudioArchView &v = *view.value();
    // A relative location is joined to the folder of the view file, while an absolute one, as in
    // the next check, stays as written.
    EXPECT_EQ(v.connectivityDir, dir.filePath(QStringLiteral("conn")));
    EXPECT_EQ(v.woundingFile, QStringLiteral("/abs/w.xml"));
    // The printf-style markers %1$d and %2$d become %1 and %2, the form QString::arg fills in;
    // fixed parts such as io[0] stay.
    EXPECT_EQ(v.pinResourceType, QStringLiteral("io[0].port[%1].pin[%2]"));
    // "1" does not count as true. The flag cases below add that "TRUE" does, and that a missing
    // element or a missing value also gives true.
    EXPECT_FALSE(v.hasUserControllableMcu);
    // Two profiles from the first Profiles element and one from the second: the elements add up,
    // the repeated display name "A" is kept and Junk is skipped.
    ASSERT_EQ(v.profiles.size(), 3u);
    // The purpose is matched with regard to case: "routing" falls back to 0, while "ROUTING" in
    // the next profile gives 1.
    EXPECT_EQ(v.profiles[0].first.purpose, 0);
    EXPECT_EQ(v.profiles[0].first.diagramType, std::optional<int>(3));
    EXPECT_EQ(v.profiles[0].first.evalPriority, 0);
    EXPECT_EQ(v.profiles[1].first.purpose, 1);
    // A pattern that does not compile keeps its place in the list, so the profiles after it keep
    // their index.
    EXPECT_FALSE(v.profiles[1].second.isValid());
    // The pattern has to cover the whole location: "blk" does not match "blk[0]".
    EXPECT_FALSE(v.profiles[0].second.match(QStringLiteral("blk[0]")).hasMatch());

    const struct
    {
        const char *flag;
        bool value;
    } flags[] = { { "<HasUserControllableMcu value=\"TRUE\"/>", true },
                  { "<HasUserControllableMcu value=\"false\"/>", false },
                  { "<HasUserControllableMcu/>", true },
                  { "", true } };
    for (const auto &f : flags) {
        const QString p = orvia::test::writeText(
            dir, QStringLiteral("f.xml"),
            QStringLiteral("<View xml_version=\"0\">%1</View>").arg(QString::fromUtf8(f.flag)));
        EXPECT_EQ(readKorpaStudioArchView(p, false).value()->hasUserControllableMcu, f.value) << f.flag;
    }
    // Another root element gives a view without profiles and no failure, unlike in the IP block
    // reader, which refuses a foreign root.
    const QString other = orvia::test::writeText(dir, QStringLiteral("o.xml"), QStringLiteral("<Files/>"));
    EXPECT_TRUE(readKorpaStudioArchView(other, false).value()->profiles.empty());
    EXPECT_EQ(readKorpaStudioArchView(QString(), false).message(), QStringLiteral("No file name specified."));
    for (const char *version : { "2", "x1" }) {
        const QString p = orvia::test::writeText(
            dir, QStringLiteral("v.xml"), QStringLiteral("<View xml_version=\"%1\"/>").arg(QString::fromUtf8(version)));
        // The column is the end of the tag, which takes 22 characters besides the version text: 23
        // for "2" and 24 for "x1".
        EXPECT_EQ(strip(readKorpaStudioArchView(p, false).message(), dir),
                  QStringLiteral("D/v.xml(1,%1): Unsupported version %2").arg(22 + int(strlen(version))).arg(version));
    }
}

// The first profile whose pattern matches names a location's profile, however often it is asked; a pattern that does
// not compile warns each time it is tried, as on the first lookup.
TEST(KvKorpaStudioArchView, ProfileOfALocation)
{
    QTemporaryDir dir;
    const QString path = orvia::test::writeText(dir, QStringLiteral("view.xml"), QStringLiteral(R"(<View xml_version="1">
  <Profiles><Profile displayName="A" resources="blk\[\d+\]"/><Profile displayName="B" resources="("/>
    <Profile displayName="C" resources="x.*"/><Profile displayName="D" resources="blk.*"/></Profiles></View>)"));
    // Read before the counting handler is installed, so a warning given while loading would not
    // enter the counts.
    const auto view = readKorpaStudioArchView(path, false);
    ASSERT_TRUE(view.isSuccess()) << view.message().toStdString();
    const struct
    {
        const char *location;
        int profile;
        // Depends on how far the search gets, as profile 1 holds the broken pattern. "blk[3]"
        // stops at profile 0 and gives no warning; "blk[x]" misses 0, warns at 1, misses 2 and
        // matches 3. The repeated rows require the same index and the same warning from a second
        // lookup.
        int warnings;
    } cases[] = {
        { "blk[3]", 0, 0 }, { "blk[3]", 0, 0 }, { "blk[x]", 3, 1 }, { "xyz", 2, 1 },
        { "xyz", 2, 1 },    { "q[0]", -1, 1 },  { "q[0]", -1, 1 },
    };
    // The handler is global to the process. The loop uses EXPECT, because a failing ASSERT would
    // return before the previous handler is put back.
    const QtMessageHandler previous = qInstallMessageHandler(countWarning);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        warningsSeen = 0;
        EXPECT_EQ(view.value()->profileIndexOf(QString::fromUtf8(c.location)), c.profile);
        EXPECT_EQ(warningsSeen, c.warnings);
    }
    qInstallMessageHandler(previous);
}

TEST(KvDieViews, WexelAndStudio)
{
    QTemporaryDir dir;
    const QString wexel = orvia::test::writeText(dir, QStringLiteral("w.xml"), QStringLiteral(R"(<Files xml_version="1">
  <Cores><Core type="A" count="1"/></Cores><Cores><Core type="B" count="many"/></Cores>
  <Pins file="pins"/><IPs file="ip.kvdata"/></Files>)"));
    const auto w = readHwKorpaWexelDieView(wexel, false);
    ASSERT_TRUE(w.isSuccess());
    // The extension is appended whatever the name looks like: "pins" becomes pins.kvdata and
    // "ip.kvdata" becomes ip.kvdata.kvdata.
    EXPECT_EQ(w.value()->pinsFile, dir.filePath(QStringLiteral("pins.kvdata")));
    EXPECT_EQ(w.value()->ipBlocksFile, dir.filePath(QStringLiteral("ip.kvdata.kvdata")));
    // A later Cores element replaces the earlier one, so core "B" alone remains. Its count "many"
    // is no number and reads as 0.
    ASSERT_EQ(w.value()->cores.size(), 1u);
    EXPECT_EQ(w.value()->cores[0].type, QStringLiteral("B"));
    EXPECT_EQ(w.value()->cores[0].count, 0);
    EXPECT_TRUE(w.value()->clocksFile.isEmpty());

    const QString view
        = orvia::test::writeText(dir, QStringLiteral("v.xml"), QStringLiteral("<View xml_version=\"1\"/>"));
    EXPECT_EQ(strip(readHwKorpaWexelDieView(view, false).message(), dir),
              QStringLiteral("D/v.xml(1,23): Unrecognized element View"));
    // Without a file name the path in front of the colon is empty; the reason after it is left
    // unchecked.
    EXPECT_EQ(strip(readHwKorpaWexelDieView(QString(), false).message(), dir).left(2), QStringLiteral(": "));

    const QString studio = orvia::test::writeText(dir, QStringLiteral("s.xml"), QStringLiteral(R"(<View xml_version="1">
  <Files><Module name="M" path="m1.xml"/><Module name="M" path="m2.xml"/><Svd path="device.svd"/>
    <Clocks visPath="c.vis" semPath="c.sem" ipPath="c.ip"/><SmartIO/></Files>
  <HasUserControllableMcu value="True"/></View>)"));
    const auto s = readKorpaStudioDieView(studio, false);
    ASSERT_TRUE(s.isSuccess());
    // The first entry for a module name wins and the second is ignored.
    EXPECT_EQ(s.value()->modules.value(QStringLiteral("M")), dir.filePath(QStringLiteral("m1.xml")));
    // Kept as written, while the module and clock paths are joined to the folder of the view.
    EXPECT_EQ(s.value()->svdPath, QStringLiteral("device.svd"));
    EXPECT_EQ(s.value()->clocks.semPath, dir.filePath(QStringLiteral("c.sem")));
    EXPECT_EQ(s.value()->hasUserControllableMcu, std::optional<bool>(true));
    const QString files
        = orvia::test::writeText(dir, QStringLiteral("f.xml"), QStringLiteral("<Files xml_version=\"1\"/>"));
    EXPECT_TRUE(readKorpaStudioDieView(files, false).isSuccess());
    // The flag has three states: it stays empty when the element is absent, whereas the arch view
    // takes true in that case. An empty value, checked below, gives false.
    EXPECT_FALSE(readKorpaStudioDieView(files, false).value()->hasUserControllableMcu.has_value());
    const QString empty
        = orvia::test::writeText(dir, QStringLiteral("e.xml"),
                                 QStringLiteral("<View xml_version=\"1\"><HasUserControllableMcu value=\"\"/></View>"));
    EXPECT_EQ(readKorpaStudioDieView(empty, false).value()->hasUserControllableMcu, std::optional<bool>(false));
}

TEST(KvHwIpBlocks, ReadsAndRejects)
{
    QTemporaryDir dir;
    const QString path
        = orvia::test::writeText(dir, QStringLiteral("ip.kvdata"), QStringLiteral(R"(<IpBlocks xml_version="1">
  <IpParameters><IpParameter block="early" inst="0"><Parameter name="A" value="1"/></IpParameter></IpParameters>
  <IpBlock type="blk" version="3"/><IpBlock type="blk_v2" version="2"/><IpBlock type="early" version="5"/>
  <IpParameters>
    <IpParameter type="blk_v2" block="blk" inst="10"><Parameter name="A" value="abc"/></IpParameter>
    <IpParameter block="blk" inst="2"><Parameter name="A" value="7"/></IpParameter>
    <IpParameter type="" block="B" inst="0"><Parameter name="A" value="1"/></IpParameter>
  </IpParameters></IpBlocks>)"));
    const auto blocks = readHwIpBlocks(path, false);
    ASSERT_TRUE(blocks.isSuccess()) << blocks.message().toStdString();
    const auto &table = blocks.value()->blocks;
    QStringList keys;
    for (const auto &entry : table)
        keys.append(entry.first);
    // An instance is filed under its type, or under its block when the type is absent or empty.
    // That puts the one with type "blk_v2" and block "blk" under blk_v2, and the one with the
    // empty type under B. Capitals sort before small letters.
    EXPECT_EQ(keys.join(QLatin1Char(' ')), QStringLiteral("B blk blk_v2 early"));
    // An instance takes its version from the IpBlock elements read before it. The parameters of
    // "early" precede its IpBlock, so the version is 0 and not 5, while "blk" is declared in time
    // and gets 3.
    EXPECT_EQ(table.at(QStringLiteral("early")).at(0).version, 0);
    EXPECT_EQ(table.at(QStringLiteral("blk")).at(2).version, 3);
    EXPECT_EQ(table.at(QStringLiteral("blk_v2")).at(10).parameters.value(QStringLiteral("A")), 0);

    const struct
    {
        const char *body;
        const char *error;
    } failures[] = {
        { R"(<IpBlock type="a"/><IpBlock type="a"/>)", "Duplicate IpBlock type a" },
        { R"(<IpParameters><IpParameter block="a"><Parameter name="p"/><Parameter name="p"/></IpParameter></IpParameters>)",
          "Duplicate parameter p" },
        { R"(<IpParameters><IpParameter block="a" inst="1"/><IpParameter block="a" inst="1"/></IpParameters>)",
          "Duplicate IpParameter instance 1" },
    };
    for (const auto &f : failures) {
        const QString p = orvia::test::writeText(
            dir, QStringLiteral("bad.kvdata"),
            QStringLiteral("<IpBlocks xml_version=\"1\">%1</IpBlocks>").arg(QString::fromUtf8(f.body)));
        const QString text = readHwIpBlocks(p, false).message();
        // The position differs from case to case, so the comparison begins at the bracket that
        // closes it.
        EXPECT_TRUE(text.endsWith(QStringLiteral("): ") + QString::fromUtf8(f.error))) << text.toStdString();
    }
    const QString other = orvia::test::writeText(dir, QStringLiteral("o.kvdata"), QStringLiteral("<Pins/>"));
    EXPECT_TRUE(readHwIpBlocks(other, false).message().endsWith(QStringLiteral("): Unrecognized element Pins")));
}

TEST(KvDeviceDbCache, LoadsOncePerPathAndKeepsFailures)
{
    QTemporaryDir dir;
    KvDeviceDbCache cache;
    const QString missing = dir.filePath(QStringLiteral("wexel.xml"));
    const auto first = cache.getOrLoad<KvHwKorpaWexelDieView>(missing, false, readHwKorpaWexelDieView);
    ASSERT_TRUE(first.isFailure());
    // Repaired afterwards, the file still fails through this cache.
    orvia::test::writeFile(missing, "<Files xml_version=\"1\"/>");
    // The stored failure answers, and passing true this time does not cause a new read either.
    const auto second = cache.getOrLoad<KvHwKorpaWexelDieView>(missing, true, readHwKorpaWexelDieView);
    EXPECT_EQ(second.message(), first.message());

    const QString good
        = orvia::test::writeText(dir, QStringLiteral("good.xml"), QStringLiteral("<Files xml_version=\"1\"/>"));
    const auto a = cache.getOrLoad<KvHwKorpaWexelDieView>(good, false, readHwKorpaWexelDieView);
    const auto b = cache.getOrLoad<KvHwKorpaWexelDieView>(good, true, readHwKorpaWexelDieView);
    ASSERT_TRUE(a.isSuccess());
    // Compares the pointers and not the contents: both calls share one object.
    EXPECT_EQ(a.value(), b.value());
    // The studio reader itself accepts a Files root, so this error comes from the cache, where the
    // path already holds a view of another type.
    const auto wrongType = cache.getOrLoad<KvKorpaStudioDieView>(good, false, readKorpaStudioDieView);
    EXPECT_EQ(wrongType.message(), QStringLiteral("Incorrect file type while parsing '%1'.").arg(good));
    // One entry for the failed path and one for the good path; the request with the wrong type
    // added none.
    EXPECT_EQ(cache.size(), 2);
}
