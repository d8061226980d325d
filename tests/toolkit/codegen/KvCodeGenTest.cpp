/*
 * Runs KvCodeGen on devices made up in memory and checks the files it leaves in a temporary
 * folder. FakeDevice supplies the profiles, the placed instances and a FixedContributor for the
 * routing statements; generate() takes the routes and the notices and returns the written files or
 * a message listing the failed steps. Many tests run the generator twice into the same folder,
 * since much of what is pinned is about earlier output: what is kept, replaced or removed, and
 * when the sentinel kvcfg.timestamp may exist.
 */
#include "toolkit/codegen/KvCodeGen.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;
using namespace orvia::config_toolkit::personalities;
using devicedb::KvHwBlockProfile;

namespace {

using InstanceContext = orvia::test::KvInstanceContext;

// Fixed trigger and register statements, as a routed device would give them.
class FixedContributor : public IKvConnectivityGenContributor
{
public:
    // This and the two getters below return nothing until generate() has run, so the fixed
    // statements reach the output only if the generator calls generate() before it collects the
    // text.
    std::vector<QString> includes() const override { return m_generated ? m_includes : std::vector<QString> {}; }
    std::vector<QString> headerText() const override { return m_generated ? m_header : std::vector<QString> {}; }
    std::vector<QString> sourceText() const override { return m_generated ? m_source : std::vector<QString> {}; }
    void generate(const KvDeviceRoutes &) override { m_generated = true; }

    // "kv_trigmux" is listed twice on purpose: the generated source is expected to include it
    // once.
    std::vector<QString> m_includes { "kv_trigmux", "stdbool", "kv_trigmux" };
    std::vector<QString> m_header { "#define IN_A 1U", "#define OUT_B 2U" };
    std::vector<QString> m_source { "Kv_TrigMux_Connect(IN_A, OUT_B, false, TRIGGER_TYPE_EDGE);",
                                    "ROUTE_ENABLE0 = 0x3U;" };

private:
    bool m_generated = false;
};

// Makes a profile whose file name gives the pair its name, so "timers" leads to kvcfg_timers.c and
// kvcfg_timers.h. Groups are written by rising evalPriority. A purpose of 1 marks the routing
// group, which is filled by the contributors, while 0 is used for groups filled by placed
// instances.
KvHwBlockProfile profile(const QString &fileName, int evalPriority, int purpose = 0,
                         const QString &description = "Block configuration.")
{
    KvHwBlockProfile result;
    result.fileName = fileName;
    result.evalPriority = evalPriority;
    result.purpose = purpose;
    result.description = description;
    return result;
}

// A device with fixed answers. Each placed instance gets one define, one start instruction and one
// function, so a test can tell from the generated text which instances were taken up and in what
// order.
class FakeDevice : public IKvCodeGenDevice
{
public:
    struct Placed
    {
        QString location;
        QString instance;
        QStringList aliases;
        // Left empty for an instance that belongs to no group.
        std::optional<KvHwBlockProfile> profile;
    };

    FakeDevice(std::string id, std::vector<KvHwBlockProfile> profiles, std::vector<Placed> placed)
        : m_id(std::move(id))
        , m_profiles(std::move(profiles))
        , m_placed(std::move(placed))
    {
        // One context is made for each placed instance, in the same order, because personalities()
        // pairs the two lists by index. The results hold plain pointers to these contexts, so the
        // device must outlive them.
        for (const Placed &one : m_placed)
            m_contexts.push_back(std::make_unique<InstanceContext>(one.instance));
    }

    std::string deviceId() const override { return m_id; }
    std::vector<KvHwBlockProfile> archViewProfiles() const override { return m_profiles; }
    std::vector<KvCodeGenPersonality> personalities() override
    {
        std::vector<KvCodeGenPersonality> result;
        for (std::size_t i = 0; i < m_placed.size(); ++i) {
            KvPersonalityFirmware items;
            items.defines = { enabledDefine() };
            // The instance name is a placeholder here, so the same strings serve all instances and
            // are told apart by the context passed along with them.
            items.instructions = { { KvPersonalityFwInstruction("start_`${INST_NAME}`();", "", "false"), "true" } };
            items.functions = {
                { KvPersonalityFwFunction("start_`${INST_NAME}`", "void %1(void)", "", "true", "", "false"), "true" }
            };
            // The library requirement of version 1.2 comes out in the group's header as
            // KVPDL_REQUIRED_MAJOR 1 and KVPDL_REQUIRED_MINOR 2.
            result.push_back({ m_placed[i].location, m_placed[i].profile,
                               { items, m_contexts[i].get(), m_placed[i].aliases }, { { "kvpdl", KvVersion(1, 2) } } });
        }
        return result;
    }
    void resetCodeGenerator() override { ++resets; }
    std::vector<std::unique_ptr<IKvConnectivityGenContributor>> createContributors() override
    {
        std::vector<std::unique_ptr<IKvConnectivityGenContributor>> result;
        result.push_back(std::make_unique<FixedContributor>());
        return result;
    }

    // Counts the calls of resetCodeGenerator(), to show that KvCodeGen::reset() reaches the
    // device.
    int resets = 0;

private:
    std::string m_id;
    std::vector<KvHwBlockProfile> m_profiles;
    std::vector<Placed> m_placed;
    std::vector<std::unique_ptr<InstanceContext>> m_contexts;
};

QStringList fileNames(const std::vector<QFileInfo> &files)
{
    QStringList names;
    for (const QFileInfo &file : files)
        names << file.fileName();
    return names;
}

QStringList filesIn(const QDir &dir)
{
    // Hidden files are listed too, so a leftover under a dotted name would make a comparison fail.
    // Sorting by name gives the expected lists a fixed order.
    return dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString read(const QDir &dir, const QString &name)
{
    return QString::fromUtf8(orvia::test::readFile(dir.filePath(name)));
}

// Gives each test a temporary folder of its own, removed at the end. The output folder below it is
// not created here, so a first run of the generator has to make it.
class KvCodeGenTest : public ::testing::Test
{
protected:
    QDir out() const { return QDir(dir.filePath("GeneratedSource")); }

    QTemporaryDir dir;
};

TEST_F(KvCodeGenTest, RunWithoutProfilesWritesTheFixedFiles)
{
    FakeDevice device("dev0", {}, {});
    KvCodeGen codeGen({ &device }, {}, out());
    const auto result = codeGen.generate({}, {});
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    // The returned list follows the order of writing and leaves out the sentinel; kvcfg.timestamp
    // shows up only in the folder listing that follows.
    EXPECT_EQ(fileNames(result.value()), QStringList({ "kvcfg_notices.h", "kvcfg.h", "kvcfg.c" }));
    EXPECT_EQ(out().entryList(QDir::Files, QDir::Name),
              QStringList({ "kvcfg.c", "kvcfg.h", "kvcfg.timestamp", "kvcfg_notices.h" }));
    EXPECT_TRUE(read(out(), "kvcfg.c").endsWith("void init_kvcfg_all(void)\n{\n}\n"));

    codeGen.reset();
    EXPECT_EQ(device.resets, 1);
}

TEST_F(KvCodeGenTest, DirectoryThatCannotBeCreatedIsReportedTwice)
{
    // An ordinary file stands where the parent folder would have to be, so the output folder
    // cannot be made.
    orvia::test::writeFile(dir.filePath("blocker"), "x");
    KvCodeGen codeGen({}, {}, QDir(dir.filePath("blocker/out")));
    const auto result = codeGen.generate({}, {});
    EXPECT_EQ(result.message(),
              QStringLiteral("Code generation errors:\n\t- Unable to create directory.\n\t- Unable to create directory.\n"));
}

TEST_F(KvCodeGenTest, GroupsFollowPriorityAndHoldEveryDevice)
{
    // The priorities decide the order of the files and of the init calls: clocks (1), timers (2),
    // connectivity (3). The profiles are handed to the devices in another order, so that order
    // cannot be what counts.
    const KvHwBlockProfile timers = profile("timers", 2);
    const KvHwBlockProfile clocks = profile("clocks", 1);
    const KvHwBlockProfile routingProfile = profile("connectivity", 3, 1, "Routing.");
    FakeDevice second("dev1", { routingProfile, timers }, { { "tcpwm[0]", "B", {}, timers } });
    // tcpwm[1] is placed before tcpwm[0], yet the header expected below defines A before A2, so
    // instances are ordered by location within a device. A also lists its own name among its
    // aliases; only the other one, B, gets an alias define.
    FakeDevice first("dev0", { timers, clocks },
                     { { "tcpwm[1]", "A2", {}, timers }, { "tcpwm[0]", "A", QStringList { QStringLiteral("A"), QStringLiteral("B") }, timers },
                       { "clk[0]", "C", {}, clocks }, { "nowhere", "N", {}, std::nullopt } });
    KvCodeGen codeGen({ &first, &second }, {}, out());
    KvDesignRoutingData routing;
    // Naming the key inserts an empty entry, and that is enough for a device to count as routed.
    routing["dev1"];
    const auto result = codeGen.generate(routing, {});
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    EXPECT_EQ(fileNames(result.value()),
              QStringList({ "kvcfg_notices.h", "kvcfg_clocks.c", "kvcfg_clocks.h", "kvcfg_timers.c",
                            "kvcfg_timers.h", "kvcfg_connectivity.c", "kvcfg_connectivity.h", "kvcfg.h", "kvcfg.c" }));

    const QString timersHeader = read(out(), "kvcfg_timers.h");
    // The instances of the first device come before those of the second, whose B ends the block
    // although it sits at tcpwm[0] as well.
    EXPECT_TRUE(timersHeader.contains("#define A_ENABLED 1U\n#define B_ENABLED A_ENABLED\n#define A2_ENABLED 1U\n"
                                      "#define B_ENABLED 1U\n"))
        << timersHeader.toStdString();
    EXPECT_TRUE(timersHeader.contains("#define KVPDL_REQUIRED_MAJOR 1\n#define KVPDL_REQUIRED_MINOR 2\n"));
    EXPECT_TRUE(read(out(), "kvcfg.c").endsWith(
        "{\n\tinit_kvcfg_clocks();\n\tinit_kvcfg_timers();\n\tinit_kvcfg_connectivity();\n}\n"));

    const QString connectivity = read(out(), "kvcfg_connectivity.c");
    // The includes appear once each, although the contributor lists one of them twice. The
    // statements are not reduced in that way: the connect call appears again after the register
    // write.
    EXPECT_TRUE(connectivity.contains("#include \"kvcfg_connectivity.h\"\n\n#include \"kv_trigmux.h\"\n\n"
                                      "#include \"stdbool.h\"\n\nvoid init_kvcfg_connectivity(void)\n{\n"
                                      "\tKv_TrigMux_Connect(IN_A, OUT_B, false, TRIGGER_TYPE_EDGE);\n"
                                      "\tROUTE_ENABLE0 = 0x3U;\n"
                                      "\tKv_TrigMux_Connect(IN_A, OUT_B, false, TRIGGER_TYPE_EDGE);\n"))
        << connectivity.toStdString();
    // The macro has the name of the function it calls. The preprocessor does not expand a name
    // again inside its own expansion, so a call still reaches the function, while other code can
    // test for the name with #ifdef.
    EXPECT_TRUE(read(out(), "kvcfg_connectivity.h")
                    .contains("void init_kvcfg_connectivity(void);\n#define init_kvcfg_connectivity() "
                              "init_kvcfg_connectivity()\n#define IN_A 1U\n"));
}

TEST_F(KvCodeGenTest, GeneratedDesignCompiles)
{
    const KvHwBlockProfile timers = profile("timers", 2);
    const KvHwBlockProfile routing = profile("routing", 1, 1);
    FakeDevice device("dev0", { timers, routing }, { { "tcpwm[0]", "A", QStringList { QStringLiteral("A"), QStringLiteral("B") }, timers } });
    KvCodeGen codeGen({ &device }, {}, out());
    KvDesignRoutingData routes;
    routes["dev0"];
    // Severity 1 becomes a #warning in the notices header. The option -Wno-cpp silences that
    // directive, so it does not count against the sources. The quotes in the message check that
    // the directive's text remains well formed.
    KvDesignNotice warning;
    warning.severity = 1;
    warning.message = "mind \"this\"";
    warning.ownerPathDisplay = "dev0: A";
    const auto result = codeGen.generate(routes, { warning });
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    orvia::test::expectSourcesCompile(result.value(), out(), { "-Wno-cpp" });
}

TEST_F(KvCodeGenTest, UnchangedRerunRewritesOnlyTheSentinel)
{
    const KvHwBlockProfile timers = profile("timers", 2);
    FakeDevice device("dev0", { timers }, { { "tcpwm[0]", "A", {}, timers } });
    KvCodeGen codeGen({ &device }, {}, out());
    ASSERT_TRUE(codeGen.generate({}, {}).isSuccess());
    // Setting the files an hour back makes a rewrite visible however quickly the second run
    // follows the first.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    for (const QFileInfo &file : out().entryInfoList(QDir::Files)) {
        QFile handle(file.filePath());
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(codeGen.generate({}, {}).isSuccess());
    QStringList touched;
    for (const QFileInfo &file : out().entryInfoList(QDir::Files, QDir::Name)) {
        if (file.lastModified() != old)
            touched << file.fileName();
    }
    // The sentinel has to be renewed even when nothing else changed, as its time marks the last
    // successful run.
    EXPECT_EQ(touched, QStringList { "kvcfg.timestamp" });
}

TEST_F(KvCodeGenTest, EmptiedGroupAndUnsafeNames)
{
    const KvHwBlockProfile timers = profile("timers", 2);
    FakeDevice placed("dev0", { timers }, { { "tcpwm[0]", "A", {}, timers } });
    ASSERT_TRUE(KvCodeGen({ &placed }, {}, out()).generate({}, {}).isSuccess());
    ASSERT_TRUE(QFileInfo::exists(out().filePath("kvcfg_timers.c")));
    // The profile is still there but nothing is placed in it. An empty group has no pair, so the
    // files of the first run are removed and kvcfg.h no longer includes the header.
    FakeDevice emptied("dev0", { timers }, {});
    const auto rerun = KvCodeGen({ &emptied }, {}, out()).generate({}, {});
    ASSERT_TRUE(rerun.isSuccess());
    EXPECT_FALSE(QFileInfo::exists(out().filePath("kvcfg_timers.c")));
    EXPECT_FALSE(QFileInfo::exists(out().filePath("kvcfg_timers.h")));
    EXPECT_FALSE(read(out(), "kvcfg.h").contains("kvcfg_timers.h"));

    // This file lies one level above the output folder, where a profile name with "../" might
    // lead. The run has to refuse the name, mention it in the message and leave the file as it is.
    orvia::test::writeFile(dir.filePath("kvcfg_x.c"), "keep");
    FakeDevice unsafe("dev0", { profile("../kvcfg_x", 1), profile("ok", 2) }, {});
    const auto failed = KvCodeGen({ &unsafe }, {}, out()).generate({}, {});
    EXPECT_TRUE(failed.isFailure());
    EXPECT_TRUE(failed.message().contains("../kvcfg_x")) << failed.message().toStdString();
    EXPECT_EQ(orvia::test::readFile(dir.filePath("kvcfg_x.c")), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo::exists(out().filePath("kvcfg.c")));
}

TEST_F(KvCodeGenTest, CleanDeletesOnlyOwnFiles)
{
    FakeDevice device("dev0", {}, {});
    KvCodeGen codeGen({ &device }, {}, out());
    ASSERT_TRUE(codeGen.generate({}, {}).isSuccess());
    orvia::test::writeFile(out().filePath("notes.txt"), "mine");
    // The Plexa tool's pair in the same folder is not the generator's.
    orvia::test::writeFile(out().filePath("kvcfg_plexa.h"), "plexa");
    const QString outside = dir.filePath("kvcfg_outside.c");
    orvia::test::writeFile(outside, "outside");
    // The link carries a generated-looking name but points outside the folder. Cleaning must
    // neither remove the link nor touch the file behind it.
    ASSERT_TRUE(QFile::link(outside, out().filePath("kvcfg_link.c")));

    ASSERT_TRUE(codeGen.clean().isSuccess());
    // With QDir::System a link is listed even when its target is gone, so the listing shows the
    // link itself whatever happened to the file outside.
    EXPECT_EQ(out().entryList(QDir::Files | QDir::System, QDir::Name),
              QStringList({ "kvcfg_link.c", "kvcfg_plexa.h", "notes.txt" }));
    EXPECT_EQ(orvia::test::readFile(outside), QByteArray("outside"));

    QFile::remove(out().filePath("notes.txt"));
    QFile::remove(out().filePath("kvcfg_plexa.h"));
    QFile::remove(out().filePath("kvcfg_link.c"));
    ASSERT_TRUE(codeGen.generate({}, {}).isSuccess());
    ASSERT_TRUE(codeGen.clean().isSuccess());
    // With no other files left, cleaning removes the output folder as well; before, the remaining
    // files kept it in place.
    EXPECT_FALSE(out().exists());
}

} // namespace

namespace {

// Generated files pinned as a whole, comment headers included. Set KV_UPDATE_GOLDEN to rewrite them after a
// deliberate change of the generated text.
TEST_F(KvCodeGenTest, GoldenFiles)
{
    const KvHwBlockProfile timers = profile("timers", 2);
    const KvHwBlockProfile routingProfile = profile("routing", 1, 1, "Routing configuration.");
    FakeDevice empty("dev0", {}, {});
    FakeDevice aliased("dev0", { timers, routingProfile },
                       { { "tcpwm[0]", "A", QStringList { QStringLiteral("A"), QStringLiteral("my alias") }, timers },
                         { "tcpwm[1]", "T1", {}, timers } });
    // No severity is set, so the notice has the default one, which comes out as an #error. The
    // golden text thus holds a directive with quotes in its message.
    KvDesignNotice error;
    error.message = "Pin \"P0.1\" is used twice";
    error.ownerPathDisplay = "dev0: pins";
    const struct
    {
        QString design;
        IKvCodeGenDevice *device;
        std::vector<KvDesignNotice> notices;
    } designs[] = { { "no_personality", &empty, {} }, { "aliases_and_routing", &aliased, { error } } };

    for (const auto &design : designs) {
        // Each design gets its own output folder, as a second run in the same one would remove or
        // keep files of the first.
        const QDir output(dir.filePath(design.design));
        KvDesignRoutingData routes;
        routes["dev0"];
        const auto result = KvCodeGen({ design.device }, {}, output).generate(routes, design.notices);
        ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
        const QDir golden(orvia::test::dataPath("golden/" + design.design));
        // Only the returned files are compared, which leaves out the sentinel.
        for (const QFileInfo &file : result.value()) {
            const QByteArray generated = orvia::test::readFile(file.filePath());
            // When the variable is set, the comparison below reads back the file just written, so
            // such a run passes whatever the generator produced. Look at the changed golden files
            // before keeping them.
            if (qEnvironmentVariableIsSet("KV_UPDATE_GOLDEN"))
                orvia::test::writeFile(golden.filePath(file.fileName()), generated);
            EXPECT_EQ(generated.toStdString(), orvia::test::readFile(golden.filePath(file.fileName())).toStdString())
                << design.design.toStdString() << "/" << file.fileName().toStdString();
        }
    }
}

} // namespace

namespace {

// Without any routed device (a design with errors) no connectivity pair is written, and the pair of an earlier run
// goes: nothing would include or call it any more.
TEST_F(KvCodeGenTest, RoutingGroupWithoutRoutedDevicesRemovesTheEarlierPair)
{
    FakeDevice device("dev0", { profile("routing", 1, 1) }, {});
    KvDesignRoutingData routes;
    routes["dev0"];
    ASSERT_TRUE(KvCodeGen({ &device }, {}, out()).generate(routes, {}).isSuccess());
    ASSERT_TRUE(QFileInfo::exists(out().filePath("kvcfg_routing.c")));
    // The name fits the generator's pattern, but the content was not written by it, so the removal
    // of the old routing pair must pass it by.
    orvia::test::writeFile(out().filePath("kvcfg_user.c"), "int user;\n");

    // The device still has the routing profile; only the routes are gone. That alone has to remove
    // the pair along with its init call in kvcfg.c.
    const auto result = KvCodeGen({ &device }, {}, out()).generate({}, {});
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    EXPECT_EQ(fileNames(result.value()), QStringList({ "kvcfg_notices.h", "kvcfg.h", "kvcfg.c" }));
    EXPECT_FALSE(read(out(), "kvcfg.c").contains("init_kvcfg_routing"));
    EXPECT_EQ(filesIn(out()),
              QStringList({ "kvcfg.c", "kvcfg.h", "kvcfg.timestamp", "kvcfg_notices.h", "kvcfg_user.c" }));
}

// The pair an earlier run wrote for a group the design no longer has goes with the group; files that this generator
// did not write stay, even under a generated-looking name, and so does the Plexa pair.
TEST_F(KvCodeGenTest, ThePairOfAGroupTheDesignNoLongerHasIsRemoved)
{
    const KvHwBlockProfile timers = profile("timers", 2);
    const KvHwBlockProfile clocks = profile("clocks", 3);
    FakeDevice both("dev0", { timers, clocks }, { { "tcpwm[0]", "A", {}, timers }, { "clk[0]", "C", {}, clocks } });
    ASSERT_TRUE(KvCodeGen({ &both }, {}, out()).generate({}, {}).isSuccess());
    ASSERT_TRUE(QFileInfo::exists(out().filePath("kvcfg_clocks.c")));
    // The header names itself in its first comment, which must not be enough for it to be taken
    // for a generated file.
    const QByteArray foreignHeader = "/* kvcfg_user.h: the board's own settings */\n";
    orvia::test::writeFile(out().filePath("kvcfg_user.h"), foreignHeader);
    orvia::test::writeFile(out().filePath("kvcfg_plexa.c"), "/* the Plexa source */\n");
    // A copy of a generated file under another name does not name itself.
    QFile::copy(out().filePath("kvcfg_clocks.h"), out().filePath("kvcfg_copy.h"));

    // This device does not have the clocks profile at all, unlike an emptied group whose profile
    // remains. The old pair can therefore be found only by looking through the folder.
    FakeDevice timersOnly("dev0", { timers }, { { "tcpwm[0]", "A", {}, timers } });
    const auto result = KvCodeGen({ &timersOnly }, {}, out()).generate({}, {});
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    EXPECT_EQ(filesIn(out()),
              QStringList({ "kvcfg.c", "kvcfg.h", "kvcfg.timestamp", "kvcfg_copy.h", "kvcfg_notices.h", "kvcfg_plexa.c",
                            "kvcfg_timers.c", "kvcfg_timers.h", "kvcfg_user.h" }));
    EXPECT_EQ(orvia::test::readFile(out().filePath("kvcfg_user.h")), foreignHeader);
}

// A profile file name that gives a pair the name of a fixed generated file or function, in any case, fails its own
// group, naming the profile and what the name is taken by; the fixed file keeps its own content and no pair is
// written under the name. A routing group may be named after the connectivity pair's own init function.
TEST_F(KvCodeGenTest, AProfileFileNameTakenByAFixedNameFailsItsGroup)
{
    // The last column is the end of the expected message, or null where the name is allowed.
    // "connectivity" is refused with purpose 0 but accepted with purpose 1, since the routing
    // group is the one that owns init_kvcfg_connectivity.
    const struct
    {
        const char *fileName;
        int purpose;
        const char *takenBy;
    } cases[] = {
        { "plexa", 0, "the Plexa configuration's kvcfg_plexa.c and kvcfg_plexa.h" },
        { "notices", 0, "the notices header kvcfg_notices.h" },
        { "all", 0, "the wrapper's init function init_kvcfg_all" },
        { "connectivity", 0, "the connectivity pair's init function init_kvcfg_connectivity" },
        { "connectivity", 1, nullptr },
        // The include guards are upper-cased, and a file system may ignore case.
        { "Plexa", 0, "the Plexa configuration's kvcfg_plexa.c and kvcfg_plexa.h" },
        { "PLEXA", 0, "the Plexa configuration's kvcfg_plexa.c and kvcfg_plexa.h" },
        { "Notices", 0, "the notices header kvcfg_notices.h" },
        { "ALL", 0, "the wrapper's init function init_kvcfg_all" },
        { "Connectivity", 0, "the connectivity pair's init function init_kvcfg_connectivity" },
    };
    KvDesignRoutingData routes;
    routes["dev0"];
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fileName) + (c.purpose ? " (routing)" : ""));
        // The purpose is part of the folder name because "connectivity" occurs with both values.
        const QDir output(dir.filePath(QStringLiteral("%1-%2").arg(c.fileName).arg(c.purpose)));
        ASSERT_TRUE(output.mkpath("."));
        // The Plexa pair exists before the run, so the test can see whether a profile named
        // "plexa" overwrites it.
        orvia::test::writeFile(output.filePath("kvcfg_plexa.c"), "/* the Plexa source */\n");
        orvia::test::writeFile(output.filePath("kvcfg_plexa.h"), "/* the Plexa header */\n");
        KvHwBlockProfile taken = profile(c.fileName, 2, c.purpose);
        taken.displayName = "Taken";
        // A second profile with the same file name joins the group.
        KvHwBlockProfile second = profile(c.fileName, 3, 0, "Other description.");
        const KvHwBlockProfile timers = profile("timers", 4);
        FakeDevice device("dev0", { taken, second, timers },
                          { { "ioss[0]", "P", {}, taken }, { "tcpwm[0]", "A", {}, timers } });
        // The notices header must carry this error in each case, also when a profile tries to take
        // the header's name.
        KvDesignNotice error;
        error.message = "broken";
        error.ownerPathDisplay = "dev0";
        error.isRootCause = true;

        const auto result = KvCodeGen({ &device }, {}, output).generate(routes, { error });
        EXPECT_EQ(orvia::test::readFile(output.filePath("kvcfg_plexa.c")), "/* the Plexa source */\n");
        EXPECT_EQ(orvia::test::readFile(output.filePath("kvcfg_plexa.h")), "/* the Plexa header */\n");
        EXPECT_TRUE(read(output, "kvcfg_notices.h").contains("#error \"broken (dev0)\""));
        // For the name "all" this call would stand inside init_kvcfg_all() itself and make it call
        // itself without end.
        EXPECT_FALSE(read(output, "kvcfg.c").contains("\tinit_kvcfg_all();"));
        EXPECT_TRUE(read(output, "kvcfg.c").contains("\tinit_kvcfg_timers();"));
        if (!c.takenBy) {
            EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
            EXPECT_TRUE(read(output, "kvcfg.c").contains("\tinit_kvcfg_connectivity();"));
            continue;
        }
        EXPECT_TRUE(result.isFailure());
        // One marker can occur several times: %1 is filled with the file name in all three places,
        // %2 with the holder of the name.
        EXPECT_EQ(result.message(),
                  QStringLiteral("Code generation errors:\n\t- Unable to generate kvcfg_%1.c and kvcfg_%1.h: the file "
                                 "name \"%1\" of the profile \"Taken\" is taken by %2\n")
                      .arg(QString::fromLatin1(c.fileName), QString::fromUtf8(c.takenBy)));
        // Only the notices header itself is included under its name.
        EXPECT_EQ(read(output, "kvcfg.h").count(QStringLiteral("kvcfg_%1.h").arg(c.fileName)),
                  QString::fromLatin1(c.fileName) == "notices" ? 1 : 0);
        // The sentinel is missing from the list, since a run with a failed group must not claim
        // fresh sources. The unrelated timers group is written all the same.
        EXPECT_EQ(filesIn(output), QStringList({ "kvcfg.c", "kvcfg.h", "kvcfg_notices.h", "kvcfg_plexa.c",
                                                 "kvcfg_plexa.h", "kvcfg_timers.c", "kvcfg_timers.h" }));
    }
}

// Two groups whose file names differ only in case would give two pairs one include guard (and one file where case
// is ignored): the later group fails, naming its profile and the pair it collides with; the earlier one is written.
TEST_F(KvCodeGenTest, AProfileFileNameDifferingOnlyInCaseFromAnotherFailsTheLaterGroup)
{
    // The priorities of 2 and 3 decide which group counts as the earlier one and keeps its files.
    KvHwBlockProfile lower = profile("zedo", 2);
    lower.displayName = "Touch";
    KvHwBlockProfile upper = profile("Zedo", 3);
    upper.displayName = "Touch copy";
    FakeDevice device("dev0", { lower, upper }, { { "zedo[0]", "A", {}, lower }, { "zedo[1]", "B", {}, upper } });

    const auto result = KvCodeGen({ &device }, {}, out()).generate({}, {});
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.message(),
              QStringLiteral("Code generation errors:\n\t- Unable to generate kvcfg_Zedo.c and kvcfg_Zedo.h: the file "
                             "name \"Zedo\" of the profile \"Touch copy\" is taken by the pair kvcfg_zedo.c and "
                             "kvcfg_zedo.h of the profile \"Touch\"\n"));
    EXPECT_EQ(filesIn(out()), QStringList({ "kvcfg.c", "kvcfg.h", "kvcfg_notices.h", "kvcfg_zedo.c", "kvcfg_zedo.h" }));
    EXPECT_TRUE(read(out(), "kvcfg.c").contains("\tinit_kvcfg_zedo();"));
    EXPECT_FALSE(read(out(), "kvcfg.c").contains("init_kvcfg_Zedo"));
}

} // namespace

namespace {

// A device whose personalities cannot be evaluated: asking for them throws, as a template's evaluation fault does.
class UnevaluableDevice : public FakeDevice
{
public:
    using FakeDevice::FakeDevice;
    // Only the personalities fail; profiles and contributors still come from FakeDevice. The
    // routing group can therefore be generated while the timers group cannot.
    std::vector<KvCodeGenPersonality> personalities() override
    {
        throw std::runtime_error("Undefined identifier \"NoSuchParameter\"");
    }
};

// One group that cannot be generated is a failed step of its own: the other groups, the notices header and the
// wrapper pair are written, the group's earlier pair stays as it was, and no sentinel claims fresh sources.
TEST_F(KvCodeGenTest, AGroupThatFailsToEvaluateIsAFailedStepAndTheSentinelClaimsNothing)
{
    const KvHwBlockProfile timers = profile("timers", 2);
    const KvHwBlockProfile routingProfile = profile("routing", 1, 1, "Routing configuration.");
    KvDesignRoutingData routes;
    routes["dev0"];
    FakeDevice good("dev0", { timers, routingProfile }, { { "tcpwm[0]", "A", {}, timers } });
    ASSERT_TRUE(KvCodeGen({ &good }, {}, out()).generate(routes, {}).isSuccess());
    const QByteArray timersSource = orvia::test::readFile(out().filePath("kvcfg_timers.c"));
    const QByteArray timersHeader = orvia::test::readFile(out().filePath("kvcfg_timers.h"));
    // These two files are deleted so that finding them again proves the failing run wrote them.
    // The timers pair is left in place, to be compared with the bytes saved above.
    QFile::remove(out().filePath("kvcfg_routing.h"));
    QFile::remove(out().filePath("kvcfg.c"));

    UnevaluableDevice failing("dev0", { timers, routingProfile }, { { "tcpwm[0]", "A", {}, timers } });
    KvDesignNotice warning;
    warning.severity = 1;
    warning.message = "late";
    warning.ownerPathDisplay = "dev0";
    // Declared outside the macro so that the result can be examined afterwards; the value given
    // here is replaced by the run.
    KvResultOrError<std::vector<QFileInfo>> result = KvError::success();
    EXPECT_NO_THROW(result = KvCodeGen({ &failing }, {}, out()).generate(routes, { warning }));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.message(),
              QStringLiteral("Code generation errors:\n\t- Unable to generate kvcfg_timers.c and "
                             "kvcfg_timers.h: Undefined identifier \"NoSuchParameter\"\n"));
    EXPECT_EQ(filesIn(out()),
              QStringList({ "kvcfg.c", "kvcfg.h", "kvcfg_notices.h", "kvcfg_routing.c", "kvcfg_routing.h",
                            "kvcfg_timers.c", "kvcfg_timers.h" }));
    EXPECT_TRUE(read(out(), "kvcfg_notices.h").contains("#warning \"late (dev0)\""));
    EXPECT_EQ(orvia::test::readFile(out().filePath("kvcfg_timers.c")), timersSource);
    EXPECT_EQ(orvia::test::readFile(out().filePath("kvcfg_timers.h")), timersHeader);
    // The wrapper pair holds what this run wrote, not the pair that failed.
    EXPECT_TRUE(read(out(), "kvcfg.h").contains("#include \"kvcfg_routing.h\""));
    EXPECT_FALSE(read(out(), "kvcfg.h").contains("kvcfg_timers.h"));
    EXPECT_TRUE(read(out(), "kvcfg.c").contains("init_kvcfg_routing();"));
    EXPECT_FALSE(read(out(), "kvcfg.c").contains("init_kvcfg_timers"));

    // The failed run left no sentinel, and the next successful one has to bring it back.
    ASSERT_TRUE(KvCodeGen({ &good }, {}, out()).generate(routes, {}).isSuccess());
    EXPECT_TRUE(QFileInfo::exists(out().filePath("kvcfg.timestamp")));
}

// The second file of a pair cannot be written: the first keeps the text of the earlier run, the failure names the
// file that could not be written with the system's reason.
TEST_F(KvCodeGenTest, APairWhoseSecondFileFailsKeepsItsFirstFile)
{
    const struct
    {
        const char *first;
        const char *second;
    } pairs[] = {
        { "kvcfg_routing.h", "kvcfg_routing.c" }, // the connectivity pair writes its header first
        { "kvcfg_timers.c", "kvcfg_timers.h" }, // a personality pair its source first
    };
    KvDesignRoutingData routes;
    routes["dev0"];
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.second);
        const QDir output(dir.filePath(pair.second));
        // The description ends up in the generated text, so passing another one changes both files
        // of a pair. With the same text the first file would keep its content anyway and the test
        // would prove nothing.
        const auto run = [&](const QString &description) {
            const KvHwBlockProfile timers = profile("timers", 2, 0, description);
            FakeDevice device("dev0", { timers, profile("routing", 1, 1, description) },
                              { { "tcpwm[0]", "A", {}, timers } });
            return KvCodeGen({ &device }, {}, output).generate(routes, {});
        };
        ASSERT_TRUE(run("First description.").isSuccess());
        const QByteArray first = orvia::test::readFile(output.filePath(pair.first));
        ASSERT_TRUE(QFile::remove(output.filePath(pair.second)));
        // A folder under the second file's name makes writing that file fail, while the first file
        // of the pair could still be written.
        ASSERT_TRUE(output.mkdir(pair.second));

        const auto result = run("Second description.");
        ASSERT_TRUE(result.isFailure());
        // The message is checked only up to the colon, because the reason after it comes from the
        // system.
        EXPECT_TRUE(result.message().contains(
            QStringLiteral("Unable to write %1: ").arg(QDir::toNativeSeparators(output.filePath(pair.second)))))
            << result.message().toStdString();
        EXPECT_EQ(orvia::test::readFile(output.filePath(pair.first)), first);
        EXPECT_FALSE(QFileInfo::exists(output.filePath("kvcfg.timestamp")));
    }
}

// A profile whose file name cannot name an init function fails its own group, naming the profile; nothing calls
// an init function that is not a C identifier.
TEST_F(KvCodeGenTest, AProfileFileNameThatIsNoCIdentifierFailsItsGroup)
{
    // The hyphen is fine in a file name but not in init_kvcfg_gpio-pins, which C would read as a
    // subtraction.
    KvHwBlockProfile pins = profile("gpio-pins", 2);
    pins.displayName = "GPIO pins";
    const KvHwBlockProfile timers = profile("timers", 3);
    FakeDevice device("dev0", { pins, timers }, { { "ioss[0]", "P", {}, pins }, { "tcpwm[0]", "A", {}, timers } });
    const auto result = KvCodeGen({ &device }, {}, out()).generate({}, {});
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(
        result.message(),
        QStringLiteral("Code generation errors:\n\t- Unable to generate kvcfg_gpio-pins.c and kvcfg_gpio-pins.h: "
                       "the file name \"gpio-pins\" of the profile \"GPIO pins\" does not make a C identifier\n"));
    EXPECT_EQ(filesIn(out()),
              QStringList({ "kvcfg.c", "kvcfg.h", "kvcfg_notices.h", "kvcfg_timers.c", "kvcfg_timers.h" }));
    EXPECT_FALSE(read(out(), "kvcfg.c").contains("gpio"));
}

// A full disk: the run fails naming the file and the reason, and every generated file keeps its old content.
TEST_F(KvCodeGenTest, AFullDiskKeepsEveryOldFile)
{
    // The folder must exist before the small file system can be mounted on it.
    ASSERT_TRUE(QDir().mkpath(out().path()));
    orvia::test::KvSmallTmpfs disk(out().path(), 64);
    if (!disk.mounted())
        GTEST_SKIP() << "no small tmpfs can be mounted here";
    const KvHwBlockProfile timers = profile("timers", 2);
    FakeDevice device("dev0", { timers }, { { "tcpwm[0]", "A", {}, timers } });
    KvCodeGen codeGen({ &device }, {}, out());
    ASSERT_TRUE(codeGen.generate({}, {}).isSuccess());
    std::map<QString, QByteArray> before;
    for (const QString &name : filesIn(out()))
        before[name] = orvia::test::readFile(out().filePath(name));

    // Uses up the space that is left. The new notice then changes kvcfg_notices.h, so the next run
    // has something to write and fails on it.
    disk.fill("filler");
    KvDesignNotice error;
    error.message = "changed";
    error.ownerPathDisplay = "dev0";
    const auto result = codeGen.generate({}, { error });
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(result.message().contains(
        QStringLiteral("Unable to write %1: ").arg(QDir::toNativeSeparators(out().filePath("kvcfg_notices.h")))))
        << result.message().toStdString();
    EXPECT_TRUE(result.message().contains("No space left on device")) << result.message().toStdString();
    for (const auto &[name, content] : before) {
        // The sentinel is the one file that must go, as the sources no longer match the design;
        // the other files have to be byte for byte what they were.
        if (name == "kvcfg.timestamp")
            EXPECT_FALSE(QFileInfo::exists(out().filePath(name)));
        else
            EXPECT_EQ(orvia::test::readFile(out().filePath(name)), content) << name.toStdString();
    }

    // Freeing the space is enough to recover: the same generator object succeeds without a
    // reset().
    ASSERT_TRUE(QFile::remove(out().filePath("filler")));
    ASSERT_TRUE(codeGen.generate({}, { error }).isSuccess());
    EXPECT_TRUE(read(out(), "kvcfg_notices.h").contains("changed"));
    // The sentinel's content is the same as after the first run although the notices differ, so a
    // build has to go by the file's time, not by its bytes.
    EXPECT_EQ(orvia::test::readFile(out().filePath("kvcfg.timestamp")), before["kvcfg.timestamp"]);
}

} // namespace
