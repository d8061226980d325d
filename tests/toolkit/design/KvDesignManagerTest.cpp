/*
 * Exercises KvDesignManager and its factory with GoogleTest, on designs opened from a temporary
 * library folder. Most tests build a manager from device text, act on it, then look at three
 * places: the manager's answers, the shared environment (above all its output folder) and the
 * files on disk. The manager receives a raw pointer to that environment, so the library that holds
 * it has to outlive the manager. Rebuilds are observed by comparing the addresses of parts before
 * and after. The code generation tests add a stub program on the search path and an edited
 * template, so that tool launches leave a log to count.
 */
#include "toolkit/design/KvDesignManager.h"

#include "tests/toolkit/design/KvDesignManagerTestSupport.h"
#include "toolkit/design/IKvLockedResourcesManager.h"
#include "toolkit/design/KvDesignDeviceContext.h"
#include "toolkit/design/KvDesignDeviceValidator.h"
#include "toolkit/design/KvDesignManagerFactory.h"
#include "toolkit/design/KvDesignValidator.h"
#include "toolkit/design/KvPreplacedFitter.h"
#include "toolkit/expressions/KvExprItem.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/personalities/KvExprContextPersonalityGloballyExposedMembers.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;
using orvia::test::KvManagerLibrary;
using orvia::test::managerDesignText;
using orvia::test::managerDevice;
using orvia::test::managerExampleDesign;

namespace {

// GoogleTest constructs a new fixture object for each test and destroys it after the test body.
// Managers are locals of the body, so they are gone before the library whose environment they
// point to.
class DesignManagerTest : public ::testing::Test
{
protected:
    std::unique_ptr<KvDesignManager> makeManager(const QByteArray &devices)
    {
        // The fixed name matters: tests later reach the same file through
        // library.folder.filePath("design.orvia").
        return std::make_unique<KvDesignManager>(library.openText("design.orvia", managerDesignText(devices)),
                                                 &library.environment);
    }

    std::unique_ptr<KvDesignManager> makeManagerOf(const QString &example)
    {
        return std::make_unique<KvDesignManager>(library.openCopy(example), &library.environment);
    }

    KvManagerLibrary library;
};

// With "TVK52B-24QFN" and "tcpwm[0].cnt[0]" the text is the line [Device=TVK52B-24QFN], the line
// [Blocks] and the line tcpwm[0].cnt[0]. The two-argument form of arg() fills both places in one
// pass, so a percent sign in the first value is not taken for a place marker.
QString managerReservationList(const QString &deviceSection, const QString &block)
{
    return QStringLiteral("[Device=%1]\n[Blocks]\n%2\n").arg(deviceSection, block);
}

fitter::fitlib::KvFitChipLocation managerLocation(const char *text)
{
    return fitter::fitlib::KvFitChipLocation(QString::fromUtf8(text));
}

} // namespace

TEST_F(DesignManagerTest, DeviceIdsAndDisplayNames)
{
    // An id is the part name plus an index that counts within that part, not within the design: B,
    // A, B gives B[0], A[0], B[1]. The display name is empty for a lone device, the bare part name
    // when the part occurs once among several devices, and carries the index in parentheses when
    // the part repeats.
    const struct
    {
        QByteArray devices;
        QStringList ids;
        QStringList names;
    } cases[] = {
        { managerDevice("TVK52B-24QFN"), { "TVK52B-24QFN[0]" }, { "" } },
        { managerDevice("TVK52A-32QFN") + managerDevice("TVK52B-24QFN"),
          { "TVK52A-32QFN[0]", "TVK52B-24QFN[0]" },
          { "TVK52A-32QFN", "TVK52B-24QFN" } },
        { managerDevice("TVK52B-24QFN") + managerDevice("TVK52B-24QFN"),
          { "TVK52B-24QFN[0]", "TVK52B-24QFN[1]" },
          { "TVK52B-24QFN (0)", "TVK52B-24QFN (1)" } },
        { managerDevice("TVK52B-24QFN") + managerDevice("TVK52A-32QFN") + managerDevice("TVK52B-24QFN"),
          { "TVK52B-24QFN[0]", "TVK52A-32QFN[0]", "TVK52B-24QFN[1]" },
          { "TVK52B-24QFN (0)", "TVK52A-32QFN", "TVK52B-24QFN (1)" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ids.join(' ').toStdString());
        auto manager = makeManager(c.devices);
        EXPECT_EQ(manager->getDeviceIds(), c.ids);
        QStringList names;
        for (const QString &id : c.ids) {
            names << manager->getDeviceDisplayName(id);
            // Cutting the id at its bracket must give back the part name: "TVK52B-24QFN[1]"
            // becomes "TVK52B-24QFN".
            EXPECT_EQ(manager->getDevice(id)->name, id.left(id.indexOf('[')));
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(DesignManagerTest, ExampleWithOnePartTwice)
{
    auto file = library.openCopy(managerExampleDesign("same-part-twice.orvia"));
    ASSERT_TRUE(file);
    // Validation has to come before the manager is built, because the file is moved into the
    // manager and the local pointer is then empty.
    const KvError valid = file->validate();
    EXPECT_TRUE(valid.isSuccess()) << valid.message().toStdString();
    auto manager = std::make_unique<KvDesignManager>(std::move(file), &library.environment);
    EXPECT_EQ(manager->getDeviceIds(), QStringList({ "TVK52B-24QFN[0]", "TVK52B-24QFN[1]" }));
    EXPECT_EQ(manager->getDeviceDisplayName("TVK52B-24QFN[1]"), "TVK52B-24QFN (1)");
    // Each device keeps its own stored configuration.
    EXPECT_EQ(manager->deviceContext("TVK52B-24QFN[0]").evaluator->aliases("ioss[0].port[0].pin[3]"),
              QStringList({ "wake_first" }));
    EXPECT_EQ(manager->deviceContext("TVK52B-24QFN[1]").evaluator->aliases("ioss[0].port[0].pin[3]"),
              QStringList({ "wake_second" }));
}

TEST_F(DesignManagerTest, UnknownDeviceIdThrows)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    try {
        // With one device the sole index is 0, so [1] is the nearest id that does not exist.
        manager->getDeviceDisplayName("TVK52B-24QFN[1]");
        FAIL() << "no exception";
    } catch (const std::out_of_range &error) {
        // The exact wording is pinned, so a change of container or of message shows up here.
        EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key");
    }
}

TEST_F(DesignManagerTest, UnsupportedDeviceGivesNoManager)
{
    auto file
        = library.openText("design.orvia", managerDesignText(managerDevice("TVK52B-24QFN") + managerDevice("NOPE-1")));
    ASSERT_TRUE(file);
    KvDesignManagerFactory factory(&library.environment);
    try {
        factory.createDesignManager(std::move(file));
        FAIL() << "no exception";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Device 'NOPE-1' is not supported");
    }
    // The factory has taken ownership of the file even though it threw, so a caller cannot try
    // again with the same pointer.
    EXPECT_FALSE(file);
}

// A part of the library that needs a kit nobody enabled says which kit and how to enable it; a part that is
// supported in spite of its kit, or that the library lacks, keeps the plain text.
TEST_F(DesignManagerTest, UnsupportedPartNamesTheKitItNeeds)
{
    // The first two rows expect the long message because the needed kit is absent from the enabled
    // list, whether that list is empty or names a different kit. The last row enables it in lower
    // case, which shows that kit names are matched without regard to case; the part is still
    // unsupported, so the plain text is expected.
    const struct
    {
        const char *name;
        QStringList kits;
        const char *message;
    } cases[] = {
        { "kit not enabled", {}, "Device 'TVK52G-25BGA' is not supported. The part belongs to the kit 'TVK5-EVK', "
                                 "which is not enabled: set the environment variable KV_SUPPORTED_KITS to TVK5-EVK "
                                 "(several kits separated by commas) and run again." },
        { "another kit enabled", { "TVK5-MOD-KIT" }, "Device 'TVK52G-25BGA' is not supported. The part belongs to the "
                                                     "kit 'TVK5-EVK', which is not enabled: set the environment "
                                                     "variable KV_SUPPORTED_KITS to TVK5-EVK (several kits separated "
                                                     "by commas) and run again." },
        { "kit enabled", { "tvk5-evk" }, "Device 'TVK52G-25BGA' is not supported" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        library.registry.kits = c.kits;
        // Makes the part unsupported whichever kits are set. Erasing a key that is already gone
        // does nothing, so the loop can repeat it.
        library.registry.supportedDevices.erase("TVK52G-25BGA");
        auto file = library.openText("design.orvia", managerDesignText(managerDevice("TVK52G-25BGA")));
        ASSERT_TRUE(file);
        KvDesignManagerFactory factory(&library.environment);
        try {
            factory.createDesignManager(std::move(file));
            // Unlike FAIL, this does not leave the test function, so the remaining rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromUtf8(c.message));
        }
    }
}

TEST_F(DesignManagerTest, UnchangedSaveWritesNothing)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    const QString path = library.folder.filePath("design.orvia");
    const QByteArray before = orvia::test::readFile(path);
    // Removing the file turns any write into something visible. Comparing the contents instead
    // would miss a save that rewrote the same bytes.
    QFile::remove(path);
    EXPECT_FALSE(manager->isModified());
    EXPECT_TRUE(manager->save().isSuccess());
    EXPECT_FALSE(QFileInfo::exists(path));

    // Puts the design back before the second half, where a real change has to reach the disk.
    orvia::test::writeFile(path, before);
    const QString hint = library.folder.filePath("lib/devicesupport.xml");
    // The result is true when the stored hint changed; setting an equivalent path gives false, as
    // HintPathSetTwiceChangesNothing shows.
    EXPECT_TRUE(manager->setDeviceLibraryHintPath(hint).value());
    EXPECT_TRUE(manager->isModified());
    EXPECT_TRUE(manager->save().isSuccess());
    // The path went in absolute but is written relative to the design's folder.
    EXPECT_TRUE(orvia::test::readFile(path).contains("device_library_hint_path=\"lib/devicesupport.xml\""));
    EXPECT_FALSE(manager->isModified());
}

TEST_F(DesignManagerTest, HintPathSetTwiceChangesNothing)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    EXPECT_TRUE(manager->getDeviceLibraryHintPath().isEmpty());
    // The folder has to exist, since canonicalPath() returns an empty string for a path that does
    // not, and the last check compares against it.
    QDir(library.folder.path()).mkpath("lib");
    EXPECT_TRUE(manager->setDeviceLibraryHintPath(library.folder.filePath("lib")).value());
    ASSERT_TRUE(manager->save().isSuccess());
    // Another spelling of the same folder relativises to the same text.
    EXPECT_FALSE(manager->setDeviceLibraryHintPath(library.folder.filePath("lib/../lib")).value());
    EXPECT_FALSE(manager->isModified());
    // The getter gives back an absolute path, although the stored text is relative.
    EXPECT_EQ(manager->getDeviceLibraryHintPath(), QDir(library.folder.filePath("lib")).canonicalPath());
}

// A library path that the design file cannot hold is refused where it is given: the hint stays, and saves go on.
TEST_F(DesignManagerTest, HintPathThatXmlCannotHoldIsRefused)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    // U+0001 is a control character that XML 1.0 does not allow. The slash after it ends the hex
    // escape; a hex digit in that place would be read as part of the character.
    const auto stored = manager->setDeviceLibraryHintPath(library.folder.filePath("lib\x01/devicesupport.xml"));
    ASSERT_TRUE(stored.isFailure());
    EXPECT_TRUE(stored.message().startsWith("The device library hint path was not stored: "))
        << stored.message().toStdString();
    // The refusal leaves no trace: the hint is still empty, the design is not modified and saving
    // succeeds.
    EXPECT_TRUE(manager->getDeviceLibraryHintPath().isEmpty());
    EXPECT_FALSE(manager->isModified());
    EXPECT_TRUE(manager->save().isSuccess());
}

TEST_F(DesignManagerTest, SaveAsMovesReservationsAndOutputFolder)
{
    // Both folders hold a list with the same file name but a different counter, so asking which
    // counter is locked tells which list is in force. The lists are written before the manager is
    // built and before saveAs, as no later call asks for them to be read again.
    orvia::test::writeFile(library.folder.filePath("kvreservedresources.list"),
                           managerReservationList("TVK52B-24QFN", "tcpwm[0].cnt[0]").toUtf8());
    QTemporaryDir elsewhere;
    orvia::test::writeFile(elsewhere.filePath("kvreservedresources.list"),
                           managerReservationList("TVK52B-24QFN", "tcpwm[0].cnt[1]").toUtf8());
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    const QString id = "TVK52B-24QFN[0]";
    // The output folder lives in the environment, not in the manager. Building a manager sets it
    // to GeneratedSource beside the design.
    EXPECT_EQ(library.environment.outputDir.absolutePath(),
              QDir(library.folder.path()).absoluteFilePath("GeneratedSource"));
    EXPECT_TRUE(manager->getLockedResourcesManager()->isLocked(id, managerLocation("tcpwm[0].cnt[0]")));

    const QFileInfo moved(elsewhere.filePath("moved.orvia"));
    ASSERT_TRUE(manager->saveAs(moved).isSuccess());
    EXPECT_TRUE(moved.exists());
    EXPECT_EQ(library.environment.outputDir.absolutePath(), QDir(elsewhere.path()).absoluteFilePath("GeneratedSource"));
    // The locked resources manager is fetched again instead of being kept from before saveAs,
    // because a rebuild replaces it and an old pointer would dangle.
    EXPECT_FALSE(manager->getLockedResourcesManager()->isLocked(id, managerLocation("tcpwm[0].cnt[0]")));
    EXPECT_TRUE(manager->getLockedResourcesManager()->isLocked(id, managerLocation("tcpwm[0].cnt[1]")));
}

TEST_F(DesignManagerTest, CodeGenOverrideMovesOutputFolderAndBack)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    const QString standard = QDir(library.folder.path()).absoluteFilePath("GeneratedSource");
    QTemporaryDir override;
    // These two pointers are kept for comparison alone. After the rebuild they must not be
    // dereferenced.
    IKvLockedResourcesManager *before = manager->getLockedResourcesManager();
    KvDesignDeviceContext *contextBefore = &manager->deviceContext("TVK52B-24QFN[0]");

    manager->setCodeGenOverride(QDir(override.path()));
    // The override is used as the output folder itself; GeneratedSource is not appended to it.
    EXPECT_EQ(library.environment.outputDir.absolutePath(), QDir(override.path()).absolutePath());
    // A rebuild makes every part anew.
    EXPECT_NE(manager->getLockedResourcesManager(), before);
    EXPECT_NE(&manager->deviceContext("TVK52B-24QFN[0]"), contextBefore);

    // An empty optional drops the override, and the folder beside the design comes back.
    manager->setCodeGenOverride(std::nullopt);
    EXPECT_EQ(library.environment.outputDir.absolutePath(), standard);
}

TEST_F(DesignManagerTest, FailedReloadKeepsThePreviousBuild)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN") + managerDevice("TVK52A-32QFN"));
    // Addresses and the output folder are noted while the first build is intact, so that the
    // checks after the failure can show that nothing was swapped, not even in part.
    IKvLockedResourcesManager *locked = manager->getLockedResourcesManager();
    KvDesignDeviceContext *context = &manager->deviceContext("TVK52B-24QFN[0]");
    auto *members = manager->getGloballyExposedMembersContext();
    const QString output = library.environment.outputDir.absolutePath();

    // The design was accepted with both parts. Withdrawing one now makes the rebuild inside
    // setCodeGenOverride throw, while the first build remains usable.
    library.registry.supportedDevices.erase("TVK52A-32QFN");
    QTemporaryDir override;
    try {
        manager->setCodeGenOverride(QDir(override.path()));
        FAIL() << "no exception";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Device 'TVK52A-32QFN' is not supported");
    }
    EXPECT_EQ(manager->getLockedResourcesManager(), locked);
    EXPECT_EQ(&manager->deviceContext("TVK52B-24QFN[0]"), context);
    EXPECT_EQ(manager->getGloballyExposedMembersContext(), members);
    // The new override must not leak into the environment when the rebuild fails.
    EXPECT_EQ(library.environment.outputDir.absolutePath(), output);
    EXPECT_EQ(manager->getDeviceIds(), QStringList({ "TVK52B-24QFN[0]", "TVK52A-32QFN[0]" }));
    // The model still works after the failure.
    EXPECT_FALSE(manager->isModified());
    // There is no result to check here; the call would throw or crash if the failed rebuild had
    // left the evaluators broken.
    manager->markAllEvalsDirty();
}

TEST_F(DesignManagerTest, SetDevicesRebuildsTheDeviceSet)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    auto *members = manager->getGloballyExposedMembersContext();
    const devicedb::KvDcDevice *a = library.registry.supportedDevices.at("TVK52A-32QFN");
    const devicedb::KvDcDevice *b = library.registry.supportedDevices.at("TVK52B-24QFN");
    // The same device pointer given twice makes two separate devices, numbered in list order: b,
    // a, b becomes B[0], A[0], B[1].
    manager->setDevices({ b, a, b });
    EXPECT_EQ(manager->getDeviceIds(), QStringList({ "TVK52B-24QFN[0]", "TVK52A-32QFN[0]", "TVK52B-24QFN[1]" }));
    // Replacing the device set counts as a change of the design that still has to be saved,
    // whereas a freshly built manager starts out unmodified.
    EXPECT_TRUE(manager->isModified());
    EXPECT_NE(manager->getGloballyExposedMembersContext(), members);
}

TEST_F(DesignManagerTest, ExpectedDevices)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    // With no expected list set, verification succeeds.
    EXPECT_TRUE(manager->verifyExpectedDevices().isSuccess());

    // The design holds TVK52B-24QFN and the list names TVK52A-32QFN, so one part is missing and
    // one is unexpected. That fits the two detail lines expected below the heading.
    manager->setExpectedDevices(QStringList({ "TVK52A-32QFN" }));
    const KvError mismatch = manager->verifyExpectedDevices();
    EXPECT_EQ(mismatch.code, -1);
    const QStringList lines = mismatch.message().split('\n');
    // Fatal on purpose, because the next lines index into the list.
    ASSERT_EQ(lines.size(), 3) << mismatch.message().toStdString();
    EXPECT_EQ(lines[0], "Mismatches found:");
    // Starting with four spaces but not with five means an indent of exactly four.
    EXPECT_TRUE(lines[1].startsWith("    ") && !lines[1].startsWith("     "));
    EXPECT_TRUE(lines[2].startsWith("    ") && !lines[2].startsWith("     "));

    // An absent list keeps the earlier one; a rebuild forgets it.
    manager->setExpectedDevices(std::nullopt);
    EXPECT_EQ(manager->verifyExpectedDevices(), mismatch);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(manager->saveAs(QFileInfo(elsewhere.filePath("moved.orvia"))).isSuccess());
    EXPECT_TRUE(manager->verifyExpectedDevices().isSuccess());
}

// A device's change makes every device stale once some evaluation read across the devices since they were last
// all made stale (here a search of the design's personalities); otherwise the device alone.
TEST_F(DesignManagerTest, DirtyMarkReachesEveryDeviceOnce)
{
    auto manager
        = makeManager(managerDevice("TVK52B-24QFN") + managerDevice("TVK52A-32QFN") + managerDevice("TVK52B-24QFN"));
    // Counts markedDirty signals by device id. A device that sends none gets no entry, so
    // comparing whole maps also proves that the others stayed silent.
    std::map<QString, int> marks;
    for (const QString &id : manager->getDeviceIds()) {
        QObject::connect(manager->deviceContext(id).evaluator.get(),
                         &personalities::IKvPersonalityEvaluator::markedDirty, [&marks, id] { ++marks[id]; });
    }
    const expressions::KvExprTypeMgr types;
    // The arguments for the exposed-member call: a block location and a member name, both as
    // string items.
    const std::vector<expressions::KvExprItem> member {
        expressions::KvExprItem(types.stringType(), QStringLiteral("zedo[0].zedo[0]")),
        expressions::KvExprItem(types.stringType(), QStringLiteral("sensorCount")),
    };
    enum class Read { None, Search, ExposedMember, OtherFunction };
    // The device marked directly is expected to signal twice, which fits its own mark plus the
    // sweep over all devices; the other two signal once, from the sweep.
    const std::map<QString, int> everyDevice {
        { "TVK52A-32QFN[0]", 2 },
        { "TVK52B-24QFN[0]", 1 },
        { "TVK52B-24QFN[1]", 1 },
    };
    const std::map<QString, int> deviceAlone { { "TVK52A-32QFN[0]", 1 } };
    // The order of the rows matters, since all of them run on one manager and the record of a
    // cross-device read carries over. A None row after a Search or ExposedMember row shows that
    // the sweep cleared that record, and the OtherFunction row shows that calling an unknown
    // function does not set it.
    const struct
    {
        Read read;
        std::map<QString, int> expected;
    } cases[] = {
        { Read::Search, everyDevice },       { Read::None, deviceAlone },          { Read::ExposedMember, everyDevice },
        { Read::OtherFunction, deviceAlone }, { Read::ExposedMember, everyDevice }, { Read::None, deviceAlone },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.read));
        // Cleared before the read, not after it, so signals sent by the read itself would also
        // spoil the count.
        marks.clear();
        auto *exposed = manager->getGloballyExposedMembersContext();
        if (c.read == Read::Search) {
            manager->findPersonalities(QStringLiteral("zedo"));
        } else if (c.read == Read::ExposedMember) {
            // The result tests true for a function that the context provides and false for a name
            // it does not know.
            EXPECT_TRUE(exposed->callFunction(types, QStringLiteral("hasExposedMember"), member));
        } else if (c.read == Read::OtherFunction) {
            EXPECT_FALSE(exposed->callFunction(types, QStringLiteral("notAFunctionOfTheDesign"), member));
        }
        manager->deviceContext("TVK52A-32QFN[0]").evaluator->markDirty();
        EXPECT_EQ(marks, c.expected);
    }
}

TEST_F(DesignManagerTest, TeardownOrder)
{
    // Every part that points at a device context goes before it; inside a context the users go before what they
    // use, and the evaluator leaves the exposed-members context while that still exists.
    auto manager = makeManager(managerDevice("TVK52B-24QFN") + managerDevice("TVK52A-32QFN"));
    std::vector<std::string> order;
    // The signal destroyed comes from ~QObject, so a name is recorded once the derived part of the
    // object is already torn down. The name is captured by value because the argument string is
    // gone by then. A null object fails the assertion but leaves just this lambda; the size check
    // below then stops the test.
    const auto watch = [&order](QObject *object, const std::string &name) {
        ASSERT_TRUE(object) << name;
        QObject::connect(object, &QObject::destroyed, [&order, name] { order.push_back(name); });
    };
    watch(&manager->validator(), "validator");
    watch(&manager->preplacedFitter(), "fitter");
    for (const QString &id : manager->getDeviceIds()) {
        KvDesignDeviceContext &context = manager->deviceContext(id);
        watch(context.deviceValidator.get(), id.toStdString() + " validator");
        watch(context.evaluator.get(), id.toStdString() + " evaluator");
    }
    // Destroys the manager while the order list is still alive, because the connected lambdas
    // write into it by reference.
    manager.reset();
    // Six entries: the validator and the fitter of the manager, plus a validator and an evaluator
    // for each of the two devices.
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], "validator");
    EXPECT_EQ(order[1], "fitter");
    for (const char *id : { "TVK52B-24QFN[0]", "TVK52A-32QFN[0]" }) {
        const auto at = [&order, id](const char *part) {
            return std::find(order.begin(), order.end(), std::string(id) + part) - order.begin();
        };
        // Positions in the list stand for time, so a smaller index means destroyed earlier. The
        // order of the two devices relative to each other is left open.
        EXPECT_LT(at(" validator"), at(" evaluator")) << id;
        // Positions 0 and 1 belong to the manager's own validator and fitter, so anything above 1
        // went after both.
        EXPECT_GT(at(" validator"), 1) << id;
    }
}

namespace {

// A program named like the touch template's configuration tool, found first on the search path, that appends its
// arguments to a log file; restores the search path when it goes.
class ManagerToolLog
{
public:
    ManagerToolLog()
        : m_path(qgetenv("PATH"))
    {
        setExitCode(0);
        // The stub's folder goes in front, so it is found before a real program of the same name.
        // The colon is the separator of Unix search paths.
        qputenv("PATH", m_bin.path().toUtf8() + ":" + m_path);
        qputenv("KV_TEST_TOOL_LOG", log().toUtf8());
    }
    // The code the program exits with after it logged its arguments.
    void setExitCode(int code)
    {
        const QString program = m_bin.filePath("plexa-configurator");
        // The script joins its arguments with spaces and appends one line per run, so a start with
        // --counter and 10 logs "--counter 10". Calling this again replaces the program but leaves
        // the log, so runs with different exit codes add up.
        orvia::test::writeFile(
            program, "#!/bin/sh\necho \"$*\" >> \"$KV_TEST_TOOL_LOG\"\nexit " + QByteArray::number(code) + "\n");
        // The owner's execute permission is needed for the file to be started as a program.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The destructor body runs before the members are destroyed, so the search path is restored
    // before the temporary folder is deleted.
    ~ManagerToolLog() { qputenv("PATH", m_path); }

    QString log() const { return m_bin.filePath("tools.log"); }
    QStringList lines() const
    {
        // Skipping empty parts drops the piece after the last newline, so the number of lines
        // equals the number of runs.
        return QString::fromUtf8(orvia::test::readFile(log())).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
};

} // namespace

// The example library with a configuration tool in the counter template, whose arguments follow the period.
class ManagerToolLibrary
{
public:
    ManagerToolLibrary()
    {
        // The example tree is copied first, because the template is edited below and the original
        // must stay as it is for other tests.
        orvia::test::managerCopyFolder(orvia::test::managerExampleRoot(), root.path());
        const QString counter
            = root.filePath("libraries/personalities-1.0/personalities/timer/tvk5counter-1.0.kvpersonality");
        QByteArray text = orvia::test::readFile(counter);
        // Adds the tool inside the template's firmware section with a fixed argument and one that
        // is evaluated, so a counter with Period 10 asks for "--counter 10". If the tag were
        // absent from the template, replace() would change nothing and no tool would be started.
        text.replace("<ConfigFirmware>",
                     "<ConfigFirmware>\n        <ConfigTool value=\"plexa-configurator\" include=\"true\">"
                     "<Arg value=\"--counter\"/><Arg value=\"`${Period}`\"/></ConfigTool>");
        orvia::test::writeFile(counter, text);
        // Built last, so that the library reads the edited template. Holding it by pointer allows
        // this delay until after the copy and the edit.
        library = std::make_unique<KvManagerLibrary>(root.filePath("libraries/korpa-1.0/devices"), root.path());
    }

    // Declared before the library so that it is destroyed after it; the library's files live in
    // this folder.
    QTemporaryDir root;
    std::unique_ptr<KvManagerLibrary> library;
};

// Both values are pasted into the XML without escaping, so they must not contain quotes or markup
// characters.
QByteArray managerCounterBlock(const char *location, const char *period)
{
    return QByteArray("            <Block location=\"") + location
        + "\"><Personality template=\"tvk5counter\" version=\"1.0\"><Param id=\"Period\" value=\"" + period
        + "\"/></Personality></Block>\n";
}

TEST(KvDesignManagerTools, GenerateCodeWritesBesideTheDesignAndStartsEachToolOnce)
{
    ManagerToolLog tools;
    ManagerToolLibrary tooled;
    KvManagerLibrary &library = *tooled.library;
    // The device text is used twice below, which gives four counters but just two different tool
    // calls, with periods 10 and 20.
    const QByteArray device = "        <Device mpn=\"TVK52A-32QFN\"><BlockConfig>\n"
        + managerCounterBlock("tcpwm[0].cnt[0]", "10") + managerCounterBlock("tcpwm[0].cnt[1]", "20")
        + "        </BlockConfig><Netlist/></Device>\n";
    KvDesignManager manager(library.openText("design.orvia", managerDesignText(device + device)), &library.environment);
    // A root-cause error of severity 0 would make generation fail and keep the tools from
    // starting, so the design has to be free of them before the run count means anything.
    for (const personalities::KvDesignNotice &notice : manager.getAllNotices())
        ASSERT_FALSE(notice.severity == 0 && notice.isRootCause) << notice.message.toStdString();
    const KvError result = manager.generateCode(true);
    EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
    const QDir generated(library.folder.filePath("GeneratedSource"));
    for (const char *name : { "kvcfg.h", "kvcfg.c", "kvcfg_notices.h" })
        EXPECT_TRUE(generated.exists(QString::fromUtf8(name))) << name;
    // Each distinct invocation runs once, whichever device and personality names it.
    QStringList lines = tools.lines();
    // Sorted because the test does not fix the order in which the tools run.
    lines.sort();
    EXPECT_EQ(lines, QStringList({ "--counter 10", "--counter 20" }));
}

// A tool that fails is a warning of the design naming the program until the next generation; it changes neither
// the result of the generation nor the generated notices header.
TEST(KvDesignManagerTools, AFailingToolIsAWarningUntilTheNextGeneration)
{
    ManagerToolLog tools;
    // Replaces the stub that the constructor wrote with exit code 0.
    tools.setExitCode(3);
    ManagerToolLibrary tooled;
    KvManagerLibrary &library = *tooled.library;
    const QByteArray device = "        <Device mpn=\"TVK52A-32QFN\"><BlockConfig>\n"
        + managerCounterBlock("tcpwm[0].cnt[0]", "10") + "        </BlockConfig><Netlist/></Device>\n";
    KvDesignManager manager(library.openText("design.orvia", managerDesignText(device)), &library.environment);
    // Picks out the tool notices by how their message starts and puts the severity in front, so
    // one comparison covers number, severity and text.
    const auto toolWarnings = [&manager] {
        QStringList warnings;
        for (const personalities::KvDesignNotice &notice : manager.getAllNotices()) {
            if (notice.message.startsWith("The configuration tool"))
                warnings << QString::number(notice.severity) + " " + notice.message;
        }
        return warnings;
    };
    const QString warning = "1 The configuration tool 'plexa-configurator' exited with code 3";
    // The second pass shows that a new generation replaces the old warning; if warnings piled up,
    // the list would hold two entries.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const KvError result = manager.generateCode(true);
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
        EXPECT_EQ(toolWarnings(), QStringList { warning });
        EXPECT_FALSE(orvia::test::readFile(library.folder.filePath("GeneratedSource/kvcfg_notices.h"))
                         .contains("configuration tool"));
    }
    tools.setExitCode(0);
    ASSERT_TRUE(manager.generateCode(true).isSuccess());
    EXPECT_TRUE(toolWarnings().isEmpty());
    // Two failing runs and one successful run, all appended to the same log.
    EXPECT_EQ(tools.lines().size(), 3);
}

TEST(KvDesignManagerTools, RootCauseErrorsWriteTheSourcesAndStartNoTool)
{
    ManagerToolLog tools;
    ManagerToolLibrary tooled;
    KvManagerLibrary &library = *tooled.library;
    // One valid counter, which would start the tool, and two blocks naming a template that does
    // not exist, so that the error message has several lines to join.
    const QByteArray device = "        <Device mpn=\"TVK52A-32QFN\"><BlockConfig>\n"
        + managerCounterBlock("tcpwm[0].cnt[0]", "10")
        + "            <Block location=\"tcpwm[0].cnt[1]\"><Personality template=\"nosuch\" version=\"1.0\"/></Block>\n"
          "            <Block location=\"tcpwm[0].cnt[2]\"><Personality template=\"nosuch\" version=\"1.0\"/></Block>\n"
          "        </BlockConfig><Netlist/></Device>\n";
    KvDesignManager manager(library.openText("design.orvia", managerDesignText(device)), &library.environment);
    // The expected text is built from the manager's own notices: the heading, then each root-cause
    // error of severity 0 on its own line, indented by four spaces, in the order of getAllNotices.
    QString expected = "Errors exist in the project's configuration:";
    int errors = 0;
    for (const personalities::KvDesignNotice &notice : manager.getAllNotices()) {
        if (notice.severity == 0 && notice.isRootCause) {
            expected += "\n    " + notice.message;
            ++errors;
        }
    }
    // Guards the test itself: with fewer than two errors, the joining of several messages would go
    // unchecked.
    ASSERT_GE(errors, 2);
    const KvError result = manager.generateCode(true);
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(), expected);
    // The sources are written even though the result is a failure.
    EXPECT_TRUE(QFileInfo::exists(library.folder.filePath("GeneratedSource/kvcfg.h")));
    // The stub creates the log on its first run, so a missing log means that no tool was started.
    EXPECT_FALSE(QFileInfo::exists(tools.log()));
}

TEST_F(DesignManagerTest, OperationsReachTheDeviceOfTheExampleDesign)
{
    auto manager = makeManagerOf(managerExampleDesign("touch.orvia"));
    const QString id = "TVK52A-32QFN[0]";
    EXPECT_EQ(manager->getAliases(id, "zedo[0].zedo[0]"), QStringList({ "touch" }));
    EXPECT_TRUE(manager->getPersonalityLocations(id).contains("zedo[0].zedo[0]"));
    const auto personality = manager->getPersonality(id, "zedo[0].zedo[0]", true);
    ASSERT_TRUE(personality.isSuccess()) << personality.message().toStdString();
    ASSERT_TRUE(personality.value());
    // A round trip: the name taken from the personality found by location must lead back to the
    // same device.
    const auto byName = manager->getPersonalityByName(personality.value()->identifierName());
    ASSERT_TRUE(byName.isSuccess()) << byName.message().toStdString();
    EXPECT_EQ(byName.value().deviceId, id);
    EXPECT_TRUE(manager->getPersonalityByName("no_such_name").isFailure());

    bool offered = false;
    for (const auto *info : manager->getPersonalityTemplates(id, "zedo[0].zedo[0]"))
        offered = offered || info->id() == "tvk52zedo";
    EXPECT_TRUE(offered);

    const QList<devicedb::KvHwBlockProfile> categories = manager->getHwResourceCategories(id);
    ASSERT_FALSE(categories.isEmpty());
    // Sums the locations over all categories, because a single category may have none on this
    // device.
    int located = 0;
    for (const devicedb::KvHwBlockProfile &category : categories)
        located += manager->getCategoryLocations(id, category).size();
    EXPECT_GT(located, 0);
    EXPECT_FALSE(manager->getCodePreview(id, "zedo[0].zedo[0]").isEmpty());
    EXPECT_NE(manager->generateSchematic(id, 1), nullptr);
    EXPECT_TRUE(manager->queryNames(id, true, 1, "x").isEmpty());
}
