/*
 * Runs the window around one configuration file: it builds the actions, toolbar and notice dock,
 * picks the start-up file, refreshes title, notices and enabled states, and keeps the recent-file
 * list. The order is constructor, setConfigFileManager, then init, because the start-up step uses
 * the manager and the actions without a null check. A path from a recent entry, a drop or the
 * desktop passes beforeOpenConfig and then openConfigFile. The start-up step calls loadConfigFile
 * instead and refreshes once at its end. The recent list and last file name are kept in the
 * settings group shared with the base window.
 */
#include "shell/KvMainWindowExt.h"

#include "resources/KvResources.h"
#include "base/KvCommandLineParser.h"
#include "base/KvConfigFileManager.h"
#include "base/KvConfigurationBase.h"
#include "shell/KvNoticeSetView.h"
#include "shell/KvUserMessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace orvia::config_toolkit {

namespace {

// readSettings and saveSettings share these keys; changing one leaves the value stored by earlier
// runs unread.
const QString &lastFileNameKey()
{
    static const QString key = QStringLiteral("lastFileName");
    return key;
}

const QString &recentFileListKey()
{
    static const QString key = QStringLiteral("recentFileList");
    return key;
}

// Built on the first call, from createConfigActions, and not during static initialisation, when no
// application object exists yet.
const QIcon &importIcon()
{
    static const QIcon icon = toolkitThemeIcon("import", ":/images/import");
    return icon;
}

const QIcon &exportIcon()
{
    static const QIcon icon = toolkitThemeIcon("export", ":/images/export");
    return icon;
}

// The parent owns the returned action, so the window can hold bare pointers. The action is neither
// connected nor placed in a menu here. An empty icon or key sequence is allowed, as Reset View
// shows.
QAction *makeNamedAction(QObject *parent, const QString &text, const QString &objectName, const QIcon &icon,
                         const QKeySequence &shortcut, const QString &statusTip)
{
    auto *action = new QAction(icon, text, parent);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    action->setStatusTip(statusTip);
    return action;
}

// PortableText reads "Ctrl+N" the same way under every locale. The callers pass the text through
// tr, so a translation must keep the portable key names. Commas separate chords of one sequence:
// the three-chord shortcut below fires after the third chord.
QKeySequence portableShortcut(const QString &text)
{
    return QKeySequence(text, QKeySequence::PortableText);
}

} // namespace

// The manager stays null until setConfigFileManager. modifiedChanged may arrive before that: the
// refresh it starts checks both the manager and the notice view for null.
KvMainWindowExt::KvMainWindowExt(KvConfigurationBase *configuration, QWidget *parent)
    : KvMainWindow(parent)
    , configuration(configuration)
{
    setObjectName(QStringLiteral("MainWindow"));
    connect(configuration, &KvConfigurationBase::modifiedChanged, this, &KvMainWindowExt::onConfigModifiedChanged);
}

KvMainWindowExt::~KvMainWindowExt() = default;

// Call it once; a second call would add another dock and another toolbar. The dock is built here
// and not in the constructor because hasNoticeList is virtual, and a derived override is not
// reached while the base is being constructed. The manager is stored first, since updateTitle
// reads its display name.
void KvMainWindowExt::setConfigFileManager(KvConfigFileManager *manager)
{
    configFileManager = manager;
    createNoticeDock();
    createConfigActions();
    setWindowModified(false);
    updateTitle();
    setUnifiedTitleAndToolBarOnMac(true);
}

// When hasNoticeList answers false, noticeView and noticeListAction stay null, and code that uses
// them has to allow for that.
void KvMainWindowExt::createNoticeDock()
{
    if (!hasNoticeList())
        return;
    auto *dock = new QDockWidget(tr("Notice List"), this);
    // saveState and restoreState match docks by object name; without one the dock's place could
    // not be restored.
    dock->setObjectName(tr("Notice List"));
    noticeView = new KvNoticeSetView(dock);
    noticeView->setObjectName(tr("Notice View"));
    dock->setWidget(noticeView);
    addDockWidget(Qt::BottomDockWidgetArea, dock);

    // The dock owns this action and keeps its check mark in step with its own visibility, so no
    // slot is needed for it.
    noticeListAction = dock->toggleViewAction();
    noticeListAction->setText(tr("&Notice List"));
    noticeListAction->setStatusTip(
        tr("Show/hide the Notice List where persistent errors/warning/infos/etc. are displayed."));
    connect(noticeView, &KvNoticeSetView::gotoNotice, this, &KvMainWindowExt::gotoNotice);
}

// Builds and connects the file actions but puts them in no menu or toolbar; the tool does that.
// Runs before updateActions may use the pointers, which it does as soon as a manager is set.
void KvMainWindowExt::createConfigActions()
{
    newConfigAction = makeNamedAction(this, tr("&New"), QStringLiteral("actionNew"), newIcon(),
                                      portableShortcut(tr("Ctrl+N")), tr("New configuration."));
    connect(newConfigAction, &QAction::triggered, this, &KvMainWindowExt::on_actionNewConfigTriggered);

    openConfigAction = makeNamedAction(this, tr("&Open..."), QStringLiteral("actionOpen"), openIcon(),
                                       portableShortcut(tr("Ctrl+O")), tr("Open configuration file."));
    connect(openConfigAction, &QAction::triggered, this, &KvMainWindowExt::on_actionOpenConfigTriggered);

    closeConfigAction = makeNamedAction(this, tr("&Close"), QStringLiteral("actionClose"), QIcon(),
                                        portableShortcut(tr("Ctrl+W")), tr("Close configuration file."));
    connect(closeConfigAction, &QAction::triggered, this, &KvMainWindowExt::on_actionCloseConfigTriggered);

    saveConfigAction = makeNamedAction(this, tr("&Save"), QStringLiteral("SaveConfig"), saveIcon(),
                                       portableShortcut(tr("Ctrl+S")), tr("Save configuration."));
    connect(saveConfigAction, &QAction::triggered, this, &KvMainWindowExt::on_actionSaveConfigTriggered);

    // Takes the platform's own Save As binding; where the platform defines none, the action has no
    // shortcut.
    saveAsConfigAction = makeNamedAction(this, tr("Save &As..."), QStringLiteral("SaveAsConfig"), saveAsIcon(),
                                         QKeySequence(QKeySequence::SaveAs), tr("Save configuration as."));
    connect(saveAsConfigAction, &QAction::triggered, this, &KvMainWindowExt::on_actionSaveAsConfigTriggered);

    importConfigAction = makeNamedAction(this, tr("&Import..."), QStringLiteral("actionImport"), importIcon(),
                                         portableShortcut(tr("Ctrl+I")), tr("Import configuration file."));
    connect(importConfigAction, &QAction::triggered, this, &KvMainWindowExt::on_actionImportConfigTriggered);

    exportConfigAction = makeNamedAction(this, tr("&Export..."), QStringLiteral("actionExport"), exportIcon(),
                                         portableShortcut(tr("Ctrl+E")), tr("Export configuration file."));
    connect(exportConfigAction, &QAction::triggered, this, &KvMainWindowExt::on_actionExportConfigTriggered);

    mainToolBar = addToolBar(tr("&Toolbar"));
    // Needed by saveState and restoreState, as for the dock.
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    toolbarAction = mainToolBar->toggleViewAction();
    toolbarAction->setObjectName(QStringLiteral("toolbar"));
    toolbarAction->setStatusTip(tr("Show/hide the main application toolbar."));

    resetViewAction = makeNamedAction(this, tr("&Reset View"), QStringLiteral("actionResetView"), QIcon(),
                                      QKeySequence(), tr("Reset view to default"));
    connect(resetViewAction, &QAction::triggered, this, &KvMainWindowExt::on_actionResetViewTriggered);

    // Added to the window itself, in no menu, so that its key sequence works anywhere in the window.
    showAppArgsAction = makeNamedAction(this, tr("Show applications parameters"), QStringLiteral("actionShowAppParam"),
                                        QIcon(), portableShortcut(tr("Ctrl+Shift+A,Ctrl+Shift+R,Ctrl+Shift+G")),
                                        tr("Show applications parameters"));
    connect(showAppArgsAction, &QAction::triggered, this, &KvMainWindowExt::on_actionShowAppArgsTriggered);
    addAction(showAppArgsAction);

    createRecentFileActions();
}

// Makes a fixed pool of hidden actions that live as long as the window. updateRecentFileActions
// relabels and shows them, so the File menu need not be rebuilt when the list changes. The loop
// variable is a reference to the pointer, so that the array itself is filled.
void KvMainWindowExt::createRecentFileActions()
{
    for (QAction *&action : recentFileActions) {
        action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &KvMainWindowExt::openRecentFile);
    }
}

// Call it after setConfigFileManager: until then the array holds null pointers, which would be
// handed to insertFileMenuAction.
void KvMainWindowExt::addRecentFileActions()
{
    recentFilesSeparator = insertFileMenuSeparator();
    for (QAction *action : recentFileActions)
        insertFileMenuAction(action);
}

// The menu pointer is taken by reference, so a menu created here reaches the caller. A null action
// changes nothing, and a null menu then stays null.
void KvMainWindowExt::appendToMenu(QWidget *parent, QMenu *&menu, QAction *action, bool withSeparator)
{
    if (!action)
        return;
    if (!menu) {
        menu = new QMenu(parent);
    } else if (withSeparator) {
        menu->addSeparator();
    }
    menu->addAction(action);
}

// QMainWindow returns null when there is no dock or toolbar to toggle; appendToMenu then creates a
// menu holding just Reset View. Otherwise the entry follows the toggles after a separator. The
// caller owns the menu.
QMenu *KvMainWindowExt::createPopupMenu()
{
    QMenu *menu = KvMainWindow::createPopupMenu();
    appendToMenu(this, menu, resetViewAction, true);
    return menu;
}

void KvMainWindowExt::showStatusMessage(const QString &text)
{
    showStatusBarMessage(text);
}

// Goes through the virtual showStatusMessage, so an override sees the clearing too.
void KvMainWindowExt::clearStatusMessage()
{
    showStatusMessage(QString());
}

// Qt replaces "[*]" with the modified marker while setWindowModified is true and hides it
// otherwise, so the title need not be rebuilt on each edit. Example: a display name "x/../a" gives
// the title "a[*]".
void KvMainWindowExt::updateTitle()
{
    const QString name = configFileManager ? QDir::cleanPath(configFileManager->displayName()) : QString();
    setWindowTitle(name + QStringLiteral("[*]"));
}

// The common end of commands and loads. It also removes the "Loading..." or "Saving..." text,
// which has no timeout and would otherwise stay.
void KvMainWindowExt::updateTitleAndActions()
{
    clearStatusMessage();
    updateActions();
    updateTitle();
}

// Without a manager nothing counts as modified, so maybeSave lets the caller go on without a
// question.
bool KvMainWindowExt::isModified()
{
    return configFileManager && configFileManager->isModified();
}

void KvMainWindowExt::updateModifiedState()
{
    updateNotices();
    setWindowModified(isModified());
}

// Starts from an empty list each time, so the view is given a full replacement. The collecting
// runs even without a view, and onNoticesUpdated is still emitted then.
void KvMainWindowExt::updateNotices()
{
    std::vector<KvNotice> notices;
    collectConfigurationNotices(notices);
    collectDesignNotices(notices);
    if (noticeView)
        noticeView->setNotices(notices);
}

void KvMainWindowExt::collectConfigurationNotices(std::vector<KvNotice> &notices)
{
    configuration->collectNotices(notices);
    // Receivers edit the caller's vector in place, so they need a direct connection. They see the
    // configuration notices only: updateNotices adds the design notices afterwards.
    emit onNoticesUpdated(notices);
}

void KvMainWindowExt::collectDesignNotices(std::vector<KvNotice> &) { }

// The numbered notices when at least one is an error; warnings alone ask nothing before a save.
QString KvMainWindowExt::formatConfigurationErrors()
{
    // An empty string tells checkErrorsBeforeSave that it may go on without asking.
    return configuration->hasNoErrors() ? QString() : configuration->errorListText();
}

void KvMainWindowExt::updateExtraActions() { }

// Notices and the modified marker are refreshed even without a manager. updateExtraActions runs
// before the four states are set, so an override cannot change those states from there. Example:
// with an open command-line configuration, Save and Export are enabled while Close and Save As are
// not.
void KvMainWindowExt::updateActions()
{
    updateModifiedState();
    updateExtraActions();
    if (!configFileManager)
        return;
    const bool open = configFileManager->isOpen();
    const bool fromCommandLine = configFileManager->isCommandLineConfig();
    closeConfigAction->setEnabled(open && !fromCommandLine);
    saveConfigAction->setEnabled(open);
    saveAsConfigAction->setEnabled(open && !fromCommandLine);
    exportConfigAction->setEnabled(open);
}

// An override returning false keeps addRecentFile from growing the list and leaves the pooled
// actions hidden, as they were created.
bool KvMainWindowExt::hasRecentFiles()
{
    return true;
}

// Asked once, while the dock is built; a later change of the answer has no effect.
bool KvMainWindowExt::hasNoticeList()
{
    return true;
}

// False lets the user save despite errors after a question; true turns that question into a
// refusal.
bool KvMainWindowExt::forbidSavingWithErrors()
{
    return false;
}

// True lets loadFromArguments fall back to the file of the previous run.
bool KvMainWindowExt::reopenLastFile()
{
    return false;
}

// True lets the save go on to clear the modified flag; the base has nothing further to write.
bool KvMainWindowExt::saveDesign()
{
    return true;
}

void KvMainWindowExt::gotoNoticeOwner(KvLocation *) { }

void KvMainWindowExt::gotoNotice(KvNotice notice)
{
    gotoNoticeOwner(notice.owner.get());
}

void KvMainWindowExt::onConfigModifiedChanged()
{
    updateModifiedState();
}

// Keeps the newest path first and without duplicates: adding C to A, B, C gives C, A, B. With nine
// entries held, a new tenth path pushes out the oldest. Paths are compared as exact strings, so
// two spellings of one file would take two places.
void KvMainWindowExt::addRecentFile(const QString &path)
{
    if (!hasRecentFiles() || path.isEmpty())
        return;
    recentFiles.removeAll(path);
    recentFiles.prepend(path);
    while (recentFiles.size() > maxRecentFiles)
        recentFiles.removeLast();
    updateRecentFileActions();
}

// Maps list positions to the pooled actions. With three recent files, slots 0 to 2 are shown,
// slots 3 to 8 are hidden and the separator is visible. A configuration from the command line
// makes the count 0, which hides them all.
void KvMainWindowExt::updateRecentFileActions()
{
    if (!hasRecentFiles())
        return;
    const bool fromCommandLine = configFileManager && configFileManager->isCommandLineConfig();
    // A list read from the settings is not trimmed there, so the count is capped here to the
    // number of slots.
    const int shown = fromCommandLine ? 0 : std::min<int>(recentFiles.size(), maxRecentFiles);
    for (int slot = 0; slot < maxRecentFiles; ++slot) {
        QAction *action = recentFileActions[slot];
        // The actions do not exist before setConfigFileManager has run.
        if (!action)
            continue;
        if (slot < shown) {
            const QString &path = recentFiles.at(slot);
            // The ampersand makes the digit the menu mnemonic, "&1" to "&9". Both values go into
            // one arg call, so a "%1" or "%2" inside a file name is not replaced in turn.
            action->setText(tr("&%1 %2").arg(QString::number(slot + 1), QFileInfo(path).fileName()));
            // The entry shows only the file name; openRecentFile reads the full path back from
            // here.
            action->setData(path);
            action->setStatusTip(tr("Open %1.").arg(path));
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    if (recentFilesSeparator)
        recentFilesSeparator->setVisible(shown > 0);
}

// One slot serves the whole pool and finds the chosen entry through sender(), so it has to be
// invoked by the action's signal.
void KvMainWindowExt::openRecentFile()
{
    if (const auto *action = qobject_cast<QAction *>(sender()))
        openDroppedFile(action->data().toString());
}

// A recent file and a dropped file are opened alike: the before hook may stop it; it never imports.
void KvMainWindowExt::openDroppedFile(const QString &path)
{
    // The empty test comes first, so that an empty path does not raise the save question. The
    // result can be dropped because openConfigFile has already reported a failure.
    if (!path.isEmpty() && beforeOpenConfig())
        openConfigFile(path, false);
}

// Asks the same save question as Open: a request from the desktop must not throw away unsaved edits.
bool KvMainWindowExt::openFileFromDesktop(const QString &path)
{
    // Set before the question, so that a request the user cancels counts as well:
    // loadFromArguments then does not put a default configuration in place of the current one.
    openedFromDesktop = true;
    if (!beforeOpenConfig())
        return false;
    return openConfigFile(path, false).isSuccess();
}

void KvMainWindowExt::on_actionResetViewTriggered()
{
    // The version 0 must equal the one given to saveState in init; with another number
    // restoreState does nothing.
    restoreState(initialWindowState, 0);
}

void KvMainWindowExt::on_actionShowAppArgsTriggered()
{
    KvUserMessages::information(this, QGuiApplication::applicationDisplayName(),
                                QStringLiteral("Program starts with command line:\n%1").arg(joinedArguments('\n')));
}

QString KvMainWindowExt::joinedArguments(QChar separator)
{
    return QCoreApplication::arguments().join(separator);
}

QString KvMainWindowExt::droppableFilePath(QDropEvent *event)
{
    // Open is disabled for a configuration given on the command line, and that blocks drops as
    // well.
    if (!openConfigAction || !openConfigAction->isEnabled()) {
        event->ignore();
        return {};
    }
    QString path;
    const QMimeData *data = event->mimeData();
    // URLs take precedence: when the drag carries some and none can be opened, its text is not
    // tried.
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            // The first local file that can be opened wins. From a web address, a folder and two
            // configuration files, the first of the two files is taken and the other is ignored.
            if (url.isLocalFile() && canOpenFile(url.toLocalFile())) {
                path = url.toLocalFile();
                break;
            }
        }
    } else if (data->hasText() && canOpenFile(data->text())) {
        path = data->text();
    }
    if (path.isEmpty()) {
        event->ignore();
        return {};
    }
    // Forces a copy, because after a move the drag source may delete its file.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return path;
}

// Called for its effect on the event alone; the path is needed only at the drop, where it is
// determined again.
void KvMainWindowExt::dragEnterEvent(QDragEnterEvent *event)
{
    droppableFilePath(event);
}

void KvMainWindowExt::dragMoveEvent(QDragMoveEvent *event)
{
    droppableFilePath(event);
}

void KvMainWindowExt::dropEvent(QDropEvent *event)
{
    openDroppedFile(KvConfigFileManager::canonicalPath(droppableFilePath(event)));
}

// Ignoring the event keeps the window open, after Cancel as well as after a save that failed.
void KvMainWindowExt::closeEvent(QCloseEvent *event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

bool KvMainWindowExt::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // The base result is returned unchanged, so the extra work on the DPI message does not mark it
    // as handled.
    const bool handled = QWidget::nativeEvent(eventType, message, result);
#ifdef Q_OS_WIN
    // After a DPI change Qt must recompute the device pixel ratio of the window's contents.
    constexpr UINT dpiChangedMessage = 0x02E0;
    if (eventType == "windows_generic_MSG" && static_cast<MSG *>(message)->message == dpiChangedMessage) {
        // Runs pending events from inside a message handler, so other slots may run here. The
        // window handle is fetched afterwards and may be null.
        QCoreApplication::processEvents();
        if (QWindow *window = windowHandle())
            emit window->screenChanged(window->screen());
    }
#endif
    return handled;
}

void KvMainWindowExt::init(QApplication *application, const KvCommandLineParser &parser, bool skipSettings)
{
    // Taken after the dock and toolbar exist and before the base init reads the stored settings;
    // later, Reset View would bring back the user's last layout in place of the default one.
    initialWindowState = saveState(0);
    // The application object of the program announces desktop file-open requests; a plain one has no such signal.
    if (application && application->metaObject()->indexOfSignal("openFile(QString)") >= 0)
        connect(application, SIGNAL(openFile(QString)), this, SLOT(openFileFromDesktop(QString)));
    KvMainWindow::init(application, parser, skipSettings);
    // The start-up step waits for the event loop, so the window is shown before a file is loaded.
    show();
}

void KvMainWindowExt::initFromCommandLine(const KvCommandLineParser &parser)
{
    KvMainWindow::initFromCommandLine(parser);
    // Set before either load, so the manager already knows the directory when it opens the file.
    if (parser.isSet(parser.outputDirOption))
        configFileManager->setOutputDirectory(parser.value(parser.outputDirOption));

    if (parser.isSet(parser.configOption)) {
        loadFromCommandLineOption(parser);
        // The program is already ending, so the refresh below is skipped.
        if (commandLineRefused)
            return;
    } else {
        loadFromArguments(parser);
    }
    // readSettings only fills the list; this call puts it into the menu even when no file was
    // loaded.
    updateRecentFileActions();
    updateTitleAndActions();
}

void KvMainWindowExt::loadFromCommandLineOption(const KvCommandLineParser &parser)
{
    // Set before the load, because loading adds a recent file, and that refresh reads the flag to
    // keep the entries hidden.
    configFileManager->setCommandLineConfig(true);
    // updateActions does not touch New and Open, so switching them off here lasts. It recomputes
    // Close and Save As, but leaves them off while the flag is set.
    for (QAction *action : { newConfigAction, closeConfigAction, openConfigAction, saveAsConfigAction })
        action->setEnabled(false);

    const QString path = parser.pathValue(parser.configOption);
    if (KvConfigFileManager::isObsoleteHeader(path)) {
        KvUserMessages::critical(this, QGuiApplication::applicationDisplayName(),
                                 configFileManager->obsoleteHeaderRefusal());
        commandLineRefused = true;
        // exit only asks the event loop to stop and then returns, so commandLineRefused has to
        // tell the caller to do no more.
        QCoreApplication::exit(1);
        return;
    }
    if (loadConfigFile(path, false).isFailure())
        configFileManager->resetConfiguration();
}

// Tries the positional file, then the last file if reopenLastFile allows it and the file still
// exists, then a new default configuration. Drops are switched on only here, not for a
// configuration named by option.
void KvMainWindowExt::loadFromArguments(const KvCommandLineParser &parser)
{
    setAcceptDrops(true);
    QString path = parser.existingPositionalFile();
    if (path.isEmpty() && reopenLastFile() && !lastFileName.isEmpty() && QFile::exists(lastFileName))
        path = lastFileName;

    // A file that cannot be read leaves an untitled configuration, never one bound to that file.
    const bool loaded = !path.isEmpty() && loadConfigFile(path, false).isSuccess();
    // A desktop request may have been handled before this step runs; a default configuration would
    // then replace the file it opened.
    if (!loaded && !openedFromDesktop)
        configFileManager->newDefaultConfiguration();
}

void KvMainWindowExt::readSettings()
{
    qInfo().noquote() << QStringLiteral("Command line=") + joinedArguments(QLatin1Char(' '));
    KvMainWindow::readSettings();
    QSettings *store = settings();
    qInfo().noquote() << QStringLiteral("settingsFileName=") + store->fileName();
    store->beginGroup(settingsGroup());
    lastFileName = store->value(lastFileNameKey()).toString();
    recentFiles = store->value(recentFileListKey()).toStringList();
    // The store is shared by the whole process, so the group must be closed or later keys would
    // land inside it.
    store->endGroup();
}

void KvMainWindowExt::saveSettings()
{
    KvMainWindow::saveSettings();
    // Without a manager the name read at start-up is written back. With one, an empty path is
    // stored too, and the next run then has no last file to reopen.
    if (configFileManager)
        lastFileName = configFileManager->openedFilePath();
    QSettings *store = settings();
    store->beginGroup(settingsGroup());
    store->setValue(lastFileNameKey(), lastFileName);
    store->setValue(recentFileListKey(), recentFiles);
    store->endGroup();
}

} // namespace orvia::config_toolkit

#include "moc_KvMainWindowExt.cpp"
