/*
 * Drives the design file manager through opening, saving, closing, creating designs, changing the
 * library and applying fixes, on design files in the fixture's folder. Most tests use a manager
 * that records the prompts it would show and answers them from values set beforehand. So a test
 * sets the answers, makes the call, then compares the recorded prompts, the undo stack, the file
 * on disk and what the backend reports. A manager gets its library either directly, as from the
 * command line, or through the design's hint, and that decides whether tool programs may run. The
 * confirmed library lives in the settings store and outlives a manager, so the fixture clears it
 * around its tests.
 */
#include "toolkit/designfile/KvDesignFileManager.h"

#include "base/KvSettingsStore.h"
#include "shell/KvUserMessages.h"
#include "tests/common/KvFullDisk.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/designfile/KvDesignFileTestSupport.h"
#include "toolkit/design/IKvBackendServer.h"
#include "toolkit/design/KvToolsDirectory.h"
#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"
#include "toolkit/designfile/KvLocationInfoLocation.h"
#include "toolkit/designfile/KvNewDesignData.h"
#include "toolkit/ipc/ConfiguratorBackend.h"
#include "toolkit/projmgmt/KvDesignFileHintPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvia::config_toolkit;
using orvia::test::KvDfDesignFolder;
using orvia::test::KvDfRecordingPrompts;
using orvia::test::KvDfTestManager;
namespace rpc = orvia::config::ipc;

namespace {

const QString mgrTouchDesign = QStringLiteral("touch.orvia");
// The tests read, plant and remove the entry under this key themselves, so it has to stay equal to
// the key the manager uses. Otherwise a library planted as confirmed would still be asked about.
const QString mgrConfirmedLibraryKey = QStringLiteral("KvBackendWrapper/hint");

QString mgrConfirmedLibrary()
{
    // The store is opened anew on each call, so the result reflects what a manager has written in
    // the meantime. A missing entry reads as an empty string, which the tests take as nothing
    // confirmed.
    return openSettingsStore()->value(mgrConfirmedLibraryKey).toString();
}

void mgrForgetConfirmedLibrary()
{
    openSettingsStore()->remove(mgrConfirmedLibraryKey);
}

// An edit that does nothing, for watching the undo stack.
class KvMgrNoOpCommand : public QUndoCommand
{
public:
    using QUndoCommand::QUndoCommand;
    void undo() override { }
    // QUndoStack::push calls redo at once, so this must stay empty for a push to change the
    // stack's state and leave the design's content alone.
    void redo() override { }
};

// Every Qt warning while it lives.
class KvMgrWarningCapture
{
public:
    KvMgrWarningCapture()
    {
        // The list is static and still holds what an earlier capture collected, so it is emptied
        // before the handler goes in.
        captured().clear();
        m_previous = qInstallMessageHandler(&KvMgrWarningCapture::handle);
    }
    // Puts back the handler found at construction. Nested captures must therefore end in reverse
    // order, or a finished one would reinstate the wrong handler.
    ~KvMgrWarningCapture() { qInstallMessageHandler(m_previous); }

    // A Qt message handler is a plain function pointer without user data, so it cannot reach an
    // instance. The messages are kept in a static list that the handler and the tests share.
    static QStringList &captured()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Other message types are dropped, not passed on to the previous handler, so debug output
        // is silent while a capture lives.
        if (type == QtWarningMsg)
            captured() << message;
    }

    QtMessageHandler m_previous = nullptr;
};

// Copies every file below source to the same place below target, leaving out paths that contain skipped.
void mgrCopyTree(const QString &source, const QString &target, const QString &skipped)
{
    // Lists files and no folders, so an empty folder below source has no counterpart below target.
    QDirIterator entries(source, QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString file = entries.next();
        const QString relative = QDir(source).relativeFilePath(file);
        // Every string contains the empty string, so without the first test an empty filter would
        // skip all files instead of none.
        if (!skipped.isEmpty() && relative.contains(skipped))
            continue;
        orvia::test::writeFile(QDir(target).filePath(relative), orvia::test::readFile(file));
    }
}

// The example library with its parts replaced by three parts whose names differ only in a number, so that
// their order shows whether digit runs compare by value.
QString mgrNumberedPartsLibrary(const QString &folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("numbered/libraries"));
    // The comparison is case-sensitive: a path with "/TVK52" in capitals is left out, while files
    // in the lower-case tvk52 folder are kept. The second copy then adds the numbered parts to
    // that folder.
    mgrCopyTree(KvDfDesignFolder::exampleRoot() + QStringLiteral("/devicesupport/libraries"), target,
                QStringLiteral("/TVK52"));
    mgrCopyTree(orvia::test::dataPath(QStringLiteral("manager/parts")),
                QDir(target).filePath(QStringLiteral("korpa-1.0/devices/tvk5/tvk52")), QString());
    return QDir(target).filePath(QStringLiteral("devicesupport.xml"));
}

class KvDesignFileManagerTest : public ::testing::Test
{
protected:
    // Clearing before the test as well as after it keeps an entry left by an aborted run from
    // making an unconfirmed library look confirmed.
    void SetUp() override { mgrForgetConfirmedLibrary(); }
    void TearDown() override { mgrForgetConfirmedLibrary(); }

    // A manager that trusts the example library because it was given on the command line.
    std::unique_ptr<KvDfTestManager> managerWithLibrary() const
    {
        return std::make_unique<KvDfTestManager>(KvDfDesignFolder::exampleLibrary(), folder.tools());
    }
    // A manager that finds the library through the design alone.
    std::unique_ptr<KvDfTestManager> managerThroughHint() const
    {
        // The empty library path means that no override was given, which leaves the design's own
        // hint as the source.
        return std::make_unique<KvDfTestManager>(QString(), folder.tools());
    }

    // Built anew for each test. As a fixture member it outlives the managers that are local to a
    // test body, so they let go of their designs and locks before the folder goes.
    KvDfDesignFolder folder;
};

// Follows one design through its whole life in the manager: open, edit, undo, close. What the open
// set up, from backend and library path to device modifiers and lock file, has to be gone after
// the close.
TEST_F(KvDesignFileManagerTest, OpenedDesignHasOneModifierPerDeviceOnlyTheLastEditUndoesAndCloseDropsAll)
{
    auto manager = managerWithLibrary();
    const QString path = folder.copyDesign(QStringLiteral("two-devices.orvia"));
    ASSERT_TRUE(manager->openFile(path));
    EXPECT_TRUE(manager->recorded().errors.empty());
    EXPECT_EQ(manager->fileName(), path);
    ASSERT_NE(manager->backend(), nullptr);

    // The device list is taken while the design is open because the loop after the close still
    // needs the ids to show that their modifiers are gone.
    const auto devices = manager->designDevices();
    ASSERT_EQ(devices.size(), 2u);
    for (const rpc::KvDcDevice &device : devices)
        EXPECT_NE(manager->deviceModifier(QString::fromStdString(device.id)), nullptr);

    // With a limit of 1, pushing "second" discards "first". One undo therefore uses up the
    // history, and canUndo is false straight after it.
    EXPECT_EQ(manager->undoStack()->undoLimit(), 1);
    manager->undoStack()->push(new KvMgrNoOpCommand(QStringLiteral("first")));
    manager->undoStack()->push(new KvMgrNoOpCommand(QStringLiteral("second")));
    manager->undoStack()->undo();
    EXPECT_FALSE(manager->undoStack()->canUndo());

    // Discarding "first" also discards the stack's clean state, so the stack stays unclean even
    // after the undo. If the close asks about saving, the answer No lets it go on without writing.
    manager->recorded().saveChangesAnswer = QMessageBox::No;
    ASSERT_TRUE(manager->requestClose(true));
    EXPECT_EQ(manager->backend(), nullptr);
    EXPECT_EQ(manager->libraryPath(), QString());
    EXPECT_EQ(manager->librarySource(), int(projmgmt::Default));
    // Asking for the modifier of a device that is no longer known throws instead of returning
    // null, so callers must not keep using ids from a closed design.
    for (const rpc::KvDcDevice &device : devices)
        EXPECT_THROW(manager->deviceModifier(QString::fromStdString(device.id)), std::out_of_range);
    // The lock is a file beside the design, named after it with ".lock" added. If it stayed
    // behind, the next open could be refused.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
}

// A path without a file is not treated as a loading error. The prompt for a new design is the one
// thing asked, with the path as its argument, and since that prompt is not accepted here the open
// returns false and no design is open.
TEST_F(KvDesignFileManagerTest, MissingFileGoesToTheNewDesignPrompt)
{
    auto manager = managerWithLibrary();
    const QString missing = folder.missingDesign(QStringLiteral("nothing-here.orvia"));
    EXPECT_FALSE(manager->openFile(missing));
    EXPECT_EQ(manager->recorded().asked, QStringList { QStringLiteral("promptNewDesign ") + missing });
    EXPECT_FALSE(manager->isFileOpen());
}

// The devices the command line expects preselect the new-design prompt, for the first design only.
TEST_F(KvDesignFileManagerTest, ExpectedDevicesPreselectTheFirstNewDesignOnly)
{
    const KvExpectedDeviceMpns expected { QStringLiteral("TVK52A-32QFN"), { QStringLiteral("TVK52M-MOD20") } };
    KvDfTestManager manager(KvDfDesignFolder::exampleLibrary(), folder.tools(), expected);
    const QString missing = folder.missingDesign(QStringLiteral("nothing-here.orvia"));
    EXPECT_FALSE(manager.openFile(missing));
    // The recorded offers are optionals, so a prompt that got no preselection can be told apart
    // from one that got an empty part name or an empty list.
    EXPECT_EQ(manager.recorded().offeredMcu, std::optional<QString>(expected.mcuMpn));
    EXPECT_EQ(manager.recorded().offeredCompanions, std::optional<QStringList>(expected.coprocessorMpns));

    ASSERT_TRUE(manager.openFile(folder.copyDesign(mgrTouchDesign)));
    ASSERT_TRUE(manager.requestClose(true));
    // The same missing path is used as before, so a different offer cannot come from the file
    // name. It comes from this being a later prompt.
    EXPECT_FALSE(manager.openFile(missing));
    EXPECT_FALSE(manager.recorded().offeredMcu.has_value());
    EXPECT_FALSE(manager.recorded().offeredCompanions.has_value());
}

// The lock is taken on the canonical design, so a second service reaching the same file through a link is
// refused: one loading error, and no library dialog, since the library is not the cause.
TEST_F(KvDesignFileManagerTest, LockedDesignGivesOneErrorAndNoLibraryDialog)
{
    const QString path = folder.copyDesign(mgrTouchDesign);
    const QString link = QDir(folder.path()).filePath(QStringLiteral("designs/link.orvia"));
    ASSERT_TRUE(QFile::link(path, link));
    auto holder = managerWithLibrary();
    // The holder opens through link.orvia and the second manager through touch.orvia. Were the
    // lock named after the path as given, there would be link.orvia.lock and touch.orvia.lock, and
    // both opens would succeed.
    ASSERT_TRUE(holder->openFile(link));

    auto manager = managerThroughHint();
    // Both library answers are set so that a detour through the library dialog would work. Its
    // absence below then shows that the manager did not take that way, not that a missing answer
    // stopped it.
    manager->recorded().confirmLibrary = true;
    manager->recorded().libraryFile = KvDfDesignFolder::exampleLibrary();
    EXPECT_FALSE(manager->openFile(path));
    ASSERT_EQ(manager->recorded().errors.size(), 1u);
    const auto &error = manager->recorded().errors.front();
    // The text has a fixed start: a heading, the path on its own line, then a blank line before
    // the reason. Of the reason, the test just requires that it mentions the lock, in any case.
    EXPECT_TRUE(error.text.startsWith(QStringLiteral("Error loading file.\n") + path + QStringLiteral("\n\n")))
        << error.text.toStdString();
    EXPECT_TRUE(error.text.contains(QStringLiteral("lock"), Qt::CaseInsensitive)) << error.text.toStdString();
    EXPECT_TRUE(error.informativeText.isEmpty());
    EXPECT_FALSE(manager->recorded().asked.contains(QStringLiteral("selectLibraryFile")));
    EXPECT_FALSE(manager->isFileOpen());
    // The refused attempt must leave the first manager's design open and its lock in place.
    EXPECT_TRUE(holder->isFileOpen());
}

// With a library given from outside, the failure has to be traceable to it, so the informative
// text ends with its path in parentheses. The dialog for choosing a library is not offered, in
// contrast to a design opened through its hint.
TEST_F(KvDesignFileManagerTest, FailedOpenWithALibraryOverrideNamesItAndOffersNoDialog)
{
    const QString badLibrary = QDir(folder.path()).filePath(QStringLiteral("nowhere/devicesupport.xml"));
    KvDfTestManager manager(badLibrary, folder.tools());
    const QString path = folder.copyDesign(mgrTouchDesign);
    EXPECT_FALSE(manager.openFile(path));
    ASSERT_EQ(manager.recorded().errors.size(), 1u);
    EXPECT_TRUE(manager.recorded().errors.front().text.startsWith(QStringLiteral("Error loading file.\n") + path));
    EXPECT_TRUE(manager.recorded().errors.front().informativeText.endsWith(QStringLiteral("(%1)").arg(badLibrary)));
    EXPECT_FALSE(manager.recorded().asked.contains(QStringLiteral("selectLibraryFile")));
}

// A design whose hint names nothing: the user is offered the library dialog; a chosen library becomes the
// design's hint and the confirmed library, and the open is repeated with it.
TEST_F(KvDesignFileManagerTest, LibraryRetryWritesTheHintAndOpensWithIt)
{
    struct Case
    {
        // A case holds the path the library dialog returns, where an empty one stands for a
        // cancelled dialog, and whether the open is expected to succeed in the end.
        const char *name;
        QString chosen;
        bool opens;
    };
    const Case cases[] = {
        { "chosen", KvDfDesignFolder::exampleLibrary(), true },
        { "cancelled", QString(), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mgrForgetConfirmedLibrary();
        // The design is copied to a place from which its hint leads to no library, so the first
        // attempt fails in both cases and the dialog is reached.
        const QString path = folder.copyDesignAway(mgrTouchDesign);
        auto manager = managerThroughHint();
        manager->recorded().libraryFile = c.chosen;
        // Connected before the open, so a failed first attempt that already announced the name
        // would raise the count to 2 in the "chosen" case.
        QSignalSpy announced(manager.get(), &KvFileManager::filenameChanged);
        EXPECT_EQ(manager->openFile(path), c.opens);
        EXPECT_EQ(manager->isFileOpen(), c.opens);
        // The design is announced once, as any open announces it.
        EXPECT_EQ(announced.count(), c.opens ? 1 : 0);
        // Just the first error is checked for both cases, because a cancelled dialog may be
        // followed by further messages. After a successful retry the count has to be exactly 1.
        ASSERT_GE(manager->recorded().errors.size(), 1u);
        EXPECT_EQ(manager->recorded().errors.front().informativeText,
                  QStringLiteral("After clicking OK, a dialog will open allowing you to change the device support "
                                 "library, which might be the cause of the current failure."));
        EXPECT_EQ(manager->recorded().asked.count(QStringLiteral("selectLibraryFile")), 1);
        // Picking the library in the dialog counts as confirming it, so the separate question
        // about running its programs must not follow.
        EXPECT_FALSE(manager->recorded().asked.contains(QStringLiteral("confirmLibraryPrograms")));
        if (c.opens) {
            EXPECT_EQ(manager->recorded().errors.size(), 1u);
            EXPECT_EQ(projmgmt::readLibraryHintPath(QFileInfo(path)), KvDfDesignFolder::canonicalExampleLibrary());
            EXPECT_EQ(mgrConfirmedLibrary(), KvDfDesignFolder::canonicalExampleLibrary());
            ASSERT_NE(manager->backendServer(), nullptr);
            EXPECT_TRUE(manager->backendServer()->toolProgramsAllowed());
        } else {
            // Cancelling must leave no trace in the settings, or a library nobody chose would be
            // trusted at the next open.
            EXPECT_TRUE(mgrConfirmedLibrary().isEmpty());
        }
        // The retry rewrites the hint inside the file, so the file is removed and the next case
        // starts from a fresh copy.
        QFile::remove(path);
    }
}

// A library that only the received design names runs no tool program until the user confirms it; one given on
// the command line, or confirmed before, is trusted without a question.
TEST_F(KvDesignFileManagerTest, LibraryOnlyTheDesignNamesRunsProgramsOnlyOnceConfirmed)
{
    struct Case
    {
        // The first three flags after the name are the input: library on the command line, library
        // confirmed earlier, and the user's answer. The last two are the outcome: whether the
        // question appears and whether programs may run.
        const char *name;
        bool libraryOnCommandLine;
        bool confirmedBefore;
        bool answer;
        bool asked;
        bool allowed;
    };
    const Case cases[] = {
        { "declined", false, false, false, true, false },
        { "confirmed", false, false, true, true, true },
        { "command line", true, false, false, false, true },
        { "confirmed before", false, true, false, false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mgrForgetConfirmedLibrary();
        if (c.confirmedBefore)
            openSettingsStore()->setValue(mgrConfirmedLibraryKey, KvDfDesignFolder::canonicalExampleLibrary());
        auto manager = c.libraryOnCommandLine ? managerWithLibrary() : managerThroughHint();
        manager->recorded().confirmLibrary = c.answer;
        const QString path = folder.copyDesign(mgrTouchDesign, QStringLiteral("trust.orvia"));
        // The open succeeds in all four cases, "declined" included. Withholding confirmation
        // blocks the tool programs, not the design.
        ASSERT_TRUE(manager->openFile(path));
        EXPECT_EQ(manager->recorded().librariesToConfirm,
                  c.asked ? QStringList { KvDfDesignFolder::canonicalExampleLibrary() } : QStringList());
        ASSERT_NE(manager->backendServer(), nullptr);
        EXPECT_EQ(manager->backendServer()->toolProgramsAllowed(), c.allowed);
        // A library is remembered if it was stored before or if the user has just agreed. For
        // "command line" this gives false || (false && false), so that library may run programs in
        // this manager but is not stored as confirmed.
        const bool remembered = c.confirmedBefore || (c.asked && c.answer);
        EXPECT_EQ(mgrConfirmedLibrary(), remembered ? KvDfDesignFolder::canonicalExampleLibrary() : QString());
        // The manager goes first so that its design is closed and unlocked before the file is
        // removed.
        manager.reset();
        QFile::remove(path);
    }
}

// Uses the real prompts instead of the recording ones, since what a run without a user does is
// decided there. Nobody can answer the question, so the design opens with tool programs disallowed
// and a warning names the option that would allow them.
TEST_F(KvDesignFileManagerTest, HeadlessRunLeavesTheLibraryUnconfirmedAndSaysHowToConfirmIt)
{
    // Headless mode is a static setting shared by the whole process, so the old value is kept and
    // put back for the tests that follow.
    const bool wasHeadless = KvUserMessages::isHeadless();
    KvUserMessages::setHeadless(true);
    {
        // Declared before the manager and so destroyed after it, which means that warnings given
        // while the manager closes its design are captured too.
        KvMgrWarningCapture warnings;
        KvDesignFileManager manager(QString(), folder.tools(), std::nullopt, new KvDesignFileUserPrompts,
                                    new QUndoStack);
        ASSERT_TRUE(manager.openFile(folder.copyDesign(mgrTouchDesign)));
        ASSERT_NE(manager.backendServer(), nullptr);
        EXPECT_FALSE(manager.backendServer()->toolProgramsAllowed());
        EXPECT_TRUE(mgrConfirmedLibrary().isEmpty());
        const QString expected = QStringLiteral("--library %1").arg(KvDfDesignFolder::canonicalExampleLibrary());
        // Exactly one warning must contain the option with the full library path, for instance
        // --library followed by the path of devicesupport.xml, so that it can be copied as it
        // stands and is not repeated.
        EXPECT_TRUE(KvMgrWarningCapture::captured().filter(expected).size() == 1)
            << KvMgrWarningCapture::captured().join(QLatin1Char('\n')).toStdString();
    }
    KvUserMessages::setHeadless(wasHeadless);
}

// Checks a library for a design that does not exist yet, which needs no open design and shows no
// error. The parts come back sorted by the value of their digit runs.
TEST_F(KvDesignFileManagerTest, NewDesignOffersTheLibrarysPartsInNumericOrder)
{
    const QString library = mgrNumberedPartsLibrary(folder.path());
    auto manager = managerThroughHint();
    const KvNewDesignDataUpdate update
        = manager->validateNewDesignLibrary(folder.missingDesign(QStringLiteral("new.orvia")), library);
    EXPECT_TRUE(manager->recorded().errors.empty());
    // Compared as plain text, PSX10 would come first because 1 sorts before 2. By value the order
    // is 2, 9, 10.
    EXPECT_EQ(update.mcuDevices, QStringList({ "PSX2", "PSX9", "PSX10" }));
    EXPECT_EQ(update.libraryPath, library);
    // This manager has no library override, so the library counts as one that the new design will
    // carry as its hint.
    EXPECT_EQ(update.librarySource, int(projmgmt::DesignFileHint));
}

// Creates a design from the values a user would enter in the prompt: file name, part and library.
// The known part gives an open design that is already saved, the unknown one a single error and no
// open design.
TEST_F(KvDesignFileManagerTest, NewDesignStoresTheChosenLibraryAsHintOrReportsTheFailureAsWritten)
{
    struct Case
    {
        const char *name;
        QString mpn;
        bool created;
    };
    const Case cases[] = {
        { "known part", QStringLiteral("TVK52A-32QFN"), true },
        { "unknown part", QStringLiteral("NOPE-1"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = managerThroughHint();
        // The flag becomes a number in the name, so the cases use created-1.orvia and
        // created-0.orvia and neither finds the other's file.
        const QString path = folder.missingDesign(QStringLiteral("created-%1.orvia").arg(c.created));
        KvDfRecordingPrompts &prompts = manager->recorded();
        prompts.newDesignResult = KvOpenNewFileData::accepted;
        prompts.newDesignFileName = path;
        prompts.newDesignMpns = QStringList { c.mpn };
        prompts.newDesignLibraryPath = KvDfDesignFolder::exampleLibrary();
        prompts.newDesignLibrarySource = projmgmt::DesignFileHint;
        EXPECT_EQ(manager->newDesign(), c.created);
        EXPECT_EQ(manager->isFileOpen(), c.created);
        if (c.created) {
            EXPECT_TRUE(prompts.errors.empty());
            EXPECT_EQ(projmgmt::readLibraryHintPath(QFileInfo(path)), KvDfDesignFolder::canonicalExampleLibrary());
            // Choosing a library for a new design confirms it as well, so reopening the design
            // later does not lead to the question about its programs.
            EXPECT_EQ(mgrConfirmedLibrary(), KvDfDesignFolder::canonicalExampleLibrary());
            // Creating already wrote the file, including the hint, so there is nothing left to
            // save.
            EXPECT_FALSE(manager->isFileModified());
            ASSERT_EQ(manager->designDevices().size(), 1u);
        } else {
            ASSERT_EQ(prompts.errors.size(), 1u);
            EXPECT_EQ(prompts.errors.front().text, QStringLiteral("Error creating new file./n") + path);
            EXPECT_FALSE(prompts.errors.front().informativeText.isEmpty());
        }
    }
}

// A root-cause error is a task until the design's code is generated with it present; from then on it is an
// error. The failing generation is reported once and the save still counts.
TEST_F(KvDesignFileManagerTest, RootCauseErrorsAreTasksUntilAGeneratingSaveThenErrors)
{
    const QString path = QDir(folder.path()).filePath(QStringLiteral("designs/unenabled-net.orvia"));
    orvia::test::writeFile(path,
                           orvia::test::readFile(orvia::test::dataPath(QStringLiteral("manager/unenabled-net.orvia"))));
    auto manager = managerWithLibrary();
    ASSERT_TRUE(manager->openFile(path));

    // Collects the messages of the notices whose type equals the one passed. The notices are read
    // from the manager on each call, so the same call before and after the save shows how their
    // type has changed.
    const auto rootCauseErrors = [&manager](const KvNoticeType &type) {
        QStringList messages;
        for (const KvNotice &notice : manager->notices()) {
            if (notice.type == type)
                messages << notice.message;
        }
        return messages;
    };
    // Kept for the comparison after the save. It must not be empty, or finding the same messages
    // among the errors later would prove nothing.
    const QStringList tasks = rootCauseErrors(taskNoticeStyle());
    ASSERT_FALSE(tasks.isEmpty());
    EXPECT_TRUE(rootCauseErrors(errorNoticeType()).isEmpty());

    QSignalSpy failures(manager.get(), &KvDesignFileManager::codeGenerationFailed);
    // Makes the design count as modified without altering its content, so that the unmodified
    // state checked below is the work of the save.
    manager->undoStack()->push(new KvMgrNoOpCommand(QStringLiteral("edit")));
    // The result tells whether the file was written. A failing code generation is reported through
    // the signal instead and does not turn a successful save into a failed one.
    ASSERT_TRUE(manager->save());
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(
        failures.front().at(0).toString(),
        QStringLiteral("<p>File successfully saved but there were errors generating the configuration code.</p>"));
    const QString info = failures.front().at(1).toString();
    // This text is HTML, so the message may appear with its special characters escaped, such as
    // &lt; for a less-than sign. Either form is accepted here, while the plain-text details must
    // hold the message unchanged.
    EXPECT_TRUE(info.contains(tasks.front().toHtmlEscaped()) || info.contains(tasks.front())) << info.toStdString();
    EXPECT_TRUE(info.endsWith(QStringLiteral("See the 'Notice List' for a detailed list.")));
    // The details are the service's own account of what failed, as plain text.
    const QString details = failures.front().at(2).toString();
    EXPECT_TRUE(details.contains(tasks.front())) << details.toStdString();
    EXPECT_FALSE(manager->isFileModified());
    EXPECT_TRUE(manager->recorded().errors.empty());

    // The same messages in the same order have moved from task to error. None may be lost, added
    // or listed under both types.
    EXPECT_EQ(rootCauseErrors(errorNoticeType()), tasks);
    EXPECT_TRUE(rootCauseErrors(taskNoticeStyle()).isEmpty());

    // Saving without generation reports nothing.
    EXPECT_TRUE(manager->saveFileAs(QDir(folder.path()).filePath(QStringLiteral("designs/saved-as.orvia"))));
    // The spy still holds the failure from the first save, so a count of 1 means that no new one
    // was signalled.
    EXPECT_EQ(failures.count(), 1);
}

// A save that cannot write at all gives one error and leaves the design modified, so the user can
// try again without losing the change.
TEST_F(KvDesignFileManagerTest, FailedSaveShowsTheServicesMessageAndKeepsTheDesignModified)
{
    auto manager = managerWithLibrary();
    ASSERT_TRUE(manager->openFile(folder.copyDesign(mgrTouchDesign)));
    manager->setConfiguratorParam(QStringLiteral("touch-tuner"), QStringLiteral("gain"), QStringLiteral("8"));
    manager->undoStack()->push(new KvMgrNoOpCommand(QStringLiteral("edit")));
    QSignalSpy failures(manager.get(), &KvDesignFileManager::codeGenerationFailed);

    // Without its folder the design cannot be written, whoever runs the test.
    QDir root(folder.path());
    ASSERT_TRUE(root.rename(QStringLiteral("designs"), QStringLiteral("moved")));
    EXPECT_FALSE(manager->save());
    // The folder is moved back before the checks, so the design and its lock file are at the
    // expected path again when the manager closes.
    ASSERT_TRUE(root.rename(QStringLiteral("moved"), QStringLiteral("designs")));

    ASSERT_EQ(manager->recorded().errors.size(), 1u);
    EXPECT_FALSE(manager->recorded().errors.front().text.isEmpty());
    EXPECT_TRUE(manager->isFileModified());
    // A file that could not be written is a different failure from code that could not be
    // generated, and it must not raise the signal for the latter.
    EXPECT_EQ(failures.count(), 0);
}

// A save that fails part way (a full disk) is a failed save: the user reads the file and the reason, the design
// stays modified and the file as it was, and the next save writes the change.
TEST_F(KvDesignFileManagerTest, SaveOnAFullDiskKeepsTheDesignModifiedUntilASaveWrites)
{
    auto manager = managerWithLibrary();
    const QString path = folder.copyDesign(mgrTouchDesign);
    ASSERT_TRUE(manager->openFile(path));
    const QByteArray old = orvia::test::readFile(path);
    // The parameter is real content that has to outlive the failed save, so the final check can
    // look for it in the file. The command pushed next leaves the undo stack unclean.
    manager->setConfiguratorParam(QStringLiteral("touch-tuner"), QStringLiteral("gain"), QStringLiteral("8"));
    manager->undoStack()->push(new KvMgrNoOpCommand(QStringLiteral("edit")));

    // Starts as true, so the check below passes only if save really returned false.
    bool saved = true;
    {
        // The limit applies within this block alone, so reading the file back and saving a second
        // time run without it.
        orvia::test::KvFileSizeLimit fullAfter(1000);
        saved = manager->save();
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(manager->recorded().errors.size(), 1u);
    // "File too large" is the system's own text for exceeding a file size limit, which takes the
    // place of a full disk here. The message must pass on the reason and also say that the old
    // file is intact.
    EXPECT_EQ(manager->recorded().errors.front().text.toStdString(),
              "Error saving file (" + QFileInfo(path).absoluteFilePath().toStdString()
                  + "): File too large; the file was not changed.");
    // Compared byte for byte: a save that wrote straight into the design would leave a truncated
    // file behind.
    EXPECT_EQ(orvia::test::readFile(path), old);
    EXPECT_TRUE(manager->isFileModified());

    // No new edit is made in between, so this save has to write the change that the failed one
    // left pending.
    EXPECT_TRUE(manager->save());
    EXPECT_FALSE(manager->isFileModified());
    EXPECT_TRUE(orvia::test::readFile(path).contains("<Param name=\"gain\" value=\"8\""));
}

// The empty path stands for a tools folder that was not found. The manager reports the same text
// that toolsDirectoryError returns and creates no backend server, although library and design are
// both fine.
TEST_F(KvDesignFileManagerTest, WithoutAToolsFolderNothingOpensAndTheUserIsTold)
{
    KvDfTestManager manager(KvDfDesignFolder::exampleLibrary(), QString());
    EXPECT_FALSE(manager.openFile(folder.copyDesign(mgrTouchDesign)));
    ASSERT_EQ(manager.recorded().errors.size(), 1u);
    EXPECT_EQ(manager.recorded().errors.front().text, toolsDirectoryError());
    EXPECT_EQ(manager.backendServer(), nullptr);
}

// Notices are only read from an open design: after a failed open the server exists but is not asked.
TEST_F(KvDesignFileManagerTest, NoticesWithoutAnOpenDesignAreEmptyAndDoNotReachTheService)
{
    auto manager = managerWithLibrary();
    // Asked before any open, when the manager has not been given a design yet. The second round
    // below covers the other state, in which a server is there but its open failed.
    EXPECT_TRUE(manager->notices().empty());
    const QString broken = folder.missingDesign(QStringLiteral("broken.orvia"));
    orvia::test::writeFile(broken, "this is not a design");
    EXPECT_FALSE(manager->openFile(broken));
    // The server outlives the failed open, so its presence does not tell whether there is a design
    // to ask about. That is why notices must depend on an open design.
    ASSERT_NE(manager->backendServer(), nullptr);
    const int before = manager->backendCalls;
    EXPECT_TRUE(manager->notices().empty());
    // An empty list alone could also be the service's answer. The unchanged call count shows that
    // it was not asked.
    EXPECT_EQ(manager->backendCalls, before);
}

// A fix that names no device of the design is refused with one error; nothing is changed and nothing throws.
TEST_F(KvDesignFileManagerTest, FixupForAnUnknownDeviceShowsAnErrorAndDoesNothing)
{
    auto manager = managerWithLibrary();
    ASSERT_TRUE(manager->openFile(folder.copyDesign(mgrTouchDesign)));
    // Three ways to name no device: the key is missing, the id is empty, or the id belongs to no
    // device of the design. The last one has a complete location, so the device is what it fails
    // on.
    const std::vector<std::map<rpc::KvFixupDataKey::type, std::string>> fixupData = {
        {},
        { { rpc::KvFixupDataKey::DEVICE_ID, "" } },
        { { rpc::KvFixupDataKey::DEVICE_ID, "NOPE[0]" }, { rpc::KvFixupDataKey::LOCATION, "zedo[0].zedo[0]" } },
    };
    for (const auto &data : fixupData) {
        // Cleared for each set of data, so the counts below are per set: 1 after performFixup and
        // 2 after applyFixup.
        manager->recorded().errors.clear();
        rpc::KvFixup fixup;
        fixup.action = rpc::KvFixupAction::DISABLE_BLOCK;
        fixup.fixupData = data;
        int calls = 0;
        EXPECT_NO_THROW(manager->performFixup([&calls] { ++calls; }, fixup));
        EXPECT_EQ(manager->recorded().errors.size(), 1u);
        EXPECT_EQ(manager->undoStack()->count(), 0);
        // The callback belongs to a change that took place, so a refused fix must not call it.
        EXPECT_EQ(calls, 0);

        // The direct change that undo and redo use is refused the same way.
        KvDesignChangeSet changes;
        EXPECT_NO_THROW(changes = manager->applyFixup(fixup));
        EXPECT_TRUE(changes.namesNothing());
        EXPECT_EQ(manager->recorded().errors.size(), 2u);
        // A refused fix yields a change set that names nothing, and passing it on must be
        // harmless, so the caller does not have to treat it specially.
        EXPECT_NO_THROW(manager->emitChanges(changes));
    }
}

// Whether the design's device holds a personality at the location, read from the service.
bool mgrHasPersonality(KvDesignFileManager &manager, const std::string &location)
{
    rpc::KvPersonalityResult result;
    // Looks at the first device alone and uses the backend without a check, so it needs an open
    // design with at least one device.
    manager.backend()->getPersonality(result, location, manager.designDevices().front().id);
    // Two conditions, because the call can succeed and still return no personality. Whether the
    // optional field was filled shows in its __isset flag, not in the success value.
    return result.error.success && result.__isset.personality;
}

QString mgrCopyOfExampleLibrary(const QString &folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("copied/libraries"));
    mgrCopyTree(KvDfDesignFolder::exampleRoot() + QStringLiteral("/devicesupport/libraries"), target, QString());
    // Returned in canonical form because the tests compare it with the hint and the stored
    // confirmation, which hold canonical paths. A missing file has no canonical path, so the copy
    // has to come first.
    return QFileInfo(QDir(target).filePath(QStringLiteral("devicesupport.xml"))).canonicalFilePath();
}

// libraryChangeFileName returns the library the user picked, or an empty string when the change is
// called off. Unsaved edits are dealt with first: Cancel ends it before the library dialog
// appears, Yes saves and goes on to the dialog.
TEST_F(KvDesignFileManagerTest, LibraryChangeOfAModifiedDesignAsksToSaveFirst)
{
    struct Case
    {
        const char *name;
        QMessageBox::StandardButton answer;
        QString expected;
        bool dialog;
    };
    // The file need not exist, since the method under test hands back the choice without opening
    // it.
    const QString chosen = QStringLiteral("/chosen/devicesupport.xml");
    const Case cases[] = {
        { "cancelled", QMessageBox::Cancel, QString(), false },
        { "saved", QMessageBox::Yes, chosen, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = managerWithLibrary();
        ASSERT_TRUE(manager->openFile(folder.copyDesign(mgrTouchDesign, QStringLiteral("change.orvia"))));
        manager->undoStack()->push(new KvMgrNoOpCommand(QStringLiteral("edit")));
        manager->recorded().saveChangesAnswer = c.answer;
        manager->recorded().libraryFile = chosen;
        EXPECT_EQ(manager->libraryChangeFileName(), c.expected);
        EXPECT_TRUE(manager->recorded().asked.contains(QStringLiteral("askSaveChanges")));
        // The dialog starts at the library in use. The cancelled case records no start at all,
        // which shows that the dialog was never reached.
        EXPECT_EQ(manager->recorded().libraryDialogStarts,
                  c.dialog ? QStringList { KvDfDesignFolder::exampleLibrary() } : QStringList());
        // The dialog case is also the one that saved, so the design is unmodified there and still
        // modified after Cancel.
        EXPECT_EQ(manager->isFileModified(), !c.dialog);
    }
}

// Choosing the library already in use must be recognised as no change. A save would show in the
// file's bytes and a reopen in the filename signal, so both are watched.
TEST_F(KvDesignFileManagerTest, ChangingToTheCurrentLibraryNeitherSavesNorReopens)
{
    auto manager = managerThroughHint();
    manager->recorded().confirmLibrary = true;
    const QString path = folder.copyDesign(mgrTouchDesign);
    ASSERT_TRUE(manager->openFile(path));
    const QByteArray before = orvia::test::readFile(path);
    QSignalSpy names(manager.get(), &KvFileManager::filenameChanged);
    // The path is built from the folder instead of being taken from the manager, so it is
    // recognised by the file it names.
    manager->changeLibrary(QDir(folder.path()).filePath(QStringLiteral("devicesupport/libraries/devicesupport.xml")));
    EXPECT_EQ(names.count(), 0);
    EXPECT_EQ(orvia::test::readFile(path), before);
    EXPECT_TRUE(manager->recorded().errors.empty());
}

// Another library becomes the design's hint and, chosen by the user, the trusted library of the reopened design.
TEST_F(KvDesignFileManagerTest, ChangingTheLibrarySavesReopensAndTrustsTheChosenLibrary)
{
    const QString copied = mgrCopyOfExampleLibrary(folder.path());
    auto manager = managerThroughHint();
    const QString path = folder.copyDesign(mgrTouchDesign);
    ASSERT_TRUE(manager->openFile(path));
    // Opened through the hint and left unconfirmed, the design starts without permission to run
    // programs. That way the permission found later must come from the change of library.
    ASSERT_FALSE(manager->backendServer()->toolProgramsAllowed());
    // The open has already recorded a question. Without this, the last check could not tell
    // whether the change asked another one.
    manager->recorded().librariesToConfirm.clear();

    manager->changeLibrary(copied);
    ASSERT_TRUE(manager->isFileOpen());
    EXPECT_EQ(manager->fileName(), path);
    EXPECT_EQ(projmgmt::readLibraryHintPath(QFileInfo(path)), copied);
    // Both sides are compared in canonical form, since the manager may hold another spelling of
    // the same path.
    EXPECT_EQ(QFileInfo(manager->libraryPath()).canonicalFilePath(), copied);
    EXPECT_EQ(mgrConfirmedLibrary(), copied);
    EXPECT_TRUE(manager->backendServer()->toolProgramsAllowed());
    EXPECT_TRUE(manager->recorded().librariesToConfirm.isEmpty());
}

// A library change stores the new hint and saves the design. When that save fails, the service
// must be back at the old hint, or the next ordinary save would quietly switch the library.
TEST_F(KvDesignFileManagerTest, ChangingTheLibraryWhoseSaveFailsKeepsTheOldHint)
{
    auto manager = managerWithLibrary();
    const QString path = folder.copyDesign(mgrTouchDesign);
    ASSERT_TRUE(manager->openFile(path));
    std::string oldHint;
    // Read from the service, not from the file, because the value held in memory is what a later
    // save would write.
    manager->backend()->getDeviceLibraryHintPath(oldHint);

    // Without its folder the design cannot be written, whoever runs the test.
    QDir root(folder.path());
    ASSERT_TRUE(root.rename(QStringLiteral("designs"), QStringLiteral("moved")));
    // The library does not have to exist, because the failing save ends the change before the
    // design is reopened with it.
    manager->changeLibrary(QStringLiteral("/elsewhere/devicesupport.xml"));
    ASSERT_TRUE(root.rename(QStringLiteral("moved"), QStringLiteral("designs")));

    std::string hint;
    manager->backend()->getDeviceLibraryHintPath(hint);
    EXPECT_EQ(hint, oldHint);
    EXPECT_EQ(manager->recorded().errors.size(), 1u);
    EXPECT_TRUE(manager->isFileOpen());
}

// With one suitable device the result is that device, with several the user chooses, and with none
// the result carries a message. That message comes back to the caller and is not shown as an error
// by the manager.
TEST_F(KvDesignFileManagerTest, SelectDeviceForAsksOnlyWhenSeveralDevicesOfferTheFeature)
{
    struct Case
    {
        const char *name;
        QString design;
        QString templateId;
        bool found;
        bool asked;
    };
    // The first case asks for "ZEDO" and the second for "zedo", so the lookup has to ignore case.
    const Case cases[] = {
        { "one device", mgrTouchDesign, QStringLiteral("ZEDO"), true, false },
        { "two devices", QStringLiteral("same-part-twice.orvia"), QStringLiteral("zedo"), true, true },
        { "none", mgrTouchDesign, QStringLiteral("no-such-template"), false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = managerWithLibrary();
        ASSERT_TRUE(manager->openFile(folder.copyDesign(c.design, QStringLiteral("select.orvia"))));
        const auto devices = manager->designDevices();
        // The prepared answer is the last device, not the first. With two devices this shows that
        // the user's choice is used, and not simply the first match.
        manager->recorded().selectedDevice = QString::fromStdString(devices.back().id);
        const KvResultOrError<QString> result = manager->selectDeviceFor(c.templateId);
        ASSERT_EQ(result.isSuccess(), c.found) << result.message().toStdString();
        EXPECT_EQ(manager->recorded().asked.contains(QStringLiteral("selectDevice")), c.asked);
        if (c.found) {
            EXPECT_EQ(result.value(), QString::fromStdString((c.asked ? devices.back() : devices.front()).id));
        } else {
            EXPECT_EQ(result.message(), QStringLiteral("No devices found that support this feature."));
        }
        if (c.asked) {
            EXPECT_EQ(manager->recorded().offeredDevices.size(), devices.size());
        }
        EXPECT_TRUE(manager->recorded().errors.empty());
        // Closes the design before its file is removed, so the next case can copy another design
        // to the same name.
        manager.reset();
        QFile::remove(folder.missingDesign(QStringLiteral("select.orvia")));
    }
}

// Reads configurator data in three situations: without a design, with a stored entry and with an
// absent one. The caller's default comes back in the first and the last, so callers need no check
// of their own.
TEST_F(KvDesignFileManagerTest, ConfiguratorDataReadsStoredEntriesAndDefaultsTheRest)
{
    auto manager = managerWithLibrary();
    EXPECT_EQ(manager->configuratorCustomData(QStringLiteral("touch-tuner"), QStringLiteral("tuning"),
                                              QStringLiteral("none")),
              QStringLiteral("none"));
    ASSERT_TRUE(manager->openFile(folder.copyDesign(mgrTouchDesign)));
    EXPECT_TRUE(
        manager->configuratorCustomData(QStringLiteral("touch-tuner"), QStringLiteral("tuning"), QStringLiteral("none"))
            .contains(QStringLiteral("baseline=\"1180\"")));
    EXPECT_EQ(manager->configuratorCustomData(QStringLiteral("touch-tuner"), QStringLiteral("absent"),
                                              QStringLiteral("fallback")),
              QStringLiteral("fallback"));

    manager->setConfiguratorParam(QStringLiteral("touch-tuner"), QStringLiteral("gain"), QStringLiteral("8"));
    EXPECT_TRUE(manager->recorded().errors.empty());
    std::map<std::string, rpc::KvTypedValue> params;
    // Read back through the service, so the check covers the stored parameter and not a copy kept
    // in the manager.
    manager->backend()->getConfiguratorParams(params, "touch-tuner");
    // Indexing the map adds an empty entry if "gain" is absent, so a missing parameter fails the
    // comparison instead of throwing.
    EXPECT_EQ(params["gain"].value, "8");
}

// The stack keeps just one command, so a migration split into a step per personality could be
// undone only in part. It is therefore one command, followed by one refresh of the whole view.
TEST_F(KvDesignFileManagerTest, MigrationIsOneUndoStepAndOneCompleteRefresh)
{
    auto manager = managerWithLibrary();
    ASSERT_TRUE(manager->openFile(folder.copyDesign(QStringLiteral("touch-v10.orvia"))));
    QSignalSpy refreshes(manager.get(), &KvDesignFileManager::completeRefreshRequired);
    // With true the migration is a preview: it returns the report, but pushes no command and asks
    // for no refresh.
    const rpc::KvPersonalityUpdateReport preview = manager->migratePersonalities(true);
    EXPECT_EQ(manager->undoStack()->count(), 0);
    EXPECT_EQ(refreshes.count(), 0);

    const rpc::KvPersonalityUpdateReport report = manager->migratePersonalities(false);
    EXPECT_EQ(manager->undoStack()->count(), 1);
    EXPECT_EQ(refreshes.count(), 1);
    // The preview must announce as many items as the real run reports, since the user decides on
    // the strength of it.
    EXPECT_EQ(report.items.size(), preview.items.size());
    EXPECT_TRUE(manager->isFileModified());
}

// A notice's fix goes to its device's modifier as one undoable change; a fix the client cannot apply does nothing.
TEST_F(KvDesignFileManagerTest, FixupsApplyThroughTheirDeviceAsOneUndoableChange)
{
    auto manager = managerWithLibrary();
    ASSERT_TRUE(manager->openFile(folder.copyDesign(mgrTouchDesign)));
    const std::string deviceId = manager->designDevices().front().id;
    const std::string zedo = "zedo[0].zedo[0]";

    // This fix names a device of the design, so it is the kind of action that makes it do nothing,
    // unlike the fixes refused for an unknown device.
    rpc::KvFixup ignored;
    ignored.action = rpc::KvFixupAction::REMOVE_HW_REFERENCE;
    ignored.fixupData = { { rpc::KvFixupDataKey::DEVICE_ID, deviceId } };
    manager->performFixup({}, ignored);
    EXPECT_EQ(manager->undoStack()->count(), 0);

    rpc::KvFixup disable;
    disable.action = rpc::KvFixupAction::DISABLE_BLOCK;
    disable.fixupData = { { rpc::KvFixupDataKey::DEVICE_ID, deviceId },
                          { rpc::KvFixupDataKey::LOCATION, zedo },
                          { rpc::KvFixupDataKey::LOCATION_DISPLAY_NAME, "Zedo" } };
    // The block has to be there beforehand, or its absence after the fix would prove nothing.
    ASSERT_TRUE(mgrHasPersonality(*manager, zedo));
    int calls = 0;
    manager->performFixup([&calls] { ++calls; }, disable);
    EXPECT_EQ(manager->undoStack()->count(), 1);
    EXPECT_FALSE(mgrHasPersonality(*manager, zedo));
    // At least one call is required and not exactly one, so the change may be reported in several
    // steps.
    EXPECT_GE(calls, 1);
    EXPECT_TRUE(manager->recorded().errors.empty());
}

// The identifier is read from the design first and then looked up, so the test does not depend on
// how the name is formed.
TEST_F(KvDesignFileManagerTest, PersonalityIsFoundByItsIdentifierName)
{
    auto manager = managerWithLibrary();
    ASSERT_TRUE(manager->openFile(folder.copyDesign(mgrTouchDesign)));
    const std::string deviceId = manager->designDevices().front().id;
    rpc::KvPersonalityResult zedo;
    manager->backend()->getPersonality(zedo, "zedo[0].zedo[0]", deviceId);
    ASSERT_TRUE(zedo.__isset.personality);
    const QString name = QString::fromStdString(zedo.personality.identifierName);
    ASSERT_FALSE(name.isEmpty());

    const auto found = manager->findPersonalityLocation(name);
    ASSERT_TRUE(found);
    // The path runs from device id to block location, template id and parameter. The last part is
    // empty because the name belongs to the whole personality, not to one of its parameters.
    EXPECT_EQ(found->path(),
              QStringList({ QString::fromStdString(deviceId), "zedo[0].zedo[0]",
                            QString::fromStdString(zedo.personality.templateData.id), QString() }));
    // An unknown name gives an empty result, so callers have to test it before using the location.
    EXPECT_FALSE(manager->findPersonalityLocation(QStringLiteral("no_such_identifier")));
}

// The part after the last dot is the parameter and the rest is the location, because locations
// contain dots themselves. Splitting "zedo[0].zedo[0].SensorCount" at the first dot would cut the
// location in half.
TEST_F(KvDesignFileManagerTest, LocationFromPathSplitsAtTheLastDot)
{
    struct Case
    {
        QString dotted;
        QString location;
        QString param;
    };
    // Two edge cases follow the normal one. A trailing dot gives an empty parameter, and a text
    // without a dot is used whole for both location and parameter.
    const Case cases[] = {
        { QStringLiteral("zedo[0].zedo[0].SensorCount"), QStringLiteral("zedo[0].zedo[0]"),
          QStringLiteral("SensorCount") },
        { QStringLiteral("zedo[0]."), QStringLiteral("zedo[0]"), QString() },
        { QStringLiteral("plain"), QStringLiteral("plain"), QStringLiteral("plain") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dotted.toStdString());
        const auto location = KvDesignFileManager::locationFromPath(QStringLiteral("DEV[0]"), c.dotted);
        ASSERT_TRUE(location);
        // The third part, the template id, stays empty, since a dotted path does not contain it.
        EXPECT_EQ(location->path(), QStringList({ "DEV[0]", c.location, QString(), c.param }));
    }
}

// A choice has an icon if its guidance is one of three values. Unset guidance and a value outside
// those three both give a null icon instead of a failure.
TEST_F(KvDesignFileManagerTest, GuidanceIconOnlyForAGuidedChoice)
{
    rpc::KvParamChoice choice;
    EXPECT_TRUE(KvDesignFileManager::guidanceIcon(choice).isNull());
    for (const auto guidance :
         { rpc::KvChoiceGuidance::PREFERRED, rpc::KvChoiceGuidance::VALID, rpc::KvChoiceGuidance::CONSTRAINED }) {
        // The generated setter also marks the optional field as set. Assigning the field directly
        // would leave the choice looking unguided.
        choice.__set_guidance(guidance);
        EXPECT_FALSE(KvDesignFileManager::guidanceIcon(choice).isNull()) << guidance;
    }
    choice.__set_guidance(static_cast<rpc::KvChoiceGuidance::type>(7));
    EXPECT_TRUE(KvDesignFileManager::guidanceIcon(choice).isNull());
}

} // namespace

// Closed while the program quits, a design releases its lock and leaves the manager without a design, as any close;
// it opens again at once.
TEST_F(KvDesignFileManagerTest, DesignClosedWhileTheProgramQuitsReleasesItsLockAndOpensAgain)
{
    const QString path = folder.copyDesign(QStringLiteral("two-devices.orvia"));
    {
        auto manager = managerWithLibrary();
        ASSERT_TRUE(manager->openFile(path));
        manager->recorded().saveChangesAnswer = QMessageBox::No;
        // The property sits on the application object that all tests share, so it is set just for
        // the duration of the close.
        QCoreApplication::instance()->setProperty("isClosing", true);
        // The result is kept and checked only after the property is reset, because a failing
        // ASSERT leaves the test at once and would leave the flag set.
        const bool closed = manager->requestClose(true);
        // Setting an invalid QVariant removes a dynamic property, which restores the state before
        // the test.
        QCoreApplication::instance()->setProperty("isClosing", QVariant());
        ASSERT_TRUE(closed);
        EXPECT_EQ(manager->backend(), nullptr);
        EXPECT_EQ(manager->libraryPath(), QString());
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
    }
    // The first manager is already destroyed here, so this open succeeds only if nothing of its
    // lock is left.
    auto again = managerWithLibrary();
    ASSERT_TRUE(again->openFile(path));
    EXPECT_EQ(again->designDevices().size(), 2u);
    EXPECT_TRUE(again->recorded().errors.empty());
}

// A library path the design file cannot hold would break every later save: the change is refused with the reason,
// and the design and its hint stay as they were.
TEST_F(KvDesignFileManagerTest, ChangingToALibraryPathTheDesignCannotHoldSaysWhy)
{
    auto manager = managerWithLibrary();
    const QString path = folder.copyDesign(mgrTouchDesign);
    ASSERT_TRUE(manager->openFile(path));
    // File and hint are both recorded, because the refusal must leave the saved design and the one
    // in memory unchanged.
    const QByteArray before = orvia::test::readFile(path);
    std::string oldHint;
    manager->backend()->getDeviceLibraryHintPath(oldHint);

    // XML 1.0 cannot represent the character U+0001, even escaped. The hexadecimal escape ends
    // after 01 because the r that follows is no hexadecimal digit; a letter from a to f there
    // would become part of it.
    manager->changeLibrary(QStringLiteral("/elsewhere/lib\x01rary/devicesupport.xml"));

    std::string hint;
    manager->backend()->getDeviceLibraryHintPath(hint);
    EXPECT_EQ(hint, oldHint);
    EXPECT_EQ(orvia::test::readFile(path), before);
    // One error with the reason is all the user gets: no second message about a failed save,
    // because the path is refused before anything is written.
    ASSERT_EQ(manager->recorded().errors.size(), 1u);
    EXPECT_TRUE(manager->recorded().errors.front().text.contains(
        QStringLiteral("The device library hint path was not stored: The text holds the character U+0001")));
}
