/*
 * Checks the questions, messages and file dialogs of KvDesignFileUserPrompts without a person at
 * the screen. Message boxes and file dialogs are caught by a KvRecordingMessages object, which
 * hands out queued answers and keeps what was shown; the class's own QDialogs are caught by
 * overriding runDialog. The recorder is not passed to the prompts, so it has to exist before the
 * call under test and its answers have to be queued by then. Remembered answers live in the
 * settings store, which outlasts a test, so the fixture clears that group before and after. The
 * later tests drive the new-design dialog through its child widgets and a callback that logs its
 * calls.
 */
#include "toolkit/designfile/KvDesignFileUserPrompts.h"

#include "shell/KvMainWindow.h"
#include "base/KvSettingsStore.h"
#include "shell/KvUserMessages.h"
#include "tests/shell/KvMainWindowTestSupport.h"
#include "toolkit/designfile/KvNewDesignData.h"
#include "toolkit/designfile/KvNewDesignDialog.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySource.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace orvia::config_toolkit;
using orvia::test::KvRecordingMessages;

namespace {

// Expected title of the message boxes checked below; the list dialogs are expected to have no
// title at all.
const QString promptsTitle = QStringLiteral("Plexa Configurator");

// The prompts with their own dialogs answered by the test instead of a user.
class ScriptedDialogPrompts : public KvDesignFileUserPrompts
{
public:
    // Runs in place of the dialog's event loop and returns the dialog's result code. Left empty,
    // the dialog counts as rejected, so a test that forgets to set it sees a cancel instead of
    // hanging.
    std::function<int(QDialog &)> answer;
    // Counts before the answer runs, so a dialog that ends up rejected is counted too. Zero proves
    // that the prompt stopped before it reached its dialog.
    int dialogsRun = 0;

protected:
    // The dialog is already built and filled when it arrives here, so an answer can read and
    // operate its widgets. The reference must not be kept beyond the call; copy out what is to be
    // checked later.
    int runDialog(QDialog &dialog) override
    {
        ++dialogsRun;
        return answer ? answer(dialog) : int(QDialog::Rejected);
    }
};

// Every test starts and ends without remembered answers and with the current directory it found.
class KvDesignFileUserPromptsTest : public ::testing::Test
{
protected:
    // Clearing here as well as in TearDown covers a run that was aborted before its own clean-up
    // and left answers in the store.
    void SetUp() override { clearRemembered(); }
    void TearDown() override
    {
        clearRemembered();
        // The headless switch is static, so a test that turns it on would change the ones after
        // it. Undoing it here also works when a fatal assertion ends the test body early.
        KvUserMessages::setHeadless(false);
    }

    // Removing the group name drops all keys below it, so a newly remembered answer needs no extra
    // line here as long as it is stored in the same group.
    static void clearRemembered() { openSettingsStore()->remove(KvDesignFileUserPrompts::settingsGroup()); }
    static QVariant remembered(const QString &key)
    {
        // A key that was not stored gives an invalid QVariant whose toString() is empty. The tests
        // use this to compare "nothing remembered" with an empty string.
        return openSettingsStore()->value(KvDesignFileUserPrompts::settingsGroup() + QLatin1Char('/') + key);
    }
    static void remember(const QString &key, const QVariant &value)
    {
        openSettingsStore()->setValue(KvDesignFileUserPrompts::settingsGroup() + QLatin1Char('/') + key, value);
    }
    // Makes an empty file together with its missing parent folders. The canonical path is asked
    // for last because Qt returns an empty string for a file that does not exist; links in the
    // temporary path are resolved, so results can be compared as plain strings.
    static QString touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QFileInfo(path).canonicalFilePath();
    }

    orvia::test::KvCurrentDirectoryGuard directoryGuard;
    // GoogleTest builds a new fixture object per test, so files made by one test are not seen by
    // the next.
    QTemporaryDir temporary;
};

orvia::config::ipc::KvDcDevice promptsDevice(const char *id, const char *displayName)
{
    orvia::config::ipc::KvDcDevice device;
    device.id = id;
    device.displayName = displayName;
    return device;
}

orvia::config::ipc::KvParamChoice promptsChoice(const char *id, const char *displayName)
{
    orvia::config::ipc::KvParamChoice choice;
    choice.id = id;
    choice.displayName = displayName;
    return choice;
}

// What a list dialog showed: its title, its label and its entries as "display name=id".
struct ShownListDialog
{
    QString title;
    QString label;
    // Stays false if the dialog has no label, so a missing label fails the check as well.
    bool wordWrap = false;
    QStringList entries;
    // -1 means that there is no list or no current entry, and 0 the first entry.
    int currentRow = -1;
};

// Finds the label and the list by widget type, so it suits dialogs with one of each. Everything is
// copied into plain values that can still be compared after the prompt has returned. A missing
// widget leaves the defaults in place and shows up as a failed comparison, not as a null access.
ShownListDialog readListDialog(QDialog &dialog)
{
    ShownListDialog shown;
    shown.title = dialog.windowTitle();
    const auto *label = dialog.findChild<QLabel *>();
    shown.label = label ? label->text() : QString();
    shown.wordWrap = label && label->wordWrap();
    const auto *list = dialog.findChild<QListWidget *>();
    for (int row = 0; list && row < list->count(); ++row)
        shown.entries << list->item(row)->text() + QLatin1Char('=') + list->item(row)->data(Qt::UserRole).toString();
    shown.currentRow = list ? list->currentRow() : -1;
    return shown;
}

} // namespace

TEST_F(KvDesignFileUserPromptsTest, MessageBoxesCarryTheGivenPartsUnderTheProgramsName)
{
    // The member pointer lets one loop run three methods with the same signature. The parts are
    // joined by a blank line, and an empty part goes together with its separator: "Careful", ""
    // and "details" become "Careful\n\ndetails", with two line breaks and not four.
    const struct
    {
        void (KvDesignFileUserPrompts::*show)(const QString &, const QString &, const QString &);
        QMessageBox::Icon icon;
        const char *text, *informative, *detailed, *expected;
    } cases[] = {
        { &KvDesignFileUserPrompts::showError, QMessageBox::Critical, "Error loading file.", "why", "details",
          "Error loading file.\n\nwhy\n\ndetails" },
        { &KvDesignFileUserPrompts::showWarning, QMessageBox::Warning, "Careful", "", "details",
          "Careful\n\ndetails" },
        { &KvDesignFileUserPrompts::showInformation, QMessageBox::Information, "Note", "", "", "Note" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A new recorder per case starts with an empty list, which is why the size is 1 in each
        // round.
        KvRecordingMessages messages;
        KvDesignFileUserPrompts prompts;
        (prompts.*c.show)(QString::fromUtf8(c.text), QString::fromUtf8(c.informative),
                          QString::fromUtf8(c.detailed));
        // Must be fatal: the lines below read element 0, which does not exist if nothing was
        // shown.
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].icon, c.icon);
        EXPECT_EQ(messages.messages[0].title, promptsTitle);
        EXPECT_EQ(messages.messages[0].text, QString::fromUtf8(c.expected));
        EXPECT_EQ(messages.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

TEST_F(KvDesignFileUserPromptsTest, SaveChangesOffersNoOnlyWhenDiscardingIsAllowed)
{
    // allowDiscard decides whether No is among the buttons. The two rows with false differ in the
    // answer alone, which shows that both Cancel and Yes come back unchanged.
    const struct
    {
        bool allowDiscard;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton answer;
    } cases[] = {
        { true, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No },
        { false, QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel },
        { false, QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.allowDiscard);
        KvRecordingMessages messages;
        // Queued before the question is asked, because askSaveChanges needs its answer during the
        // call.
        messages.answers.push_back(c.answer);
        KvDesignFileUserPrompts prompts;
        EXPECT_EQ(prompts.askSaveChanges(c.allowDiscard), c.answer);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].icon, QMessageBox::Warning);
        EXPECT_EQ(messages.messages[0].title, promptsTitle);
        EXPECT_EQ(messages.messages[0].text,
                  QStringLiteral("The document has been modified.\nDo you want to save your changes?"));
        EXPECT_EQ(messages.messages[0].buttons, c.buttons);
    }
}

TEST_F(KvDesignFileUserPromptsTest, DesignFileDialogsStartInTheCurrentFolderAndAddTheSuffix)
{
    QDir::setCurrent(temporary.path());
    // Read back instead of reusing temporary.path(): the system may report the same folder under
    // another spelling, for example with links resolved, and the check below compares strings.
    const QString current = QDir::currentPath();
    // Saving "board" gives "board.orvia", while a name that already has the suffix does not get a
    // second one. An empty name stands for a cancelled dialog and has to stay empty, not turn into
    // a bare ".orvia".
    const struct
    {
        bool save;
        const char *chosen, *expected;
    } cases[] = {
        { true, "board", "board.orvia" },
        { true, "board.orvia", "board.orvia" },
        { true, "", "" },
        { false, "board.orvia", "board.orvia" },
        { false, "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.save ? "save " : "open ") + c.chosen);
        KvRecordingMessages messages;
        messages.fileNames.push_back(QDir(current).filePath(QString::fromUtf8(c.chosen)));
        // Joining an empty name to the folder gives the folder's own path, which would look like a
        // choice. Clearing the entry turns it into a cancel.
        if (!*c.chosen)
            messages.fileNames.back().clear();
        KvDesignFileUserPrompts prompts;
        const QString answer = c.save ? prompts.getSaveFileName() : prompts.getOpenFileName();
        EXPECT_EQ(answer, *c.expected ? QDir(current).filePath(QString::fromUtf8(c.expected)) : QString());
        ASSERT_EQ(messages.dialogs.size(), 1u);
        EXPECT_EQ(messages.dialogs[0].caption, c.save ? QStringLiteral("Save Design") : QStringLiteral("Open Design"));
        EXPECT_EQ(messages.dialogs[0].directory, current);
        EXPECT_EQ(messages.dialogs[0].filter, QStringLiteral("Design files (*.orvia)"));
    }
}

TEST_F(KvDesignFileUserPromptsTest, LibraryDialogStartsNearTheStartPathOrTheRememberedHint)
{
    // Canonical, like the paths from touch(), so that expected and recorded folders do not differ
    // merely because the temporary path contains a link.
    const QString root = QFileInfo(temporary.path()).canonicalFilePath();
    const QString hintLibrary = touch(root + QStringLiteral("/hinted/devicesupport.xml"));
    const QString startLibrary = touch(root + QStringLiteral("/start/lib/devicesupport.xml"));
    // The current folder is the last resort when neither the start path nor the hint leads
    // anywhere, so root is the expected folder in those rows.
    QDir::setCurrent(root);
    const QString gone = root + QStringLiteral("/gone");
    // The start path comes first, then the hint, then the current folder. A missing start path is
    // replaced by its parent or grandparent if that exists: /start/none/missing.xml leads to
    // /start. The search goes no higher: for /gone/x/devicesupport.xml, both /gone/x and /gone are
    // missing, and although root above them exists, the hinted folder is expected.
    const struct
    {
        const char *name;
        QString hint, startPath, expectedFolder;
    } cases[] = {
        { "nothing at all", QString(), QString(), root },
        { "start gone, hint kept", hintLibrary, gone + QStringLiteral("/x/devicesupport.xml"),
          root + QStringLiteral("/hinted") },
        { "existing folder", hintLibrary, root + QStringLiteral("/start"), root + QStringLiteral("/start") },
        { "existing file wins over hint", hintLibrary, startLibrary, root + QStringLiteral("/start/lib") },
        { "missing file in existing folder", QString(), root + QStringLiteral("/start/missing.xml"),
          root + QStringLiteral("/start") },
        { "missing folder in existing folder", QString(), root + QStringLiteral("/start/none/missing.xml"),
          root + QStringLiteral("/start") },
        { "nothing of it exists", QString(), gone + QStringLiteral("/a/b/c.xml"), root },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture clears once per test, not per row; without this, the hint of one row would
        // still be there in the next.
        clearRemembered();
        if (!c.hint.isEmpty())
            remember(KvDesignFileUserPrompts::hintKey(), c.hint);
        KvRecordingMessages messages;
        KvDesignFileUserPrompts prompts;
        // No file name is queued, so the dialog counts as cancelled and the answer is empty. The
        // starting place is still recorded, and that is what the row is about.
        EXPECT_TRUE(prompts.selectLibraryFile(c.startPath).isEmpty());
        ASSERT_EQ(messages.dialogs.size(), 1u);
        EXPECT_EQ(messages.dialogs[0].caption, QStringLiteral("Select 'Device Support Library' location."));
        // The file name is appended even where the folder holds no such file, so the dialog opens
        // with the expected name filled in.
        EXPECT_EQ(messages.dialogs[0].directory, c.expectedFolder + QStringLiteral("/devicesupport.xml"));
        EXPECT_EQ(messages.dialogs[0].filter, QStringLiteral("Library (devicesupport.xml)"));
        // A cancelled dialog leaves the remembered library alone.
        EXPECT_EQ(remembered(KvDesignFileUserPrompts::hintKey()).toString(), c.hint);
    }
}

TEST_F(KvDesignFileUserPromptsTest, ChosenLibraryIsRememberedAndSurvivesTheShellsExit)
{
    const QString library = touch(temporary.path() + QStringLiteral("/lib/devicesupport.xml"));
    {
        // The block ends this recorder's life before the main window is made and before the second
        // recorder below counts its own dialogs from zero.
        KvRecordingMessages messages;
        messages.fileNames.push_back(library);
        KvDesignFileUserPrompts prompts;
        EXPECT_EQ(prompts.selectLibraryFile(QString()), library);
    }
    // Stored directly, since choosing a library does not set an MCU. With two keys in the group,
    // the check covers more than the one just written by the prompt.
    remember(KvDesignFileUserPrompts::mpnKey(), QStringLiteral("PSX9"));

    // The shell stores its own settings when the program ends and must leave the remembered answers alone.
    {
        KvMainWindow window;
        // Called by hand because the test program does not quit here; it runs the code that stores
        // the shell's settings.
        window.aboutToQuit();
    }
    // An invalid QVariant removes a dynamic property. The application object is shared by the
    // tests of this process, so a closing mark left on it would reach later ones.
    qApp->setProperty("isClosing", QVariant());
    // Writes pending changes and reads in what others have stored, so the checks below see the
    // settings as they are after the shell's exit.
    openSettingsStore()->sync();
    EXPECT_EQ(remembered(KvDesignFileUserPrompts::hintKey()).toString(), library);
    EXPECT_EQ(remembered(KvDesignFileUserPrompts::mpnKey()).toString(), QStringLiteral("PSX9"));

    // The next choice starts at the remembered library.
    KvRecordingMessages messages;
    KvDesignFileUserPrompts prompts;
    // With an empty start path, the remembered library alone can decide where the dialog starts.
    prompts.selectLibraryFile(QString());
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.dialogs[0].directory, QFileInfo(library).absoluteFilePath());
}

TEST_F(KvDesignFileUserPromptsTest, ListDialogsShowTheEntriesAndAnswerTheChosenId)
{
    // The ids differ from the display names, so returning the wrong one would be noticed. The
    // order matters too: sorted as text, "PSX10" would come before "PSX2", but the entries are
    // expected in the order given.
    const std::vector<orvia::config::ipc::KvDcDevice> devices
        = { promptsDevice("dev-a", "PSX2 (a)"), promptsDevice("dev-b", "PSX9 (b)"),
            promptsDevice("dev-c", "PSX10 (c)") };
    const std::vector<orvia::config::ipc::KvParamChoice> choices
        = { promptsChoice("ADC", "Converter"), promptsChoice("CMP", "Comparator") };
    const QString choiceLabel = QStringLiteral("'Pin' supports multiple personalities. Select the one that should be "
                                               "enabled here.");
    // Row 2 is the third device, so picking it has to answer "dev-c". Accepting untouched answers
    // "dev-a", since the first row is preselected. A cancel gives an empty string even though a
    // row is current.
    const struct
    {
        const char *name;
        bool devicesAsked;
        int pickRow; // -1: cancel; -2: accept without touching the list
        const char *expected;
    } cases[] = {
        { "device picked", true, 2, "dev-c" },
        { "device first by default", true, -2, "dev-a" },
        { "device cancelled", true, -1, "" },
        { "choice picked", false, 1, "CMP" },
        { "choice cancelled", false, -1, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShownListDialog shown;
        ScriptedDialogPrompts prompts;
        prompts.answer = [&](QDialog &dialog) {
            // Read before the row is changed, so currentRow is the dialog's own preselection and
            // not the test's pick.
            shown = readListDialog(dialog);
            if (c.pickRow == -1)
                return int(QDialog::Rejected);
            if (c.pickRow >= 0)
                dialog.findChild<QListWidget *>()->setCurrentRow(c.pickRow);
            return int(QDialog::Accepted);
        };
        const QString answer = c.devicesAsked ? prompts.selectDevice(devices)
                                              : prompts.chooseFromList(choiceLabel, choices);
        EXPECT_EQ(answer, QString::fromUtf8(c.expected));
        // Guards the checks on shown, which would otherwise look at defaults if no dialog had run.
        EXPECT_EQ(prompts.dialogsRun, 1);
        EXPECT_TRUE(shown.title.isEmpty());
        EXPECT_TRUE(shown.wordWrap);
        EXPECT_EQ(shown.currentRow, 0);
        if (c.devicesAsked) {
            EXPECT_EQ(shown.label, QStringLiteral("Select the device to edit the configuration of."));
            EXPECT_EQ(shown.entries,
                      QStringList({ "PSX2 (a)=dev-a", "PSX9 (b)=dev-b", "PSX10 (c)=dev-c" }));
        } else {
            EXPECT_EQ(shown.label, choiceLabel);
            EXPECT_EQ(shown.entries, QStringList({ "Converter=ADC", "Comparator=CMP" }));
        }
    }
}

TEST_F(KvDesignFileUserPromptsTest, HeadlessRunCancelsEveryDialogWithoutWaiting)
{
    KvUserMessages::setHeadless(true);
    // The plain class and not the scripted one, so its own runDialog is what has to return without
    // a user.
    KvDesignFileUserPrompts prompts;
    int updates = 0;
    // Returns an empty offer and counts calls; the new-design prompt cannot do without a callback,
    // even when nobody answers.
    const auto update = [&](const QString &, const QString &) {
        ++updates;
        return KvNewDesignDataUpdate();
    };

    EXPECT_TRUE(prompts.selectDevice({ promptsDevice("a", "A"), promptsDevice("b", "B") }).isEmpty());
    EXPECT_TRUE(prompts.chooseFromList(QStringLiteral("Pick"), { promptsChoice("a", "A"), promptsChoice("b", "B") })
                    .isEmpty());
    const std::unique_ptr<KvNewDesignData> data
        = prompts.promptNewDesign(QStringLiteral("new.orvia"), std::nullopt, std::nullopt, update);
    // Cancelling gives a record that is not accepted, not a null pointer, so callers look at
    // isAccepted() to tell the two outcomes apart.
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->isAccepted());
    EXPECT_TRUE(data->fileName.isEmpty());
    EXPECT_TRUE(data->deviceMpns.isEmpty());
    // The dialog is filled once before it is cancelled, so the callback runs in a headless run as
    // well.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(prompts.getOpenFileName().isEmpty());
    EXPECT_TRUE(prompts.getSaveFileName().isEmpty());
    EXPECT_TRUE(prompts.selectLibraryFile(QString()).isEmpty());
    // Discarding is not allowed here, so the choice is between Yes and Cancel, and without a user
    // the answer must not be Yes.
    EXPECT_EQ(prompts.askSaveChanges(false), QMessageBox::Cancel);
    EXPECT_FALSE(prompts.confirmLibraryPrograms(QStringLiteral("/libraries/devicesupport.xml")));
    // Cancelled prompts must not write any answer. This relies on SetUp having removed the group,
    // because a single leftover key would make it appear.
    EXPECT_FALSE(openSettingsStore()->childGroups().contains(KvDesignFileUserPrompts::settingsGroup()));
}

TEST_F(KvDesignFileUserPromptsTest, LibraryTrustQuestionNamesTheLibraryAndOnlyYesAllows)
{
    const QString library = QStringLiteral("/libraries/received/devicesupport.xml");
    // Cancel is not among the buttons offered, yet it is tried too: whatever is not Yes has to
    // count as a refusal.
    const struct
    {
        QMessageBox::StandardButton answer;
        bool allowed;
    } cases[] = {
        { QMessageBox::Yes, true },
        { QMessageBox::No, false },
        { QMessageBox::Cancel, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        KvRecordingMessages messages;
        messages.answers.push_back(c.answer);
        KvDesignFileUserPrompts prompts;
        EXPECT_EQ(prompts.confirmLibraryPrograms(library), c.allowed);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, promptsTitle);
        // The line breaks on both sides require the full path to stand on a line of its own.
        EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("\n") + library + QStringLiteral("\n")));
        EXPECT_EQ(messages.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

TEST_F(KvDesignFileUserPromptsTest, QuestionsShowTheArrowWhileAnOperationShowsTheWaitCursor)
{
    // Notes the cursor at the moment a message is shown; afterwards it would be too late, as the
    // prompt has put the former one back by then.
    class CursorRecordingMessages : public KvRecordingMessages
    {
    public:
        QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                const QString &text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) override
        {
            // Null when no override cursor is set, which is recorded as -1 so that it cannot be
            // mistaken for a shape.
            const QCursor *cursor = QApplication::overrideCursor();
            shapes << (cursor ? int(cursor->shape()) : -1);
            return KvRecordingMessages::showMessage(icon, parent, title, text, buttons, defaultButton);
        }
        QList<int> shapes;
    };
    KvDesignFileUserPrompts prompts;
    CursorRecordingMessages messages;
    prompts.showError(QStringLiteral("no busy operation"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    prompts.showError(QStringLiteral("during a busy operation"));
    const QCursor *afterwards = QApplication::overrideCursor();
    // Taken as a number before restoreOverrideCursor(), because the pointer refers to the cursor
    // that call removes.
    const int shapeAfterwards = afterwards ? int(afterwards->shape()) : -1;
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(messages.shapes, QList<int>({ -1, int(Qt::ArrowCursor) }));
    EXPECT_EQ(shapeAfterwards, int(Qt::WaitCursor));
    // Qt keeps override cursors on a stack. The test pushed one and popped one, so an empty stack
    // here shows that showError also popped the arrow it had pushed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

// Offers three MCUs and two companions, and the library typed so far (else a default one) with where it came from.
struct NewDesignOfferForPrompts
{
    // The arguments of each call in order: file name, then library path. Pass the object with
    // std::ref; a copy inside the std::function would fill its own list and leave this one empty.
    QList<QPair<QString, QString>> calls;

    KvNewDesignDataUpdate operator()(const QString &fileName, const QString &libraryPath)
    {
        calls.append({ fileName, libraryPath });
        KvNewDesignDataUpdate offer;
        offer.mcuDevices = QStringList({ "PSX2", "PSX9", "PSX10" });
        offer.companionDevices = QStringList({ "CMP2", "CMP9" });
        // An empty path brings the default library, marked Default. A path that is not empty comes
        // back unchanged and marked DesignFileHint, even if it is the default path handed back on
        // a later call.
        offer.libraryPath = libraryPath.isEmpty() ? QStringLiteral("/default/devicesupport.xml") : libraryPath;
        offer.librarySource = libraryPath.isEmpty() ? orvia::config_toolkit::projmgmt::Default
                                                    : orvia::config_toolkit::projmgmt::DesignFileHint;
        return offer;
    }
};

// accept() sets the result code without a running event loop, so result() gives Accepted, and
// runDialog passes that on to the prompt.
int acceptNewDesignDialog(QDialog &dialog)
{
    dialog.accept();
    return dialog.result();
}

// Qt emits activated() for a user's choice but not for setCurrentIndex(), so the signal is sent by
// hand; without it, the dialog would not take the change for the user's own. The text must be one
// of the offered MCUs: findText() gives -1 for others, which clears the selection.
void pickMcuAsTheUser(QDialog &dialog, const QString &mpn)
{
    auto *box = dialog.findChild<QComboBox *>(QStringLiteral("mcuBox"));
    // Leaves this helper only; the calling test goes on and reports the failure at its end.
    ASSERT_TRUE(box);
    const int index = box->findText(mpn);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

TEST_F(KvDesignFileUserPromptsTest, NewDesignWithoutUpdateCallbackThrowsBeforeShowingAnything)
{
    ScriptedDialogPrompts prompts;
    // The braces make an empty std::function, and calling one throws std::bad_function_call. The
    // callback is needed to fill the dialog, so the exception comes before a dialog is run.
    EXPECT_THROW(prompts.promptNewDesign(QStringLiteral("a.orvia"), std::nullopt, std::nullopt, {}),
                 std::bad_function_call);
    EXPECT_EQ(prompts.dialogsRun, 0);
}

TEST_F(KvDesignFileUserPromptsTest, NewDesignPreselectsTheGivenMcuElseTheRememberedOne)
{
    // In the first row, the given "psx10" selects the offered "PSX10", so case does not matter and
    // the offer's spelling is shown; the stored PSX9 and CMP9 are passed over. With nothing given,
    // the stored pair is used, and with nothing stored either, no MCU is preselected.
    const struct
    {
        const char *name;
        std::optional<QString> givenMcu;
        std::optional<QStringList> givenCompanions;
        const char *storedMpn;
        QStringList storedCompanions;
        const char *expectedMcu;
        QStringList expectedCompanions;
    } cases[] = {
        { "given wins", QStringLiteral("psx10"), QStringList({ "CMP2" }), "PSX9", { "CMP9" }, "PSX10", { "CMP2" } },
        { "remembered", std::nullopt, std::nullopt, "PSX9", { "CMP9" }, "PSX9", { "CMP9" } },
        { "nothing", std::nullopt, std::nullopt, "", {}, "", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearRemembered();
        if (*c.storedMpn) {
            remember(KvDesignFileUserPrompts::mpnKey(), QString::fromUtf8(c.storedMpn));
            remember(KvDesignFileUserPrompts::companionMpnsKey(), c.storedCompanions);
        }
        NewDesignOfferForPrompts offer;
        QString shownMcu;
        QStringList shownCompanions;
        QString shownFileName;
        ScriptedDialogPrompts prompts;
        prompts.answer = [&](QDialog &dialog) {
            // The reference form of dynamic_cast throws if another kind of dialog is shown, so the
            // test fails instead of reading from a null pointer.
            auto &newDesign = dynamic_cast<KvNewDesignDialog &>(dialog);
            shownMcu = newDesign.mcuMpn();
            shownCompanions = newDesign.checkedCompanions();
            shownFileName = newDesign.fileName();
            return int(QDialog::Rejected);
        };
        const auto data = prompts.promptNewDesign(QStringLiteral("/designs/board.orvia"), c.givenMcu,
                                                  c.givenCompanions, std::ref(offer));
        EXPECT_EQ(shownMcu, QString::fromUtf8(c.expectedMcu));
        EXPECT_EQ(shownCompanions, c.expectedCompanions);
        EXPECT_EQ(shownFileName, QStringLiteral("/designs/board.orvia"));
        ASSERT_EQ(offer.calls.size(), 1);
        // The library path is empty in the first call, as nothing has been offered or chosen yet.
        EXPECT_EQ(offer.calls[0], qMakePair(QStringLiteral("/designs/board.orvia"), QString()));
        // Cancelling returns an empty record and remembers nothing new.
        ASSERT_TRUE(data);
        EXPECT_EQ(data->result, 0);
        EXPECT_TRUE(data->fileName.isEmpty() && data->deviceMpns.isEmpty() && data->libraryPath.isEmpty());
        // In the first row, PSX10 was shown but PSX9 must still be stored: a preselection alone is
        // not remembered.
        EXPECT_EQ(remembered(KvDesignFileUserPrompts::mpnKey()).toString(), QString::fromUtf8(c.storedMpn));
    }
}

TEST_F(KvDesignFileUserPromptsTest, AcceptedNewDesignIsReturnedAndRemembered)
{
    NewDesignOfferForPrompts offer;
    ScriptedDialogPrompts prompts;
    prompts.answer = [](QDialog &dialog) {
        dynamic_cast<KvNewDesignDialog &>(dialog).checkCompanions({ "CMP9" });
        return acceptNewDesignDialog(dialog);
    };
    const auto data = prompts.promptNewDesign(QStringLiteral("/designs/board.orvia"), QStringLiteral("PSX9"),
                                              std::nullopt, std::ref(offer));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->isAccepted());
    EXPECT_EQ(data->fileName, QStringLiteral("/designs/board.orvia"));
    // One list with the MCU first and the checked companions after it.
    EXPECT_EQ(data->deviceMpns, QStringList({ "PSX9", "CMP9" }));
    EXPECT_EQ(data->libraryPath, QStringLiteral("/default/devicesupport.xml"));
    EXPECT_EQ(data->librarySource, int(orvia::config_toolkit::projmgmt::Default));
    // The returned list is split for storing: the MCU goes under one key and the companions under
    // another, matching what the preselection test puts in.
    EXPECT_EQ(remembered(KvDesignFileUserPrompts::mpnKey()).toString(), QStringLiteral("PSX9"));
    EXPECT_EQ(remembered(KvDesignFileUserPrompts::companionMpnsKey()).toStringList(), QStringList({ "CMP9" }));
}

TEST_F(KvDesignFileUserPromptsTest, RefreshFallsBackToTheRememberedMcuUntilTheUserPicksOne)
{
    remember(KvDesignFileUserPrompts::mpnKey(), QStringLiteral("PSX2"));
    NewDesignOfferForPrompts offer;
    QStringList mcuAfterEachStep;
    ScriptedDialogPrompts prompts;
    // Follows the MCU through two refreshes. The given PSX10 holds for the first filling only; the
    // new file name triggers a refresh that falls back to the remembered PSX2. After the user
    // picks PSX9, the next refresh keeps it.
    prompts.answer = [&](QDialog &dialog) {
        auto &newDesign = dynamic_cast<KvNewDesignDialog &>(dialog);
        mcuAfterEachStep << newDesign.mcuMpn();
        newDesign.setFileName(QStringLiteral("/designs/second.orvia"));
        mcuAfterEachStep << newDesign.mcuMpn();
        pickMcuAsTheUser(dialog, QStringLiteral("PSX9"));
        newDesign.setFileName(QStringLiteral("/designs/third.orvia"));
        mcuAfterEachStep << newDesign.mcuMpn();
        return acceptNewDesignDialog(dialog);
    };
    const auto data = prompts.promptNewDesign(QStringLiteral("/designs/first.orvia"), QStringLiteral("PSX10"),
                                              std::nullopt, std::ref(offer));
    EXPECT_EQ(mcuAfterEachStep, QStringList({ "PSX10", "PSX2", "PSX9" }));
    // One call to fill the dialog, then exactly one per file-name change: the refresh's own changes are ignored.
    ASSERT_EQ(offer.calls.size(), 3);
    EXPECT_EQ(offer.calls[1].first, QStringLiteral("/designs/second.orvia"));
    EXPECT_EQ(offer.calls[2].first, QStringLiteral("/designs/third.orvia"));
    // The library offered earlier is now in the dialog, so it is passed back, where the first call
    // had an empty path.
    EXPECT_EQ(offer.calls[2].second, QStringLiteral("/default/devicesupport.xml"));
    ASSERT_TRUE(data && data->isAccepted());
    EXPECT_EQ(data->fileName, QStringLiteral("/designs/third.orvia"));
    EXPECT_EQ(data->deviceMpns, QStringList({ "PSX9" }));
}

TEST_F(KvDesignFileUserPromptsTest, LibraryChosenInTheNewDesignDialogBecomesTheDesignsHint)
{
    const QString library = touch(temporary.path() + QStringLiteral("/own/devicesupport.xml"));
    const struct
    {
        const char *name;
        QString chosen;
        QString expectedLibrary;
        int expectedSource;
    } cases[] = {
        { "chosen", library, library, orvia::config_toolkit::projmgmt::DesignFileHint },
        { "cancelled", QString(), QStringLiteral("/default/devicesupport.xml"),
          orvia::config_toolkit::projmgmt::Default },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearRemembered();
        KvRecordingMessages messages;
        // An empty name makes the recorder answer like a cancelled file dialog.
        messages.fileNames.push_back(c.chosen);
        NewDesignOfferForPrompts offer;
        ScriptedDialogPrompts prompts;
        prompts.answer = [](QDialog &dialog) {
            // click() runs the connected slots before it returns, so the file dialog and the
            // refresh it may cause are over when the MCU is picked.
            dialog.findChild<QPushButton *>(QStringLiteral("libraryButton"))->click();
            // The refresh after a new library offers the remembered MCU (none here), not the one the call gave.
            pickMcuAsTheUser(dialog, QStringLiteral("PSX2"));
            return acceptNewDesignDialog(dialog);
        };
        const auto data = prompts.promptNewDesign(QStringLiteral("/designs/board.orvia"), QStringLiteral("PSX2"),
                                                  std::nullopt, std::ref(offer));
        ASSERT_EQ(messages.dialogs.size(), 1u);
        EXPECT_EQ(messages.dialogs[0].caption, QStringLiteral("Select 'Device Support Library' location."));
        ASSERT_TRUE(data && data->isAccepted());
        EXPECT_EQ(data->libraryPath, c.expectedLibrary);
        EXPECT_EQ(data->librarySource, c.expectedSource);
        // One call fills the dialog and a new library adds one; a cancelled choice causes no
        // refresh.
        EXPECT_EQ(offer.calls.size(), c.chosen.isEmpty() ? 1 : 2);
        // The library is remembered once it is chosen. For the cancelled row, the key is missing
        // and reads as an empty string, which equals c.chosen.
        EXPECT_EQ(remembered(KvDesignFileUserPrompts::hintKey()).toString(), c.chosen);
    }
}
