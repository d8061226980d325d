/*
 * Tests how the file manager opens, creates, closes and saves a design, and how its modified mark
 * follows its undo stack. The manager's own logic runs for real; its user prompts and virtual file
 * hooks are replaced, so a test decides each answer and result beforehand. After calling a public
 * operation, a test compares the two recorded call lists, usually for exact content and order, and
 * checks the name, modified state and history left behind. Edits are commands on the manager's own
 * stack that change one number in the fixture. Scripts and records persist within a test, so a
 * later phase must clear or reset what would carry over.
 */
#include "toolkit/designfile/KvFileManager.h"

#include "shell/KvUserMessages.h"
#include "tests/common/KvTestSupport.h"
#include "toolkit/designfile/IKvFileManagerUserPrompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace orvia::config_toolkit;

namespace {

// Answers the file manager's questions from a script and records each question asked.
class KvFmRecordingPrompts : public IKvFileManagerUserPrompts
{
public:
    QString getSaveFileName() override
    {
        asked << QStringLiteral("getSaveFileName");
        return saveFileName;
    }
    QMessageBox::StandardButton askSaveChanges(bool allowDiscard) override
    {
        // The flag becomes part of the record: true gives "askSaveChanges(discard)", false gives
        // "askSaveChanges()".
        asked << QStringLiteral("askSaveChanges(%1)").arg(allowDiscard ? QStringLiteral("discard") : QString());
        return saveChangesAnswer;
    }
    QString getOpenFileName() override
    {
        asked << QStringLiteral("getOpenFileName");
        return openFileName;
    }

    QStringList asked;
    // Empty stands for a cancelled dialog, both here and in openFileName, so a test that sets
    // neither sees the cancelled path.
    QString saveFileName;
    QString openFileName;
    // Cancel is the default, so a test that reaches the save question without scripting an answer
    // keeps its file open.
    QMessageBox::StandardButton saveChangesAnswer = QMessageBox::Cancel;
};

// A file manager whose hooks record their calls and give scripted results.
class KvFmRecordingManager : public KvFileManager
{
public:
    // The stack is created without a parent and handed straight to the base class, which becomes
    // its parent, as it does for the prompts.
    explicit KvFmRecordingManager(KvFmRecordingPrompts *prompts)
        : KvFileManager(prompts, new QUndoStack)
    {
    }

    bool openExistingFile(const QString &path) override
    {
        calls << QStringLiteral("openExistingFile ") + path;
        return openSucceeds;
    }
    // Cancelling is expressed through the result field, not through a null pointer: the data is
    // returned in either case, and a result of 0 serves as the refusal in these tests.
    std::unique_ptr<KvOpenNewFileData> promptNewDesign(const QString &suggestedName) override
    {
        calls << QStringLiteral("promptNewDesign ") + suggestedName;
        auto data = std::make_unique<KvOpenNewFileData>();
        data->result = newDesignResult;
        data->fileName = newDesignFileName;
        return data;
    }
    // Returns the name of the created file, which the manager then takes as its current name; an
    // empty string reports failure. The data is dereferenced unchecked, so a caller must pass a
    // non-null pointer.
    QString newFile(std::unique_ptr<KvOpenNewFileData> data) override
    {
        calls << QStringLiteral("newFile ") + data->fileName;
        return newFileSucceeds ? data->fileName : QString();
    }
    bool closeFile() override
    {
        calls << QStringLiteral("closeFile");
        return closeSucceeds;
    }
    bool saveFile(const QString &path, bool generate) override
    {
        // Both placeholders are filled in one call, so a "%2" inside the path would not be
        // replaced. Without generate the record ends in a space after the path, which an expected
        // string has to reproduce.
        calls << QStringLiteral("saveFile %1 %2").arg(path, generate ? QStringLiteral("generate") : QString());
        return saveSucceeds;
    }
    // Shares its result flag with saveFile but records under its own name, so an exact comparison
    // of the calls tells which of the two hooks ran.
    bool saveFileAs(const QString &path) override
    {
        calls << QStringLiteral("saveFileAs ") + path;
        return saveSucceeds;
    }

    QStringList calls;
    // The hooks succeed unless a test says otherwise. They only report a result and touch neither
    // the disk nor the manager's state, so a change of name or history seen in a test comes from
    // the manager itself.
    bool openSucceeds = true;
    bool newFileSucceeds = true;
    bool closeSucceeds = true;
    bool saveSucceeds = true;
    int newDesignResult = KvOpenNewFileData::accepted;
    QString newDesignFileName;
};

// One undoable edit of a number.
class KvFmSetValueCommand : public QUndoCommand
{
public:
    // The old value is read at construction, before the stack runs redo. With the value at 0,
    // edit(1) stores 0 and 1, and a following edit(2) stores 1 and 2, so undoing the second gives
    // 1.
    KvFmSetValueCommand(int &value, int newValue)
        : m_value(value)
        , m_old(value)
        , m_new(newValue)
    {
    }
    void redo() override { m_value = m_new; }
    void undo() override { m_value = m_old; }

private:
    // A reference to the fixture's number, which must therefore still exist whenever the stack
    // undoes or redoes this command.
    int &m_value;
    int m_old;
    int m_new;
};

// A manager with an existing file at hand; the process's current directory is put back after each test, since
// opening a file moves it.
class KvFileManagerTest : public ::testing::Test
{
protected:
    KvFileManagerTest()
        : m_prompts(new KvFmRecordingPrompts)
        , m_manager(m_prompts)
        , m_previousDirectory(QDir::currentPath())
    {
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time m_dir removes it.
    ~KvFileManagerTest() override { QDir::setCurrent(m_previousDirectory); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("first"))));
        m_existing = m_dir.filePath(QStringLiteral("first/board.orvia"));
        // The file has to be really on disk: the manager sends an existing path to
        // openExistingFile and a missing one to the new file prompt.
        orvia::test::writeFile(m_existing, "design");
        m_missing = m_dir.filePath(QStringLiteral("missing.orvia"));
    }

    // Opens the existing file and forgets the calls that took.
    void openExisting()
    {
        // A failed assertion here returns from this helper only; the calling test carries on. The
        // open succeeds only if a file left open by an earlier step can be closed under the
        // current script.
        ASSERT_TRUE(m_manager.openFile(m_existing));
        m_manager.calls.clear();
        m_prompts->asked.clear();
    }

    // Pushing runs redo at once, so m_value holds the new number on return, and the stack takes
    // ownership of the command. Pushing a value equal to the current one still counts as an edit.
    void edit(int newValue) { m_manager.undoStack()->push(new KvFmSetValueCommand(m_value, newValue)); }

    QTemporaryDir m_dir;
    // Not deleted here, because the manager owns it. It must stay declared before m_manager, whose
    // constructor receives it.
    KvFmRecordingPrompts *m_prompts;
    KvFmRecordingManager m_manager;
    QString m_previousDirectory;
    QString m_existing;
    QString m_missing;
    int m_value = 0;
};

TEST_F(KvFileManagerTest, OpensAnExistingFileCleanAndMovesTheCurrentDirectory)
{
    QSignalSpy names(&m_manager, &KvFileManager::filenameChanged);
    ASSERT_TRUE(m_manager.openFile(m_existing));

    EXPECT_EQ(m_manager.calls, QStringList { QStringLiteral("openExistingFile ") + m_existing });
    EXPECT_TRUE(m_prompts->asked.isEmpty());
    EXPECT_EQ(m_manager.fileName(), m_existing);
    EXPECT_FALSE(m_manager.isFileModified());
    // Asserted rather than expected, since reading the first signal below needs at least one
    // entry.
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.at(0).at(0).toString(), m_existing);
    // Canonical paths are compared because the temporary directory may be reached through a
    // symbolic link, in which case the two spellings differ for the same place.
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
              QFileInfo(m_dir.filePath(QStringLiteral("first"))).canonicalFilePath());
}

TEST_F(KvFileManagerTest, OpeningClosesTheCurrentFileFirstSoAFailedOpenLeavesNoneOpen)
{
    openExisting();
    edit(1);
    m_prompts->saveChangesAnswer = QMessageBox::No;
    // Set after openExisting, so only the second open fails. By then the close has already gone
    // through, and the manager does not bring the earlier file back.
    m_manager.openSucceeds = false;

    EXPECT_FALSE(m_manager.openFile(m_existing));
    EXPECT_EQ(m_prompts->asked, QStringList { QStringLiteral("askSaveChanges(discard)") });
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(m_manager.calls,
              (QStringList { QStringLiteral("closeFile"), QStringLiteral("openExistingFile ") + m_existing }));
    EXPECT_FALSE(m_manager.isFileOpen());
    EXPECT_EQ(m_manager.undoStack()->count(), 0);
}

TEST_F(KvFileManagerTest, AMissingFileGoesToTheNewFilePromptWithItsNameSuggested)
{
    const struct
    {
        const char *name;
        int promptResult;
        bool newFileSucceeds;
        bool opened;
        bool newFileCalled;
    } cases[] = {
        { "accepted", KvOpenNewFileData::accepted, true, true, true },
        { "cancelled", 0, true, false, false },
        { "creation fails", KvOpenNewFileData::accepted, false, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the same open, unmodified file. From the second round on this
        // also closes whatever the round before left open, and the records of that are cleared.
        openExisting();
        m_manager.newDesignResult = c.promptResult;
        m_manager.newFileSucceeds = c.newFileSucceeds;
        m_manager.newDesignFileName = m_dir.filePath(QStringLiteral("created.orvia"));

        EXPECT_EQ(m_manager.openFile(m_missing), c.opened);
        // The close comes before the prompt here, unlike in newDesign, which prompts first.
        QStringList expected { QStringLiteral("closeFile"), QStringLiteral("promptNewDesign ") + m_missing };
        if (c.newFileCalled)
            expected << QStringLiteral("newFile ") + m_manager.newDesignFileName;
        EXPECT_EQ(m_manager.calls, expected);
        EXPECT_TRUE(m_prompts->asked.isEmpty());
        // The previous file is closed whatever the prompt's answer.
        EXPECT_EQ(m_manager.fileName(), c.opened ? m_manager.newDesignFileName : QString());
        EXPECT_FALSE(m_manager.isFileModified());
        m_manager.openSucceeds = true;
    }
}

TEST_F(KvFileManagerTest, AnEmptyNameAlsoPromptsForANewFile)
{
    m_manager.newDesignResult = 0;
    EXPECT_FALSE(m_manager.openFile(QString()));
    // The trailing space is what the record looks like when the suggested name is empty.
    EXPECT_EQ(m_manager.calls, QStringList { QStringLiteral("promptNewDesign ") });
}

TEST_F(KvFileManagerTest, OpenWithPromptOpensTheAnswerAndNothingWhenCancelled)
{
    // The scripted name is still empty, so this is the cancelled dialog: openWithPrompt stops
    // there instead of passing the empty name to openFile, which would prompt for a new file.
    EXPECT_FALSE(m_manager.openWithPrompt());
    EXPECT_EQ(m_prompts->asked, QStringList { QStringLiteral("getOpenFileName") });
    EXPECT_TRUE(m_manager.calls.isEmpty());

    m_prompts->openFileName = m_existing;
    EXPECT_TRUE(m_manager.openWithPrompt());
    EXPECT_EQ(m_manager.fileName(), m_existing);
}

TEST_F(KvFileManagerTest, RequestCloseWithNoFileOpenAsksNothing)
{
    EXPECT_TRUE(m_manager.requestClose(true));
    EXPECT_TRUE(m_prompts->asked.isEmpty());
    EXPECT_TRUE(m_manager.calls.isEmpty());
}

TEST_F(KvFileManagerTest, RequestCloseFollowsTheSaveQuestion)
{
    const struct
    {
        const char *name;
        bool allowDiscard;
        QMessageBox::StandardButton answer;
        bool saveSucceeds;
        bool closed;
        // Expected hook calls in order, with "%1" standing for the path of the open file, filled
        // in by the loop below.
        QStringList calls;
    } cases[] = {
        { "yes saves then closes",
          true,
          QMessageBox::Yes,
          true,
          true,
          { QStringLiteral("saveFile %1 generate"), QStringLiteral("closeFile") } },
        { "yes with a failed save stays open",
          true,
          QMessageBox::Yes,
          false,
          false,
          { QStringLiteral("saveFile %1 generate") } },
        { "no closes without saving", true, QMessageBox::No, true, true, { QStringLiteral("closeFile") } },
        { "cancel stays open", true, QMessageBox::Cancel, true, false, {} },
        { "without discard", false, QMessageBox::Cancel, true, false, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openExisting();
        // From the second case on, m_value is already 1 and this command changes nothing in it,
        // but the stack still moves off its clean state, which is what makes the manager ask.
        edit(1);
        m_prompts->saveChangesAnswer = c.answer;
        m_manager.saveSucceeds = c.saveSucceeds;
        // Created after the open, so it counts only the name change caused by the close itself.
        QSignalSpy names(&m_manager, &KvFileManager::filenameChanged);

        EXPECT_EQ(m_manager.requestClose(c.allowDiscard), c.closed);
        EXPECT_EQ(
            m_prompts->asked,
            QStringList {
                QStringLiteral("askSaveChanges(%1)").arg(c.allowDiscard ? QStringLiteral("discard") : QString()) });
        QStringList expected;
        // Only entries with a placeholder go through arg, which would otherwise print a warning
        // about a missing argument.
        for (const QString &call : c.calls)
            expected << (call.contains(QLatin1String("%1")) ? call.arg(m_existing) : call);
        EXPECT_EQ(m_manager.calls, expected);
        EXPECT_EQ(m_manager.fileName(), c.closed ? QString() : m_existing);
        EXPECT_EQ(m_manager.isFileModified(), !c.closed);
        EXPECT_EQ(m_manager.undoStack()->count(), c.closed ? 0 : 1);
        EXPECT_EQ(names.count(), c.closed ? 1 : 0);
        m_manager.saveSucceeds = true;
        // Cases that stayed open still hold a modified file. Answering No closes it; with the
        // Cancel of such a case still in force, the next openExisting would be refused.
        m_prompts->saveChangesAnswer = QMessageBox::No;
        m_manager.requestClose(true);
    }
}

TEST_F(KvFileManagerTest, AnUnmodifiedFileClosesWithoutAQuestion)
{
    openExisting();
    EXPECT_TRUE(m_manager.requestClose(true));
    EXPECT_TRUE(m_prompts->asked.isEmpty());
    EXPECT_EQ(m_manager.calls, QStringList { QStringLiteral("closeFile") });
}

// A headless run has said how its save went; nobody answers a question there, so none is asked or printed.
TEST_F(KvFileManagerTest, AHeadlessCloseAsksNothingAndSavesNothing)
{
    openExisting();
    edit(1);
    // Yes makes the check sharper: had the question been asked, a saveFile entry would appear
    // among the calls.
    m_prompts->saveChangesAnswer = QMessageBox::Yes;
    KvUserMessages::setHeadless(true);
    const bool closed = m_manager.requestClose(true);
    // The switch is static and outlives this test, so it is turned off before the checks; an
    // assertion that returned early in between would leave later tests headless.
    KvUserMessages::setHeadless(false);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(m_prompts->asked.isEmpty());
    EXPECT_EQ(m_manager.calls, QStringList { QStringLiteral("closeFile") });
}

TEST_F(KvFileManagerTest, ARefusedCloseKeepsTheNameAndTheHistory)
{
    openExisting();
    edit(1);
    m_prompts->saveChangesAnswer = QMessageBox::No;
    // The user agrees to drop the edit, but the hook refuses. The manager must therefore clear the
    // name and the history only after closeFile has succeeded.
    m_manager.closeSucceeds = false;

    EXPECT_FALSE(m_manager.requestClose(true));
    EXPECT_EQ(m_manager.fileName(), m_existing);
    EXPECT_TRUE(m_manager.undoStack()->canUndo());
    EXPECT_TRUE(m_manager.isFileModified());

    // Opening another file is refused as well, and never reaches the open.
    EXPECT_FALSE(m_manager.openFile(m_missing));
    EXPECT_FALSE(m_manager.calls.contains(QStringLiteral("promptNewDesign ") + m_missing));
}

TEST_F(KvFileManagerTest, NewDesignPromptsBeforeItCloses)
{
    openExisting();
    edit(1);
    // Cancelling at the prompt must cost nothing: with an edit pending, neither the save question
    // nor the close is reached, so the name and the undo step survive.
    m_manager.newDesignResult = 0;

    EXPECT_FALSE(m_manager.newDesign());
    EXPECT_EQ(m_manager.calls, QStringList { QStringLiteral("promptNewDesign ") });
    EXPECT_TRUE(m_prompts->asked.isEmpty());
    EXPECT_EQ(m_manager.fileName(), m_existing);
    EXPECT_TRUE(m_manager.undoStack()->canUndo());

    m_manager.calls.clear();
    m_manager.newDesignResult = KvOpenNewFileData::accepted;
    m_manager.newDesignFileName = m_dir.filePath(QStringLiteral("new.orvia"));
    // The second attempt is accepted, so the order becomes prompt, save question, closeFile,
    // newFile. Only after that does the new name replace the old, with an empty history.
    m_prompts->saveChangesAnswer = QMessageBox::No;
    EXPECT_TRUE(m_manager.newDesign());
    EXPECT_EQ(m_prompts->asked, QStringList { QStringLiteral("askSaveChanges(discard)") });
    EXPECT_EQ(m_manager.calls,
              (QStringList { QStringLiteral("promptNewDesign "), QStringLiteral("closeFile"),
                             QStringLiteral("newFile ") + m_manager.newDesignFileName }));
    EXPECT_EQ(m_manager.fileName(), m_manager.newDesignFileName);
    EXPECT_FALSE(m_manager.isFileModified());
    EXPECT_FALSE(m_manager.undoStack()->canUndo());
}

TEST_F(KvFileManagerTest, NewDesignStopsWhenTheCloseIsCancelledOrTheCreationFails)
{
    openExisting();
    edit(1);
    m_manager.newDesignFileName = m_dir.filePath(QStringLiteral("new.orvia"));
    // The prompt is accepted by default, so this stops at the second step, the save question, and
    // the existing design stays open.
    m_prompts->saveChangesAnswer = QMessageBox::Cancel;
    EXPECT_FALSE(m_manager.newDesign());
    EXPECT_EQ(m_manager.calls, QStringList { QStringLiteral("promptNewDesign ") });
    EXPECT_EQ(m_manager.fileName(), m_existing);

    m_manager.calls.clear();
    m_prompts->saveChangesAnswer = QMessageBox::No;
    // Now the close succeeds and the creation after it fails. As with a failed open, the old
    // design is already gone and no file is open.
    m_manager.newFileSucceeds = false;
    EXPECT_FALSE(m_manager.newDesign());
    EXPECT_EQ(m_manager.calls.last(), QStringLiteral("newFile ") + m_manager.newDesignFileName);
    EXPECT_FALSE(m_manager.isFileOpen());
}

TEST_F(KvFileManagerTest, SaveWritesUnderTheNameAndMarksClean)
{
    openExisting();
    edit(1);
    // Attached after the edit, so the single change counted is the one from modified to clean.
    QSignalSpy modifiedChanges(&m_manager, &KvFileManager::isFileModifiedChanged);

    EXPECT_TRUE(m_manager.save());
    EXPECT_EQ(m_manager.calls, QStringList { QStringLiteral("saveFile %1 generate").arg(m_existing) });
    EXPECT_TRUE(m_prompts->asked.isEmpty());
    EXPECT_FALSE(m_manager.isFileModified());
    EXPECT_EQ(modifiedChanges.count(), 1);
}

TEST_F(KvFileManagerTest, AFailedSaveKeepsTheFileModifiedUnderItsName)
{
    openExisting();
    edit(1);
    m_manager.saveSucceeds = false;
    EXPECT_FALSE(m_manager.save());
    EXPECT_TRUE(m_manager.isFileModified());
    EXPECT_EQ(m_manager.fileName(), m_existing);

    // A failed Save As must not adopt the chosen name: the file keeps its old name and its
    // modified mark.
    m_prompts->saveFileName = m_dir.filePath(QStringLiteral("other.orvia"));
    EXPECT_FALSE(m_manager.saveAs());
    EXPECT_TRUE(m_manager.isFileModified());
    EXPECT_EQ(m_manager.fileName(), m_existing);
}

TEST_F(KvFileManagerTest, SaveAsAsksForANameAndChangesNothingWhenCancelled)
{
    openExisting();
    edit(1);
    QSignalSpy names(&m_manager, &KvFileManager::filenameChanged);
    EXPECT_FALSE(m_manager.saveAs());
    EXPECT_EQ(m_prompts->asked, QStringList { QStringLiteral("getSaveFileName") });
    EXPECT_TRUE(m_manager.calls.isEmpty());
    EXPECT_TRUE(m_manager.isFileModified());
    EXPECT_EQ(names.count(), 0);

    // The directory has to be created first, since the save hook writes nothing and the manager
    // can only move the current directory to one that exists.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("second"))));
    const QString other = m_dir.filePath(QStringLiteral("second/other.orvia"));
    m_prompts->saveFileName = other;
    EXPECT_TRUE(m_manager.saveAs());
    // Save As runs the follow-up processing too; the plain save hook is the subclass's own business.
    EXPECT_EQ(m_manager.calls, QStringList { QStringLiteral("saveFile %1 generate").arg(other) });
    EXPECT_EQ(m_manager.fileName(), other);
    EXPECT_FALSE(m_manager.isFileModified());
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
              QFileInfo(m_dir.filePath(QStringLiteral("second"))).canonicalFilePath());
}

TEST_F(KvFileManagerTest, SaveWithoutANameIsSaveAs)
{
    // No file has been opened, so save has no name to use and asks for one; the empty answer
    // cancels it before any hook runs.
    m_prompts->saveFileName = QString();
    EXPECT_FALSE(m_manager.save());
    EXPECT_EQ(m_prompts->asked, QStringList { QStringLiteral("getSaveFileName") });
    EXPECT_TRUE(m_manager.calls.isEmpty());

    m_prompts->saveFileName = m_dir.filePath(QStringLiteral("named.orvia"));
    EXPECT_TRUE(m_manager.save());
    EXPECT_EQ(m_manager.calls, QStringList { QStringLiteral("saveFile %1 generate").arg(m_prompts->saveFileName) });
    EXPECT_EQ(m_manager.fileName(), m_prompts->saveFileName);
}

TEST_F(KvFileManagerTest, TheModifiedMarkFollowsTheUndoStack)
{
    openExisting();
    // The two signals differ: fileModified follows each step on the stack, while
    // isFileModifiedChanged reports a flip of the mark. Edit, undo and redo each do both here,
    // hence three of each below.
    QSignalSpy modifiedChanges(&m_manager, &KvFileManager::isFileModifiedChanged);
    QSignalSpy edits(&m_manager, &KvFileManager::fileModified);

    edit(1);
    EXPECT_TRUE(m_manager.isFileModified());
    m_manager.undoStack()->undo();
    EXPECT_FALSE(m_manager.isFileModified());
    EXPECT_EQ(m_value, 0);
    m_manager.undoStack()->redo();
    EXPECT_TRUE(m_manager.isFileModified());
    EXPECT_EQ(m_value, 1);

    EXPECT_EQ(edits.count(), 3);
    EXPECT_EQ(modifiedChanges.count(), 3);
}

TEST_F(KvFileManagerTest, OnlyTheLastEditCanBeUndone)
{
    openExisting();
    edit(1);
    // With a limit of one, pushing this command drops the first. The stack then holds only the
    // step from 1 to 2, so undo gives 1 and cannot go back to the saved 0.
    edit(2);
    m_manager.undoStack()->undo();
    EXPECT_EQ(m_value, 1);
    EXPECT_FALSE(m_manager.undoStack()->canUndo());
    // The saved state is out of reach, so the file stays modified.
    EXPECT_TRUE(m_manager.isFileModified());
}

TEST_F(KvFileManagerTest, WithoutTheLimitEveryEditCanBeUndone)
{
    // Must come before any edit, because QUndoStack accepts a new limit only while it is empty.
    m_manager.removeUndoLimit();
    openExisting();
    edit(1);
    edit(2);
    m_manager.undoStack()->undo();
    m_manager.undoStack()->undo();
    EXPECT_EQ(m_value, 0);
    EXPECT_FALSE(m_manager.isFileModified());
}

TEST_F(KvFileManagerTest, ClearingTheHistoryAnnouncesNoEdit)
{
    openExisting();
    edit(1);
    QSignalSpy edits(&m_manager, &KvFileManager::fileModified);
    QSignalSpy modifiedChanges(&m_manager, &KvFileManager::isFileModifiedChanged);

    // Clearing moves the stack's position, yet must not look like an edit to listeners of
    // fileModified. The mark still drops from modified to clean, which is the one change counted.
    m_manager.clearUndoHistory();
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(modifiedChanges.count(), 1);
    EXPECT_FALSE(m_manager.isFileModified());

    // The relay is back for later edits.
    edit(2);
    EXPECT_EQ(edits.count(), 1);
}

TEST_F(KvFileManagerTest, UndoAndRedoActionsDriveTheStack)
{
    // Parent of both actions. As a local it is destroyed, and the actions with it, before the
    // fixture's manager and stack.
    QObject owner;
    QAction *undo = m_manager.createUndoAction(&owner);
    QAction *redo = m_manager.createRedoAction(&owner);
    EXPECT_EQ(undo->parent(), &owner);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo"));
    EXPECT_EQ(undo->statusTip(), QStringLiteral("Undo action."));
    EXPECT_EQ(redo->statusTip(), QStringLiteral("Redo action."));
    EXPECT_EQ(undo->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    EXPECT_EQ(redo->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
    EXPECT_FALSE(undo->isEnabled());

    // The actions were created while the stack was empty and no file was open; they must follow it
    // through the open and the edit without being created again.
    openExisting();
    edit(1);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(m_value, 0);
    redo->trigger();
    EXPECT_EQ(m_value, 1);
}

// An editor that writes its typed value to the model only when it loses the focus.
class KvFmCommittingEditor : public QWidget
{
public:
    std::function<void()> commit;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        // An empty std::function throws when called, and focus can leave before a test has set
        // one.
        if (commit)
            commit();
        QWidget::focusOutEvent(event);
    }
};

TEST_F(KvFileManagerTest, AnEditorHoldingAValueCommitsItBeforeTheDecision)
{
    openExisting();
    KvFmCommittingEditor editor;
    editor.setFocusPolicy(Qt::StrongFocus);
    editor.show();
    // Keyboard focus needs an active window, and some platforms grant none to a test; the check
    // below skips the test in that case, since nothing would trigger the commit.
    QApplication::setActiveWindow(&editor);
    editor.setFocus();
    if (QApplication::focusWidget() != &editor)
        GTEST_SKIP() << "the platform gives no keyboard focus";
    // Limits the commit to one edit. Each later loss of focus would otherwise push another
    // command, and the manager takes the focus away whenever it has to settle a pending value.
    bool pending = true;
    editor.commit = [&] {
        if (pending)
            edit(7);
        pending = false;
    };

    // Nothing has been pushed yet, so the answer is true only because the query itself makes the
    // editor lose the focus and commit 7. The focus is back on the editor afterwards, so the user
    // can go on typing.
    EXPECT_TRUE(m_manager.isFileModified());
    EXPECT_EQ(m_value, 7);
    EXPECT_EQ(QApplication::focusWidget(), &editor);

    // Closing asks the save question for the committed edit.
    m_prompts->saveChangesAnswer = QMessageBox::Cancel;
    EXPECT_FALSE(m_manager.requestClose(true));
    EXPECT_EQ(m_prompts->asked, QStringList { QStringLiteral("askSaveChanges(discard)") });
}

TEST_F(KvFileManagerTest, TheManagerOwnsItsPromptsAndStack)
{
    // Parentage is what frees both objects with the manager; the fixture keeps only plain pointers
    // and deletes neither.
    QPointer<QObject> prompts = m_prompts;
    QPointer<QObject> stack = m_manager.undoStack();
    EXPECT_EQ(prompts->parent(), &m_manager);
    EXPECT_EQ(stack->parent(), &m_manager);
    // The default limit of one step, which the undo tests above depend on unless they call
    // removeUndoLimit.
    EXPECT_EQ(m_manager.undoStack()->undoLimit(), 1);
}

} // namespace
