/*
 * Drives a configurator's main window through opening, saving, exporting, dropping and closing
 * configuration files, and checks the title, actions, recent list and status bar that follow. The
 * fixture joins a temporary folder, a fake configuration, a window with a fake file manager, and a
 * recorder that answers message boxes and file dialogs. A test writes files, queues answers and
 * file names, triggers a slot or sends an event, and then compares the configuration's value, the
 * files on disk and the recorded boxes. Answers must be queued before the step that asks. The
 * start-up step is separate, so a test can act before it or leave it out.
 */
#include "shell/KvMainWindowExt.h"

#include "base/KvCommandLineParser.h"
#include "tests/common/KvTestSupport.h"
#include "tests/shell/KvFakeConfigFileManager.h"
#include "tests/shell/KvMainWindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using orvia::test::fakeConfigText;
using orvia::test::KvCurrentDirectoryGuard;
using orvia::test::KvFakeConfigFileManager;
using orvia::test::KvFakeConfiguration;
using orvia::test::KvRecordingMessages;
using orvia::test::readFile;
using orvia::test::writeFile;

namespace {

// The window as a tool builds it: its manager attached, the actions in the File menu, the recent files below.
class KvTestWindow : public KvMainWindowExt
{
public:
    // The base class is built before the manager member exists, so the manager can only be handed
    // over in the body.
    explicit KvTestWindow(KvFakeConfiguration *configuration)
        : KvMainWindowExt(configuration)
        , manager(new KvFakeConfigFileManager(configuration, this))
    {
        setConfigFileManager(manager);
        // The order of this list is the order in the File menu, which a test below compares text
        // by text; the recent files come after it so that they sit beneath.
        for (QAction *action : { newConfigAction, openConfigAction, closeConfigAction, saveConfigAction,
                                 saveAsConfigAction, importConfigAction, exportConfigAction })
            insertFileMenuAction(action);
        addRecentFileActions();
    }

    // Writes nothing and only counts the call, so that a test can tell whether a save got as far
    // as the design.
    bool saveDesign() override
    {
        ++designSaves;
        return designSaveResult;
    }

    // Looks an action up by its object name, not its text. findChild() gives null when no name
    // matches, so renaming an action means changing the names in the tests too.
    QAction *action(const QString &objectName) { return findChild<QAction *>(objectName); }
    QStringList recentList() const { return recentFiles; }
    QStringList visibleRecentTexts() const
    {
        QStringList texts;
        // The slots are permanent menu actions; one without a file is hidden, not removed, so
        // visibility decides what counts as listed.
        for (const QAction *recent : recentFileActions) {
            if (recent->isVisible())
                texts << recent->text();
        }
        return texts;
    }
    // Slots count from 0 while the menu texts count from 1: slot 0 reads "&1 ...". The index is
    // not checked.
    QAction *recentAction(int slot) const { return recentFileActions[slot]; }
    QAction *separatorAboveRecentFiles() const { return recentFilesSeparator; }
    QToolBar *toolBar() const { return mainToolBar; }

    KvFakeConfigFileManager *manager;
    int designSaves = 0;
    bool designSaveResult = true;
};

// Gives each test a fresh folder, configuration and window, plus settings emptied at both ends.
class KvMainWindowExtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without its folder.
        ASSERT_TRUE(directory.isValid());
        // Settings persist outside the window object. Without clearing them before and after, the
        // recent list of one test would show up in the next.
        window.settings()->clear();
    }
    void TearDown() override { window.settings()->clear(); }

    QString path(const QString &name) const { return directory.filePath(name); }

    // Writes a configuration that carries the given value and returns its full path. The name may
    // include a folder, as in sub/board.kvplexa.
    QString writeConfig(const QString &name, const QString &value)
    {
        writeFile(path(name), fakeConfigText(value).toUtf8());
        return path(name);
    }

    // Callers pass only the real arguments. The program name is put in front because an argument
    // list starts with it, and the options are declared before process() so that they are
    // recognised.
    std::unique_ptr<KvCommandLineParser> parser(QStringList arguments)
    {
        auto result = std::make_unique<KvCommandLineParser>(QStringLiteral("test"), false, QDir(directory.path()));
        result->addConfigOption();
        result->addOutputDirOption();
        result->addGenerateOption();
        arguments.prepend(QStringLiteral("program"));
        result->process(arguments, false);
        return result;
    }

    // The parser is destroyed when this returns, so the window must have taken what it needs from
    // it by then.
    void startInteractive(const QStringList &arguments)
    {
        const auto commandLine = parser(arguments);
        window.initFromCommandLine(*commandLine);
    }

    // Members are built in this order and destroyed in reverse. The window comes last because it
    // takes the configuration's address, and it is gone before the configuration and the temporary
    // folder are.
    KvCurrentDirectoryGuard directoryGuard;
    QTemporaryDir directory;
    KvRecordingMessages messages;
    KvFakeConfiguration configuration;
    KvTestWindow window { &configuration };
};

// A save puts its generated source in this folder beside the configuration file, so the file's
// presence shows whether generation ran.
QString generatedSource(const QString &configDirectory)
{
    return QDir(configDirectory).filePath(QStringLiteral("GeneratedSource/kvcfg_plexa.c"));
}

} // namespace

TEST_F(KvMainWindowExtTest, RecentFilesKeepTheNineNewestFirst)
{
    QStringList opened;
    // Ten files go into a list of nine, so f0, the oldest, has to fall out and f9 to f1 remain.
    for (int index = 0; index < 10; ++index) {
        opened << writeConfig(QStringLiteral("f%1.kvplexa").arg(index), QStringLiteral("v%1").arg(index));
        ASSERT_TRUE(window.openConfigFile(opened.last(), false).isSuccess());
    }
    QStringList expected;
    for (int index = 9; index >= 1; --index)
        expected << opened[index];
    EXPECT_EQ(window.recentList(), expected);
    // The text holds only a shortcut digit and the bare file name; the full path travels in the
    // action's data, which tells two files of the same name apart.
    EXPECT_EQ(window.recentAction(0)->text(), QStringLiteral("&1 f9.kvplexa"));
    EXPECT_EQ(window.recentAction(0)->data().toString(), opened[9]);
    EXPECT_EQ(window.recentAction(0)->statusTip(), QStringLiteral("Open %1.").arg(opened[9]));
    EXPECT_EQ(window.visibleRecentTexts().size(), 9);
    EXPECT_TRUE(window.separatorAboveRecentFiles()->isVisible());

    // Reopening the fourth entry moves it to the front without a duplicate.
    window.recentAction(3)->trigger();
    // Before the trigger, slots 0 to 3 held f9, f8, f7 and f6, so slot 3 was opened[6].
    EXPECT_EQ(window.recentList().first(), opened[6]);
    EXPECT_EQ(window.recentList().size(), 9);
    EXPECT_EQ(window.recentList().count(opened[6]), 1);
    // The value shows that the action loaded the file and did not merely reorder the list.
    EXPECT_EQ(configuration.value, QStringLiteral("v6"));
}

TEST_F(KvMainWindowExtTest, FileMenuHoldsTheToolsActionsThenRecentFilesThenExit)
{
    QMenu *fileMenu = window.menuBar()->actions().first()->menu();
    QStringList texts;
    for (const QAction *action : fileMenu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    // Seven tool actions and one separator fill positions 0 to 7.
    EXPECT_EQ(texts.mid(0, 8),
              (QStringList { "&New", "&Open...", "&Close", "&Save", "Save &As...", "&Import...", "&Export...", "|" }));
    // The nine recent slots take positions 8 to 16 even while hidden, because actions() lists
    // invisible actions too; 8 + 9 gives 17 for the next separator.
    EXPECT_EQ(texts.mid(17), (QStringList { "|", "E&xit" }));
}

TEST_F(KvMainWindowExtTest, TitleShowsTheCleanPathWithTheModifiedMarker)
{
    window.on_actionNewConfigTriggered();
    // Qt replaces the [*] placeholder only on display, so windowTitle() returns it literally
    // whether or not the window is modified.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Untitled[*]"));
    EXPECT_FALSE(window.isWindowModified());

    const QString file = writeConfig(QStringLiteral("sub/board.kvplexa"), QStringLiteral("x"));
    // The detour through .. and . names the same file; the title must show the path with both
    // resolved.
    ASSERT_TRUE(window.openConfigFile(path(QStringLiteral("sub/../sub/./board.kvplexa")), false).isSuccess());
    EXPECT_EQ(window.windowTitle(), QDir::cleanPath(file) + QStringLiteral("[*]"));

    // The edit goes to the configuration and not to the window, so the marker follows only if the
    // window listens for changes.
    configuration.edit(QStringLiteral("changed"));
    EXPECT_TRUE(window.isWindowModified());
}

TEST_F(KvMainWindowExtTest, DropsOpenTheFirstOpenableLocalFile)
{
    writeFile(path(QStringLiteral("notes.txt")), "text");
    const QString config = writeConfig(QStringLiteral("drop.kvplexa"), QStringLiteral("dropped"));
    // A header that carries a configuration between its start and end markers can be opened as
    // well.
    writeFile(path(QStringLiteral("GeneratedSource/kvcfg_plexa.h")),
              ("PLEXA_CONFIG_START\n" + fakeConfigText(QStringLiteral("h")) + "PLEXA_CONFIG_END\n").toUtf8());
    // A folder with a matching ending checks that the name alone is not enough.
    QDir(directory.path()).mkpath(QStringLiteral("folder.kvplexa"));
    startInteractive({});

    auto dragEnter = [&](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        // The source offers copy and move together. The window has to settle on copy, since a drag
        // source may delete its original after a move.
        QDragEnterEvent event(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    };
    // The unusable text file comes first, so the search must go on past it to the configuration.
    EXPECT_TRUE(dragEnter({ QUrl::fromLocalFile(path(QStringLiteral("notes.txt"))), QUrl::fromLocalFile(config) }));
    EXPECT_TRUE(dragEnter({ QUrl::fromLocalFile(path(QStringLiteral("GeneratedSource/kvcfg_plexa.h"))) }));
    EXPECT_FALSE(dragEnter({ QUrl::fromLocalFile(path(QStringLiteral("folder.kvplexa"))) }));
    EXPECT_FALSE(dragEnter({ QUrl::fromLocalFile(path(QStringLiteral("notes.txt"))) }));
    // The ending matches, but the URL is not a local file.
    EXPECT_FALSE(dragEnter({ QUrl(QStringLiteral("https://example.com/a.kvplexa")) }));

    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path(QStringLiteral("notes.txt"))), QUrl::fromLocalFile(config) });
    // The event only points to the mime data, so the data must outlive the delivery.
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_EQ(configuration.value, QStringLiteral("dropped"));
    EXPECT_EQ(window.manager->filePath(), config);
    EXPECT_TRUE(window.acceptDrops());
}

TEST_F(KvMainWindowExtTest, ConfigOptionFixesTheFileForTheWholeRun)
{
    // Fills the recent list beforehand; otherwise the check for no visible entries would pass
    // simply because there were none.
    for (int index = 0; index < 3; ++index)
        window.addRecentFile(path(QStringLiteral("r%1.kvplexa").arg(index)));
    const QString config = writeConfig(QStringLiteral("board.kvplexa"), QStringLiteral("cli"));
    startInteractive({ QStringLiteral("--config"), config });

    EXPECT_EQ(configuration.value, QStringLiteral("cli"));
    EXPECT_TRUE(window.manager->isCommandLineConfig());
    EXPECT_TRUE(window.visibleRecentTexts().isEmpty());
    EXPECT_FALSE(window.separatorAboveRecentFiles()->isVisible());
    // New, Open, Close and Save As would move the window to another file, so they are off. Save,
    // Export and Import keep the file and stay on.
    EXPECT_FALSE(window.action(QStringLiteral("actionNew"))->isEnabled());
    EXPECT_FALSE(window.action(QStringLiteral("actionOpen"))->isEnabled());
    EXPECT_FALSE(window.action(QStringLiteral("actionClose"))->isEnabled());
    EXPECT_FALSE(window.action(QStringLiteral("SaveAsConfig"))->isEnabled());
    EXPECT_TRUE(window.action(QStringLiteral("SaveConfig"))->isEnabled());
    EXPECT_TRUE(window.action(QStringLiteral("actionExport"))->isEnabled());
    EXPECT_TRUE(window.action(QStringLiteral("actionImport"))->isEnabled());
    EXPECT_FALSE(window.acceptDrops());

    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(config) });
    QDragEnterEvent event(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // This file could be opened in an ordinary run, so the refusal comes from the fixed file and
    // not from the file itself.
    QApplication::sendEvent(&window, &event);
    EXPECT_FALSE(event.isAccepted());
}

TEST_F(KvMainWindowExtTest, ActionsFollowTheOpenState)
{
    // Without arguments the start-up creates a new configuration, which counts as open although it
    // has no path. Close and Save As are therefore available at once.
    startInteractive({});
    EXPECT_TRUE(window.manager->isOpen()) << "a new configuration starts without a file";
    EXPECT_TRUE(window.action(QStringLiteral("actionClose"))->isEnabled());
    EXPECT_TRUE(window.action(QStringLiteral("SaveAsConfig"))->isEnabled());

    window.on_actionCloseConfigTriggered();
    // These four act on an open configuration and go off together once it is closed, while New
    // stays as a way back.
    for (const char *name : { "actionClose", "SaveConfig", "SaveAsConfig", "actionExport" })
        EXPECT_FALSE(window.action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(window.action(QStringLiteral("actionNew"))->isEnabled());
}

TEST_F(KvMainWindowExtTest, PositionalArgumentOpensInTheWindow)
{
    const QString config = writeConfig(QStringLiteral("positional.kvplexa"), QStringLiteral("p"));
    startInteractive({ config });
    EXPECT_EQ(configuration.value, QStringLiteral("p"));
    // Unlike --config, a plain argument does not fix the file: it is treated like any opened file
    // and enters the recent list.
    EXPECT_FALSE(window.manager->isCommandLineConfig());
    EXPECT_EQ(window.recentList(), QStringList { config });
}

// A file that cannot be read never replaces what the window holds, and the window is never bound to it: a
// later Save writes the kept configuration to its own file and leaves the unreadable one alone.
TEST_F(KvMainWindowExtTest, UnreadableFilesLeaveThePreviousConfigurationInTheWindow)
{
    const struct
    {
        const char *name;
        // Kept as raw bytes so that the file can be compared byte for byte after the later save.
        QByteArray content;
    } cases[] = {
        { "garbage.kvplexa", "this is not xml" },
        { "wrongroot.kvplexa", "<Other app=\"Plexa\" major=\"2\"/>" },
        { "wrongapp.kvplexa", fakeConfigText(QStringLiteral("x"), QStringLiteral("Other")).toUtf8() },
        { "newer.kvplexa", fakeConfigText(QStringLiteral("x"), QStringLiteral("Plexa"), 3).toUtf8() }, // declined
    };
    const QString current = writeConfig(QStringLiteral("current.kvplexa"), QStringLiteral("saved"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round reopens the good file, so it starts unmodified and bound to that path
        // whatever the round before left.
        ASSERT_TRUE(window.openConfigFile(current, false).isSuccess());
        // The text carries the case's name, so finding it on disk proves that this round's save
        // wrote it and not an earlier one.
        const QString edited = QStringLiteral("unsaved ") + QString::fromUtf8(c.name);
        configuration.edit(edited);
        const QString bad = path(QString::fromUtf8(c.name));
        writeFile(bad, c.content);
        messages.messages.clear();
        // No discards the edit for the sake of the new file. As the open then fails, the edit must
        // still be there.
        messages.answers = { QMessageBox::No };
        messages.fileNames = { bad };

        window.on_actionOpenConfigTriggered();
        EXPECT_EQ(messages.messages.size(), 2u) << "the save question and the one failure box";
        EXPECT_EQ(configuration.value, edited);
        EXPECT_TRUE(window.isModified());
        EXPECT_EQ(window.manager->filePath(), current);
        EXPECT_EQ(window.windowTitle(), current + QStringLiteral("[*]"));

        // No further answer or file name is queued: the save must go straight to current.kvplexa.
        window.on_actionSaveConfigTriggered();
        EXPECT_EQ(readFile(bad), c.content);
        EXPECT_TRUE(QString::fromUtf8(readFile(current)).contains(edited));
    }
}

TEST_F(KvMainWindowExtTest, UnreadablePositionalArgumentStartsUntitled)
{
    const QString bad = path(QStringLiteral("garbage.kvplexa"));
    writeFile(bad, "this is not xml");
    startInteractive({ bad });
    EXPECT_TRUE(window.manager->isOpen());
    // Without a path, a later Save has to ask for a name and so cannot write over the unreadable
    // file.
    EXPECT_FALSE(window.manager->hasFilePath());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Untitled[*]"));
    EXPECT_FALSE(window.isModified());
    EXPECT_EQ(readFile(bad), QByteArray("this is not xml"));
}

TEST_F(KvMainWindowExtTest, SettingsKeepTheOpenFileAndTheRecentList)
{
    const QString config = writeConfig(QStringLiteral("kept.kvplexa"), QStringLiteral("k"));
    ASSERT_TRUE(window.openConfigFile(config, false).isSuccess());
    window.saveSettings();
    // The second call must leave the same result, with no entry added twice.
    window.saveSettings();
    QSettings *store = window.settings();
    EXPECT_EQ(store->value(QStringLiteral("KvMainWindow/lastFileName")).toString(), config);
    EXPECT_EQ(store->value(QStringLiteral("KvMainWindow/recentFileList")).toStringList(), QStringList { config });

    KvFakeConfiguration otherConfiguration;
    // This window has its own configuration and has opened nothing, so its list can only come from
    // the stored settings.
    KvTestWindow restored(&otherConfiguration);
    restored.readSettings();
    EXPECT_EQ(restored.recentList(), QStringList { config });
}

TEST_F(KvMainWindowExtTest, ResetViewRestoresTheLayoutFromBeforeTheSettings)
{
    const auto commandLine = parser({});
    window.init(qApp, *commandLine, true);
    window.toolBar()->hide();
    window.on_actionResetViewTriggered();
    // isHidden() reports only whether the bar itself was hidden, so the check does not depend on
    // the window being on screen.
    EXPECT_FALSE(window.toolBar()->isHidden());
    window.hide();
}

TEST_F(KvMainWindowExtTest, ClosingWithUnsavedChangesAsks)
{
    const QString config = writeConfig(QStringLiteral("close.kvplexa"), QStringLiteral("before"));
    ASSERT_TRUE(window.openConfigFile(config, false).isSuccess());
    configuration.edit(QStringLiteral("after"));

    messages.answers = { QMessageBox::Cancel };
    QCloseEvent cancelled;
    // Sending the event directly skips the hiding that close() does, so one window can go through
    // all three answers. Each round finds the edit still unsaved and is asked again.
    QApplication::sendEvent(&window, &cancelled);
    EXPECT_FALSE(cancelled.isAccepted());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("The configuration has been modified.\nDo you want to save your changes?"));
    EXPECT_EQ(messages.messages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    messages.answers = { QMessageBox::No };
    QCloseEvent discarded;
    QApplication::sendEvent(&window, &discarded);
    EXPECT_TRUE(discarded.isAccepted());
    // No lets the window close but writes nothing. The edit stays in memory, which is why the next
    // round can still save it.
    EXPECT_TRUE(QString::fromUtf8(readFile(config)).contains(QStringLiteral("before")));

    messages.answers = { QMessageBox::Yes };
    QCloseEvent saved;
    QApplication::sendEvent(&window, &saved);
    EXPECT_TRUE(saved.isAccepted());
    EXPECT_TRUE(QString::fromUtf8(readFile(config)).contains(QStringLiteral("after")));
    // Three close attempts but one design save: only Yes reaches it.
    EXPECT_EQ(window.designSaves, 1);
    EXPECT_FALSE(window.isModified());
}

TEST_F(KvMainWindowExtTest, NewWithUnsavedChangesStopsWhenTheErrorCheckIsRefused)
{
    ASSERT_TRUE(
        window.openConfigFile(writeConfig(QStringLiteral("n.kvplexa"), QStringLiteral("a")), false).isSuccess());
    configuration.edit(QStringLiteral("b"));
    configuration.errors = QStringList { QStringLiteral("Bad value"), QStringLiteral("Worse.") };

    // Yes answers the save question and No the error check that the save then raises. A save
    // refused there must stop New as well, or the edits would be lost.
    messages.answers = { QMessageBox::Yes, QMessageBox::No };
    window.on_actionNewConfigTriggered();
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].icon, QMessageBox::Warning);
    // Each notice ends in exactly one full stop: "Bad value" gains one, "Worse." keeps its own.
    EXPECT_EQ(messages.messages[1].text,
              QStringLiteral("The configuration contains errors:\n1. Bad value.\n2. "
                             "Worse.\nDo you want to save configuration?"));
    EXPECT_EQ(configuration.value, QStringLiteral("b")) << "New was stopped";
}

// Warnings alone are no reason to ask before a save; with an error, the question lists every notice.
TEST_F(KvMainWindowExtTest, OnlyAnErrorAsksBeforeTheSave)
{
    const QString config = writeConfig(QStringLiteral("w.kvplexa"), QStringLiteral("a"));
    ASSERT_TRUE(window.openConfigFile(config, false).isSuccess());
    configuration.edit(QStringLiteral("b"));
    configuration.warnings = QStringList { QStringLiteral("Capped") };

    window.on_actionSaveConfigTriggered();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(QString::fromUtf8(readFile(config)).contains(QStringLiteral("b")));

    configuration.edit(QStringLiteral("c"));
    // The warning from above is still set, so the question numbers the error first and the warning
    // second.
    configuration.errors = QStringList { QStringLiteral("Bad value") };
    messages.answers = { QMessageBox::No };
    window.on_actionSaveConfigTriggered();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("The configuration contains errors:\n1. Bad value.\n2. Capped.\nDo you want to save "
                             "configuration?"));
    EXPECT_TRUE(QString::fromUtf8(readFile(config)).contains(QStringLiteral("b")));
}

TEST_F(KvMainWindowExtTest, SaveAsksBeforeOverwritingAFileChangedOnDisk)
{
    const QString config = writeConfig(QStringLiteral("disk.kvplexa"), QStringLiteral("mine"));
    ASSERT_TRUE(window.openConfigFile(config, false).isSuccess());
    configuration.edit(QStringLiteral("edited"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moves the modification time a minute ahead and leaves the content alone. The large step
    // shows even on a file system with coarse times.
    file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    file.close();

    messages.answers = { QMessageBox::Cancel };
    window.on_actionSaveConfigTriggered();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Date/time of file '%1' changed. Rewrite anyway?").arg(config));
    EXPECT_TRUE(QString::fromUtf8(readFile(config)).contains(QStringLiteral("mine")));
    // The question comes before any writing, so Cancel leaves the generated source uncreated along
    // with the old configuration.
    EXPECT_FALSE(QFile::exists(generatedSource(directory.path())));

    messages.answers = { QMessageBox::Ok };
    window.on_actionSaveConfigTriggered();
    EXPECT_TRUE(QString::fromUtf8(readFile(config)).contains(QStringLiteral("edited")));
    // Once the overwrite is accepted, one save writes both the configuration and the source
    // generated from its value.
    EXPECT_EQ(readFile(generatedSource(directory.path())), QByteArray("/* source edited */\n"));
}

TEST_F(KvMainWindowExtTest, SaveOfANewConfigurationIsSaveAs)
{
    configuration.errors = QStringList { QStringLiteral("Oops") };
    startInteractive({});
    configuration.edit(QStringLiteral("fresh"));
    const QString target = path(QStringLiteral("chosen.kvplexa"));
    // Yes passes the error check; the queued file name then answers the dialog that asks where to
    // save.
    messages.answers = { QMessageBox::Yes };
    messages.fileNames = { target };

    window.on_actionSaveConfigTriggered();
    // A configuration without a file has no time on disk to compare, so the error check is the
    // only box.
    ASSERT_EQ(messages.messages.size(), 1u) << "the error check and no disk-change question";
    EXPECT_TRUE(messages.messages[0].text.endsWith(QStringLiteral("\nDo you want to save configuration?")));
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.dialogs[0].caption, QStringLiteral("Save Configuration File"));
    EXPECT_EQ(messages.dialogs[0].filter, QStringLiteral("Configurator files (*.kvplexa);;All files (*.*)"));
    EXPECT_TRUE(QString::fromUtf8(readFile(target)).contains(QStringLiteral("fresh")));
    // Save As binds the window to the chosen file, unlike an export.
    EXPECT_EQ(window.windowTitle(), target + QStringLiteral("[*]"));
    EXPECT_FALSE(window.isModified());
}

TEST_F(KvMainWindowExtTest, FailedOpenShowsOneWarningWithTheManagersMessage)
{
    const QString empty = path(QStringLiteral("empty.kvplexa"));
    writeFile(empty, QByteArray());
    messages.fileNames = { empty };
    // Nothing has been opened or edited, so no save question comes first and the failure is the
    // only box.
    window.on_actionOpenConfigTriggered();
    EXPECT_EQ(messages.texts(),
              QStringList { QStringLiteral("Failed to open the configuration.\nThe file '%1' is empty.").arg(empty) });
    EXPECT_EQ(messages.dialogs[0].caption, QStringLiteral("Open Configuration File"));
    // Headers are offered here for opening; the filter of the save dialog leaves them out.
    EXPECT_EQ(messages.dialogs[0].filter,
              QStringLiteral("Configurator files (*.kvplexa);;Obsolete configurator files (*.h);;All files (*.*)"));
}

TEST_F(KvMainWindowExtTest, ExportKeepsTheCurrentFileAndPutsItFirstInTheRecentList)
{
    const QString config = writeConfig(QStringLiteral("current.kvplexa"), QStringLiteral("c"));
    ASSERT_TRUE(window.openConfigFile(config, false).isSuccess());
    // Puts another file ahead of the current one, so the current one being first at the end shows
    // that the export moved it there.
    window.addRecentFile(path(QStringLiteral("other.kvplexa")));
    configuration.edit(QStringLiteral("exported"));
    // The folder out does not exist yet, so the export has to create it.
    const QString target = path(QStringLiteral("out/copy.kvplexa"));
    messages.fileNames = { target };

    window.on_actionExportConfigTriggered();
    EXPECT_TRUE(QString::fromUtf8(readFile(target)).contains(QStringLiteral("exported")));
    EXPECT_EQ(window.manager->filePath(), config);
    // The edits reached only the copy, so against its own file the window is still modified.
    EXPECT_TRUE(window.isModified());
    EXPECT_EQ(window.recentList().first(), config);
    EXPECT_EQ(messages.dialogs[0].caption, QStringLiteral("Export Configuration File"));
}

TEST_F(KvMainWindowExtTest, DesktopRequestAsksTheSaveQuestionFirst)
{
    const QString first = writeConfig(QStringLiteral("a.kvplexa"), QStringLiteral("a"));
    const QString second = writeConfig(QStringLiteral("b.kvplexa"), QStringLiteral("b"));
    // Each row gives the answer, whether the second file opens, the value then in the window, and
    // what the first file holds on disk.
    const struct
    {
        const char *name;
        QMessageBox::StandardButton answer;
        bool opened;
        const char *valueAfter;
        const char *firstFileAfter;
    } cases[] = {
        { "cancel keeps the edits", QMessageBox::Cancel, false, "unsaved", "a" },
        { "no discards them", QMessageBox::No, true, "b", "a" },
        { "yes saves them first", QMessageBox::Yes, true, "b", "unsaved" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the first file each round, because the Yes case writes the edits into it; the
        // rows then work in any order.
        writeConfig(QStringLiteral("a.kvplexa"), QStringLiteral("a"));
        ASSERT_TRUE(window.openConfigFile(first, false).isSuccess());
        configuration.edit(QStringLiteral("unsaved"));
        // Cleared after the open, so that the count below covers only the desktop request.
        messages.messages.clear();
        messages.answers = { c.answer };

        EXPECT_EQ(window.openFileFromDesktop(second), c.opened);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  QStringLiteral("The configuration has been modified.\nDo you want to save your changes?"));
        EXPECT_EQ(configuration.value, QString::fromUtf8(c.valueAfter));
        EXPECT_EQ(window.manager->filePath(), c.opened ? second : first);
        // Either the second file was opened and is unmodified, or the first stays with its edits.
        EXPECT_EQ(window.isModified(), !c.opened);
        EXPECT_TRUE(QString::fromUtf8(readFile(first)).contains(QString::fromUtf8(c.firstFileAfter)));
    }
}

TEST_F(KvMainWindowExtTest, DesktopRequestBeforeStartUpOpensWithoutAQuestion)
{
    EXPECT_TRUE(window.openFileFromDesktop(writeConfig(QStringLiteral("b.kvplexa"), QStringLiteral("b"))));
    // There are no edits yet, so there is nothing to ask about.
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(configuration.value, QStringLiteral("b"));

    // A request that arrived before the start-up step keeps the start-up from creating a new configuration.
    startInteractive({});
    EXPECT_EQ(configuration.value, QStringLiteral("b"));
}

TEST_F(KvMainWindowExtTest, CanOpenOnlyReadableConfigurationsAndHeaders)
{
    writeFile(path(QStringLiteral("a.kvplexa")), "x");
    // The upper-case ending must be accepted too. The content "x" is no configuration, so
    // canOpenFile() judges the name and kind of file, not what is inside.
    writeFile(path(QStringLiteral("a.H")), "x");
    writeFile(path(QStringLiteral("a.txt")), "x");
    QDir(directory.path()).mkpath(QStringLiteral("dir.kvplexa"));
    EXPECT_TRUE(window.canOpenFile(path(QStringLiteral("a.kvplexa"))));
    EXPECT_TRUE(window.canOpenFile(path(QStringLiteral("a.H"))));
    EXPECT_FALSE(window.canOpenFile(path(QStringLiteral("a.txt"))));
    EXPECT_FALSE(window.canOpenFile(path(QStringLiteral("dir.kvplexa"))));
    EXPECT_FALSE(window.canOpenFile(path(QStringLiteral("missing.kvplexa"))));
}

// The notice list holds the configuration's notices once it is loaded, before the window is first shown too.
TEST_F(KvMainWindowExtTest, NoticeListHoldsTheConfigurationsNotices)
{
    configuration.errors = QStringList { QStringLiteral("first"), QStringLiteral("second") };
    startInteractive({ QStringLiteral("--config"), writeConfig(QStringLiteral("board.kvplexa"), QStringLiteral("n")) });
    // The list is found by its object name; the check for null comes before it is read.
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("TEST_VIEW"));
    ASSERT_TRUE(list);
    EXPECT_FALSE(window.isVisible());
    QStringList listed;
    // The notice text stands in column 2, the third one, of each top-level row.
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        listed << list->topLevelItem(row)->text(2);
    // Sorted because only the set of notices is checked, not the order in which the view lists
    // them.
    listed.sort();
    EXPECT_EQ(listed, (QStringList { QStringLiteral("first"), QStringLiteral("second") }));
}

// The status bar is built when it is first shown or asked for; a message set before that is what it shows.
TEST_F(KvMainWindowExtTest, StatusBarBuiltLateShowsTheLastMessageAndTheReadyLabel)
{
    // Looked up with findChild() because statusBar() would create the bar and defeat the check.
    EXPECT_EQ(window.findChild<QStatusBar *>(), nullptr) << "nothing has asked for the bar yet";
    window.showStatusMessage(QStringLiteral("Loading board.orvia..."));
    window.showStatusMessage(QStringLiteral("Saving board.orvia..."));
    // This call builds the bar, which must take over the later of the two messages set before it
    // existed.
    QStatusBar *bar = window.statusBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(window.findChild<QStatusBar *>(), bar);
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Saving board.orvia..."));
    const QList<QLabel *> labels = bar->findChildren<QLabel *>();
    QStringList texts;
    for (const QLabel *label : labels)
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Ready")));
    window.clearStatusMessage();
    EXPECT_TRUE(bar->currentMessage().isEmpty());

    // A message cleared before the bar exists leaves it empty; a shown window always has its bar.
    KvFakeConfiguration otherConfiguration;
    // A second window is needed because the first one already has its bar.
    KvTestWindow other { &otherConfiguration };
    other.showStatusMessage(QStringLiteral("Loading"));
    other.clearStatusMessage();
    other.show();
    // Checked with findChild() before statusBar() is called, so that it is show() that must have
    // built the bar.
    ASSERT_TRUE(other.findChild<QStatusBar *>());
    EXPECT_TRUE(other.findChild<QStatusBar *>()->isVisible());
    EXPECT_TRUE(other.statusBar()->currentMessage().isEmpty());
    other.hide();
}
