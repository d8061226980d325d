/*
 * Drives the configurator backend in process and compares its answers, its rpc records and the
 * lock files on disk with fixed expectations. Most cases build a KvBackendTestBed, copy the
 * example design into its folder, take a handler from the bed and open the copy; model failures
 * are planted through bed.factory before the open, while bed.factory.last is used after it to
 * change the opened design. Lock contention needs a second process, so the program starts itself
 * again with a filter that picks one helper test. The conversions from model types to rpc records
 * are called directly, without a handler.
 */
#include "toolkit/design/KvConfiguratorBackendImpl.h"

#include "tests/toolkit/design/KvBackendTestSupport.h"
#include "toolkit/design/KvBackendRecords.h"
#include "toolkit/design/KvDesignRoute.h"
#include "toolkit/personalities/KvDesignNotice.h"
#include "toolkit/personalities/KvFixupRecord.h"
#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/devicedb/KvSignalTargets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

namespace {

namespace rpc = orvia::config::ipc;
using orvia::config_toolkit::ipc::impl::KvConfiguratorBackendImpl;
using orvia::test::KvBackendTestBed;

// Carries the lock path from BackendLockHolder to the helper test in the child process. It is also
// the switch of that test: with the variable unset, as in an ordinary run, the helper returns
// without taking a lock.
const char *const holdLockVariable = "KV_BACKEND_TEST_HOLD_LOCK";

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Follows symbolic links to the real file before adding the suffix, so a design and a link to it
// give the same lock path. The design must exist when this is called: canonicalFilePath is empty
// for a missing file, and the result would be just ".lock". Tests that check a file not yet
// created therefore append the suffix to the plain path themselves.
QString lockOf(const QString &design)
{
    return QFileInfo(design).canonicalFilePath() + QStringLiteral(".lock");
}

// The number of devices of the open design; 0 when none is open.
std::size_t designDeviceCount(KvConfiguratorBackendImpl &handler)
{
    // Starts empty, so the size counts what the handler put in and nothing else.
    std::vector<rpc::KvDcDevice> devices;
    handler.getDesignDevices(devices);
    return devices.size();
}

// A handler with a copy of the example design open under the name; fails the test when it does not open.
std::unique_ptr<KvConfiguratorBackendImpl> openedCopy(KvBackendTestBed &bed, const QString &name,
                                                       int32_t readOnly = 0)
{
    const QString design = bed.copyDesign("touch.orvia", name);
    auto handler = bed.handler(readOnly);
    rpc::KvErr opened;
    handler->openDesign(opened, utf8(design));
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed open is
    // recorded here and the handler is returned anyway. Callers follow with
    // ASSERT_FALSE(HasFailure()) to stop before they work on a design that did not open.
    EXPECT_TRUE(opened.success) << opened.message;
    return handler;
}

// Another process of this test program that holds a lock file until its input closes.
class BackendLockHolder
{
public:
    // Blocks until the child reports that it has the lock, so the caller can rely on the lock
    // being held right after construction. The wait ends after 20 seconds without reporting a
    // failure; the caller has to check that the lock file exists.
    explicit BackendLockHolder(const QString &lockPath)
    {
        // Starts from the parent's environment so that the child keeps what it needs to load its
        // libraries, and adds the lock path on top.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(holdLockVariable), lockPath);
        m_process.setProcessEnvironment(environment);
        // The filter names the helper test below by suite and test name. Renaming that test
        // without changing this string would make the child run nothing, and no lock would be
        // taken.
        m_process.start(QCoreApplication::applicationFilePath(),
                        { QStringLiteral("--gtest_filter=KvConfiguratorBackendLockHelper.HoldsLockUntilInputCloses") });
        QElapsedTimer timer;
        timer.start();
        // The child's output also holds GoogleTest's own lines, so the word is searched for rather
        // than compared. waitForReadyRead fetches output without an event loop, and its 200 ms
        // slices let the loop look at the time limit again.
        while (!m_process.readAllStandardOutput().contains("locked") && timer.elapsed() < 20000)
            m_process.waitForReadyRead(200);
    }
    // Closing the write channel gives the child end of file, which ends its read loop and lets its
    // QLockFile go out of scope and remove the lock. Killing is the fallback after 10 seconds.
    ~BackendLockHolder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        // After a kill this waits for the process to be gone, because QProcess should not be
        // destroyed while its program still runs. If the child has already finished, it returns at
        // once.
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

// Not a test of its own: run by BackendLockHolder in a second process, it takes the named lock and keeps it.
TEST(KvConfiguratorBackendLockHelper, HoldsLockUntilInputCloses)
{
    // qgetenv gives an empty array for an unset variable, so the normal run of the whole program
    // passes through here without effect.
    const QByteArray lockPath = qgetenv(holdLockVariable);
    if (lockPath.isEmpty())
        return;
    QLockFile lock(QString::fromLocal8Bit(lockPath));
    // A timeout of 0 means one attempt without waiting: the parent chose the path and expects the
    // lock to be free.
    ASSERT_TRUE(lock.tryLock(0));
    // std::endl matters for its flush. Standard output is a pipe here and would otherwise be
    // buffered, leaving the parent waiting until its time limit.
    std::cout << "locked" << std::endl;
    // Throws away what arrives and ends at end of file, which the parent causes by closing the
    // channel. The lock is a local object, so leaving the test releases it.
    while (std::getchar() != EOF) {
    }
}

// One handler serves the whole table from top to bottom, so a row runs on whatever state the rows
// before it left. The shutdown row comes first, which means the remaining operations must still
// answer after it.
TEST(KvConfiguratorBackendImpl, OperationsWithoutDesignGiveTheirNeutralAnswer)
{
    KvBackendTestBed bed;
    auto handler = bed.handler();
    const std::string noDesign = "No design file is open";
    const std::string device = "TVK52A-32QFN[0]";
    const std::string location = "zedo[0].zedo[0]";

    // Each case runs one operation and says what it answered: "" for an untouched output.
    struct Case
    {
        const char *operation;
        std::function<std::string(KvConfiguratorBackendImpl &)> run;
        std::string expected;
    };
    // Folds the flag and the text into one string so that both are compared at once. A success
    // without text gives "ok:" and a refusal gives, for example, "failed:No design file is open";
    // a success that carries a stray message would not match "ok:".
    const auto errorText = [](const rpc::KvErr &error) {
        return std::string(error.success ? "ok:" : "failed:") + error.message;
    };
    // Several outputs are filled beforehand to tell an untouched output from an overwritten one.
    // getCodePreview must leave "keep" in place, getSchematicNames must leave its single entry,
    // but getDeviceLibraryHintPath must replace "keep" with an empty text. Not every operation
    // refuses: closeDesign and the three calls on design and expected devices answer "ok:".
    // getDefaultIdentifier works from the location alone and turns "zedo[0].zedo[0]" into
    // "zedo_0_zedo_0".
    const Case cases[] = {
        { "shutdown", [](auto &h) { h.shutdown(); return std::string(); }, "" },
        { "ping", [](auto &h) { h.ping(); return std::string(); }, "" },
        { "saveDesign", [&](auto &h) { rpc::KvErr r; h.saveDesign(r, "x.orvia"); return errorText(r); }, "failed:" + noDesign },
        { "closeDesign", [&](auto &h) { rpc::KvErr r; h.closeDesign(r); return errorText(r); }, "ok:" },
        { "setCodeGenOverride", [&](auto &h) { rpc::KvErr r; h.setCodeGenOverride(r, "out"); return errorText(r); },
          "failed:Cannot set code gen override; no design file is open" },
        { "isModified", [](auto &h) { return std::string(h.isModified() ? "true" : "false"); }, "false" },
        { "getDeviceLibraryHintPath", [](auto &h) { std::string r = "keep"; h.getDeviceLibraryHintPath(r); return r; }, "" },
        { "setDeviceLibraryHintPath", [](auto &h) { return std::string(h.setDeviceLibraryHintPath("x") ? "true" : "false"); }, "false" },
        { "getHwResourceCategories", [&](auto &h) { std::vector<rpc::KvHwResourceCategory> r; h.getHwResourceCategories(r, device); return std::to_string(r.size()); }, "0" },
        { "getDesignDevices", [](auto &h) { std::vector<rpc::KvDcDevice> r; h.getDesignDevices(r); return std::to_string(r.size()); }, "0" },
        { "setDesignDevices", [&](auto &h) { rpc::KvErr r; h.setDesignDevices(r, { "TVK52A-32QFN" }); return errorText(r); }, "ok:" },
        { "setExpectedDevices", [&](auto &h) { rpc::KvErr r; h.setExpectedDevices(r, { "TVK52A-32QFN" }); return errorText(r); }, "ok:" },
        { "verifyExpectedDevices", [&](auto &h) { rpc::KvErr r; h.verifyExpectedDevices(r); return errorText(r); }, "ok:" },
        { "getSchematicJson", [&](auto &h) { std::string r; h.getSchematicJson(r, 0, device); return r; }, "{}" },
        { "getSchematicStylesJson", [&](auto &h) { std::string r; h.getSchematicStylesJson(r, 0, device); return r; }, "[]" },
        { "getSchematicNames", [&](auto &h) { std::map<std::string, std::string> r { { "k", "v" } }; h.getSchematicNames(r, 0, device); return std::to_string(r.size()); }, "1" },
        { "queryNames", [&](auto &h) { std::vector<std::string> r; h.queryNames(r, true, 1, "t", device); return std::to_string(r.size()); }, "0" },
        { "getLocations", [&](auto &h) { std::vector<rpc::KvLocationInfo> r; h.getLocations(r, device); return std::to_string(r.size()); }, "0" },
        { "getUsedLocations", [&](auto &h) { std::set<std::string> r; h.getUsedLocations(r, device); return std::to_string(r.size()); }, "0" },
        { "getPersonalityTemplates", [&](auto &h) { std::vector<rpc::KvPersonalityTemplate> r; h.getPersonalityTemplates(r, location, device); return std::to_string(r.size()); }, "0" },
        { "getDefaultIdentifier", [&](auto &h) { std::string r; h.getDefaultIdentifier(r, "", location); return r; }, "zedo_0_zedo_0" },
        { "setPersonality", [&](auto &h) { rpc::KvPersonalityResult r; h.setPersonality(r, location, "", "", "gpio-1.0", {}, device); return errorText(r.error) + (r.__isset.personality ? "+p" : ""); }, "failed:" + noDesign },
        { "disablePersonality", [&](auto &h) { rpc::KvErr r; h.disablePersonality(r, location, device); return errorText(r); }, "failed:" + noDesign },
        { "getPersonality", [&](auto &h) { rpc::KvPersonalityResult r; h.getPersonality(r, location, device); return errorText(r.error) + (r.__isset.personality ? "+p" : ""); }, "failed:" + noDesign },
        { "getPersonalityInfo", [&](auto &h) { rpc::KvPersonalityResult r; h.getPersonalityInfo(r, location, device); return errorText(r.error) + (r.__isset.personality ? "+p" : ""); }, "failed:" + noDesign },
        { "setParameter", [&](auto &h) { rpc::KvErr r; h.setParameter(r, location, "p", "v", device); return errorText(r); }, "failed:" + noDesign },
        { "getConstraints", [&](auto &h) { std::vector<rpc::KvConstraint> r; h.getConstraints(r, location, device); return std::to_string(r.size()); }, "0" },
        { "getConfiguratorParams", [](auto &h) { std::map<std::string, rpc::KvTypedValue> r; h.getConfiguratorParams(r, "c"); return std::to_string(r.size()); }, "0" },
        { "setConfiguratorCustomData", [&](auto &h) { rpc::KvErr r; h.setConfiguratorCustomData(r, "c", "a", "b", "d"); return errorText(r); }, "failed:" + noDesign },
        { "getConfiguratorCustomData", [](auto &h) { std::map<std::string, std::string> r; h.getConfiguratorCustomData(r, "c"); return std::to_string(r.size()); }, "0" },
        { "setConfiguratorParam", [&](auto &h) { rpc::KvErr r; h.setConfiguratorParam(r, "c", "n", "v"); return errorText(r); }, "failed:" + noDesign },
        { "getAllNotices", [](auto &h) { std::vector<rpc::KvNotice> r; h.getAllNotices(r); return std::to_string(r.size()); }, "0" },
        { "getCodePreview", [&](auto &h) { std::string r = "keep"; h.getCodePreview(r, location, device); return r; }, "keep" },
        { "generateCode", [&](auto &h) { rpc::KvErr r; h.generateCode(r, false); return errorText(r); }, "failed:" + noDesign },
        { "getGeneratedFilePath", [](auto &h) { std::string r = "keep"; h.getGeneratedFilePath(r, "kvcfg_x", "c"); return r; }, "keep" },
        { "getRoutes", [&](auto &h) { rpc::KvRouteResult r; h.getRoutes(r, device); return errorText(r.error) + std::to_string(r.routes.size()); }, "failed:" + noDesign + "0" },
        { "updateRoutes", [&](auto &h) { rpc::KvErr r; h.updateRoutes(r, rpc::KvRouteUpdate(), device); return errorText(r); }, "failed:" + noDesign },
        { "importDesign", [&](auto &h) { rpc::KvErr r; h.importDesign(r, "x.orvia"); return errorText(r); }, "failed:" + noDesign },
        { "migratePersonalities", [](auto &h) { rpc::KvPersonalityUpdateReport r; h.migratePersonalities(r, true); return r.items.size() == 1 ? r.items[0].displayName + "|" + r.items[0].message + "|" + std::to_string(r.items[0].status) : std::string("?"); }, "General|No design file is open|3" },
        { "setAliases", [&](auto &h) { rpc::KvErr r; h.setAliases(r, location, device, { "a" }); return errorText(r); }, "failed:" + noDesign },
        { "getAliases", [&](auto &h) { std::vector<std::string> r { "keep" }; h.getAliases(r, location, device); return r.size() == 1 ? r[0] : std::string("?"); }, "keep" },
    };
    for (const Case &c : cases) {
        // Adds the operation's name to a failure, since the expectation on the next line is shared
        // by the whole table.
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.run(*handler), c.expected);
    }

    // The three operations that need no design.
    rpc::KvVersion version;
    handler->getVersion(version);
    std::vector<std::string> mcus;
    handler->getSupportedDevices(mcus, rpc::KvDeviceType::MCU);
    std::vector<std::string> companions;
    handler->getSupportedDevices(companions, rpc::KvDeviceType::COMPANION);
    std::vector<std::string> none;
    // Passes a bare number where the two calls above pass a named device type; the list must stay
    // empty rather than fall back to one of the other lists.
    handler->getSupportedDevices(none, 2);
    EXPECT_FALSE(mcus.empty());
    EXPECT_TRUE(none.empty());
    // The two lists must not overlap: a part number listed as an MCU may not be listed as a
    // companion too.
    for (const auto &mpn : mcus)
        EXPECT_EQ(std::count(companions.begin(), companions.end(), mpn), 0) << mpn;

    rpc::KvErr invalid;
    // The first name was accepted on its own in the table above, so the refusal comes from the
    // second one. One bad name is enough to reject the list, and the message names it.
    handler->setDesignDevices(invalid, { "TVK52A-32QFN", "NOPE" });
    EXPECT_FALSE(invalid.success);
    EXPECT_EQ(invalid.message, "Invalid device: NOPE");
}

TEST(KvConfiguratorBackendImpl, SecondOpenIsRefusedAndTheFirstStaysOpen)
{
    KvBackendTestBed bed;
    const QString first = bed.copyDesign("touch.orvia", "first.orvia");
    const QString second = bed.copyDesign("touch.orvia", "second.orvia");
    auto handler = bed.handler();

    rpc::KvErr opened;
    handler->openDesign(opened, utf8(first));
    ASSERT_TRUE(opened.success) << opened.message;
    EXPECT_TRUE(QFileInfo::exists(lockOf(first)));

    rpc::KvErr again;
    handler->openDesign(again, utf8(second));
    EXPECT_FALSE(again.success);
    EXPECT_EQ(again.message, "The current file must be closed before a new file can be opened");
    EXPECT_EQ(again.type, rpc::KvErrType::ANOTHER_FILE_OPEN);
    // The second design exists as a copy, so this is its real lock path. A refused open must not
    // leave a lock behind, or the file would look taken to other programs.
    EXPECT_FALSE(QFileInfo::exists(lockOf(second)));

    // The refusal must not disturb the design already open: its single device is still reported,
    // and its lock stays until closeDesign below.
    EXPECT_EQ(designDeviceCount(*handler), 1u);

    rpc::KvErr closed;
    handler->closeDesign(closed);
    EXPECT_TRUE(closed.success);
    EXPECT_FALSE(QFileInfo::exists(lockOf(first)));
}

// A design closed while the program quits is kept to the end of the process, but its lock goes: another open of the
// file succeeds, and the service that kept it can still be taken apart.
TEST(KvConfiguratorBackendImpl, DesignClosedWhileTheProgramQuitsReleasesItsLock)
{
    KvBackendTestBed bed;
    const QString design = bed.copyDesign("touch.orvia", "quitting.orvia");
    {
        auto handler = bed.handler();
        rpc::KvErr opened;
        handler->openDesign(opened, utf8(design));
        ASSERT_TRUE(opened.success) << opened.message;
        // A dynamic property on the application object is how the quitting state is simulated
        // here. It has to be set before closeDesign, the call whose behaviour is being checked.
        QCoreApplication::instance()->setProperty("isClosing", true);
        rpc::KvErr closed;
        handler->closeDesign(closed);
        // Setting an invalid QVariant removes the dynamic property. The application object is
        // shared by the tests that run later in this process, so leaving it set would make their
        // closes look like quitting too.
        QCoreApplication::instance()->setProperty("isClosing", QVariant());
        EXPECT_TRUE(closed.success);
        EXPECT_FALSE(QFileInfo::exists(lockOf(design)));
        // The handler must report no open design although the design object itself is kept.
        EXPECT_EQ(designDeviceCount(*handler), 0u);
    }
    // The first handler has been destroyed at the end of the block above, so this open checks both
    // that its destruction went well and that no lock was left on the file.
    auto again = bed.handler();
    rpc::KvErr reopened;
    again->openDesign(reopened, utf8(design));
    EXPECT_TRUE(reopened.success) << reopened.message;
    EXPECT_EQ(designDeviceCount(*again), 1u);
}

// A lock that another process holds is met under any name of the design: its own and a symbolic link's.
TEST(KvConfiguratorBackendImpl, LockHeldByAnotherProcessRefusesTheOpenUnderEveryName)
{
    KvBackendTestBed bed;
    const QString design = bed.copyDesign("touch.orvia", "held/touch.orvia");
    // The link lies in another folder and has another file name. A lock path built from the link's
    // own text would be elsewhere/alias.orvia.lock and would miss the lock beside the real design.
    const QString link = bed.folder.filePath(QStringLiteral("elsewhere/alias.orvia"));
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(design, link));
    const QString lockPath = lockOf(design);
    EXPECT_EQ(KvConfiguratorBackendImpl::lockFilePath(utf8(link)), lockPath);

    BackendLockHolder holder(lockPath);
    // The holder's constructor does not say whether its wait timed out, so the lock file is
    // checked here before the refusals are tested.
    ASSERT_TRUE(QFileInfo::exists(lockPath));
    for (const QString &name : { design, link }) {
        SCOPED_TRACE(name.toStdString());
        // A fresh handler per name keeps the two attempts independent of each other.
        auto handler = bed.handler();
        QElapsedTimer timer;
        timer.start();
        rpc::KvErr result;
        handler->openDesign(result, utf8(name));
        // The open must spend at least 400 ms before it gives up, so a lock that is released
        // shortly after the first attempt does not at once cause a refusal.
        EXPECT_GE(timer.elapsed(), 400);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.type, rpc::KvErrType::FILE_LOCKED);
        EXPECT_EQ(result.message,
                  "A lock file exists on disk for this file indicating that the file is locked by another application. "
                  "The file can only be loaded into one application at a time.\nLock file: "
                      + utf8(lockPath));
        // The refused open must leave the handler without a design, not with one that was loaded
        // but not locked.
        EXPECT_EQ(designDeviceCount(*handler), 0u);
    }
}

TEST(KvConfiguratorBackendImpl, LockThatCannotBeCreatedNamesItsPath)
{
    KvBackendTestBed bed;
    const QString design = bed.folder.filePath(QStringLiteral("missing-folder/new.orvia"));
    // Calls the locking step directly, since a design in a missing folder could not be opened
    // first. The folder is never created, so making the lock file fails, and the message must
    // carry the lock path followed by the system's reason.
    const auto lock = KvConfiguratorBackendImpl::acquireDesignLock(design + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.isFailure());
    EXPECT_EQ(lock.message(),
              QStringLiteral("Failed to create lock file: %1.lock: No such file or directory").arg(design));
}

TEST(KvConfiguratorBackendImpl, ReadOnlyOpenTakesNoLockAndCannotSave)
{
    KvBackendTestBed bed;
    const QString design = bed.folder.filePath(QStringLiteral("touch.orvia"));
    auto handler = openedCopy(bed, "touch.orvia", 1);
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(QFileInfo::exists(lockOf(design)));
    EXPECT_FALSE(handler->isModified());

    const std::string expected = "File " + utf8(design) + " was opened read-only and cannot be saved";
    // Neither the design's own path nor a new one may be written. The expected message is the same
    // for both targets because it names the file that was opened, not the one asked for.
    for (const QString &target : { design, bed.folder.filePath(QStringLiteral("other.orvia")) }) {
        rpc::KvErr saved;
        handler->saveDesign(saved, utf8(target));
        EXPECT_FALSE(saved.success);
        EXPECT_EQ(saved.message, expected);
        // The suffix is added to the plain path because other.orvia does not exist and lockOf
        // would give no usable path for it. A refused save must not leave a lock for its target.
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".lock")));
    }
}

TEST(KvConfiguratorBackendImpl, SaveAsMovesTheLockAndCloseRemovesIt)
{
    KvBackendTestBed bed;
    const QString design = bed.folder.filePath(QStringLiteral("touch.orvia"));
    const QString moved = bed.folder.filePath(QStringLiteral("moved/touch2.orvia"));
    // The target folder is made beforehand, so that the save under a new name tests the move of
    // the lock and not the creation of folders.
    QDir().mkpath(QFileInfo(moved).absolutePath());
    auto handler = openedCopy(bed, "touch.orvia");
    ASSERT_FALSE(HasFailure());

    rpc::KvErr saved;
    // Saving under the current name must work while the handler itself holds that file's lock; it
    // must not be refused by its own lock.
    handler->saveDesign(saved, utf8(design));
    EXPECT_TRUE(saved.success) << saved.message;

    rpc::KvErr savedAs;
    handler->saveDesign(savedAs, utf8(moved));
    ASSERT_TRUE(savedAs.success) << savedAs.message;
    EXPECT_TRUE(QFileInfo::exists(moved));
    // The old design file still exists after the save, so lockOf can resolve it. The lock must now
    // be beside the new file and gone from the old one, which other programs may then open.
    EXPECT_FALSE(QFileInfo::exists(lockOf(design)));
    EXPECT_TRUE(QFileInfo::exists(lockOf(moved)));

    std::string generated;
    // The output folder follows the design to its new place: GeneratedSource is now looked for
    // beside moved/touch2.orvia. The extension is empty but the dot is still added, so "kvcfg_x"
    // becomes "kvcfg_x.".
    handler->getGeneratedFilePath(generated, "kvcfg_x", "");
    EXPECT_EQ(QString::fromStdString(generated),
              QFileInfo(moved).absoluteDir().absoluteFilePath(QStringLiteral("GeneratedSource/kvcfg_x.")));

    rpc::KvErr closed;
    // shutdown comes before the close on purpose: it must not stop closeDesign from succeeding and
    // removing the lock.
    handler->shutdown();
    handler->closeDesign(closed);
    EXPECT_TRUE(closed.success);
    EXPECT_FALSE(QFileInfo::exists(lockOf(moved)));
}

// A generated file's path lies inside the output folder; a name that would leave it gets no path.
TEST(KvConfiguratorBackendImpl, GeneratedFilePathsStayInTheOutputFolder)
{
    KvBackendTestBed bed;
    auto handler = openedCopy(bed, "touch.orvia");
    ASSERT_FALSE(HasFailure());
    const QDir output(QFileInfo(bed.folder.filePath(QStringLiteral("touch.orvia")))
                          .absoluteDir()
                          .filePath(QStringLiteral("GeneratedSource")));
    // The name and extension are joined with a dot and the resulting path decides. "kvcfg..x"
    // contains two dots but no step upwards, so it is accepted. "sub/../../outside" goes down one
    // level and up two, which ends beside the output folder. "../GeneratedSourceX" with "h" shares
    // its leading text with the output folder's path, so comparing bare text without a separator
    // would wrongly let it through.
    const struct
    {
        const char *baseName;
        const char *extension;
        QString expected;
    } cases[] = {
        { "kvcfg_pins", "h", output.absoluteFilePath(QStringLiteral("kvcfg_pins.h")) },
        { "kvcfg..x", "c", output.absoluteFilePath(QStringLiteral("kvcfg..x.c")) },
        { "../../outside.h", "", QString() },
        { "../GeneratedSource", "h", QString() },
        { "sub/../../outside", "h", QString() },
        { "/etc/passwd", "", QString() },
        { "../GeneratedSourceX", "h", QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.baseName);
        // The output starts with a value so that a rejected name must visibly clear it. This
        // differs from the call without an open design, which leaves the output as it came.
        std::string generated = "stale";
        handler->getGeneratedFilePath(generated, c.baseName, c.extension);
        // A null QString compares equal to an empty one, so QString() in the table stands for an
        // emptied output.
        EXPECT_EQ(QString::fromStdString(generated), c.expected);
    }
}

// The handler already has a design open when it is asked to create another. The open design is
// given up even though the creation fails: its lock is gone and the handler reports no devices
// afterwards. A caller cannot count on falling back to the earlier design.
TEST(KvConfiguratorBackendImpl, CreateWithUnknownDeviceLeavesNothing)
{
    KvBackendTestBed bed;
    const QString open = bed.folder.filePath(QStringLiteral("open.orvia"));
    const QString created = bed.folder.filePath(QStringLiteral("new.orvia"));
    auto handler = openedCopy(bed, "open.orvia");
    ASSERT_FALSE(HasFailure());

    rpc::KvErr result;
    handler->createDesign(result, { "NOPE" }, utf8(created));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Invalid device: NOPE");
    EXPECT_EQ(result.type, rpc::KvErrType::UNSPECIFIED);
    EXPECT_FALSE(QFileInfo::exists(created));
    // The new design was never written, so the lock path is built from the plain path instead of
    // through lockOf.
    EXPECT_FALSE(QFileInfo::exists(created + QStringLiteral(".lock")));
    EXPECT_FALSE(QFileInfo::exists(lockOf(open)));
    EXPECT_EQ(designDeviceCount(*handler), 0u);
}

TEST(KvConfiguratorBackendImpl, CreateWritesTheDesignAndLocksIt)
{
    KvBackendTestBed bed;
    const QString created = bed.folder.filePath(QStringLiteral("new.orvia"));
    auto handler = bed.handler();
    rpc::KvErr result;
    handler->createDesign(result, { "TVK52A-32QFN" }, utf8(created));
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_TRUE(QFileInfo::exists(created));
    // lockOf needs an existing file, which the check for the created design above establishes.
    EXPECT_TRUE(QFileInfo::exists(lockOf(created)));
}

TEST(KvConfiguratorBackendImpl, FailedOpensLeaveNoDesignLockOrPath)
{
    // Empty fields have a meaning here: no content keeps the copied example as it is, and no
    // message means that the wording is not compared, though some text is still required. The
    // first row breaks the file itself, the second leaves it intact and lets the factory fail.
    struct Case
    {
        const char *name;
        QByteArray content;
        QString factoryFailure;
        rpc::KvErrType::type type;
        std::string message;
    };
    const Case cases[] = {
        { "unreadable", "<Design", QString(), rpc::KvErrType::INVALID_DESIGN_FILE, "" },
        { "unsupported device", QByteArray(), QStringLiteral("Device 'TVK99' is not supported"),
          rpc::KvErrType::UNSPECIFIED, "Device 'TVK99' is not supported" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KvBackendTestBed bed;
        const QString design = bed.copyDesign("touch.orvia", "touch.orvia");
        if (!c.content.isEmpty())
            orvia::test::writeFile(design, c.content);
        // Has to be in place before openDesign, which is where the failure shows. For the first
        // row it is an empty string, so the broken content is the only cause there.
        bed.factory.failure = c.factoryFailure;
        auto handler = bed.handler();
        rpc::KvErr result;
        handler->openDesign(result, utf8(design));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.type, c.type);
        if (!c.message.empty()) {
            EXPECT_EQ(result.message, c.message);
        }
        EXPECT_FALSE(result.message.empty());
        EXPECT_FALSE(QFileInfo::exists(lockOf(design)));

        // No path is left: the same file opens once the cause is gone.
        bed.factory.failure.clear();
        // A fresh copy is opened because touch.orvia still holds the broken content in the first
        // row. The handler is the same one: had the failed open left a path behind, this call
        // would be refused as a second open.
        bed.copyDesign("touch.orvia", "fine.orvia");
        rpc::KvErr fine;
        handler->openDesign(fine, utf8(bed.folder.filePath(QStringLiteral("fine.orvia"))));
        EXPECT_TRUE(fine.success) << fine.message;
    }
}

TEST(KvConfiguratorBackendImpl, FailedOpenAddsTheFailingLibraryCheck)
{
    QTemporaryDir library;
    // Builds a library folder that holds nothing but a version file for personalities 7.0. The bed
    // is created from this folder afterwards, so the files have to be written first.
    orvia::test::writeFile(library.filePath(QStringLiteral("libraries/personalities-7.0/version.xml")),
                           "<?xml version=\"1.0\"?>\n<version>7.0</version>\n");
    KvBackendTestBed bed(library.path());
    const QString design = bed.copyDesign("touch.orvia", "touch.orvia");
    bed.factory.failure = QStringLiteral("Device 'TVK99' is not supported");
    auto handler = bed.handler();
    rpc::KvErr result;
    handler->openDesign(result, utf8(design));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.type, rpc::KvErrType::UNSPECIFIED);
    const QString message = QString::fromStdString(result.message);
    // The original reason must stay in front, followed by a blank line and the result of the
    // library check. The wording of that second part is left open; the size comparison below only
    // demands that it is not empty.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Device 'TVK99' is not supported\n\n"))) << result.message;
    EXPECT_GT(message.size(), QStringLiteral("Device 'TVK99' is not supported\n\n").size());
}

// A device id that the design lacks makes the model throw; the service answers naming the id, or with a neutral
// value. Another exception of the model keeps its own text.
TEST(KvConfiguratorBackendImpl, ModelExceptionsStayInsideTheService)
{
    KvBackendTestBed bed;
    const QString design = bed.folder.filePath(QStringLiteral("touch.orvia"));
    auto handler = openedCopy(bed, "touch.orvia");
    ASSERT_FALSE(HasFailure());

    rpc::KvErr parameter;
    handler->setParameter(parameter, "zedo[0].zedo[0]", "p", "1", "NOPE[0]");
    EXPECT_FALSE(parameter.success);
    EXPECT_EQ(parameter.message, "Unknown device id 'NOPE[0]'.");
    // bed.factory.last gives access to the model behind the open design. The next call uses a
    // device id that the design has, so the unknown id cannot be the cause and the planted text
    // must come back unchanged.
    bed.factory.last->parameterFailure = "Parameter store failed";
    handler->setParameter(parameter, "zedo[0].zedo[0]", "p", "1", "TVK52A-32QFN[0]");
    EXPECT_FALSE(parameter.success);
    EXPECT_EQ(parameter.message, "Parameter store failed");

    rpc::KvPersonalityResult personality;
    handler->getPersonality(personality, "zedo[0].zedo[0]", "NOPE[0]");
    EXPECT_FALSE(personality.error.success);
    EXPECT_FALSE(personality.__isset.personality);

    // Shows both halves of the rule for this output. The unknown id leaves the set with its one
    // entry, while the valid id adds two locations to it without clearing, which gives three
    // entries in sorted order.
    std::set<std::string> used { "keep" };
    handler->getUsedLocations(used, "NOPE[0]");
    EXPECT_EQ(used, std::set<std::string> { "keep" });
    handler->getUsedLocations(used, "TVK52A-32QFN[0]");
    EXPECT_EQ(used, (std::set<std::string> { "ioss[0].port[1].pin[0]", "keep", "zedo[0].zedo[0]" }));

    rpc::KvErr devices;
    // The same list is accepted when no design is open. With one open it is refused, and the text
    // differs from the "Invalid device" answer given for a name that is not known.
    handler->setDesignDevices(devices, { "TVK52A-32QFN" });
    EXPECT_FALSE(devices.success);
    EXPECT_EQ(devices.message, "Device 'TVK52A-32QFN' is not supported");
}

TEST(KvConfiguratorBackendImpl, NoticesAndFixupsCrossWithTheServiceKeys)
{
    using orvia::config_toolkit::personalities::KvDesignNotice;
    using orvia::config_toolkit::personalities::KvFixupRecord;
    KvBackendTestBed bed;
    const QString design = bed.folder.filePath(QStringLiteral("touch.orvia"));
    auto handler = openedCopy(bed, "touch.orvia");
    ASSERT_FALSE(HasFailure());

    // The model uses plain numbers where the service uses named values. Action 7 must arrive as
    // PARAMETER_VALUE, and keys 0, 1 and 6 as DEVICE_ID, LOCATION and TEMPLATE_ID. Key 42 has no
    // counterpart and is dropped, so four entries go in and three come out.
    KvFixupRecord fixup(7);
    fixup.data = { { 0, "dev[0]" }, { 1, "loc" }, { 6, "tmpl" }, { 42, "other" } };
    fixup.description = "fix";
    KvDesignNotice info;
    info.ownerPath = QStringList { "a", "b" };
    info.ownerPathDisplay = "a b";
    info.severity = 2;
    info.message = "m";
    info.fixups = { fixup };
    info.isRootCause = false;
    KvDesignNotice odd;
    // A severity without a counterpart must not lose the notice or fail the call: 7 arrives as
    // INFO, the same as the 2 of the first notice.
    odd.severity = 7;
    odd.message = "n";
    bed.factory.last->notices = { info, odd };

    std::vector<rpc::KvNotice> notices;
    handler->getAllNotices(notices);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].severity, rpc::KvNoticeSeverity::INFO);
    EXPECT_EQ(notices[1].severity, rpc::KvNoticeSeverity::INFO);
    EXPECT_FALSE(notices[0].isRootCause);
    EXPECT_EQ(notices[0].ownerPath, (std::vector<std::string> { "a", "b" }));
    ASSERT_EQ(notices[0].fixups.size(), 1u);
    const rpc::KvFixup &sent = notices[0].fixups[0];
    EXPECT_EQ(sent.action, rpc::KvFixupAction::PARAMETER_VALUE);
    EXPECT_EQ(sent.description, "fix");
    const std::map<rpc::KvFixupDataKey::type, std::string> expected = {
        { rpc::KvFixupDataKey::DEVICE_ID, "dev[0]" },
        { rpc::KvFixupDataKey::LOCATION, "loc" },
        { rpc::KvFixupDataKey::TEMPLATE_ID, "tmpl" },
    };
    EXPECT_EQ(sent.fixupData, expected);
}

TEST(KvConfiguratorBackendRecords, RouteKeepsItsSetsSortedAndLeavesAliasAndDynamicSwitchesEmpty)
{
    orvia::config_toolkit::config_hw::KvDesignRoute route;
    route.id = QStringLiteral("a[0].p[0];b[0].p[1]");
    route.displayName = QStringLiteral("a p0, b p1");
    // Terminals and locked switches are entered in reverse order, so the sorted vectors below
    // cannot come from copying the input order. Sorting gives clients the same list for the same
    // route.
    route.terminals = { QStringLiteral("b[0].p[1]"), QStringLiteral("a[0].p[0]") };
    route.lockedSwitches = { QStringLiteral("sw2"), QStringLiteral("sw1") };
    route.unlockedWires = { QStringLiteral("w1") };
    route.reserved = true;
    route.reservedReason = QStringLiteral("ReservedByBSP");
    const rpc::KvRoute sent = orvia::config_toolkit::ipc::impl::toIpcRoute(route);
    EXPECT_EQ(sent.id, "a[0].p[0];b[0].p[1]");
    EXPECT_EQ(sent.terminals, (std::vector<std::string> { "a[0].p[0]", "b[0].p[1]" }));
    EXPECT_EQ(sent.locked.switches, (std::vector<std::string> { "sw1", "sw2" }));
    // Switches and wires are carried separately: the route has locked switches but no locked
    // wires, and unlocked wires do not spill over into the locked group.
    EXPECT_TRUE(sent.locked.wires.empty());
    EXPECT_EQ(sent.unlocked.wires, std::vector<std::string> { "w1" });
    EXPECT_TRUE(sent.routeAlias.empty());
    EXPECT_TRUE(sent.lockedDynamicSwitches.empty());
    EXPECT_TRUE(sent.reserved);
    EXPECT_EQ(sent.reservedReason, "ReservedByBSP");
}

// A design context in which every mux arm is connected to one pin named after its index.
class BackendRecordsMuxContext : public orvia::config_toolkit::personalities::IKvPersonalityDesignContext
{
public:
    QString locationId() override { return QStringLiteral("blk[0]"); }
    QString locationDisplayName(const QString &location) override { return location; }
    QString locationDisplayPath(const QString &location) override { return location; }
    QStringList locationAliases(const orvia::config_toolkit::fitter::fitlib::KvFitChipLocation &) override
    {
        return {};
    }
    QString deviceId() override { return QStringLiteral("TVK52A-32QFN[0]"); }
    QString instanceNameAt(const QString &) override { return {}; }
    bool hasPersonalityAt(const QString &) override { return false; }
    std::vector<orvia::config_toolkit::config_hw::KvPersonalityRecord> findPersonalities(const QString &) override
    {
        return {};
    }
    orvia::config_toolkit::KvResultOrError<orvia::config_toolkit::config_hw::KvPersonalityRecord>
    getPersonalityByName(const QString &name) override
    {
        // Answers with an error that carries the name, so a lookup by name on this context does
        // not find a personality.
        return orvia::config_toolkit::KvError(name);
    }
    orvia::config_toolkit::KvResultOrError<orvia::config_toolkit::fitter::fitlib::KvFitChipLocation>
    resolveLocation(const QString &location) override
    {
        return orvia::config_toolkit::fitter::fitlib::KvFitChipLocation::parse(location);
    }
    const orvia::config_toolkit::devicedb::KvSignalTargets &deviceResource(const QString &, const QString &) override
    {
        // The caller gets a reference, so the object has to be a member that lives as long as the
        // context; a local one would be gone on return.
        return targets;
    }
    QStringList signalConnections(const QString &) override { return {}; }
    void setSignalConnections(const QString &, const QStringList &) override {}
    // Ties the connection to the arm number, so arm 2 is connected to "pin2". The test below finds
    // this text in the record's value and can tell whether each record asked for its own arm.
    QStringList armConnections(const QString &, int arm) override { return { QStringLiteral("pin%1").arg(arm) }; }
    void setArmConnections(const QString &, int, const QStringList &) override {}
    void paramChanged() override {}

    orvia::config_toolkit::devicedb::KvSignalTargets targets;
};

TEST(KvConfiguratorBackendRecords, MuxGivesOneSignalRecordPerArmAndNoneOfItsOwn)
{
    using orvia::config_toolkit::personalities::KvParamMuxArmTemplate;
    std::vector<KvParamMuxArmTemplate> arms;
    for (int index = 0; index < 4; ++index) {
        // The four arms differ in two places. Arm 2 alone has a group of its own, while the others
        // leave it empty and must take over the mux's "Group". Arm 3 alone has "true" in the last
        // field, which must show up as emptyAllowed in its record and in no other.
        arms.push_back({ QStringLiteral("Arm %1").arg(index), QStringLiteral("d"),
                         index == 2 ? QStringLiteral("Own") : QString(), QStringLiteral("true"),
                         QStringLiteral("false"), index == 3 ? QStringLiteral("true") : QStringLiteral("false") });
    }
    const orvia::config_toolkit::personalities::KvParamTemplateMux muxTemplate(
        "m", "Mux", "Group", { "cmod[0]" }, arms, "ip", "false", {});
    orvia::config_toolkit::parameters::KvParamMux mux(muxTemplate);
    BackendRecordsMuxContext context;
    // Must happen before the conversion, which reads the pins through the context. The mux is
    // given a pointer, so the context has to stay alive while the records are made.
    mux.setDesignContext(&context);

    const auto records = orvia::config_toolkit::ipc::impl::toIpcParams(mux);
    // Four arms give four records; a fifth would mean that the mux had also sent a record for
    // itself.
    ASSERT_EQ(records.size(), 4u);
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        const rpc::KvParam &record = records[std::size_t(index)];
        // The id joins the mux's id, a fixed marker and the arm's index, so arm 2 of mux "m" is
        // "m#MUX#2".
        EXPECT_EQ(record.id, "m#MUX#" + std::to_string(index));
        EXPECT_EQ(record.type, rpc::KvParamType::SIGNAL);
        EXPECT_EQ(record.displayName, "Arm " + std::to_string(index));
        EXPECT_EQ(record.group, index == 2 ? "Own" : "Group");
        EXPECT_EQ(record.value, "pin" + std::to_string(index));
        EXPECT_TRUE(record.__isset.multiSelect);
        EXPECT_FALSE(record.multiSelect);
        EXPECT_EQ(record.emptyAllowed, index == 3);
        // The last arm too offers the choices every arm offers.
        EXPECT_EQ(record.choices, records.front().choices);
    }
    // Without this check the comparison of choices in the loop would also hold if no arm offered
    // anything.
    EXPECT_FALSE(records.front().choices.empty());
}

TEST(KvConfiguratorBackendRecords, TextsAreHandedOutAsUtf8)
{
    // Covers the places where a conversion with a shortcut for plain ASCII could go wrong: a zero
    // character inside the text, a wider character at the start or the end, a surrogate pair, a
    // surrogate without its partner, and the border at 0x7f and 0x80, where UTF-8 goes from one
    // byte to two.
    const QString texts[] = {
        QString(),
        QStringLiteral("zedo[0].zedo[0]"),
        QString(QStringLiteral("a\0b")),
        QStringLiteral("Z\u00e9do \u00b5s"),
        QStringLiteral("ends in \u00e9"),
        QStringLiteral("\u00e9 starts"),
        QString::fromUcs4(U"pin \U0001F4CC"),
        QString(QChar(0xd800)) + QStringLiteral("lone surrogate"),
        QString(QChar(0x7f)) + QChar(0x80),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const std::string converted = orvia::config_toolkit::ipc::impl::toUtf8(text);
        const QByteArray expected = text.toUtf8();
        // The size is passed explicitly because a std::string built from the pointer alone would
        // stop at the zero character in "a\0b".
        EXPECT_EQ(converted, std::string(expected.constData(), std::size_t(expected.size())));
    }
    // Checks the length by itself: if the sample had been cut at its zero character, both sides of
    // the comparison in the loop would be equally short and still agree.
    EXPECT_EQ(orvia::config_toolkit::ipc::impl::toUtf8(QString(QStringLiteral("a\0b"))).size(), 3u);
}

TEST(KvConfiguratorBackendImpl, CategoriesOnceByNameAndDiagramAndTreesWithTheirLockReasons)
{
    using orvia::config_toolkit::config_hw::KvLocationTreeItem;
    using orvia::config_toolkit::devicedb::KvHwBlockProfile;
    KvBackendTestBed bed;
    auto handler = openedCopy(bed, "touch.orvia");
    ASSERT_FALSE(HasFailure());
    auto &design = *bed.factory.last;
    // Puts the key into the description, which differs between profiles with the same name. The
    // trees below are stored under these keys, so the text links a profile to its locations.
    const auto profile = [](const char *name, std::optional<int> diagram, const char *key) {
        KvHwBlockProfile result;
        result.displayName = QString::fromUtf8(name);
        result.diagramType = diagram;
        result.description = QString::fromUtf8(key);
        return result;
    };
    // Four profiles lead to three categories. The two "Analog" entries agree in name and diagram
    // and become one; the two "Pins" entries stay apart because one has no diagram and the other
    // has diagram 1.
    design.categories = { profile("Analog", 0, "a1"), profile("Analog", 0, "a2"), profile("Pins", {}, "p"),
                          profile("Pins", 1, "p1") };
    KvLocationTreeItem pin { "ioss[0].port[1].pin[0]", "P1.0", "Port 1 P1.0", {} };
    KvLocationTreeItem port { "ioss[0].port[1]", "Port 1", "IO Port 1", { pin } };
    KvLocationTreeItem odd { "not a location!", "Odd", "Odd", {} };
    // Keys "a1" and "p1" get no tree and add no locations. One id is deliberately not a valid
    // location, to show that it is still passed on, with an empty lock reason.
    design.trees["p"] = { port, odd };
    // Hangs the tree on the second "Analog" profile, the one that is merged away in the category
    // list. Its location must appear all the same, and before the "Pins" locations because its
    // profile comes earlier.
    design.trees["a2"] = { KvLocationTreeItem { "zedo[0]", "Zedo", "Zedo", {} } };
    // Reasons are stored by location id. The pin has one but its port has not, so the port's own
    // reason must stay empty: a locked child does not mark its parent.
    design.lockedResources.reasons = { { "ioss[0].port[1].pin[0]", "Used by the board" },
                                       { "zedo[0]", "Debugger" } };
    const std::string device = "TVK52A-32QFN[0]";

    std::vector<rpc::KvHwResourceCategory> categories;
    handler->getHwResourceCategories(categories, device);
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[0].displayName, "Analog");
    EXPECT_EQ(categories[0].diagramType, rpc::KvDiagramType::ANALOG);
    // A missing diagram must arrive as an unset field, not as diagram 0, which would read as
    // ANALOG.
    EXPECT_FALSE(categories[1].__isset.diagramType);
    EXPECT_TRUE(categories[2].__isset.diagramType);

    std::vector<rpc::KvLocationInfo> locations;
    handler->getLocations(locations, device);
    ASSERT_EQ(locations.size(), 3u);
    EXPECT_EQ(locations[0].id, "zedo[0]");
    EXPECT_EQ(locations[0].lockReason, "Debugger");
    EXPECT_EQ(locations[0].category.displayName, "Analog");
    EXPECT_EQ(locations[1].id, "ioss[0].port[1]");
    EXPECT_EQ(locations[1].displayPath, "IO Port 1");
    EXPECT_EQ(locations[1].lockReason, "");
    EXPECT_EQ(locations[1].category.displayName, "Pins");
    // The port's tree belongs to the first "Pins" profile, so its category has no diagram even
    // though another category of the same name has one.
    EXPECT_FALSE(locations[1].category.__isset.diagramType);
    ASSERT_EQ(locations[1].children.size(), 1u);
    EXPECT_EQ(locations[1].children[0].lockReason, "Used by the board");
    // Children carry the category of the tree they are in, so a client can read it from a pin
    // without going back to the port.
    EXPECT_EQ(locations[1].children[0].category.displayName, "Pins");
    EXPECT_EQ(locations[2].id, "not a location!");
    EXPECT_EQ(locations[2].lockReason, "");

    // A device the design lacks leaves the output as it came.
    std::vector<rpc::KvLocationInfo> untouched(1);
    handler->getLocations(untouched, "NOPE[0]");
    EXPECT_EQ(untouched.size(), 1u);
}

} // namespace
