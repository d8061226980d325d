#include "plexa/ui/KvMainWindow.h"

#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolBar>

namespace orvia::plexa::tool {

KvMainWindow::KvMainWindow(KvConfiguration *configuration, QWidget *parent)
    : KvMainWindowExt(configuration, parent)
    , configManager(new KvConfigManager(configuration, this))
{
    setConfigFileManager(configManager);
    createMenus();
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &KvMainWindow::aboutToQuit);
}

KvMainWindow::~KvMainWindow() = default;

void KvMainWindow::createMenus()
{
    for (QAction *action : { newConfigAction, openConfigAction, closeConfigAction })
        insertFileMenuAction(action);
    insertFileMenuSeparator();
    for (QAction *action : { saveConfigAction, saveAsConfigAction })
        insertFileMenuAction(action);
    insertFileMenuSeparator();
    for (QAction *action : { importConfigAction, exportConfigAction })
        insertFileMenuAction(action);
    addRecentFileActions();

    mainToolBar->addAction(newConfigAction);
    mainToolBar->addAction(openConfigAction);
    mainToolBar->addAction(saveConfigAction);
}

void KvMainWindow::initFromCommandLine(const config_toolkit::KvCommandLineParser &parser)
{
    KvMainWindowExt::initFromCommandLine(parser);
    clearStatusMessage();
}

void KvMainWindow::aboutToQuit()
{
    KvMainWindowExt::aboutToQuit();
}

bool KvMainWindow::isModified()
{
    return KvMainWindowExt::isModified();
}

bool KvMainWindow::saveDesign()
{
    return true;
}

void KvMainWindow::updateActions()
{
    KvMainWindowExt::updateActions();
}

void KvMainWindow::collectDesignNotices(std::vector<config_toolkit::KvNotice> &) { }

bool KvMainWindow::reopenLastFile()
{
    return false;
}

} // namespace orvia::plexa::tool
