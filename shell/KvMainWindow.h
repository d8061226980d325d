#pragma once

#include "base/KvError.h"
#include "base/KvResultOrError.h"

#include <QMainWindow>
#include <QRect>
#include <QString>

#include <optional>

class QAction;
class QApplication;
class QMenu;
class QSettings;
class QStatusBar;

namespace orvia::config_toolkit {

class KvCommandLineParser;

// The toolkit's generic main window: File and Help menus with Exit, View Help and About, a status bar, the About
// box, the help lookup, the persistent window settings and the start-up hooks through which the entry point hands
// over the parsed command line. Derived windows add their menus and actions through the insertion operations, so
// that Exit and the Help entries stay last.
class KvMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit KvMainWindow(QWidget *parent = nullptr);
    ~KvMainWindow() override;

    // Called once by the entry point: quit hook, settings, then the start-up step once the event loop runs.
    virtual void init(QApplication *application, const KvCommandLineParser &parser, bool skipSettings = false);
    virtual void initFromCommandLine(const KvCommandLineParser &parser);
    virtual void saveSettings();
    virtual void readSettings();
    // The process-wide settings store (native format, user scope).
    virtual QSettings *settings();
    // A process-wide store keyed the same way, in INI format.
    static QSettings *iniSettings();

    void insertFileMenuAction(QAction *action);
    QAction *insertFileMenuSeparator();
    void insertHelpMenuAction(QAction *action);
    QMenu *insertMenu(const QString &title);
    // The status bar with its "Ready" label. It is built when the window is first shown or when code first asks
    // for it: laying out its label measures fonts, wasted on a run that never shows the window. Hides
    // QMainWindow::statusBar, which would build a bare one.
    QStatusBar *statusBar() const;
    void setVisible(bool visible) override;

    static void showAboutBox(QWidget *parent, const QString &logLocation);
    static QString aboutBoxText(const QString &logLocation);
    // The help document "docs/<application name>.pdf" beside the program, or the reason it cannot be found.
    static KvResultOrError<QString> helpFilePath();

    // The standard actions of a window that edits design files.
    static QAction *newDesignAction(QObject *parent);
    static QAction *openDesignAction(QObject *parent);
    static QAction *closeDesignAction(bool enabled, QObject *parent);
    static QAction *saveDesignAction(bool enabled, QObject *parent);
    static QAction *saveDesignAsAction(bool enabled, QObject *parent);
    static QAction *openContainingFolderAction(bool enabled, QObject *parent);

public slots:
    // Stores the settings and marks the application as closing (its dynamic property "isClosing").
    virtual void aboutToQuit();
    void viewHelp();
    void about();

protected:
    // Icons shared by the design-file actions and the configuration actions.
    // The settings group of the window's geometry, state and files, shared by the derived windows.
    static const QString &settingsGroup();
    static const QIcon &newIcon();
    static const QIcon &openIcon();
    static const QIcon &saveIcon();
    static const QIcon &saveAsIcon();
    // Shows the text in the status bar with no timeout; before the bar is built the text is kept and shown once
    // it is, so the bar reads the same whenever it is first looked at.
    void showStatusBarMessage(const QString &text);

    QString logLocation;
    QMenu *fileMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QAction *exitAction = nullptr;
    QAction *viewHelpAction = nullptr;
    QAction *aboutAction = nullptr;
    QAction *menuBarSeparator = nullptr;
    QAction *fileMenuSeparator = nullptr;
    QAction *helpMenuSeparator = nullptr;

private:
    void createActions();
    void createMenus();
    void createStatusBar();

    bool m_statusBarCreated = false;
    // Where the first-run rule placed the window before it was shown.
    std::optional<QRect> m_firstRunGeometry;
    QString m_pendingStatusMessage;
    void runStartUpStep(const KvCommandLineParser &parser);
    void placeOnScreen();
};

} // namespace orvia::config_toolkit
