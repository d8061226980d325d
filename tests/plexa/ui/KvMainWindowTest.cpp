/*
 * Runs the main window as a program would and checks what the user sees: menus, tabs, layout, the
 * modified state, PDF export and notices. Most of the tests go through start(), which feeds
 * arguments to a command-line parser and hands it to the window; --config loads a file and
 * --design brings in a design link. Files are copies in a temporary folder, so edits to them do
 * not reach the example. Where an export is triggered, a KvRecordingMessages object supplies the
 * file names and keeps the dialogs and messages for checking.
 */
#include "plexa/ui/KvMainWindow.h"

#include "app/KvStartup.h"
#include "plexa/generation/KvPlexaGenerators.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "plexa/ui/KvAdvancedTab.h"
#include "plexa/ui/KvBasicTab.h"
#include "plexa/ui/KvExprViewWidget.h"
#include "plexa/ui/KvPinTab.h"
#include "plexa/ui/KvTabWidget.h"
#include "plexa/ui/KvWidgetListModel.h"
#include "plexa/ui/KvWidgetTab.h"
#include "resources/KvResources.h"
#include "base/KvCommandLineParser.h"
#include "base/KvNoticeList.h"
#include "shell/KvNoticeSetView.h"
#include "tests/common/KvTestSupport.h"
#include "tests/shell/KvMainWindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

// Separators are listed as "|" whether visible or not, while other hidden actions are left out.
// Two "|" can therefore stand side by side, as in the File menu's expected list.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions) {
        if (action->isSeparator())
            texts << QStringLiteral("|");
        else if (action->isVisible())
            texts << action->text();
    }
    return texts;
}

// The title is compared with its "&" mnemonic included. Gives null when no menu matches, so
// callers assert the result before using it.
QMenu *menuNamed(const QMainWindow &window, const QString &title)
{
    for (QAction *action : window.menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Starts the window as the program does, with the program's options and the given arguments.
void start(plexa::tool::KvMainWindow &window, const QStringList &arguments = {})
{
    // Relative paths in the arguments have the current directory at the time of the call as their
    // base here.
    config_toolkit::KvCommandLineParser parser(QStringLiteral("test"), false, QDir::current());
    config_toolkit::addPlexaOptions(parser);
    parser.process(QStringList { QStringLiteral("program") } + arguments, false);
    window.initFromCommandLine(parser);
}

// A copy of the example board's configuration in the folder; empty when it could not be copied.
QString copiedBoard(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("board.kvplexa"));
    return QFile::copy(QStringLiteral(KV_SOURCE_DIR "/examples/board.kvplexa"), path) ? path : QString();
}

} // namespace

TEST(PlexaToolWindow, MenusToolbarAndTabsInTheirOrder)
{
    plexa::KvConfiguration configuration(2, 0);
    plexa::tool::KvMainWindow window(&configuration);

    // The window is given just the configuration, so the one manager found below it is its own,
    // and it has to work on that same configuration object.
    const QList<plexa::KvConfigManager *> managers = window.findChildren<plexa::KvConfigManager *>();
    ASSERT_EQ(managers.size(), 1);
    EXPECT_EQ(managers[0]->configuration(), &configuration);

    QStringList menus;
    for (const QAction *action : window.menuBar()->actions()) {
        if (!action->isSeparator())
            menus << action->text();
    }
    EXPECT_EQ(menus, (QStringList { "&File", "&View", "&Help" }));
    QMenu *file = menuNamed(window, QStringLiteral("&File"));
    ASSERT_TRUE(file);
    EXPECT_EQ(actionTexts(file->actions()),
              (QStringList { "&Open...", "&Save", "&Import...", "&Export...", "Export Register Map to &PDF...", "|",
                             "|", "E&xit" }));
    QMenu *view = menuNamed(window, QStringLiteral("&View"));
    ASSERT_TRUE(view);
    EXPECT_EQ(actionTexts(view->actions()), (QStringList { "&Notice List", "&Toolbar", "|", "&Reset View" }));
    const QToolBar *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    ASSERT_TRUE(toolBar);
    EXPECT_EQ(actionTexts(toolBar->actions()), (QStringList { "&Open...", "&Save", "&Import...", "&Export..." }));

    QAction *exportPdf = window.exportAction();
    EXPECT_EQ(exportPdf->objectName(), QStringLiteral("ExportConfigPdf"));
    EXPECT_EQ(exportPdf->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(exportPdf->statusTip(), QStringLiteral("Export Register Map to PDF."));

    plexa::common::KvTabWidget *tabs = window.tabWidget();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(window.centralWidget(), tabs);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Basic"));
    EXPECT_TRUE(qobject_cast<plexa::tool::KvBasicTab *>(tabs->widget(0)));
    EXPECT_TRUE(qobject_cast<plexa::tool::KvAdvancedTab *>(tabs->widget(1)));
    EXPECT_TRUE(qobject_cast<plexa::tool::KvPinTab *>(tabs->widget(2)));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Pins"));
    EXPECT_FALSE(tabs->prepareContextMenu(tabs->tabBar()->tabRect(1).center()));
}

// The pages of a window that is not on screen are laid out when it is shown, as they would have been at once.
TEST(PlexaToolWindow, PagesAreLaidOutWhenTheWindowIsShown)
{
    const test::KvCurrentDirectoryGuard directory;
    QTemporaryDir folder;
    const QString path = copiedBoard(folder);
    ASSERT_FALSE(path.isEmpty());
    plexa::KvConfiguration configuration(2, 0);
    plexa::tool::KvMainWindow window(&configuration);
    // Loading while hidden shows and hides parts of the forms.
    start(window, { QStringLiteral("--config"), path });
    plexa::common::KvTabWidget *tabs = window.tabWidget();
    auto *basic = qobject_cast<plexa::tool::KvBasicTab *>(tabs->widget(0));
    auto *advanced = qobject_cast<plexa::tool::KvAdvancedTab *>(tabs->widget(1));
    ASSERT_TRUE(basic && advanced);
    auto *general = qobject_cast<plexa::common::KvExprViewWidget *>(advanced->tabWidget()->widget(0));
    ASSERT_TRUE(general);

    // The size is set before the window is shown, so the first layout is already made for it.
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The widget table spans the page, below the buttons.
    const QRect table = basic->widgetTable()->geometry();
    // A child that was never laid out keeps Qt's small default size in the top left corner. It
    // would fail both the width and the top check, although it would still lie inside the page.
    EXPECT_GT(table.width(), basic->width() / 2);
    EXPECT_GT(table.top(), 0);
    EXPECT_TRUE(basic->rect().contains(table));

    tabs->setCurrentIndex(1);
    // Switching the page can leave layout requests in the event queue; they have to run before
    // sizes are read.
    QApplication::processEvents();
    QWidget *form = general->customView();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->size(), general->size());
    int bottom = 0;
    // Direct children only, because a widget's geometry is relative to its parent; that of a
    // deeper child could not be compared with the form's rectangle.
    for (const QWidget *child : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Layouts pass over hidden widgets, so their geometry may be out of date and says nothing.
        if (!child->isVisible())
            continue;
        EXPECT_TRUE(form->rect().contains(child->geometry())) << child->objectName().toStdString();
        bottom = std::max(bottom, child->geometry().bottom());
    }
    EXPECT_GT(bottom, form->height() / 2) << "the form's groups fill the page";
    int groups = 0;
    // Unlike the search above, this one goes through all levels, so nested groups are checked too,
    // each against its own direct children.
    for (const QGroupBox *group : form->findChildren<QGroupBox *>()) {
        if (!group->isVisible() || !group->layout())
            continue;
        ++groups;
        int groupBottom = 0;
        for (const QWidget *child : group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                EXPECT_TRUE(group->rect().contains(child->geometry())) << child->objectName().toStdString();
                groupBottom = std::max(groupBottom, child->geometry().bottom());
            }
        }
        EXPECT_GT(groupBottom, group->height() / 2) << group->objectName().toStdString();
    }
    // Without this the loop would pass unnoticed if no visible group with a layout were found.
    EXPECT_GT(groups, 0);
    window.hide();
}

TEST(PlexaToolWindow, ExportIsEnabledWithAnOpenConfigurationOnly)
{
    const test::KvCurrentDirectoryGuard directory;
    plexa::KvConfiguration configuration(2, 0);
    plexa::tool::KvMainWindow window(&configuration);
    EXPECT_FALSE(window.exportAction()->isEnabled());
    // Started without arguments, the window opens an untitled configuration, and that is what
    // enables the export.
    start(window);
    EXPECT_TRUE(window.configManager()->isOpen());
    EXPECT_TRUE(window.exportAction()->isEnabled());
    EXPECT_EQ(window.designLink(), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Untitled[*]"));
    EXPECT_FALSE(window.isModified());
    // With no design link there is nothing to save or load, which counts as success, even for a
    // path that does not exist.
    EXPECT_TRUE(window.saveDesign());
    EXPECT_TRUE(window.loadDesign(QStringLiteral("/nowhere/design.orvia")));
}

TEST(PlexaToolWindow, ExportAsksForAFileAndReportsAFailure)
{
    const test::KvCurrentDirectoryGuard directory;
    plexa::KvConfiguration configuration(2, 0);
    plexa::tool::KvMainWindow window(&configuration);
    start(window);
    // Created after the start, so the counts below cover the exports and not the messages of
    // opening.
    test::KvRecordingMessages messages;

    // Cancelled: nothing is written and nothing is said.
    window.exportAction()->trigger();
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.dialogs[0].caption, QStringLiteral("Export Register Map to PDF"));
    EXPECT_EQ(messages.dialogs[0].filter, QStringLiteral("PDF Files (*.pdf)"));
    EXPECT_TRUE(messages.messages.empty());

    // A file that cannot be written is reported in a message box.
    QTemporaryDir folder;
    // The folders in this path do not exist, so the file cannot be created. The first export had
    // no file name to take, which is how it came to be cancelled.
    messages.fileNames = { folder.filePath(QStringLiteral("missing/folder/map.pdf")) };
    window.exportAction()->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages.messages[0].title, QStringLiteral("Plexa Configurator"));
    // Only the first line is compared; the text after the line break is left open.
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Failed to export the register map.\n")));
}

TEST(PlexaToolWindow, UsesTheDesignLinkWhenADesignIsNamed)
{
    // Stands in for a real design link: it touches no file, counts the calls and answers from
    // plain fields that the test can change between calls.
    struct Link : QObject, plexa::tool::IKvDesignLink
    {
        using QObject::QObject;
        bool openFile(const QString &path) override
        {
            opened << path;
            open = true;
            file = path;
            return true;
        }
        QString fileName() const override { return file; }
        bool isFileModified() override { return modified; }
        bool hasUnsavedPins() const override { return false; }
        // Agrees to the closing, so the count shows how often the window asked.
        bool requestClose(bool) override
        {
            ++closes;
            return true;
        }
        bool saveDesign() override
        {
            ++saves;
            return saveResult;
        }
        std::vector<config_toolkit::KvNotice> designNotices() const override { return {}; }
        QString generationFailure() const override { return {}; }

        QStringList opened;
        QString file;
        bool open = false;
        bool modified = false;
        bool saveResult = false;
        int closes = 0;
        int saves = 0;
    };
    Link *created = nullptr;
    // The factory has to be in place before start(), since the arguments given there name the
    // design. It keeps a bare pointer to the link, which belongs to the parent it is given and is
    // valid as long as the window lives.
    plexa::tool::KvMainWindow::setDesignLinkFactory(
        [&created](plexa::KvConfiguration *, const QString &, const QString &,
                   const std::optional<config_toolkit::KvExpectedDeviceMpns> &, QObject *parent) {
            created = new Link(parent);
            return created;
        });

    const test::KvCurrentDirectoryGuard directory;
    plexa::KvConfiguration configuration(2, 0);
    plexa::tool::KvMainWindow window(&configuration);
    start(window, { QStringLiteral("--design"), QStringLiteral("/tmp/board.orvia") });
    // The factory is static and its lambda refers to a local variable of this test. Clearing it
    // keeps later tests from calling it after that variable is gone.
    plexa::tool::KvMainWindow::setDesignLinkFactory({});

    ASSERT_TRUE(created);
    EXPECT_EQ(created->parent(), &window);
    EXPECT_EQ(created->opened, QStringList { "/tmp/board.orvia" });
    EXPECT_FALSE(window.isModified());
    // Changed behind the window's back: isModified() has to ask the link at the time of the call,
    // not remember an earlier answer.
    created->modified = true;
    EXPECT_TRUE(window.isModified());
    // saveResult is false, so the window passes on the link's answer; without a link the same call
    // gives true.
    EXPECT_FALSE(window.saveDesign());
    EXPECT_EQ(created->saves, 1);
    window.aboutToQuit();
    EXPECT_EQ(created->closes, 1);
}

TEST(PlexaToolWindow, LoadingAConfigurationFillsTheTabsAndLeavesItUnmodified)
{
    const test::KvCurrentDirectoryGuard directory;
    QTemporaryDir folder;
    const QString path = copiedBoard(folder);
    ASSERT_FALSE(path.isEmpty());
    plexa::KvConfiguration configuration(2, 0);
    plexa::tool::KvMainWindow window(&configuration);
    start(window, { QStringLiteral("--config"), path });
    ASSERT_TRUE(window.configManager()->isOpen());
    ASSERT_GT(configuration.widgetSet()->count(), 0);

    auto *basic = qobject_cast<plexa::tool::KvBasicTab *>(window.tabWidget()->widget(0));
    // Two rows more than widgets: row 0 and the adding row at the end. Three widgets would give 5
    // rows.
    EXPECT_EQ(basic->widgetListModel()->rowCount(), configuration.widgetSet()->count() + 2);
    auto *details = window.findChild<plexa::tool::KvWidgetTab *>();
    ASSERT_TRUE(details);
    // Addresses are compared: the details have to show the first widget's own property set, not an
    // equal one.
    EXPECT_EQ(details->currentProperties(), &configuration.widgetSet()->at(0)->properties());
    // Filling the forms sets their controls, and that must not count as an edit by the user.
    EXPECT_FALSE(window.isModified());
    EXPECT_FALSE(window.isWindowModified());

    // An edit in a form is a change of the configuration.
    auto *multiFrequency = window.findChild<QCheckBox *>(QStringLiteral("checkBoxMultiFreqScanEnable"));
    ASSERT_TRUE(multiFrequency);
    // Inverts whatever the file holds, because setting a check box to the state it already has
    // emits no change signal.
    multiFrequency->setChecked(!multiFrequency->isChecked());
    EXPECT_TRUE(window.isModified());
    EXPECT_TRUE(window.isWindowModified());
}

TEST(PlexaToolWindow, ExportWritesTheRegisterMapWithoutAWord)
{
    // Resources and generators are set up first, since here the export has to produce a real file
    // instead of being cancelled or failing.
    config_toolkit::initPlexaResources();
    plexa::KvPlexaGenerators::install();
    const test::KvCurrentDirectoryGuard directory;
    QTemporaryDir folder;
    const QString path = copiedBoard(folder);
    ASSERT_FALSE(path.isEmpty());
    plexa::KvConfiguration configuration(2, 0);
    plexa::tool::KvMainWindow window(&configuration);
    start(window, { QStringLiteral("--config"), path });
    // Placed after the load so that the empty message list below speaks for the export alone.
    test::KvRecordingMessages messages;
    const QString pdf = folder.filePath(QStringLiteral("map.pdf"));
    messages.fileNames = { pdf };
    window.exportAction()->trigger();
    EXPECT_TRUE(messages.messages.empty());
    // A PDF file begins with these characters, so this tells a written document from an empty or
    // missing file.
    EXPECT_TRUE(test::readFile(pdf).startsWith("%PDF"));
}

// A shield count beyond what the shield table takes is a damaged or hand-made file: the window shows the count
// it uses in the Notice List and changes nothing of the file on its own.
TEST(PlexaToolWindow, ShieldCountBeyondTheTableIsWarnedOfAndLeftAsLoaded)
{
    const test::KvCurrentDirectoryGuard directory;
    QTemporaryDir folder;
    const QString path = copiedBoard(folder);
    ASSERT_FALSE(path.isEmpty());
    QByteArray text = test::readFile(path);
    // The replaced text has to match the example exactly, as replace() does nothing on a miss. For
    // the count, a miss would show in the check of the loaded value below.
    text.replace("<Property id=\"ZEDO_SHIELD_EN\" value=\"false\"/>", "<Property id=\"ZEDO_SHIELD_EN\" value=\"true\"/>");
    text.replace("<Property id=\"ZEDO_TOTAL_SHIELD_COUNT\" value=\"1\"/>",
                 "<Property id=\"ZEDO_TOTAL_SHIELD_COUNT\" value=\"2147483647\"/>");
    test::writeFile(path, text);

    plexa::KvConfiguration configuration(2, 0);
    plexa::tool::KvMainWindow window(&configuration);
    start(window, { QStringLiteral("--config"), path });
    ASSERT_TRUE(window.configManager()->isOpen());
    // 2147483647 is the largest 32-bit signed number, the extreme case for code that counts with
    // int. It has to be kept as loaded, not lowered to the 99 that the table takes.
    EXPECT_EQ(configuration.zedoProperties()->findProperty(QStringLiteral("ZEDO_TOTAL_SHIELD_COUNT"))->value().toLongLong(),
              2147483647LL);
    EXPECT_FALSE(window.isModified());
    EXPECT_FALSE(window.isWindowModified());

    auto *notices = window.findChild<config_toolkit::KvNoticeSetView *>();
    ASSERT_TRUE(notices);
    // Without the recursive flag findItems looks at top-level rows only, so the notice has to be
    // one of those.
    const QList<QTreeWidgetItem *> rows = notices->findChild<QTreeWidget *>()->findItems(
        QStringLiteral("The total shield count 2147483647 is more than the 99 shield pins"), Qt::MatchContains,
        config_toolkit::DescriptionColumn);
    // Exactly one row: the warning has to appear, and not be repeated when the count is evaluated
    // again.
    EXPECT_EQ(rows.size(), 1);
}
