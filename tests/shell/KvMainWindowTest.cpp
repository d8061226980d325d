/*
 * Tests the main window's menus, stock actions, settings, start-up, quitting, help and About box
 * by calling its methods directly and reading the resulting Qt state. The fixture owns one window
 * and clears the settings store around each test. That store is the shared state: what one window
 * writes through settings() is read back by a second window built in the same test. Tests that
 * show a window or wait for the start-up step must also run the event loop before checking the
 * result.
 */
#include "shell/KvMainWindow.h"

#include "base/KvCommandLineParser.h"
#include "tests/shell/KvMainWindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using orvia::test::KvCurrentDirectoryGuard;
using orvia::test::KvRecordingMessages;

namespace {

// Records the start-up hook so that the order of the start-up steps can be observed.
class KvStartUpWindow : public KvMainWindow
{
public:
    // Does not call the base version, so a test counts the start-up step without doing its real
    // work.
    void initFromCommandLine(const KvCommandLineParser &) override
    {
        ++commandLineSteps;
        // The text has to be copied here, because init's message is gone again by the time the
        // test can look at the status bar.
        statusDuringStep = statusBar()->currentMessage();
    }
    // Counts the call and still forwards it, so geometry and working directory are really
    // restored.
    void readSettings() override
    {
        ++settingsReads;
        KvMainWindow::readSettings();
    }

    int commandLineSteps = 0;
    int settingsReads = 0;
    QString statusDuringStep;
};

// Turns separators into "|", so one list comparison checks both order and grouping; a menu with
// Open, a separator and Exit gives Open, "|", Exit.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// Leaves separators out, so the titles compare equal whether or not the bar has separators between
// its menus.
QStringList menuBarTitles(QMainWindow &window)
{
    QStringList titles;
    for (const QAction *action : window.menuBar()->actions()) {
        if (!action->isSeparator())
            titles << action->text();
    }
    return titles;
}

// Members are constructed in declaration order, so the directory guard exists before the window
// and is destroyed after it. The window is already constructed when SetUp clears the settings, so
// tests call readSettings themselves where they need its effect.
class KvMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { window.settings()->clear(); }
    void TearDown() override { window.settings()->clear(); }

    KvCurrentDirectoryGuard directoryGuard;
    KvStartUpWindow window;
};

} // namespace

TEST_F(KvMainWindowTest, MenusKeepExitAndHelpLast)
{
    // Each new menu goes before Help and after those added earlier, which gives A, then B.
    QMenu *a = window.insertMenu(QStringLiteral("A"));
    QMenu *b = window.insertMenu(QStringLiteral("B"));
    EXPECT_EQ(b->parent(), &window);
    EXPECT_EQ(a->parent(), &window);
    EXPECT_EQ(menuBarTitles(window), (QStringList { "&File", "A", "B", "&Help" }));

    // These actions have no parent and live on the stack; a QAction takes itself out of its menus
    // when destroyed, so the longer-lived window keeps no dangling entry.
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    window.insertFileMenuAction(&first);
    window.insertFileMenuAction(&second);
    window.insertFileMenuSeparator();
    QMenu *fileMenu = window.menuBar()->actions().first()->menu();
    // The first bar is the separator just inserted, the second is the one that always stands
    // before Exit. Insertions therefore land above that fixed pair.
    EXPECT_EQ(actionTexts(fileMenu->actions()), (QStringList { "First", "Second", "|", "|", "E&xit" }));

    // A help action lands between View Help and the separator above About, not at the end of the
    // menu.
    QAction extra(QStringLiteral("Extra"));
    window.insertHelpMenuAction(&extra);
    QMenu *helpMenu = window.menuBar()->actions().last()->menu();
    EXPECT_EQ(actionTexts(helpMenu->actions()),
              (QStringList { "&View Help", "Extra", "|", "&About Plexa Configurator" }));
}

TEST_F(KvMainWindowTest, StandardActionsCarryTheirShortcutsAndTips)
{
    const QList<QAction *> actions = window.findChildren<QAction *>();
    // Matches the full text including the ampersand of the mnemonic. A missing action gives null,
    // which the ASSERT after each lookup catches before the pointer is used.
    auto find = [&](const QString &text) -> QAction * {
        for (QAction *action : actions) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    };
    QAction *exit = find(QStringLiteral("E&xit"));
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::ALT + Qt::Key_F4));
    EXPECT_EQ(exit->statusTip(), QStringLiteral("Exit the application."));
    QAction *help = find(QStringLiteral("&View Help"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    QAction *about = find(QStringLiteral("&About Plexa Configurator"));
    ASSERT_TRUE(about);
    EXPECT_EQ(about->statusTip(), QStringLiteral("Show the Plexa Configurator About box."));
}

TEST(KvMainWindowDesignActions, FollowTheirTable)
{
    // Owns every action made in the table and deletes them when the test ends.
    QObject parent;
    // The bool passed to a factory must come out as the enabled state: closeDesignAction(false,
    // ...) is expected disabled, saveDesignAction(true, ...) enabled. The factories for New and
    // Open take no such flag and give enabled actions.
    const struct
    {
        QAction *action;
        const char *text;
        const char *shortcut;
        const char *statusTip;
        bool enabled;
    } cases[] = {
        { KvMainWindow::newDesignAction(&parent), "&New...", "Ctrl+N", "Create a new design file.", true },
        { KvMainWindow::openDesignAction(&parent), "&Open...", "Ctrl+O", "Open an existing design file.", true },
        { KvMainWindow::closeDesignAction(false, &parent), "&Close", "Ctrl+W", "Close the open design file.", false },
        { KvMainWindow::saveDesignAction(true, &parent), "&Save", "Ctrl+S", "Save file.", true },
        { KvMainWindow::saveDesignAsAction(false, &parent), "Save &As...", "", "Save file to a new location.", false },
        { KvMainWindow::openContainingFolderAction(true, &parent), "Open Containing &Folder", "",
          "Opens the containing folder of the current file.", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.action->parent(), &parent);
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.text));
        // An empty string makes an empty key sequence, so the rows with "" require that the action
        // has no shortcut. PortableText keeps names such as "Ctrl" independent of the locale.
        EXPECT_EQ(c.action->shortcut(), QKeySequence(QString::fromUtf8(c.shortcut), QKeySequence::PortableText));
        EXPECT_EQ(c.action->statusTip(), QString::fromUtf8(c.statusTip));
        EXPECT_EQ(c.action->isEnabled(), c.enabled);
    }
}

TEST_F(KvMainWindowTest, FirstRunTakesHalfTheScreenCentredAndRecordsTheLayout)
{
    // The store was cleared in SetUp, so this call finds no geometry and takes the first-run path.
    window.readSettings();

    const QRect available = window.screen()->availableGeometry();
    // With an available area of 1920 by 1040 the window becomes 960 by 520 and is placed at (480,
    // 260).
    EXPECT_EQ(window.width(), available.width() / 2);
    EXPECT_EQ(window.height(), available.height() / 2);
    EXPECT_EQ(window.pos(),
              QPoint((available.width() - window.width()) / 2, (available.height() - window.height()) / 2));
    // Reading also writes on a first run: the initial layout is stored at once, without a call to
    // saveSettings.
    EXPECT_TRUE(window.settings()->contains(QStringLiteral("KvMainWindow/windowState")));
    EXPECT_FALSE(window.settings()->value(QStringLiteral("KvMainWindow/windowState")).toByteArray().isEmpty());
}

// On a small screen the layout may need more than half of it: the window takes what the layout needs and is centred
// by that size, so that it stays on the screen once shown.
TEST_F(KvMainWindowTest, FirstRunCentresByTheSizeTheLayoutNeeds)
{
    const QRect available = window.screen()->availableGeometry();
    auto *content = new QWidget;
    // Both minimums exceed one half, so the default size cannot hold. The menu bar and other parts
    // may add to them, hence the checks for at least this size below.
    content->setMinimumSize(available.width() * 3 / 4, available.height() * 9 / 10);
    window.setCentralWidget(content);

    window.readSettings();
    window.show();
    // Lets the layout and any placement done on showing take effect before size and position are
    // read.
    QCoreApplication::processEvents();

    const QSize taken = window.size();
    EXPECT_GE(taken.width(), available.width() * 3 / 4);
    EXPECT_GE(taken.height(), available.height() * 9 / 10);
    // The lower bound of 0 matters when the window is larger than the area: a height of 610 in 600
    // would give -5 and push the top edge off the screen.
    EXPECT_EQ(window.pos(),
              QPoint(std::max(0, (available.width() - taken.width()) / 2),
                     std::max(0, (available.height() - taken.height()) / 2)));
    // A window taller than the available area cannot lie inside it, so containment is checked only
    // when the height fits.
    if (taken.height() <= available.height()) {
        EXPECT_TRUE(available.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y();
    }
}

// A size or place given after the first-run placement and before the window is shown stays.
TEST_F(KvMainWindowTest, GeometryGivenBeforeShowingStays)
{
    window.readSettings();
    window.setGeometry(20, 30, 300, 200);
    window.show();
    // A placement carried out late, on showing, would have overwritten the geometry by now and
    // would fail the comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.geometry(), QRect(20, 30, 300, 200));
}

TEST_F(KvMainWindowTest, StoredSettingsComeBack)
{
    QTemporaryDir workingDir;
    ASSERT_TRUE(QDir::setCurrent(workingDir.path()));
    window.resize(321, 234);
    window.saveSettings();
    const QString storedDir = window.settings()->value(QStringLiteral("KvMainWindow/workingDir")).toString();
    // Comparing QDir objects rather than strings accepts different spellings of the same
    // directory.
    EXPECT_EQ(QDir(storedDir), QDir(workingDir.path()));

    // Moves away from the stored directory first; otherwise the last check would pass even if
    // readSettings never changed it.
    QDir::setCurrent(QDir::tempPath());
    KvStartUpWindow restored;
    restored.readSettings();
    EXPECT_EQ(restored.size(), QSize(321, 234));
    EXPECT_EQ(QDir::current(), QDir(workingDir.path()));
}

namespace {

// Window geometry in the form QWidget::saveGeometry writes it, with the same frame and client rectangle, saved
// on a screen as wide as the primary one (restoring refuses geometry from a screen of a much other width).
QByteArray storedGeometry(const QRect &rectangle)
{
    const qint32 screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    // The fixed stream version makes the rectangles encode the same way whatever Qt version builds
    // the test.
    stream.setVersion(QDataStream::Qt_4_0);
    // The explicit integer types set the width of each field. Changing one would shift everything
    // after it, and the restore would no longer recognise the data.
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << rectangle << rectangle << qint32(0) << quint8(0)
           << quint8(0) << screenWidth << rectangle;
    return data;
}

} // namespace

TEST_F(KvMainWindowTest, StoredGeometryOffEveryScreenGivesTheDefaultPlacement)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize half(available.width() / 2, available.height() / 2);
    // The partly visible case starts 100 pixels left of the right edge: on a screen 1920 wide, x
    // is 1819 and 101 of the 321 columns remain visible, which is enough to keep the geometry.
    const struct
    {
        const char *name;
        QByteArray stored;
        bool kept;
    } cases[] = {
        { "on the screen", storedGeometry(QRect(screen.topLeft() + QPoint(40, 50), QSize(321, 234))), true },
        { "partly on the screen", storedGeometry(QRect(screen.topRight() - QPoint(100, -50), QSize(321, 234))), true },
        { "right of every screen", storedGeometry(QRect(screen.right() + 2000, 50, 321, 234)), false },
        { "above every screen", storedGeometry(QRect(40, screen.top() - 3000, 321, 234)), false },
        { "not a geometry", QByteArray("garbage"), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.settings()->setValue(QStringLiteral("KvMainWindow/geometry"), c.stored);
        // A new window for each case keeps the size restored by one row from influencing the next.
        KvStartUpWindow restored;
        restored.readSettings();
        if (c.kept) {
            // Only the size is compared, since Qt may move restored geometry to fit the screen.
            EXPECT_EQ(restored.size(), QSize(321, 234));
        } else {
            // Unreadable bytes and off-screen rectangles lead to the same half-size, centred
            // placement as a first run.
            EXPECT_EQ(restored.size(), half);
            EXPECT_EQ(restored.pos(),
                      QPoint((available.width() - half.width()) / 2, (available.height() - half.height()) / 2));
        }
    }
}

TEST_F(KvMainWindowTest, DeletedWorkingDirFallsBackToTheDocumentsLocation)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may name a documents folder that does not exist yet, and the fallback can only be entered
    // if it does.
    ASSERT_TRUE(QDir().mkpath(documents));
    QString deleted;
    {
        // The directory is removed when this block ends, leaving a path that was valid but no
        // longer exists.
        QTemporaryDir gone;
        deleted = gone.path();
    }
    window.settings()->setValue(QStringLiteral("KvMainWindow/workingDir"), deleted);

    window.readSettings();
    EXPECT_EQ(QDir::current(), QDir(documents));
}

TEST_F(KvMainWindowTest, QuitStoresTheSettingsAndMarksTheApplicationClosing)
{
    window.aboutToQuit();
    EXPECT_TRUE(window.settings()->contains(QStringLiteral("KvMainWindow/geometry")));
    EXPECT_TRUE(qApp->property("isClosing").toBool());
    // An invalid QVariant removes the dynamic property. The application object is shared by all
    // tests, so the mark would otherwise carry over into later ones.
    qApp->setProperty("isClosing", QVariant());
}

TEST_F(KvMainWindowTest, InitReadsSettingsAndRunsTheStartUpStepInTheEventLoop)
{
    KvCommandLineParser parser(QStringLiteral("test"), false, QDir::current());
    // Only the program name is given, so the parser holds no options or files.
    parser.process(QStringList { QStringLiteral("program") }, false);

    window.init(qApp, parser);
    EXPECT_EQ(window.settingsReads, 1);
    EXPECT_EQ(window.commandLineSteps, 0) << "the start-up step waits for the event loop";
    ASSERT_TRUE(orvia::test::processEventsUntil([&] { return window.commandLineSteps > 0; }));
    EXPECT_EQ(window.commandLineSteps, 1);
    EXPECT_EQ(window.statusDuringStep, QStringLiteral("Initializing application..."));
    // The message lasts just for the step: set while it runs, cleared afterwards.
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());

    KvStartUpWindow skipping;
    // The third argument set to true makes init leave the stored settings unread.
    skipping.init(qApp, parser, true);
    EXPECT_EQ(skipping.settingsReads, 0);
    // Waits for the step so that it runs while the window and the parser still exist.
    orvia::test::processEventsUntil([&] { return skipping.commandLineSteps > 0; });
}

TEST(KvMainWindowHelp, NamesTheMissingFolderOrFile)
{
    KvRecordingMessages messages;
    KvMainWindow window;
    QDir programDir(QCoreApplication::applicationDirPath());
    // An existing docs folder is left alone, and the missing-folder check is then skipped because
    // it cannot be provoked.
    const bool hadDocs = programDir.exists(QStringLiteral("docs"));
    if (!hadDocs) {
        window.viewHelp();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);
        EXPECT_EQ(messages.messages[0].title, QStringLiteral("Plexa Configurator"));
        EXPECT_EQ(messages.messages[0].text,
                  QStringLiteral("Cannot find 'docs' folder in: %1").arg(programDir.absolutePath()));
        // An empty folder gets past the first check, so the next lookup fails on the file instead.
        ASSERT_TRUE(programDir.mkdir(QStringLiteral("docs")));
    }
    const QString helpFile
        = programDir.absoluteFilePath(QStringLiteral("docs/%1.pdf").arg(QCoreApplication::applicationName()));
    if (!QFile::exists(helpFile)) {
        // helpFilePath returns the failure as a result with a message, so no recorded message box
        // is needed here.
        const KvResultOrError<QString> path = KvMainWindow::helpFilePath();
        EXPECT_EQ(path.message(), QStringLiteral("Cannot find help file: %1").arg(helpFile));
    }
    // Removes only a folder this test created; rmdir refuses one that is not empty.
    if (!hadDocs)
        programDir.rmdir(QStringLiteral("docs"));
}

TEST(KvMainWindowAbout, ShowsNameVersionAndTheLogOnlyWhenSet)
{
    EXPECT_TRUE(
        KvMainWindow::aboutBoxText(QString()).startsWith(QStringLiteral("<h2>Plexa Configurator 2.0.0.1483</h2>")));
    EXPECT_FALSE(KvMainWindow::aboutBoxText(QString()).contains(QStringLiteral("Log(s)")));
    EXPECT_TRUE(KvMainWindow::aboutBoxText(QStringLiteral("/var/log/plexa"))
                    .endsWith(QStringLiteral("<p>Log(s): <a href=\"file:////var/log/plexa\">/var/log/plexa</a>")));

    // Headless, the box is not shown but reported like every other message.
    KvRecordingMessages messages;
    // The flag is static and affects every window, so it is switched off again right after
    // about(), before an ASSERT could end the test early.
    KvUserMessages::setHeadless(true);
    KvMainWindow window;
    window.about();
    KvUserMessages::setHeadless(false);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, QStringLiteral("About Plexa Configurator"));
    // Matching the text for an empty log location shows that about() adds no log line when none is
    // set.
    EXPECT_EQ(messages.messages[0].text, KvMainWindow::aboutBoxText(QString()));
}
