/*
 * Builds backend servers over the example device library and drives them through their service
 * calls, then checks separately the reader that lists a design's part numbers ahead of opening it.
 * A test gets its server from createBackendAdapter, mostly through adapterForChosenLibrary, and
 * works on a copy of an example design in a temporary folder wherever it opens or saves one. The
 * service calls hand their answer back through their first argument. Tests that open or prepare an
 * example design first create a KvBackendKitScope, which changes a process-wide environment
 * variable and puts it back when the test ends, after the servers made under it are gone.
 */
#include "toolkit/design/KvBackendAdapter.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/design/KvBackendTestSupport.h"
#include "toolkit/design/KvConfiguratorBackendImpl.h"
#include "toolkit/design/KvDeviceChipPrefetch.h"
#include "toolkit/projmgmt/KvDesignFileLimits.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryFinderChainBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace rpc = orvia::config::ipc;
using orvia::config_toolkit::IKvBackendServer;
using orvia::config_toolkit::createBackendAdapter;

// The library is given as its XML file but the tools as a folder. KV_SOURCE_DIR has to expand to a
// string literal, because it is joined to the rest of the path at compile time.
const QString adapterExampleLibrary = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/devicesupport.xml");
const QString adapterExampleTools = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/tools");

// The adapter over the example library, made ready for the design at the path when one is given.
std::unique_ptr<IKvBackendServer> adapterForChosenLibrary(const QString &designToPrepare = QString())
{
    orvia::config_toolkit::projmgmt::KvDeviceSupportLibraryOpenNewFinderChain chain(adapterExampleLibrary, 2);
    auto server = createBackendAdapter(chain, adapterExampleTools, false, designToPrepare);
    EXPECT_TRUE(server.isSuccess()) << server.message().toStdString();
    // A failed build is recorded by the EXPECT above but does not stop the test, so the caller has
    // to check for null before using the server.
    return server.isSuccess() ? std::move(server.value()) : nullptr;
}

std::string adapterUtf8(const QString &text)
{
    return text.toStdString();
}

TEST(KvBackendAdapter, LibraryOnlyADesignNamesRunsNoProgramUntilConfirmed)
{
    // Declared before the server so that it is destroyed after it; the kit variable stays set for
    // the server's whole life.
    orvia::test::KvBackendKitScope kits;
    orvia::config_toolkit::projmgmt::KvDeviceSupportLibraryOpenExistingFinderChain chain(
        QString(), QString(), QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.orvia"));
    auto server = createBackendAdapter(chain, adapterExampleTools, false);
    ASSERT_TRUE(server.isSuccess()) << server.message().toStdString();
    EXPECT_EQ(server.value()->librarySource(), 1);
    // A library found through the design itself starts with programs forbidden, and the permission
    // changes on this server only through the explicit call below.
    EXPECT_FALSE(server.value()->toolProgramsAllowed());
    server.value()->allowToolPrograms();
    EXPECT_TRUE(server.value()->toolProgramsAllowed());

    // The contrast: a library named by its own path may run programs from the start, with no
    // confirming call.
    const auto chosen = adapterForChosenLibrary();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->toolProgramsAllowed());
    EXPECT_EQ(chosen->libraryPath(), adapterExampleLibrary);
}

TEST(KvBackendAdapter, MissingLibraryIsTheFindersError)
{
    orvia::config_toolkit::projmgmt::KvDeviceSupportLibraryOpenNewFinderChain chain(
        QStringLiteral("/nonexistent/devicesupport.xml"), 2);
    // The failure comes back as a result with a text, so a caller has to test the result before
    // asking for its value.
    const auto server = createBackendAdapter(chain, adapterExampleTools, false);
    EXPECT_TRUE(server.isFailure());
    EXPECT_FALSE(server.message().isEmpty());
}

// The example design through the whole service: open, read, save unchanged, save as, close.
TEST(KvBackendAdapter, ExampleDesignOpensSavesAndCloses)
{
    orvia::test::KvBackendKitScope kits;
    QTemporaryDir folder;
    const QString design = folder.filePath(QStringLiteral("touch.orvia"));
    // The test saves over this file, so it works on a copy. QFile::copy carries the source's
    // permissions along, and the next line makes the copy writable even when the source is
    // read-only.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.orvia"), design));
    QFile(design).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Taken before the open, to be compared byte for byte after the unchanged save.
    const QByteArray original = orvia::test::readFile(design);
    const auto server = adapterForChosenLibrary();
    ASSERT_TRUE(server);
    rpc::ConfiguratorBackendIf &backend = *server->backend();

    rpc::KvErr opened;
    backend.openDesign(opened, adapterUtf8(design));
    ASSERT_TRUE(opened.success) << opened.message;
    // Computed while the design exists, since canonicalFilePath gives an empty string for a
    // missing file. The canonical form also matters where the temporary folder is reached through
    // a symbolic link.
    const QString lock = QFileInfo(design).canonicalFilePath() + QStringLiteral(".lock");
    EXPECT_TRUE(QFileInfo::exists(lock));

    std::vector<rpc::KvDcDevice> devices;
    backend.getDesignDevices(devices);
    // Stops here on a wrong count, because the next lines index the first element.
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, "TVK52A-32QFN[0]");
    EXPECT_EQ(devices[0].mpn, "TVK52A-32QFN");
    EXPECT_EQ(devices[0].displayName, "");

    std::set<std::string> used;
    backend.getUsedLocations(used, devices[0].id);
    EXPECT_EQ(used.count("zedo[0].zedo[0]"), 1u);
    std::vector<rpc::KvLocationInfo> locations;
    backend.getLocations(locations, devices[0].id);
    EXPECT_FALSE(locations.empty());

    // A device the design does not hold is answered, not thrown.
    rpc::KvPersonalityResult unknown;
    // The location is one the design uses, so the unknown device is the one thing wrong with the
    // request.
    backend.getPersonality(unknown, "zedo[0].zedo[0]", "NOPE[0]");
    EXPECT_FALSE(unknown.error.success);

    rpc::KvErr saved;
    backend.saveDesign(saved, adapterUtf8(design));
    EXPECT_TRUE(saved.success) << saved.message;
    // Saving with nothing changed has to leave the file's bytes as they were, formatting included.
    EXPECT_EQ(orvia::test::readFile(design), original);

    const QString moved = folder.filePath(QStringLiteral("moved/touch2.orvia"));
    // The target's folder is made beforehand, so the save as is not asked to create it.
    QDir().mkpath(QFileInfo(moved).absolutePath());
    rpc::KvErr savedAs;
    backend.saveDesign(savedAs, adapterUtf8(moved));
    EXPECT_TRUE(savedAs.success) << savedAs.message;
    EXPECT_TRUE(QFileInfo::exists(moved));
    // Save as moves the lock along with the design: the old file's lock is gone while the design
    // is still open under its new path.
    EXPECT_FALSE(QFileInfo::exists(lock));
    std::string generated;
    backend.getGeneratedFilePath(generated, "kvcfg_x", "");
    // The generated folder follows the design to its new place. The empty last argument leaves
    // nothing after the dot, so the name ends in "kvcfg_x.".
    EXPECT_TRUE(QString::fromStdString(generated).endsWith(QStringLiteral("moved/GeneratedSource/kvcfg_x.")))
        << generated;

    rpc::KvErr closed;
    backend.closeDesign(closed);
    EXPECT_TRUE(closed.success);
    // The new file's lock goes with the close.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(moved).canonicalFilePath() + QStringLiteral(".lock")));
}

} // namespace

namespace {

// What opening and generating a design gives: its devices, its notices, the generation's answer and the files it
// wrote by name (the sentinel's time aside).
struct DesignRun
{
    QStringList devices;
    QStringList notices;
    // The message of the generation's answer, kept as text so that two runs can be compared.
    QString generated;
    // Sorted by name, so the key lists of two runs compare equal whatever order the files were
    // written in.
    QMap<QString, QByteArray> files;
};

DesignRun openAndGenerate(const QString &example, const QString &folder, bool prepared)
{
    DesignRun run;
    // Each run has its own folder but the same file name in it, so a plain and a prepared run see
    // alike designs and share no output.
    const QString design = folder + QStringLiteral("/design.orvia");
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(QFile::copy(QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + example, design));
    QFile(design).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const auto server = adapterForChosenLibrary(prepared ? design : QString());
    // Gives back an empty run; the caller's check that the plain run has devices then fails too,
    // instead of two empty runs passing as equal.
    if (!server)
        return run;
    rpc::ConfiguratorBackendIf &backend = *server->backend();
    rpc::KvErr result;
    backend.openDesign(result, adapterUtf8(design));
    EXPECT_TRUE(result.success) << result.message;
    if (prepared)
        server->prepareCodeGeneration();
    std::vector<rpc::KvDcDevice> devices;
    backend.getDesignDevices(devices);
    for (const rpc::KvDcDevice &device : devices)
        run.devices << QString::fromStdString(device.id);
    std::vector<rpc::KvNotice> notices;
    backend.getAllNotices(notices);
    for (const rpc::KvNotice &notice : notices)
        run.notices << QString::fromStdString(notice.message);
    // The output folder lies inside the run's own folder. The same result object is reused, so the
    // message kept below is that of generateCode and not of this call.
    backend.setCodeGenOverride(result, adapterUtf8(folder + QStringLiteral("/out")));
    backend.generateCode(result, false);
    run.generated = QString::fromStdString(result.message);
    backend.closeDesign(result);
    for (const QFileInfo &file : QDir(folder + QStringLiteral("/out")).entryInfoList(QDir::Files)) {
        // The sentinel holds a time, which would differ between two otherwise equal runs.
        if (file.fileName() != QStringLiteral("kvcfg.timestamp"))
            run.files.insert(file.fileName(), orvia::test::readFile(file.filePath()));
    }
    return run;
}

} // namespace

// A server made ready for a design (its devices' chips built ahead) and for code generation opens and generates
// every example design as one that was not: the same devices, notices, answer and files. A server made ready and
// taken apart at once waits for what it started.
TEST(KvBackendAdapter, ServerMadeReadyAheadOpensAndGeneratesTheSame)
{
    orvia::test::KvBackendKitScope kits;
    QTemporaryDir folder;
    for (const char *example : { "touch-board.orvia", "two-devices.orvia", "same-part-twice.orvia",
                                 "two-touch-devices.orvia", "triggers-dsi.orvia" }) {
        SCOPED_TRACE(example);
        const QString name = QString::fromLatin1(example);
        const DesignRun plain = openAndGenerate(name, folder.filePath(name + QStringLiteral("/plain")), false);
        const DesignRun ready = openAndGenerate(name, folder.filePath(name + QStringLiteral("/ready")), true);
        // Guards the comparisons below, which two empty runs would also pass.
        EXPECT_FALSE(plain.devices.isEmpty());
        EXPECT_EQ(ready.devices, plain.devices);
        EXPECT_EQ(ready.notices, plain.notices);
        EXPECT_EQ(ready.generated, plain.generated);
        // Names are compared first, because value() gives an empty array for a missing file and
        // would hide one that is absent from one side and empty on the other.
        EXPECT_EQ(ready.files.keys(), plain.files.keys());
        for (const QString &file : plain.files.keys())
            EXPECT_EQ(ready.files.value(file), plain.files.value(file)) << file.toStdString();
    }
    // Each round destroys its server at the end of the loop body with no design opened in between;
    // repeating it lets the destruction meet the started work at different stages.
    for (int i = 0; i < 3; ++i) {
        const auto server
            = adapterForChosenLibrary(QStringLiteral(KV_SOURCE_DIR "/examples/designs/two-devices.orvia"));
        ASSERT_TRUE(server);
        server->prepareCodeGeneration();
    }
}

// The part numbers a design names are read ahead of the design itself, in their order; a file that cannot be read,
// is not a design or declares entities (which the design's reader refuses) names none.
TEST(KvDeviceChipPrefetch, DesignDeviceMpnsAreTheDesignsOwnInTheirOrder)
{
    using orvia::config_toolkit::config_hw::KvDeviceChipPrefetch;
    QTemporaryDir folder;
    // Returns the path it wrote, so a case can create its file and name it in one expression.
    const auto write = [&folder](const char *name, const QByteArray &text) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        orvia::test::writeFile(path, text);
        return path;
    };
    const struct
    {
        QString path;
        // In two.orvia the device nested in a block is not counted, leaving A-1 and B-2. In
        // cut.orvia C-3 was read before the text broke off and is kept. The last two cases are a
        // path with no file and a folder.
        std::vector<QString> mpns;
    } cases[] = {
        { QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch-board.orvia"), { QStringLiteral("TVK52A-32QFN") } },
        { write("two.orvia",
                "<Design version=\"12\"><ToolInfo version=\"1\"/><Devices><Device mpn=\"A-1\"><BlockConfig>"
                "<Block location=\"x[0]\"><Device mpn=\"inner\"/></Block></BlockConfig></Device>"
                "<Device mpn=\"B-2\"/></Devices><Netlist/></Design>"),
          { QStringLiteral("A-1"), QStringLiteral("B-2") } },
        { write("none.orvia", "<Design version=\"12\"><Devices/></Design>"), {} },
        { write("garbage.orvia", "this is not XML <<<"), {} },
        { write("cut.orvia", "<Design><Devices><Device mpn=\"C-3\"><Block"), { QStringLiteral("C-3") } },
        { write("entities.orvia",
                "<?xml version=\"1.0\"?><!DOCTYPE Design [<!ENTITY e \"D-4\">]>"
                "<Design><Devices><Device mpn=\"&e;\"/></Devices></Design>"),
          {} },
        { folder.filePath(QStringLiteral("missing.orvia")), {} },
        { folder.path(), {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(KvDeviceChipPrefetch::designDeviceMpns(c.path), c.mpns);
    }
    // No more elements or devices are read than the design's reader takes.
    const orvia::config_toolkit::projmgmt::KvDesignFileLimits &limits
        = orvia::config_toolkit::projmgmt::KvDesignFileLimits::current();
    // The filler elements alone use up maxElements, and the root element comes on top, so the
    // device after them lies beyond the limit and is not reported.
    const QByteArray crowded = "<Design>" + QByteArray("<a/>").repeated(int(limits.maxElements))
        + "<Devices><Device mpn=\"late\"/></Devices></Design>";
    EXPECT_TRUE(KvDeviceChipPrefetch::designDeviceMpns(write("crowded.orvia", crowded)).empty());
    QByteArray many = "<Design><Devices>";
    // The count has to be at least maxDevices, or the list would never reach the limit that is
    // checked below.
    for (int i = 0; i < 300; ++i)
        many += "<Device mpn=\"M-" + QByteArray::number(i) + "\"/>";
    const auto mpns = KvDeviceChipPrefetch::designDeviceMpns(write("many.orvia", many + "</Devices></Design>"));
    // Stops on a wrong size, an empty list included, before back() is called.
    ASSERT_EQ(qint64(mpns.size()), limits.maxDevices);
    // Numbering starts at M-0, so a limit of 4 would end the list at M-3: the first devices are
    // kept and the later ones dropped.
    EXPECT_EQ(mpns.back(), QStringLiteral("M-%1").arg(mpns.size() - 1));
}
