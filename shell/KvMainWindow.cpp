/*
 * Provides an application's main window: standard menus and actions, a status bar built on demand,
 * stored layout, help and the About box. The constructor makes the actions before the menus that
 * hold them. init() then restores the settings if wanted and queues the start-up step for the
 * event loop. Showing the window builds the status bar and may place the window again, and the
 * application's quit signal leads to the settings being saved.
 */
#include "shell/KvMainWindow.h"

#include "resources/KvResources.h"
#include "shell/KvUserMessages.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

namespace orvia::config_toolkit {

namespace {

// This name and the two below are the keys under which values are stored; after a rename, existing
// settings would no longer be found.
const QString &geometryKey()
{
    static const QString key = QStringLiteral("geometry");
    return key;
}

const QString &windowStateKey()
{
    static const QString key = QStringLiteral("windowState");
    return key;
}

const QString &workingDirKey()
{
    static const QString key = QStringLiteral("workingDir");
    return key;
}

// A local static is filled on the first call, when the application object exists; a global icon
// would ask the theme before that.
const QIcon &exitIcon()
{
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("application-exit"));
    return icon;
}

const QIcon &helpContentsIcon()
{
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("help-contents"));
    return icon;
}

// The window frame recorded by QWidget::saveGeometry (its magic number, format version, then the frame
// rectangle), or nothing when the data is not in that form.
std::optional<QRect> storedFrameGeometry(const QByteArray &geometry)
{
    QDataStream stream(geometry);
    // Has to match the stream version that saveGeometry() writes with, or the fields could be read
    // differently.
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magicNumber = 0;
    quint16 majorVersion = 0;
    quint16 minorVersion = 0;
    QRect frame;
    stream >> magicNumber >> majorVersion >> minorVersion >> frame;
    // Empty or cut-off data leaves the stream in an error state, and foreign data fails the number
    // check. The two version fields are read only to reach the rectangle behind them.
    if (stream.status() != QDataStream::Ok || magicNumber != 0x1D9D0CB)
        return std::nullopt;
    return frame;
}

// Whether any part of the rectangle lies on a connected screen. It must be asked before the geometry is
// restored: restoring moves a window onto a screen by itself, which would hide a monitor that has gone.
bool liesOnAConnectedScreen(const QRect &rectangle)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // With one 1920x1080 screen at the origin, a frame starting at x = 1920 is rejected because
    // the screen's last column is 1919; a frame starting at 1900 overlaps by 20 columns and is
    // accepted.
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen *screen) { return screen->geometry().intersects(rectangle); });
}

QString translate(const char *text)
{
    // The context must equal the full class name, because the texts marked with QT_TR_NOOP in the
    // member functions below are filed under it.
    return QCoreApplication::translate("orvia::config_toolkit::KvMainWindow", text);
}

// An action with its text, shortcut (parsed in portable form) and status tip, all translated.
QAction *makeTranslatedAction(QObject *parent, const char *text, const QIcon &icon, const char *shortcut,
                              const char *statusTip)
{
    auto *action = new QAction(icon, translate(text), parent);
    // A null shortcut leaves the action without one, as for "Save As".
    if (shortcut)
        action->setShortcut(QKeySequence(translate(shortcut), QKeySequence::PortableText));
    action->setStatusTip(translate(statusTip));
    return action;
}

QAction *withEnabled(QAction *action, bool enabled)
{
    action->setEnabled(enabled);
    return action;
}

} // namespace

KvMainWindow::KvMainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags())
{
    createActions();
    createMenus();
}

KvMainWindow::~KvMainWindow() = default;

void KvMainWindow::createActions()
{
    exitAction = new QAction(exitIcon(), tr("E&xit"), this);
    exitAction->setShortcut(QKeySequence(tr("Alt+F4"), QKeySequence::PortableText));
    exitAction->setStatusTip(tr("Exit the application."));
    // Exit closes the window instead of quitting directly, so a close event handler can still
    // refuse.
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    viewHelpAction = new QAction(helpContentsIcon(), tr("&View Help"), this);
    viewHelpAction->setShortcut(QKeySequence(tr("F1"), QKeySequence::PortableText));
    viewHelpAction->setStatusTip(tr("Show the help documentation."));
    connect(viewHelpAction, &QAction::triggered, this, &KvMainWindow::viewHelp);

    const QString displayName = QGuiApplication::applicationDisplayName();
    // The window icon is read once, as the fallback for a theme without "help-about". It and the
    // display name should be set on the application before the window is constructed.
    aboutAction = new QAction(QIcon::fromTheme(QStringLiteral("help-about"), windowIcon()),
                              tr("&About %1").arg(displayName), this);
    aboutAction->setStatusTip(tr("Show the %1 About box.").arg(displayName));
    connect(aboutAction, &QAction::triggered, this, &KvMainWindow::about);
}

void KvMainWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    // Kept as an anchor: later file actions go in front of it and so stay above Exit.
    fileMenuSeparator = fileMenu->addSeparator();
    fileMenu->addAction(exitAction);

    // The anchor for insertMenu(), which places further menus between File and Help.
    menuBarSeparator = menuBar()->addSeparator();

    helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(viewHelpAction);
    helpMenuSeparator = helpMenu->addSeparator();
    helpMenu->addAction(aboutAction);
}

void KvMainWindow::createStatusBar()
{
    m_statusBarCreated = true;
    // Calls the base class directly, since this class's statusBar() is the function that leads
    // here.
    QStatusBar *bar = QMainWindow::statusBar();
    bar->addWidget(new QLabel(tr("Ready"), this), 0);
    if (!m_pendingStatusMessage.isEmpty())
        bar->showMessage(m_pendingStatusMessage);
    m_pendingStatusMessage.clear();
}

// Builds the bar on first use. QMainWindow::statusBar() is not virtual, so a call through a
// QMainWindow pointer bypasses this and gets a bar without the "Ready" label or the waiting
// message.
QStatusBar *KvMainWindow::statusBar() const
{
    if (!m_statusBarCreated)
        const_cast<KvMainWindow *>(this)->createStatusBar();
    return QMainWindow::statusBar();
}

void KvMainWindow::setVisible(bool visible)
{
    if (visible) {
        statusBar();
        // The status bar, built just now, adds to the size the layout needs: a window still where the first-run
        // rule put it is placed again by the size it takes now.
        if (std::exchange(m_firstRunGeometry, std::nullopt) == geometry())
            placeOnScreen();
    }
    QMainWindow::setVisible(visible);
}

// Does not build the bar. Before it exists only the latest text is kept, so of two early messages
// the second one appears.
void KvMainWindow::showStatusBarMessage(const QString &text)
{
    if (m_statusBarCreated)
        statusBar()->showMessage(text);
    else
        m_pendingStatusMessage = text;
}

void KvMainWindow::insertFileMenuAction(QAction *action)
{
    // Inserting before a fixed separator keeps the order of the calls: New, then Open, gives New,
    // Open, separator, Exit.
    fileMenu->insertAction(fileMenuSeparator, action);
}

QAction *KvMainWindow::insertFileMenuSeparator()
{
    return fileMenu->insertSeparator(fileMenuSeparator);
}

void KvMainWindow::insertHelpMenuAction(QAction *action)
{
    helpMenu->insertAction(helpMenuSeparator, action);
}

QMenu *KvMainWindow::insertMenu(const QString &title)
{
    auto *menu = new QMenu(title, this);
    menuBar()->insertMenu(menuBarSeparator, menu);
    return menu;
}

void KvMainWindow::init(QApplication *application, const KvCommandLineParser &parser, bool skipSettings)
{
    connect(application, &QCoreApplication::aboutToQuit, this, &KvMainWindow::aboutToQuit);
    // Skipping affects only the reading; the quit handler is connected either way.
    if (!skipSettings)
        readSettings();
    // The parser is captured by reference and used after init() has returned, so it must live
    // until the event loop has run this step. With the window as context, the step is dropped if
    // the window is destroyed first.
    QTimer::singleShot(0, this, [this, &parser] { runStartUpStep(parser); });
}

void KvMainWindow::runStartUpStep(const KvCommandLineParser &parser)
{
    // Lets the window paint before initialisation starts. User input stays queued, so no click can
    // trigger an action halfway through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    statusBar()->showMessage(tr("Initializing application..."));
    initFromCommandLine(parser);
    // Removing the temporary message brings the "Ready" label back into view.
    statusBar()->clearMessage();
}

void KvMainWindow::initFromCommandLine(const KvCommandLineParser &) { }

// The store is created on the first call from the names set at that moment, so the organisation
// and display name must be set earlier. All callers share this one object and must not delete it.
QSettings *KvMainWindow::settings()
{
    static QSettings store(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                           QGuiApplication::applicationDisplayName());
    return &store;
}

// Uses the same names but an INI file on every platform, also where the native store is the
// Windows registry.
QSettings *KvMainWindow::iniSettings()
{
    static QSettings store(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                           QGuiApplication::applicationDisplayName());
    return &store;
}

void KvMainWindow::readSettings()
{
    QSettings *store = settings();
    // The store is shared, so the group has to be closed before returning; otherwise later keys
    // would end up beneath it.
    store->beginGroup(settingsGroup());

    const QByteArray savedGeometry = store->value(geometryKey()).toByteArray();
    bool placed = false;
    const std::optional<QRect> savedFrame = storedFrameGeometry(savedGeometry);
    // The order matters: restoreGeometry() moves the window, so it runs only after the saved frame
    // has passed the screen check. Missing data gives no frame and leads to the default placement.
    if (savedFrame && liesOnAConnectedScreen(*savedFrame) && restoreGeometry(savedGeometry))
        placed = screen() && geometry().intersects(screen()->geometry());
    if (!placed) {
        placeOnScreen();
        // Only a window not yet shown remembers this placement, for setVisible() to correct once
        // the status bar exists.
        if (!isVisible())
            m_firstRunGeometry = geometry();
    }

    // The first run records the layout the window had before anything was restored.
    if (!store->contains(windowStateKey()))
        store->setValue(windowStateKey(), saveState(0));
    // The 0 is a layout version and must equal the one given to saveState(); restoreState()
    // rejects data saved under another number and leaves the layout alone.
    restoreState(store->value(windowStateKey()).toByteArray(), 0);

    // Falls back to the documents folder when no directory was stored or the stored one can no
    // longer be entered. The current directory applies to the whole process.
    if (!store->contains(workingDirKey()) || !QDir::setCurrent(store->value(workingDirKey()).toString()))
        QDir::setCurrent(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    store->endGroup();
}

// Half the available width and height, centred by the sizes alone (the available area's origin is not added). Where
// the layout needs more than half, the window takes the size the layout needs, and is centred by that size, so that
// on a small screen it is not pushed off the screen when it is shown; its top left corner stays on the screen.
void KvMainWindow::placeOnScreen()
{
    if (!screen())
        return;
    const QRect available = screen()->availableGeometry();
    resize(QLayout::closestAcceptableSize(this, QSize(available.width() / 2, available.height() / 2)));
    // Runs after the resize because it uses the new size. With 1920x1040 available, a 960x520
    // window goes to (480, 260). If the layout forces a width of 2000, the result of -40 is raised
    // to 0.
    move(std::max(0, (available.width() - width()) / 2), std::max(0, (available.height() - height()) / 2));
}

void KvMainWindow::saveSettings()
{
    QSettings *store = settings();
    store->beginGroup(settingsGroup());
    store->setValue(geometryKey(), saveGeometry());
    store->setValue(windowStateKey(), saveState(0));
    store->setValue(workingDirKey(), QDir::currentPath());
    store->endGroup();
}

void KvMainWindow::aboutToQuit()
{
    saveSettings();
    // Set after saving, as a dynamic property that code elsewhere can query on the application
    // object.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->setProperty("isClosing", true);
}

KvResultOrError<QString> KvMainWindow::helpFilePath()
{
    QDir docs(QCoreApplication::applicationDirPath());
    const QString programDirectory = docs.absolutePath();
    if (!docs.cd(QStringLiteral("docs")))
        return KvError::failure(tr("Cannot find 'docs' folder in: %1"), programDirectory);
    // A program named "tool" in /opt/tool is expected to have its help at /opt/tool/docs/tool.pdf.
    const QFileInfo helpFile(docs, QCoreApplication::applicationName() + QStringLiteral(".pdf"));
    if (!helpFile.exists())
        return KvError::failure(tr("Cannot find help file: %1"), helpFile.absoluteFilePath());
    return helpFile.absoluteFilePath();
}

void KvMainWindow::viewHelp()
{
    const KvResultOrError<QString> path = helpFilePath();
    if (path.isFailure()) {
        KvUserMessages::critical(this, QGuiApplication::applicationDisplayName(), path.message());
        return;
    }
    // Converting with fromLocalFile() keeps characters such as "#" part of the path instead of
    // starting a URL fragment.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path.value()));
}

void KvMainWindow::about()
{
    showAboutBox(this, logLocation);
}

QString KvMainWindow::aboutBoxText(const QString &logLocation)
{
    // All four values are filled in by one arg() call, so a percent sign followed by a digit
    // inside a value is not taken for a placeholder. %4 appears twice and supplies both the link
    // and its text.
    QString body = tr("<h2>%1 %2</h2>"
                      "<p>Copyright &copy; %3. All rights reserved.</p>"
                      "<p><a href=\"https://%4\">%4</a></p>")
                       .arg(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationVersion(),
                            QCoreApplication::organizationName(), QCoreApplication::organizationDomain());
    if (!logLocation.isEmpty())
        body += tr("<p>Log(s): <a href=\"file:///%1\">%1</a>").arg(logLocation);
    return body;
}

void KvMainWindow::showAboutBox(QWidget *parent, const QString &logLocation)
{
    const QString title = tr("About %1").arg(QGuiApplication::applicationDisplayName());
    const QString body = aboutBoxText(logLocation);
    // Nobody could close the box on the headless road; the text goes where every other message goes there.
    if (KvUserMessages::isHeadless())
        KvUserMessages::information(parent, title, body);
    else
        QMessageBox::about(parent, title, body);
}

const QString &KvMainWindow::settingsGroup()
{
    static const QString group = QStringLiteral("KvMainWindow");
    return group;
}

const QIcon &KvMainWindow::newIcon()
{
    static const QIcon icon = toolkitThemeIcon("document-new", ":/images/new");
    return icon;
}

const QIcon &KvMainWindow::openIcon()
{
    static const QIcon icon = toolkitThemeIcon("document-open", ":/images/open");
    return icon;
}

const QIcon &KvMainWindow::saveIcon()
{
    static const QIcon icon = toolkitThemeIcon("document-save", ":/images/save");
    return icon;
}

// There is no bundled fallback, so under a theme without this icon the action shows its text
// alone.
const QIcon &KvMainWindow::saveAsIcon()
{
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("document-save-as"));
    return icon;
}

// Like the factories below, this connects nothing: the caller attaches its own slot to
// triggered(). The parent owns the action; with a null parent the caller has to delete it.
QAction *KvMainWindow::newDesignAction(QObject *parent)
{
    return makeTranslatedAction(parent, QT_TR_NOOP("&New..."), newIcon(), QT_TR_NOOP("Ctrl+N"),
                                QT_TR_NOOP("Create a new design file."));
}

QAction *KvMainWindow::openDesignAction(QObject *parent)
{
    return makeTranslatedAction(parent, QT_TR_NOOP("&Open..."), openIcon(), QT_TR_NOOP("Ctrl+O"),
                                QT_TR_NOOP("Open an existing design file."));
}

// Passing false creates the action greyed out, with its shortcut inactive too, until the caller
// enables it.
QAction *KvMainWindow::closeDesignAction(bool enabled, QObject *parent)
{
    return withEnabled(makeTranslatedAction(parent, QT_TR_NOOP("&Close"), QIcon(), QT_TR_NOOP("Ctrl+W"),
                                            QT_TR_NOOP("Close the open design file.")),
                       enabled);
}

QAction *KvMainWindow::saveDesignAction(bool enabled, QObject *parent)
{
    return withEnabled(
        makeTranslatedAction(parent, QT_TR_NOOP("&Save"), saveIcon(), QT_TR_NOOP("Ctrl+S"), QT_TR_NOOP("Save file.")),
        enabled);
}

QAction *KvMainWindow::saveDesignAsAction(bool enabled, QObject *parent)
{
    return withEnabled(makeTranslatedAction(parent, QT_TR_NOOP("Save &As..."), saveAsIcon(), nullptr,
                                            QT_TR_NOOP("Save file to a new location.")),
                       enabled);
}

QAction *KvMainWindow::openContainingFolderAction(bool enabled, QObject *parent)
{
    return withEnabled(makeTranslatedAction(parent, QT_TR_NOOP("Open Containing &Folder"), QIcon(), nullptr,
                                            QT_TR_NOOP("Opens the containing folder of the current file.")),
                       enabled);
}

} // namespace orvia::config_toolkit

#include "moc_KvMainWindow.cpp"
