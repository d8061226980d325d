/*
 * Connects a design file manager to a main window's menus, toolbar, notice dock and recent file
 * list. User actions call the manager under a wait cursor, and the window then reads the manager's
 * state back instead of tracking its own: updateLibraryAction refreshes the library entry and ends
 * in backendContentsModified, which refreshes the notices. The manager's signals lead to the same
 * update methods, so edits and name changes made elsewhere show up too. The recent file list is
 * kept in the settings between runs.
 */
#include "toolkit/designfile/KvMainWindowWithDesignFileSupport.h"

#include "base/KvCommandLineParser.h"
#include "shell/KvNoticeSetView.h"
#include "base/KvNoticeType.h"
#include "toolkit/designfile/KvDesignFileManager.h"
#include "toolkit/designfile/KvOverrideCursor.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySource.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

namespace orvia::config_toolkit {

namespace {

const QIcon &recentFileIcon()
{
    // A theme without this icon gives a null icon, and the entries then show only their text.
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("document-open-recent"));
    return icon;
}

// An empty name means no open file and stays empty, so that the window's file path is cleared with
// it.
QString absolutePathOf(const QString &fileName)
{
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
}

} // namespace

KvMainWindowWithDesignFileSupport::KvMainWindowWithDesignFileSupport(KvDesignFileManager *fileManager,
                                                                     QWidget *parent)
    : KvMainWindow(parent)
    , fileManager(fileManager)
{
    // A change of the clean state only moves the modified marker in the title, while an edit
    // refreshes the notices.
    connect(fileManager, &KvFileManager::isFileModifiedChanged, this,
            &KvMainWindowWithDesignFileSupport::updateModifiedState);
    connect(fileManager, &KvFileManager::fileModified, this,
            &KvMainWindowWithDesignFileSupport::backendContentsModified);
    connect(fileManager, &KvDesignFileManager::completeRefreshRequired, this,
            [this] { updateLibraryAction(currentFileName()); });
    connect(fileManager, &KvFileManager::filenameChanged, this, &KvMainWindowWithDesignFileSupport::updateFilename);

    // The order matters: the menus and the toolbar insert the actions made first, and the toolbar
    // and the dock add their toggles to the view menu.
    createActions();
    createMenus();
    createToolBar();
    createNoticeDock();
    // The recent entries, the title and the file actions start in step with the design the manager may hold.
    updateRecentFileActions();
    updateFilename(currentFileName());
}

KvMainWindowWithDesignFileSupport::~KvMainWindowWithDesignFileSupport() = default;

const QString &KvMainWindowWithDesignFileSupport::settingsGroupName()
{
    // The group and key names are part of the stored settings; with other names, the recent files
    // saved so far would no longer be found.
    static const QString group = QStringLiteral("KvMainWindowWithDesignFileSupport");
    return group;
}

const QString &KvMainWindowWithDesignFileSupport::recentFilesKey()
{
    static const QString key = QStringLiteral("recentFiles");
    return key;
}

QString KvMainWindowWithDesignFileSupport::currentFileName() const
{
    return fileManager->fileName();
}

void KvMainWindowWithDesignFileSupport::createActions()
{
    const bool fileOpen = !currentFileName().isEmpty();

    newAction = newDesignAction(this);
    connect(newAction, &QAction::triggered, this, &KvMainWindowWithDesignFileSupport::newFile);
    openAction = openDesignAction(this);
    connect(openAction, &QAction::triggered, this, &KvMainWindowWithDesignFileSupport::open);
    // The class name is needed because the member of the same name hides the inherited function.
    openContainingFolderAction = KvMainWindow::openContainingFolderAction(fileOpen, this);
    connect(openContainingFolderAction, &QAction::triggered, this,
            &KvMainWindowWithDesignFileSupport::openContainingFolder);
    closeAction = closeDesignAction(fileOpen, this);
    connect(closeAction, &QAction::triggered, this, &KvMainWindowWithDesignFileSupport::closeCurrentFile);
    saveAction = saveDesignAction(fileOpen, this);
    connect(saveAction, &QAction::triggered, this, &KvMainWindowWithDesignFileSupport::save);
    saveAsAction = saveDesignAsAction(fileOpen, this);
    connect(saveAsAction, &QAction::triggered, this, &KvMainWindowWithDesignFileSupport::saveAs);

    changeLibraryAction = new QAction(tr("&Change Library..."), this);
    changeLibraryAction->setStatusTip(
        tr("Change the path used to find the device support library for this design."));
    // It stays disabled until updateLibraryAction knows the open design and the source of its
    // library.
    changeLibraryAction->setEnabled(false);
    connect(changeLibraryAction, &QAction::triggered, this,
            &KvMainWindowWithDesignFileSupport::changeDeviceSupportLibrary);

    // A fixed set of hidden entries is made once; updateRecentFileActions later fills, shows or
    // hides them without rebuilding the menu.
    for (QAction *&action : recentFileActions) {
        action = new QAction(recentFileIcon(), QString(), this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &KvMainWindowWithDesignFileSupport::openRecentFile);
    }

    undoAction = fileManager->createUndoAction(this);
    redoAction = fileManager->createRedoAction(this);
}

void KvMainWindowWithDesignFileSupport::createMenus()
{
    viewMenu = insertMenu(tr("&View"));
    // The separator is kept as an anchor: the notice toggle is inserted before it and the toolbar
    // toggle appended after it, although the toolbar is created first.
    viewMenuSeparator = viewMenu->addSeparator();

    for (QAction *action : { newAction, openAction, closeAction, saveAction, saveAsAction })
        insertFileMenuAction(action);
    insertFileMenuSeparator();
    insertFileMenuAction(openContainingFolderAction);
    insertFileMenuAction(changeLibraryAction);
    // It is kept so that it can be hidden together with an empty recent list.
    recentSeparator = insertFileMenuSeparator();
    for (QAction *action : recentFileActions)
        insertFileMenuAction(action);
}

void KvMainWindowWithDesignFileSupport::createToolBar()
{
    fileToolBar = addToolBar(tr("&Toolbar"));
    // QMainWindow recognises toolbars and docks by object name when it saves and restores a
    // layout, so this name should stay stable and untranslated.
    fileToolBar->setObjectName(QStringLiteral("File Toolbar"));
    fileToolBar->addAction(newAction);
    fileToolBar->addAction(openAction);
    fileToolBar->addAction(saveAction);
    // Hidden at first; the toggle in the view menu brings it up.
    fileToolBar->hide();

    QAction *toggle = fileToolBar->toggleViewAction();
    toggle->setText(tr("&Toolbar"));
    toggle->setStatusTip(tr("Show/hide the main application toolbar."));
    viewMenu->addAction(toggle);
}

void KvMainWindowWithDesignFileSupport::createNoticeDock()
{
    noticeDock = new QDockWidget(tr("Notice List"), this);
    noticeDock->setObjectName(QStringLiteral("Notice List"));
    noticeView = new KvNoticeSetView(noticeDock);
    for (const KvNoticeType *type : { &errorNoticeType(), &warningNoticeStyle(), &taskNoticeStyle(),
                                      &infoNoticeStyle() })
        noticeView->addFilterAction(*type);
    noticeDock->setWidget(noticeView);
    addDockWidget(Qt::BottomDockWidgetArea, noticeDock);

    QAction *toggle = noticeDock->toggleViewAction();
    toggle->setText(tr("&Notice List"));
    toggle->setStatusTip(tr("Show/hide the Notice List where persistent errors/warning/infos/etc. are displayed."));
    viewMenu->insertAction(viewMenuSeparator, toggle);

    connect(noticeView, &KvNoticeSetView::gotoNotice, this, &KvMainWindowWithDesignFileSupport::gotoNotice);
}

// Passes all notices through. What it returns goes both to the notice view and to
// contentsModified.
std::vector<KvNotice> KvMainWindowWithDesignFileSupport::filterNotices(const std::vector<KvNotice> &notices)
{
    return notices;
}

void KvMainWindowWithDesignFileSupport::updateLibraryAction(const QString &fileName)
{
    const int source = fileManager->librarySource();
    const QString libraryPath = fileManager->libraryPath();
    // A library given on the command line cannot be exchanged from the menu.
    changeLibraryAction->setEnabled(!fileName.isEmpty() && source != projmgmt::CommandLineOverride);
    changeLibraryAction->setText(fileName.isEmpty() ? tr("&Change Library...")
                                                    : tr("&Change Library [%1]...").arg(libraryPath));
    // Passing both values in one arg call fills the markers in a single pass, so a path that
    // contains "%1" is not expanded again.
    changeLibraryAction->setStatusTip(tr("Change the device support library for this design. [Source: %1, Path: %2]")
                                          .arg(projmgmt::librarySourceName(source), libraryPath));
    // Callers of this method get the notice refresh with it and need no call of their own.
    backendContentsModified();
}

void KvMainWindowWithDesignFileSupport::gotoNotice(KvNotice) { }

void KvMainWindowWithDesignFileSupport::contentsModified(const std::vector<KvNotice> &, bool) { }

void KvMainWindowWithDesignFileSupport::save()
{
    {
        // The block restores the cursor before the refresh, which sets its own. The result is not
        // used, since the manager's hooks report a failed save themselves.
        const KvOverrideCursor wait(Qt::WaitCursor);
        fileManager->save();
    }
    backendContentsModified();
}

void KvMainWindowWithDesignFileSupport::saveAs()
{
    {
        const KvOverrideCursor wait(Qt::WaitCursor);
        fileManager->saveAs();
    }
    backendContentsModified();
}

bool KvMainWindowWithDesignFileSupport::loadFile(QString fileName)
{
    statusBar()->showMessage(tr("Loading %1...").arg(QFileInfo(fileName).absoluteFilePath()));
    bool opened = false;
    {
        const KvOverrideCursor wait(Qt::WaitCursor);
        opened = fileManager->openFile(fileName);
    }
    // Needed after a failure too: the previous design may already be closed by then, and the
    // action must not keep its library.
    updateLibraryAction(currentFileName());
    statusBar()->clearMessage();
    return opened;
}

bool KvMainWindowWithDesignFileSupport::closeCurrentFile()
{
    bool closed = false;
    {
        const KvOverrideCursor wait(Qt::WaitCursor);
        // True allows the user to discard the edits. The result tells closeEvent whether the
        // window may go.
        closed = fileManager->requestClose(true);
    }
    updateLibraryAction(currentFileName());
    return closed;
}

void KvMainWindowWithDesignFileSupport::newFile()
{
    {
        const KvOverrideCursor wait(Qt::WaitCursor);
        fileManager->newDesign();
    }
    // Runs after a cancelled prompt as well and then shows the state of the design that stayed
    // open.
    updateLibraryAction(currentFileName());
}

void KvMainWindowWithDesignFileSupport::open()
{
    {
        const KvOverrideCursor wait(Qt::WaitCursor);
        fileManager->openWithPrompt();
    }
    updateLibraryAction(currentFileName());
}

void KvMainWindowWithDesignFileSupport::openContainingFolder()
{
    const QString fileName = currentFileName();
    if (fileName.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath()));
}

void KvMainWindowWithDesignFileSupport::openRecentFile()
{
    // The sender is the chosen entry. Its data holds the bare path, while its text also carries
    // the number.
    if (auto *action = qobject_cast<QAction *>(sender()))
        loadFile(action->data().toString());
}

void KvMainWindowWithDesignFileSupport::changeDeviceSupportLibrary()
{
    QString libraryFile;
    {
        const KvOverrideCursor wait(Qt::WaitCursor);
        libraryFile = fileManager->libraryChangeFileName();
    }
    // An empty name means that no library was chosen, and the design is left alone.
    if (!libraryFile.isEmpty())
        changeLibraryTo(libraryFile);
}

void KvMainWindowWithDesignFileSupport::changeLibraryTo(const QString &libraryFile)
{
    statusBar()->showMessage(tr("Updating library..."));
    {
        const KvOverrideCursor wait(Qt::WaitCursor);
        fileManager->changeLibrary(libraryFile);
    }
    // Read back after the change, so that the entry's text and tip name the library now in use.
    updateLibraryAction(currentFileName());
    statusBar()->clearMessage();
}

void KvMainWindowWithDesignFileSupport::backendContentsModified()
{
    // Both values are collected before either receiver runs, so the view and contentsModified work
    // from the same notices.
    std::vector<KvNotice> shown;
    bool modified = false;
    {
        const KvOverrideCursor wait(Qt::WaitCursor);
        shown = filterNotices(fileManager->notices());
        modified = fileManager->isFileModified();
    }
    noticeView->setNotices(shown);
    contentsModified(shown, modified);
}

void KvMainWindowWithDesignFileSupport::updateModifiedState()
{
    setWindowModified(fileManager->isFileModified());
}

void KvMainWindowWithDesignFileSupport::updateFilename(QString fileName)
{
    const QString path = absolutePathOf(fileName);
    // The manager stores the name before it emits filenameChanged, so its state agrees with the
    // argument here.
    const bool fileOpen = !currentFileName().isEmpty();
    const QString displayName = QGuiApplication::applicationDisplayName();
    if (!fileOpen) {
        setWindowTitle(tr("%1").arg(displayName));
    } else {
        // Qt shows the "[*]" marker as a modified sign only while setWindowModified is on; without
        // the marker, updateModifiedState would have nothing to switch in the title.
        setWindowTitle(tr("%1[*] - %2").arg(path, displayName));
        // Removing before prepending moves a known file to the front without a duplicate: opening
        // b with the list a, b, c gives b, a, c.
        recentFiles.removeAll(path);
        recentFiles.prepend(path);
        updateRecentFileActions();
    }
    setWindowFilePath(path);
    setFileActionsEnabled(fileOpen);
}

void KvMainWindowWithDesignFileSupport::setFileActionsEnabled(bool enabled)
{
    // The library action is left out because it also depends on the library's source; new and open
    // work without a file.
    for (QAction *action : { saveAction, saveAsAction, openContainingFolderAction, closeAction })
        action->setEnabled(enabled);
}

void KvMainWindowWithDesignFileSupport::updateRecentFileActions()
{
    // Files that no longer exist leave the list itself, not just the menu, so saveSettings does
    // not store them either.
    recentFiles.erase(std::remove_if(recentFiles.begin(), recentFiles.end(),
                                     [](const QString &path) { return !QFileInfo::exists(path); }),
                      recentFiles.end());
    for (int i = 0; i < maxRecentFiles; ++i) {
        QAction *action = recentFileActions[static_cast<size_t>(i)];
        // Entries past maxRecentFiles stay in the list unseen and move up when earlier files
        // vanish.
        if (i < recentFiles.size()) {
            const QString &path = recentFiles.at(i);
            // The number is filled in first and the path last, so markers inside a path stay
            // untouched. Index 0 gives "&1" and the path, with 1 as the menu key.
            action->setText(tr("&%1 %2").arg(i + 1).arg(path));
            action->setStatusTip(path);
            action->setData(path);
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    recentSeparator->setVisible(!recentFiles.isEmpty());
}

void KvMainWindowWithDesignFileSupport::closeEvent(QCloseEvent *event)
{
    // A cancelled question or a failed save leaves the event unaccepted, and the window stays open
    // with its design.
    event->setAccepted(closeCurrentFile());
}

void KvMainWindowWithDesignFileSupport::init(QApplication *application, const KvCommandLineParser &parser,
                                             bool skipSettings)
{
    // The toolkit's own application object announces the files the desktop asks it to open; a plain
    // QApplication has no such signal.
    if (application && application->metaObject()->indexOfSignal("openFile(QString)") >= 0)
        connect(application, SIGNAL(openFile(QString)), this, SLOT(loadFile(QString)));
    KvMainWindow::init(application, parser, skipSettings);
}

void KvMainWindowWithDesignFileSupport::initFromCommandLine(const KvCommandLineParser &parser)
{
    KvMainWindow::initFromCommandLine(parser);
    const QString designFile = parser.designPath();
    // The design takes the same road as one opened from the menu, library and notice refresh
    // included.
    if (!designFile.isEmpty())
        loadFile(designFile);
}

void KvMainWindowWithDesignFileSupport::readSettings()
{
    KvMainWindow::readSettings();
    QSettings *store = settings();
    store->beginGroup(settingsGroupName());
    // A missing key gives an empty list, as on a first run.
    recentFiles = store->value(recentFilesKey()).toStringList();
    // An open group would prefix later keys on this store, so it ends before other settings are
    // read.
    store->endGroup();
    // The stored list may name files deleted since the last run; this drops them and fills the
    // menu.
    updateRecentFileActions();
    noticeView->readSettings();
}

void KvMainWindowWithDesignFileSupport::saveSettings()
{
    KvMainWindow::saveSettings();
    QSettings *store = settings();
    // Group and key must match those in readSettings, or the list would not come back.
    store->beginGroup(settingsGroupName());
    store->setValue(recentFilesKey(), recentFiles);
    store->endGroup();
    noticeView->saveSettings();
}

} // namespace orvia::config_toolkit

#include "moc_KvMainWindowWithDesignFileSupport.cpp"
