#pragma once

#include "base/KvError.h"
#include "shell/KvMainWindow.h"
#include "base/KvNotice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QDropEvent;
class QToolBar;

namespace orvia::config_toolkit {

class KvConfigFileManager;
class KvConfigurationBase;
class KvLocation;
class KvNoticeSetView;

// The main window of a tool that edits one configuration file: the configuration actions, a main toolbar, the
// notice list, the recent files, drag and drop, the title with the modified marker, and the start-up road of the
// command line. The reading, writing and generating are done by the tool's configuration-file manager; the window
// decides when, with which file, and what the user is told. A generate run builds no window (KvGenerateRun).
class KvMainWindowExt : public KvMainWindow
{
    Q_OBJECT

public:
    static constexpr int maxRecentFiles = 9;

    explicit KvMainWindowExt(KvConfigurationBase *configuration, QWidget *parent = nullptr);
    ~KvMainWindowExt() override;

    // Called once by the tool right after construction; builds the notice dock and the configuration actions.
    void setConfigFileManager(KvConfigFileManager *manager);

    void init(QApplication *application, const KvCommandLineParser &parser, bool skipSettings = false) override;
    void initFromCommandLine(const KvCommandLineParser &parser) override;
    // Stores the window state, the open file and the recent files.
    void saveSettings() override;
    void readSettings() override;

    virtual bool isModified();
    // Loads and reports a failure; the returned failure then carries no message.
    virtual KvError openConfigFile(const QString &path, bool isImport);
    // Loads without reporting.
    virtual KvError loadConfigFile(const QString &path, bool isImport);
    // A readable regular file with the configuration extension or the obsolete header extension.
    virtual bool canOpenFile(const QString &path);
    virtual void showStatusMessage(const QString &text);
    virtual KvError saveConfigFile();
    // Runs after every successful save of the configuration; false stops the save without a message.
    virtual bool saveDesign();
    virtual void updateModifiedState();
    virtual void updateNotices();
    virtual void updateActions();
    // Asks to save unsaved changes; true when the caller may go on.
    virtual bool maybeSave();
    virtual void collectConfigurationNotices(std::vector<KvNotice> &notices);
    virtual void collectDesignNotices(std::vector<KvNotice> &notices);
    virtual QString formatConfigurationErrors();
    virtual void updateExtraActions();
    virtual QString configFileFilter();
    virtual bool hasRecentFiles();
    virtual bool hasNoticeList();
    virtual bool forbidSavingWithErrors();
    virtual bool reopenLastFile();
    virtual void gotoNoticeOwner(KvLocation *owner);
    virtual bool beforeNewConfig();
    virtual bool beforeOpenConfig();
    virtual bool beforeCloseConfig();
    virtual bool beforeImportConfig();
    virtual bool beforeSaveConfig();
    virtual bool beforeSaveAsConfig();
    virtual bool beforeExportConfig();
    virtual KvError newConfig();
    virtual KvError openConfig();
    virtual KvError closeConfig();
    virtual KvError importConfig();
    virtual KvError saveConfig();
    virtual KvError saveAsConfig();
    virtual KvError exportConfig();

    // Menu building for the tool.
    void addRecentFileActions();
    // Adds the action to the held menu, creating the menu (without a separator) when there is none yet.
    static void appendToMenu(QWidget *parent, QMenu *&menu, QAction *action, bool withSeparator);

    void clearStatusMessage();
    void updateTitle();
    void updateTitleAndActions();
    void addRecentFile(const QString &path);
    void updateRecentFileActions();
    static QString joinedArguments(QChar separator);

    QMenu *createPopupMenu() override;

    static QString openOperationWord(bool isImport);
    static QString openOperationTitle(bool isImport);
    static QString saveOperationWord(bool isExport);
    static QString saveOperationTitle(bool isExport);

public slots:
    // A desktop file-open request: asks the save question of Open first; Cancel keeps the current configuration.
    bool openFileFromDesktop(const QString &path);

    void on_actionResetViewTriggered();
    void on_actionShowAppArgsTriggered();
    void on_actionNewConfigTriggered();
    void on_actionOpenConfigTriggered();
    void on_actionCloseConfigTriggered();
    void on_actionImportConfigTriggered();
    void on_actionSaveConfigTriggered();
    void on_actionSaveAsConfigTriggered();
    void on_actionExportConfigTriggered();
    void openRecentFile();
    virtual void gotoNotice(KvNotice notice);
    virtual void onConfigModifiedChanged();

signals:
    // Emitted while the notices are collected, so that a receiver may change the list before it is shown.
    void onNoticesUpdated(std::vector<KvNotice> &notices);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

    KvError openFileDialog(bool isImport);
    KvError saveFileDialog(bool isExport);
    bool checkErrorsBeforeSave(bool isExport);
    bool confirmOverwriteIfChanged();
    void showFailure(const QString &prefix, const KvError &error);
    void showWarning(const QString &text);

    KvConfigurationBase *configuration = nullptr;
    KvConfigFileManager *configFileManager = nullptr;
    QString lastFileName;
    QAction *newConfigAction = nullptr;
    QAction *openConfigAction = nullptr;
    QAction *closeConfigAction = nullptr;
    QAction *saveConfigAction = nullptr;
    QAction *saveAsConfigAction = nullptr;
    QAction *importConfigAction = nullptr;
    QAction *exportConfigAction = nullptr;
    QAction *toolbarAction = nullptr;
    QAction *noticeListAction = nullptr;
    QAction *resetViewAction = nullptr;
    QAction *showAppArgsAction = nullptr;
    QToolBar *mainToolBar = nullptr;
    KvNoticeSetView *noticeView = nullptr;
    std::array<QAction *, maxRecentFiles> recentFileActions {};
    QAction *recentFilesSeparator = nullptr;
    QStringList recentFiles;
    QByteArray initialWindowState;
    bool openedFromDesktop = false;

private:
    using BeforeHook = bool (KvMainWindowExt::*)();
    using Command = KvError (KvMainWindowExt::*)();

    void createNoticeDock();
    void createConfigActions();
    void createRecentFileActions();
    // The slot of every configuration action: before hook, command, report, refresh.
    void runCommand(BeforeHook before, Command command, const QString &failurePrefix);
    void loadFromCommandLineOption(const KvCommandLineParser &parser);
    void loadFromArguments(const KvCommandLineParser &parser);
    // The path a drag carries when it can be opened; accepts or ignores the event accordingly.
    QString droppableFilePath(QDropEvent *event);
    void openDroppedFile(const QString &path);

    // A configuration named on the command line was refused; the run ends without its remaining steps.
    bool commandLineRefused = false;
};

} // namespace orvia::config_toolkit
