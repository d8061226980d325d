/*
 * Drives a main window and a test manager together, without showing the window. The manager opens
 * and closes designs and answers prompts from its recorded() values, while the window turns the
 * manager's state into title, enabled actions, recent files and notices. Answers must be set
 * before the step that asks for them, so most tests fill recorded() first and call loadFile
 * afterwards. Window settings live in a store shared by the tests, which the fixture empties
 * around each one.
 */
#include "toolkit/designfile/KvMainWindowWithDesignFileSupport.h"

#include "base/KvCommandLineParser.h"
#include "shell/KvNoticeSetView.h"
#include "base/KvSettingsStore.h"
#include "tests/common/KvTestSupport.h"
#include "tests/shell/KvMainWindowTestSupport.h"
#include "tests/toolkit/designfile/KvDesignFileTestSupport.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUndoCommand>
#include <QUndoStack>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using orvia::test::KvDfDesignFolder;
using orvia::test::KvDfTestManager;

namespace {

const QString windowDisplayName = QStringLiteral("Plexa Configurator");

// The window with its parts in reach of the test, recording what it hands to a derived tool.
class ExposedDesignWindow : public KvMainWindowWithDesignFileSupport
{
public:
    using KvMainWindowWithDesignFileSupport::KvMainWindowWithDesignFileSupport;

    // Standing in for a derived tool's filter, this either drops every notice or passes on what
    // the base class selects. What it returns decides the count that contentsModified later
    // records.
    std::vector<KvNotice> filterNotices(const std::vector<KvNotice> &notices) override
    {
        return showNoNotices ? std::vector<KvNotice>() : KvMainWindowWithDesignFileSupport::filterNotices(notices);
    }
    // Both lists grow by one entry per call, so the same index in each belongs to the same call
    // and back() is the latest state handed over. Only the number of notices is kept, not their
    // content.
    void contentsModified(const std::vector<KvNotice> &notices, bool isModified) override
    {
        handedNotices.push_back(notices.size());
        handedModified.push_back(isModified);
    }

    // Enabled state of Save, Save As, Open Containing Folder, Close and Change Library, in that order.
    std::vector<bool> fileActionsEnabled() const
    {
        return { saveAction->isEnabled(), saveAsAction->isEnabled(), openContainingFolderAction->isEnabled(),
                 closeAction->isEnabled(), changeLibraryAction->isEnabled() };
    }
    // Hidden actions are skipped because the window keeps its recent file actions even when there
    // are fewer files than actions. The result therefore lists the entries a user could pick, in
    // menu order.
    QStringList visibleRecentTexts() const
    {
        QStringList texts;
        for (const QAction *action : recentFileActions) {
            if (action->isVisible())
                texts << action->text();
        }
        return texts;
    }

    using KvMainWindowWithDesignFileSupport::changeLibraryAction;
    using KvMainWindowWithDesignFileSupport::fileMenu;
    using KvMainWindowWithDesignFileSupport::fileToolBar;
    using KvMainWindowWithDesignFileSupport::noticeDock;
    using KvMainWindowWithDesignFileSupport::recentFileActions;
    using KvMainWindowWithDesignFileSupport::recentFiles;
    using KvMainWindowWithDesignFileSupport::recentSeparator;
    using KvMainWindowWithDesignFileSupport::viewMenu;

    // Has to be set before a design is loaded, since filterNotices reads it at the moment the
    // notices arrive.
    bool showNoNotices = false;
    std::vector<size_t> handedNotices;
    std::vector<bool> handedModified;
};

// Receives the URLs the window asks the desktop to open, instead of the desktop.
class OpenedUrlsForWindow : public QObject
{
    Q_OBJECT

public:
    // Qt keeps URL handlers in one table for the whole process and calls the method by its name.
    // That is why openUrl has to be a slot spelled exactly like this string, and why the class
    // needs Q_OBJECT.
    OpenedUrlsForWindow() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl"); }
    // Taking the handler out again keeps later tests from sending file URLs to an object that no
    // longer exists.
    ~OpenedUrlsForWindow() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> urls;

public slots:
    void openUrl(const QUrl &url) { urls << url; }
};

// An edit without effect. Pushing it is enough to move the undo stack away from its clean state,
// which is all the modified mark depends on here.
class WindowEditCommand : public QUndoCommand
{
public:
    void redo() override { }
    void undo() override { }
};

// Writes a menu as a flat list with "-" for each separator. Hidden actions are included, so
// placeholders without text show up as empty strings.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Clears the stored settings before each test as well as after it, so values left by an aborted
// run can't leak in and nothing stays behind. The directory guard is declared ahead of the folder
// and is therefore created first and destroyed last.
class KvMainWindowWithDesignFileSupportTest : public ::testing::Test
{
protected:
    void SetUp() override { clearWindowSettings(); }
    void TearDown() override { clearWindowSettings(); }

    // The recent list and the library the user confirmed while opening a design.
    static void clearWindowSettings()
    {
        openSettingsStore()->remove(KvMainWindowWithDesignFileSupport::settingsGroupName());
        openSettingsStore()->remove(KvDesignFileUserPrompts::settingsGroup());
    }
    // The empty library path leaves the manager to find the library through the hint inside the
    // design file. A design opened this way allows its library to be changed.
    std::unique_ptr<KvDfTestManager> managerThroughHint() const
    {
        return std::make_unique<KvDfTestManager>(QString(), folder.tools());
    }
    // Giving the library up front counts as a command line override, which outranks the design's
    // hint and locks the Change Library action.
    std::unique_ptr<KvDfTestManager> managerWithLibrary() const
    {
        return std::make_unique<KvDfTestManager>(KvDfDesignFolder::exampleLibrary(), folder.tools());
    }
    // The window and the manager report absolute paths, so expected values are brought into the
    // same form before comparing.
    static QString absolute(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

    orvia::test::KvCurrentDirectoryGuard directoryGuard;
    KvDfDesignFolder folder;
};

} // namespace

TEST_F(KvMainWindowWithDesignFileSupportTest, WithoutDesignOnlyNewAndOpenWorkAndTheTitleIsTheProgramsName)
{
    // The window gets a plain pointer to the manager. Declaring the manager first makes it outlive
    // the window, as locals are destroyed in reverse order; every test here keeps to that order.
    auto manager = managerThroughHint();
    ExposedDesignWindow window(manager.get());
    EXPECT_EQ(window.windowTitle(), windowDisplayName);
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(window.fileActionsEnabled(), std::vector<bool>(5, false));
    EXPECT_EQ(window.changeLibraryAction->text(), QStringLiteral("&Change Library..."));
    EXPECT_EQ(window.changeLibraryAction->statusTip(),
              QStringLiteral("Change the path used to find the device support library for this design."));

    // The five empty texts are the recent file actions, which are in the menu from the start and
    // get their text only when there is a file to show. The separator behind them is always listed
    // here, but it is hidden while the recent list is empty, as the next check shows.
    EXPECT_EQ(menuTexts(window.fileMenu),
              QStringList({ "&New...", "&Open...", "&Close", "&Save", "Save &As...", "-", "Open Containing &Folder",
                            "&Change Library...", "-", "", "", "", "", "", "-", "E&xit" }));
    EXPECT_FALSE(window.recentSeparator->isVisible());
    EXPECT_TRUE(window.visibleRecentTexts().isEmpty());
    EXPECT_EQ(menuTexts(window.viewMenu), QStringList({ "&Notice List", "-", "&Toolbar" }));
    EXPECT_EQ(window.viewMenu->actions().at(0)->statusTip(),
              QStringLiteral("Show/hide the Notice List where persistent errors/warning/infos/etc. are displayed."));
    EXPECT_EQ(window.viewMenu->actions().at(2)->statusTip(),
              QStringLiteral("Show/hide the main application toolbar."));
    QStringList menuBar;
    for (const QAction *action : window.menuBar()->actions()) {
        if (!action->isSeparator())
            menuBar << action->text();
    }
    EXPECT_EQ(menuBar, QStringList({ "&File", "&View", "&Help" }));

    EXPECT_EQ(window.fileToolBar->objectName(), QStringLiteral("File Toolbar"));
    EXPECT_EQ(window.fileToolBar->windowTitle(), QStringLiteral("&Toolbar"));
    // isHidden() is used because isVisible() would be false for any child of a window that was
    // never shown, and so would prove nothing about the toolbar itself.
    EXPECT_TRUE(window.fileToolBar->isHidden());
    EXPECT_EQ(window.fileToolBar->actions().size(), 3);
    EXPECT_EQ(window.noticeDock->objectName(), QStringLiteral("Notice List"));
    EXPECT_EQ(window.noticeDock->windowTitle(), QStringLiteral("Notice List"));
    EXPECT_EQ(window.dockWidgetArea(window.noticeDock), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(qobject_cast<KvNoticeSetView *>(window.noticeDock->widget()));
}

TEST_F(KvMainWindowWithDesignFileSupportTest, OpenDesignSetsTitleActionsAndLibraryActionByTheLibrarysSource)
{
    // The two rows differ in where the library comes from. A hint may be replaced by the user, so
    // Change Library is enabled; a library from the command line is fixed, so the action is
    // disabled although a design is open.
    const struct
    {
        const char *name;
        bool libraryOnCommandLine;
        bool changeLibraryEnabled;
        const char *sourceName;
    } cases[] = {
        { "through the design's hint", false, true, "Custom Design File Hint" },
        { "library on the command line", true, false, "Command Line Override" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString design = folder.copyDesign(QStringLiteral("touch.orvia"),
                                                 c.libraryOnCommandLine ? QStringLiteral("given.orvia")
                                                                        : QStringLiteral("hinted.orvia"));
        auto manager = c.libraryOnCommandLine ? managerWithLibrary() : managerThroughHint();
        // Opening a design through its hint asks the user to confirm the library, so the answer
        // must be ready before loadFile.
        manager->recorded().confirmLibrary = true;
        ExposedDesignWindow window(manager.get());

        ASSERT_TRUE(window.loadFile(design));
        // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it literally even
        // when the design is unmodified, so it belongs in the expected text.
        EXPECT_EQ(window.windowTitle(), absolute(design) + QStringLiteral("[*] - ") + windowDisplayName);
        EXPECT_EQ(window.windowFilePath(), absolute(design));
        EXPECT_FALSE(window.isWindowModified());
        EXPECT_EQ(window.fileActionsEnabled(), std::vector<bool>({ true, true, true, true, c.changeLibraryEnabled }));
        const QString library = manager->libraryPath();
        EXPECT_FALSE(library.isEmpty());
        EXPECT_EQ(window.changeLibraryAction->text(), QStringLiteral("&Change Library [%1]...").arg(library));
        EXPECT_EQ(window.changeLibraryAction->statusTip(),
                  QStringLiteral("Change the device support library for this design. [Source: %1, Path: %2]")
                      .arg(QString::fromUtf8(c.sourceName), library));
        EXPECT_EQ(window.recentFiles, QStringList({ absolute(design) }));
        EXPECT_EQ(window.visibleRecentTexts(), QStringList({ QStringLiteral("&1 ") + absolute(design) }));
        EXPECT_TRUE(window.recentSeparator->isVisible());
        // The next line calls back(), which is undefined on an empty vector, so the test has to
        // stop here if the window handed nothing over.
        ASSERT_FALSE(window.handedNotices.empty());
        EXPECT_FALSE(window.handedModified.back());

        EXPECT_TRUE(window.closeCurrentFile());
        EXPECT_EQ(window.windowTitle(), windowDisplayName);
        EXPECT_EQ(window.fileActionsEnabled(), std::vector<bool>(5, false));
        EXPECT_EQ(window.changeLibraryAction->text(), QStringLiteral("&Change Library..."));
        // Closing resets title and actions but keeps the file in the recent list, so the user can
        // open it again from there.
        EXPECT_EQ(window.recentFiles, QStringList({ absolute(design) }));
    }
}

TEST_F(KvMainWindowWithDesignFileSupportTest, ModifiedMarkFollowsTheUndoStackAndCancelledCloseKeepsTheWindow)
{
    const QString design = folder.copyDesign(QStringLiteral("touch.orvia"));
    auto manager = managerThroughHint();
    manager->recorded().confirmLibrary = true;
    ExposedDesignWindow window(manager.get());
    ASSERT_TRUE(window.loadFile(design));

    // The undo stack takes ownership of the command. The push alone must reach the window and set
    // its modified state, with no further call from the test.
    manager->undoStack()->push(new WindowEditCommand);
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_TRUE(window.handedModified.back());

    // The order of the rows matters because both use the same window. Cancel leaves the changed
    // design open, which gives the second row something to ask about; No then discards the change
    // and closes.
    const struct
    {
        QMessageBox::StandardButton answer;
        bool closed;
    } cases[] = {
        { QMessageBox::Cancel, false },
        { QMessageBox::No, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        manager->recorded().saveChangesAnswer = c.answer;
        QCloseEvent event;
        // sendEvent delivers the event before it returns, so its accepted flag can be read at
        // once. A close event starts out accepted, which means the window must actively ignore it
        // when the user cancels.
        QApplication::sendEvent(&window, &event);
        EXPECT_EQ(event.isAccepted(), c.closed);
        EXPECT_EQ(manager->isFileOpen(), !c.closed);
        // The title is the bare program name exactly when no design is open, so this comparison
        // has to agree with the answer in both rows.
        EXPECT_EQ(window.windowTitle() == windowDisplayName, c.closed);
    }
    EXPECT_TRUE(manager->recorded().asked.contains(QStringLiteral("askSaveChanges discard")));
    EXPECT_FALSE(window.isWindowModified());
}

TEST_F(KvMainWindowWithDesignFileSupportTest, ReopenedDesignKeepsOneRecentEntryAtTheTopAndRecentActionsOpenTheirFile)
{
    const QString first = folder.copyDesign(QStringLiteral("touch.orvia"));
    const QString second = folder.copyDesign(QStringLiteral("touch.orvia"), QStringLiteral("second.orvia"));
    auto manager = managerThroughHint();
    manager->recorded().confirmLibrary = true;
    ExposedDesignWindow window(manager.get());
    ASSERT_TRUE(window.loadFile(first));
    ASSERT_TRUE(window.loadFile(second));
    // Opening first, second and first again must give two entries, not three: the old entry for
    // the first file moves to the top instead of being repeated.
    ASSERT_TRUE(window.loadFile(first));
    EXPECT_EQ(window.recentFiles, QStringList({ absolute(first), absolute(second) }));
    EXPECT_EQ(window.visibleRecentTexts(), QStringList({ QStringLiteral("&1 ") + absolute(first),
                                                         QStringLiteral("&2 ") + absolute(second) }));

    // Index 1 holds the second file at this point. Triggering it opens that file and also moves it
    // to the front, so the actions are renumbered after each use.
    window.recentFileActions[1]->trigger();
    EXPECT_EQ(manager->fileName(), absolute(second));
    EXPECT_EQ(window.recentFiles.front(), absolute(second));
}

TEST_F(KvMainWindowWithDesignFileSupportTest, RecentListShowsFiveStoresAllAndForgetsDeletedFiles)
{
    QTemporaryDir files;
    QStringList paths;
    // Seven files are two more than the menu has actions for, which separates what is shown from
    // what is remembered. They are really written to disk because readSettings drops paths that no
    // longer exist.
    for (int i = 1; i <= 7; ++i) {
        paths << QDir(files.path()).filePath(QStringLiteral("design%1.orvia").arg(i));
        orvia::test::writeFile(paths.back(), "x");
    }
    // The list is put into the store directly, under group name, slash and key, so reading is
    // tested without relying on the window's own saving.
    openSettingsStore()->setValue(KvMainWindowWithDesignFileSupport::settingsGroupName() + QStringLiteral("/")
                                      + KvMainWindowWithDesignFileSupport::recentFilesKey(),
                                  paths);
    auto manager = managerThroughHint();
    ExposedDesignWindow window(manager.get());
    window.readSettings();
    EXPECT_EQ(window.recentFiles, paths);
    QStringList expectedTexts;
    // The number is the position plus one, with "&" making it the shortcut: the file at index 0 is
    // shown as "&1" followed by its path. Files six and seven stay in recentFiles without a
    // visible action.
    for (int i = 0; i < 5; ++i)
        expectedTexts << QStringLiteral("&%1 %2").arg(i + 1).arg(paths.at(i));
    EXPECT_EQ(window.visibleRecentTexts(), expectedTexts);
    EXPECT_EQ(window.recentFileActions[0]->data().toString(), paths.at(0));
    EXPECT_EQ(window.recentFileActions[0]->statusTip(), paths.at(0));

    // Saving has to write all seven paths. Storing just the five visible ones would lose the last
    // two at each restart.
    window.saveSettings();
    EXPECT_EQ(openSettingsStore()
                  ->value(KvMainWindowWithDesignFileSupport::settingsGroupName() + QStringLiteral("/")
                          + KvMainWindowWithDesignFileSupport::recentFilesKey())
                  .toStringList(),
              paths);

    // With the first file gone, reading again leaves six paths and the numbering closes up, so the
    // second file now carries "&1". The store still holds all seven, so the filtering happens
    // while reading.
    QFile::remove(paths.at(0));
    window.readSettings();
    EXPECT_EQ(window.recentFiles, paths.mid(1));
    EXPECT_EQ(window.visibleRecentTexts().front(), QStringLiteral("&1 ") + paths.at(1));

    // The first file is already deleted; removing it again merely returns false and doesn't
    // disturb the loop.
    for (const QString &path : paths)
        QFile::remove(path);
    window.readSettings();
    EXPECT_TRUE(window.recentFiles.isEmpty());
    EXPECT_TRUE(window.visibleRecentTexts().isEmpty());
    EXPECT_FALSE(window.recentSeparator->isVisible());
}

TEST_F(KvMainWindowWithDesignFileSupportTest, NoticesGoThroughTheFilterToTheListAndTheTool)
{
    const QString design = folder.copyDesign(QStringLiteral("touch.orvia"));
    for (const bool showNone : { false, true }) {
        SCOPED_TRACE(showNone);
        auto manager = managerThroughHint();
        manager->recorded().confirmLibrary = true;
        ExposedDesignWindow window(manager.get());
        window.showNoNotices = showNone;
        ASSERT_TRUE(window.loadFile(design));
        // The manager's own notices are not touched by the window's filter, so their number is the
        // reference for both runs.
        const size_t designNotices = manager->notices().size();
        // Without at least one notice in the design, the filtered and the unfiltered run would
        // both hand over 0 and the test could not tell them apart.
        ASSERT_GT(designNotices, 0u);
        EXPECT_EQ(window.handedNotices.back(), showNone ? 0u : designNotices);
        EXPECT_TRUE(window.closeCurrentFile());
    }
}

TEST_F(KvMainWindowWithDesignFileSupportTest, OpenContainingFolderAsksTheDesktopForTheDesignsFolderOnly)
{
    const QString design = folder.copyDesign(QStringLiteral("touch.orvia"));
    auto manager = managerThroughHint();
    manager->recorded().confirmLibrary = true;
    ExposedDesignWindow window(manager.get());
    // Created before the first request, so that no file browser opens on the machine that runs the
    // test.
    OpenedUrlsForWindow desktop;
    // With no design there is no folder to show, and the call must do nothing rather than ask for
    // an empty path.
    window.openContainingFolder();
    EXPECT_TRUE(desktop.urls.isEmpty());
    ASSERT_TRUE(window.loadFile(design));
    window.openContainingFolder();
    // Exactly one URL is expected, and it names the folder that holds the design, not the design
    // file itself.
    EXPECT_EQ(desktop.urls, QList<QUrl>({ QUrl::fromLocalFile(QFileInfo(design).absolutePath()) }));
}

TEST_F(KvMainWindowWithDesignFileSupportTest, ChangeLibraryAsksForTheLibraryAndKeepsTheDesignOpenWithIt)
{
    const struct
    {
        const char *name;
        bool chosen;
    } cases[] = {
        { "cancelled", false },
        { "chosen", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString design
            = folder.copyDesign(QStringLiteral("touch.orvia"), QString::fromUtf8(c.name) + QStringLiteral(".orvia"));
        auto manager = managerThroughHint();
        manager->recorded().confirmLibrary = true;
        ExposedDesignWindow window(manager.get());
        ASSERT_TRUE(window.loadFile(design));
        // An empty path is how a cancelled file choice looks to the manager. It is set after
        // loading, so the opening above goes through the hint in both rows.
        manager->recorded().libraryFile = c.chosen ? KvDfDesignFolder::exampleLibrary() : QString();
        // Prompts from loading are dropped here, so the check below can only be met by one that
        // the triggered action caused.
        manager->recorded().asked.clear();

        window.changeLibraryAction->trigger();
        EXPECT_TRUE(manager->recorded().asked.contains(QStringLiteral("selectLibraryFile")));
        EXPECT_TRUE(manager->recorded().errors.empty());
        EXPECT_EQ(manager->fileName(), absolute(design));
        EXPECT_EQ(window.windowTitle(), absolute(design) + QStringLiteral("[*] - ") + windowDisplayName);
        // Both rows end with the same library: the cancelled one keeps what the hint found, the
        // other is given that very file. Canonical paths are compared because the two ways may
        // spell the location differently.
        EXPECT_EQ(QFileInfo(manager->libraryPath()).canonicalFilePath(), KvDfDesignFolder::canonicalExampleLibrary());
        EXPECT_EQ(window.changeLibraryAction->text(),
                  QStringLiteral("&Change Library [%1]...").arg(manager->libraryPath()));
        // Whatever the status bar may say during the change, no message may be left standing once
        // the action is done.
        EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
    }
}

TEST_F(KvMainWindowWithDesignFileSupportTest, CommandLineDesignIsOpenedAtStart)
{
    const QString design = folder.copyDesign(QStringLiteral("touch.orvia"));
    KvCommandLineParser parser(QStringLiteral("test"), false, QDir::current());
    parser.addDesignOption(true);
    // The first entry takes the place of the program name, as in a real argument list, so the
    // option and its value start at the second one.
    parser.process(QStringList({ QStringLiteral("program"), QStringLiteral("--design"), design }), true);
    auto manager = managerThroughHint();
    manager->recorded().confirmLibrary = true;
    ExposedDesignWindow window(manager.get());
    window.initFromCommandLine(parser);
    EXPECT_EQ(manager->fileName(), absolute(design));
    EXPECT_EQ(window.windowTitle(), absolute(design) + QStringLiteral("[*] - ") + windowDisplayName);
}

TEST_F(KvMainWindowWithDesignFileSupportTest, WindowSettingsLeaveTheRememberedPromptAnswersAlone)
{
    // Plants a remembered answer under a key outside the window's own settings, to be found
    // unchanged after the window has written its settings on quitting.
    openSettingsStore()->setValue(QStringLiteral("KvBackendWrapper/mpn"), QStringLiteral("PSX9"));
    {
        // The inner block destroys window and manager before the store is checked, so anything
        // written during their destruction is covered too.
        auto manager = managerThroughHint();
        ExposedDesignWindow window(manager.get());
        window.aboutToQuit();
    }
    // Setting an invalid QVariant removes a dynamic property. The application object is shared by
    // the tests in this process, so a closing state left on it would carry over to the next ones.
    qApp->setProperty("isClosing", QVariant());
    EXPECT_EQ(openSettingsStore()->value(QStringLiteral("KvBackendWrapper/mpn")).toString(), QStringLiteral("PSX9"));
    openSettingsStore()->remove(QStringLiteral("KvBackendWrapper"));
}

#include "KvMainWindowWithDesignFileSupportTest.moc"
