#include "plexa/ui/KvMainWindow.h"

#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "shell/KvCommandLineParser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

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

} // namespace

TEST(PlexaToolWindow, StartsWithANewConfigurationAndTheShellsMenus)
{
    const QString savedDirectory = QDir::currentPath();
    plexa::KvConfiguration configuration(2, 0);
    plexa::tool::KvMainWindow window(&configuration);

    const QList<plexa::KvConfigManager *> managers = window.findChildren<plexa::KvConfigManager *>();
    ASSERT_EQ(managers.size(), 1);
    EXPECT_EQ(managers[0]->configuration(), &configuration);

    QStringList menus;
    for (const QAction *action : window.menuBar()->actions()) {
        if (!action->isSeparator())
            menus << action->text();
    }
    EXPECT_EQ(menus, (QStringList { "&File", "&Help" }));
    EXPECT_EQ(actionTexts(window.menuBar()->actions().first()->menu()->actions()),
              (QStringList { "&New", "&Open...", "&Close", "|", "&Save", "Save &As...", "|", "&Import...", "&Export...",
                             "|", "|", "E&xit" }));
    const QToolBar *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    ASSERT_TRUE(toolBar);
    EXPECT_EQ(actionTexts(toolBar->actions()), (QStringList { "&New", "&Open...", "&Save" }));

    config_toolkit::KvCommandLineParser parser(QStringLiteral("test"), false, QDir::current());
    parser.addConfigOption();
    parser.addOutputDirOption();
    parser.process(QStringList { QStringLiteral("program") }, false);
    window.initFromCommandLine(parser);
    EXPECT_TRUE(managers[0]->isOpen());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Untitled[*]"));
    EXPECT_FALSE(window.isModified());
    QDir::setCurrent(savedDirectory);
}
