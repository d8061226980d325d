#pragma once

#include "shell/KvMainWindow.h"
#include "base/KvNotice.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QAction;
class QApplication;
class QCloseEvent;
class QDockWidget;
class QMenu;
class QToolBar;

namespace orvia::config_toolkit {

class KvCommandLineParser;
class KvDesignFileManager;
class KvNoticeSetView;

// A ready-made main window for a tool whose document is the design file itself: New, Open, Close, Save, Save As,
// Open Containing Folder and Change Library, five recent files, and the design's notices in a dockable list. The
// title and the actions follow the file manager's open design; every failure message comes from the manager.
class KvMainWindowWithDesignFileSupport : public KvMainWindow
{
    Q_OBJECT

public:
    static constexpr int maxRecentFiles = 5;

    // The file manager is not owned and must outlive the window.
    explicit KvMainWindowWithDesignFileSupport(KvDesignFileManager *fileManager, QWidget *parent = nullptr);
    ~KvMainWindowWithDesignFileSupport() override;

    void init(QApplication *application, const KvCommandLineParser &parser, bool skipSettings = false) override;
    void initFromCommandLine(const KvCommandLineParser &parser) override;
    void saveSettings() override;
    void readSettings() override;

    // The notices to show; this window shows all of them.
    virtual std::vector<KvNotice> filterNotices(const std::vector<KvNotice> &notices);
    // Enables and labels Change Library for the design named fileName (empty: none is open).
    virtual void updateLibraryAction(const QString &fileName);

    static const QString &settingsGroupName();
    static const QString &recentFilesKey();

public slots:
    bool loadFile(QString fileName);
    virtual void gotoNotice(KvNotice notice);
    virtual void contentsModified(const std::vector<KvNotice> &notices, bool isModified);
    virtual void save();
    virtual void saveAs();
    bool closeCurrentFile();
    void openRecentFile();
    void newFile();
    void open();
    void openContainingFolder();
    void backendContentsModified();
    void updateModifiedState();
    void updateFilename(QString fileName);
    void changeDeviceSupportLibrary();

protected:
    void closeEvent(QCloseEvent *event) override;

    KvDesignFileManager *fileManager;
    // Newest first; only the first five are offered in the File menu, all are stored.
    QStringList recentFiles;
    QToolBar *fileToolBar = nullptr;
    QAction *newAction = nullptr;
    QAction *openAction = nullptr;
    QAction *openContainingFolderAction = nullptr;
    QAction *closeAction = nullptr;
    QAction *saveAction = nullptr;
    QAction *saveAsAction = nullptr;
    QAction *recentSeparator = nullptr;
    QAction *changeLibraryAction = nullptr;
    std::array<QAction *, maxRecentFiles> recentFileActions {};
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    KvNoticeSetView *noticeView = nullptr;
    QMenu *viewMenu = nullptr;
    QAction *viewMenuSeparator = nullptr;
    QDockWidget *noticeDock = nullptr;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createNoticeDock();
    void updateRecentFileActions();
    void changeLibraryTo(const QString &libraryFile);
    void setFileActionsEnabled(bool enabled);
    QString currentFileName() const;
};

} // namespace orvia::config_toolkit
