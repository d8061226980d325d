#include "plexa/ui/KvMainWindow.h"

#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/ui/KvAdvancedTab.h"
#include "plexa/ui/KvBasicTab.h"
#include "plexa/ui/KvPinTab.h"
#include "plexa/ui/KvTabWidget.h"
#include "base/KvCommandLineParser.h"
#include "base/KvConfigFileManager.h"
#include "shell/KvUserMessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QToolBar>

namespace orvia::plexa::tool {

namespace {

IKvDesignLink::Factory &designLinkFactory()
{
    static IKvDesignLink::Factory factory;
    return factory;
}

} // namespace

KvMainWindow::KvMainWindow(KvConfiguration *configuration, QWidget *parent)
    : KvMainWindowExt(configuration, parent)
    , m_configuration(configuration)
    , m_configManager(new KvConfigManager(configuration, this))
{
    setConfigFileManager(m_configManager);

    m_exportAction = new QAction(tr("Export Register Map to &PDF..."), this);
    m_exportAction->setObjectName(QStringLiteral("ExportConfigPdf"));
    m_exportAction->setShortcut(QKeySequence(tr("Ctrl+P")));
    m_exportAction->setStatusTip(tr("Export Register Map to PDF."));
    connect(m_exportAction, &QAction::triggered, this, &KvMainWindow::exportConfigPdf);

    for (QAction *action : { openConfigAction, saveConfigAction, importConfigAction, exportConfigAction })
        mainToolBar->addAction(action);

    createTabs();
    createMenus();

    connect(m_configManager, &config_toolkit::KvConfigFileManager::configFileChanged, this,
            &KvMainWindow::onConfigLoaded);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &KvMainWindow::aboutToQuit);
    updateActions();
}

KvMainWindow::~KvMainWindow() = default;

void KvMainWindow::setDesignLinkFactory(IKvDesignLink::Factory factory)
{
    designLinkFactory() = std::move(factory);
}

void KvMainWindow::createTabs()
{
    m_tabWidget = new common::KvTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto *basic = new KvBasicTab(m_configuration, m_tabWidget);
    auto *advanced = new KvAdvancedTab(m_configuration, m_tabWidget);
    auto *pins = new KvPinTab(m_configuration, m_tabWidget);
    m_tabWidget->addTab(basic, tr("Basic"));
    m_tabWidget->addTab(advanced, tr("Advanced"));
    m_tabWidget->addTab(pins, tr("Pins"));
    setCentralWidget(m_tabWidget);
}

void KvMainWindow::createMenus()
{
    for (QAction *action :
         { openConfigAction, saveConfigAction, importConfigAction, exportConfigAction, m_exportAction })
        insertFileMenuAction(action);
    addRecentFileActions();

    m_viewMenu = insertMenu(tr("&View"));
    if (noticeListAction)
        m_viewMenu->addAction(noticeListAction);
    m_viewMenu->addAction(toolbarAction);
    appendToMenu(this, m_viewMenu, resetViewAction, true);
}

// The shell's start-up connects the quit hook once more; the window keeps exactly one connection, so that
// the hook runs once per quit.
void KvMainWindow::init(QApplication *application, const config_toolkit::KvCommandLineParser &parser, bool skipSettings)
{
    KvMainWindowExt::init(application, parser, skipSettings);
    disconnect(application, &QCoreApplication::aboutToQuit, this, nullptr);
    connect(application, &QCoreApplication::aboutToQuit, this, &KvMainWindow::aboutToQuit);
}

void KvMainWindow::initFromCommandLine(const config_toolkit::KvCommandLineParser &parser)
{
    KvMainWindowExt::initFromCommandLine(parser);
    const QString designPath = configFileManager->designFilePath(parser);
    if (designPath.isEmpty() || !designLinkFactory()) {
        clearStatusMessage();
        return;
    }
    m_designLink = designLinkFactory()(m_configuration, parser.pathValue(parser.libraryOption),
                                       parser.pathValue(parser.toolsOption), parser.checkDeviceOptions(), this);
    loadDesign(designPath);
    updateNotices();
}

bool KvMainWindow::loadDesign(const QString &path)
{
    if (!m_designLink)
        return true;
    showStatusMessage(tr("Loading %1...").arg(path));
    const bool opened = m_designLink->openFile(path);
    clearStatusMessage();
    return opened;
}

bool KvMainWindow::isModified()
{
    return configFileManager->isModified() || (m_designLink && m_designLink->isFileModified());
}

bool KvMainWindow::saveDesign()
{
    if (!m_designLink || m_designLink->fileName().isEmpty())
        return true;
    showStatusMessage(tr("Saving %1...").arg(m_designLink->fileName()));
    const bool saved = m_designLink->saveDesign();
    clearStatusMessage();
    // The design is saved even when its code could not be generated; the user is told what failed.
    const QString failure = saved ? m_designLink->generationFailure() : QString();
    if (!failure.isEmpty())
        config_toolkit::KvUserMessages::warning(this, QGuiApplication::applicationDisplayName(), failure);
    return saved;
}

void KvMainWindow::updateActions()
{
    KvMainWindowExt::updateActions();
    if (m_exportAction)
        m_exportAction->setEnabled(configFileManager && configFileManager->isOpen());
}

void KvMainWindow::collectDesignNotices(std::vector<config_toolkit::KvNotice> &notices)
{
    if (!m_designLink)
        return;
    for (config_toolkit::KvNotice &notice : m_designLink->designNotices())
        notices.push_back(std::move(notice));
}

bool KvMainWindow::reopenLastFile()
{
    return false;
}

// Every question about unsaved work is asked here, while the window can still stay open: once it has closed the
// program quits, and a Cancel could no longer keep anything. The configuration's question covers the pins too (a
// Yes saves the configuration and writes the design); the design's own question follows only when the design still
// holds unsaved changes, so each modified document is asked about once.
void KvMainWindow::closeEvent(QCloseEvent *event)
{
    event->setAccepted(askToSaveConfiguration() && closeDesign());
}

bool KvMainWindow::askToSaveConfiguration()
{
    const bool unsaved = configFileManager->isModified() || (m_designLink && m_designLink->hasUnsavedPins());
    return !unsaved || maybeSave();
}

bool KvMainWindow::closeDesign()
{
    return !m_designLink || m_designLink->requestClose(true);
}

// A quit that did not pass the window's close still offers to save the design; after the window's close there is
// no design left to ask about.
void KvMainWindow::aboutToQuit()
{
    KvMainWindowExt::aboutToQuit();
    if (m_designLink)
        m_designLink->requestClose(true);
}

// A failed export is told to the user; nothing else reports it.
void KvMainWindow::exportConfigPdf()
{
    const QString path = config_toolkit::KvUserMessages::current().saveFileName(this, tr("Export Register Map to PDF"),
                                                                                QString(), tr("PDF Files (*.pdf)"));
    if (path.isEmpty())
        return;
    showStatusMessage(tr("Saving %1...").arg(path));
    const config_toolkit::KvError result = m_configManager->exportRegisterMapPdf(path);
    clearStatusMessage();
    if (result.isFailure())
        config_toolkit::KvUserMessages::critical(this, QGuiApplication::applicationDisplayName(),
                                                 tr("Failed to export the register map.\n%1").arg(result.message()));
}

void KvMainWindow::onConfigLoaded() { }

} // namespace orvia::plexa::tool

#include "moc_KvMainWindow.cpp"
