// The tool window with a board's design open, as the program starts it: the routing of a saved pin, the design's
// notices in the notice list, the order of the writes at Save, the modified mark, the quit question and a failed
// open. Every box is answered by a recording handler.
#include "app/KvStartup.h"
#include "base/KvCommandLineParser.h"
#include "base/KvNoticeType.h"
#include "plexa/design/KvDesignManager.h"
#include "plexa/design/KvDesignManagerLink.h"
#include "plexa/generation/KvPlexaGenerators.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/ui/KvBasicTab.h"
#include "plexa/ui/KvMainWindow.h"
#include "plexa/ui/KvPinTab.h"
#include "plexa/ui/KvTableView.h"
#include "plexa/ui/KvWidgetListModel.h"
#include "shell/KvNoticeSetView.h"
#include "tests/common/KvTestSupport.h"
#include "tests/shell/KvMainWindowTestSupport.h"
#include "tests/toolkit/codegen/KvAmuxBusModel.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"
#include "toolkit/designfile/KvDesignOpenAhead.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace orvia;

namespace {

const QString designWindowLibrary = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/devicesupport.xml");
const QString designWindowTools = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/tools");

// The design's own dialogs (the new-design prompt, the device choice) are recorded by title and rejected; its
// message boxes and file dialogs go to the recording message handler.
class KvWindowTestPrompts : public config_toolkit::KvDesignFileUserPrompts
{
public:
    explicit KvWindowTestPrompts(QStringList *dialogs)
        : m_dialogs(dialogs)
    {
    }

protected:
    int runDialog(QDialog &dialog) override
    {
        *m_dialogs << dialog.windowTitle();
        return QDialog::Rejected;
    }

private:
    QStringList *m_dialogs;
};

// The files put in place in a folder and some of its subfolders, in order, as the kernel reports them: a file
// renamed onto its name, or a name made for a new file (a link) that no rename takes away afterwards (a temporary
// name). Put in place twice, a file is listed twice.
class KvWindowPlacedFiles
{
public:
    KvWindowPlacedFiles(const QString &folder, const QStringList &subfolders)
        : m_watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watch(folder, QString());
        for (const QString &subfolder : subfolders)
            watch(QDir(folder).filePath(subfolder), subfolder + QLatin1Char('/'));
    }
    ~KvWindowPlacedFiles() { ::close(m_watch); }
    KvWindowPlacedFiles(const KvWindowPlacedFiles &) = delete;
    KvWindowPlacedFiles &operator=(const KvWindowPlacedFiles &) = delete;

    bool isValid() const { return m_watch >= 0 && !m_folders.contains(-1); }

    // Each file by its path below the folder, in the order the files were put in place since the last call.
    QStringList take()
    {
        std::vector<std::pair<quint32, QString>> events;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t size; (size = ::read(m_watch, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0)
                    events.emplace_back(event->mask, m_folders.value(event->wd) + QFile::decodeName(event->name));
                at += sizeof(inotify_event) + event->len;
            }
        }
        QStringList placed;
        for (std::size_t index = 0; index < events.size(); ++index) {
            const quint32 mask = events[index].first;
            const QString &name = events[index].second;
            const bool movedAwayLater = std::any_of(events.begin() + index + 1, events.end(), [&](const auto &later) {
                return (later.first & IN_MOVED_FROM) && later.second == name;
            });
            if ((mask & IN_MOVED_TO) || ((mask & IN_CREATE) && !movedAwayLater))
                placed << name;
        }
        return placed;
    }

private:
    void watch(const QString &folder, const QString &prefix)
    {
        m_folders.insert(
            inotify_add_watch(m_watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO),
            prefix);
    }

    int m_watch;
    QHash<int, QString> m_folders;
};

class KvDesignWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedKits = qgetenv("KV_SUPPORTED_KITS");
        // The example parts belong to the evaluation kit.
        qputenv("KV_SUPPORTED_KITS", "TVK5-EVK");
        ASSERT_TRUE(m_folder.isValid());
        plexa::KvPlexaGenerators::install();
        m_config = copyExample(QStringLiteral("touch.kvplexa"));
    }
    void TearDown() override
    {
        m_window.reset();
        plexa::tool::KvMainWindow::setDesignLinkFactory({});
        qApp->setProperty("isClosing", QVariant());
        qputenv("KV_SUPPORTED_KITS", m_savedKits);
    }

    QString copyExample(const QString &name, const QString &as = QString())
    {
        const QString path = m_folder.filePath(as.isEmpty() ? name : as);
        test::writeFile(path, test::readFile(QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + name));
        return path;
    }
    void editConfiguration(const std::function<QString(const QString &)> &edit) const
    {
        const QString stored = QString::fromUtf8(test::readFile(m_config));
        const QString edited = edit(stored);
        ASSERT_NE(edited, stored);
        test::writeFile(m_config, edited.toUtf8());
    }
    QString generated(const QString &name) const
    {
        return m_folder.filePath(QStringLiteral("GeneratedSource/") + name);
    }

    // Starts the program's window on the touch configuration and the design, with the given library (none when
    // empty) and the example tools.
    // With openAhead, the design is opened ahead on a second thread, as a generate run opens it.
    plexa::tool::KvMainWindow &startWindow(const QString &design, const QString &library, bool openAhead = false)
    {
        QStringList arguments {
            QStringLiteral("program"), QStringLiteral("--config"), m_config, QStringLiteral("--design"), design,
            QStringLiteral("--tools"), designWindowTools
        };
        if (!library.isEmpty())
            arguments << QStringLiteral("--library") << library;
        config_toolkit::KvCommandLineParser parser(QStringLiteral("test"), false, QDir::current());
        config_toolkit::addPlexaOptions(parser);
        parser.process(arguments, false);
        m_openAhead = openAhead ? plexa::KvDesignManagerLink::openAhead(QDir::current(), parser) : nullptr;
        plexa::tool::KvMainWindow::setDesignLinkFactory(plexa::KvDesignManagerLink::factory(
            QDir::current(), [this] { return new KvWindowTestPrompts(&m_designDialogs); }, m_openAhead.get()));
        m_window = std::make_unique<plexa::tool::KvMainWindow>(&m_configuration);
        m_window->initFromCommandLine(parser);
        return *m_window;
    }
    // Starts the window on the design with the example library, and from then on watches the files put in place in
    // the folder and its GeneratedSource.
    void startWindowWatchingItsFiles(const QString &design)
    {
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("GeneratedSource")));
        m_placed
            = std::make_unique<KvWindowPlacedFiles>(m_folder.path(), QStringList { QStringLiteral("GeneratedSource") });
        ASSERT_TRUE(m_placed->isValid());
        startWindow(design, designWindowLibrary);
        m_placed->take();
    }
    plexa::KvDesignManagerLink *link() const
    {
        return m_window ? dynamic_cast<plexa::KvDesignManagerLink *>(m_window->designLink()) : nullptr;
    }
    QAction *windowAction(const QString &name) const { return m_window->findChild<QAction *>(name); }
    // Starts the window on a copy of the touch board's design with the example library, shown on the display, and
    // switches the shield on in the Zedo settings.
    void startShownWithTheShieldOn()
    {
        startWindow(copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia")),
                    designWindowLibrary);
        ASSERT_TRUE(link());
        ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        auto *shield = m_window->findChild<QGroupBox *>(QStringLiteral("groupBoxShieldEnable"));
        ASSERT_TRUE(shield);
        shield->setChecked(true);
    }
    // What the window shows of the design: its notices and the pins read from its touch block.
    QStringList shownDesign() const
    {
        QStringList shown;
        for (const config_toolkit::KvNotice &notice : link()->designNotices())
            shown << notice.message;
        const plexa::KvPinModel &pins = *m_configuration.pinModel();
        for (int row = 0; row < pins.rowCount(); ++row) {
            for (int column = 0; column < pins.columnCount(); ++column)
                shown << pins.index(row, column).data().toString();
        }
        return shown;
    }

    // The rows of the window's notice list: message and type icon.
    std::vector<std::pair<QString, qint64>> noticeRows() const
    {
        std::vector<std::pair<QString, qint64>> rows;
        auto *view = m_window->findChild<config_toolkit::KvNoticeSetView *>();
        auto *tree = view ? view->findChild<QTreeWidget *>() : nullptr;
        if (!tree)
            return rows;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = tree->topLevelItem(i);
            for (int column = 0; column < tree->columnCount(); ++column) {
                if (!item->text(column).isEmpty()) {
                    rows.emplace_back(item->text(column), item->icon(0).cacheKey());
                    break;
                }
            }
        }
        return rows;
    }

    // The messages of the notice list's rows that hold the text, each shown as a warning.
    QStringList warningRows(const QString &holding) const
    {
        QStringList warned;
        const qint64 warning = config_toolkit::KvNoticeType::fromSeverity(1).icon.cacheKey();
        for (const auto &[message, icon] : noticeRows()) {
            if (message.contains(holding)) {
                warned << message;
                EXPECT_EQ(icon, warning) << message.toStdString();
            }
        }
        return warned;
    }

    // The pad switch locked on the route from the pin to the touch block's sensing input, whichever arm holds the
    // pin; "none" when the route locks none.
    std::string lockedPadSwitchOf(const std::string &pin) const
    {
        plexa::KvDesignManager &manager = *link()->manager();
        for (const config::ipc::KvRoute &route : manager.deviceModifier(manager.deviceId())->routes().routes) {
            if (route.id != pin + ";zedo[0].zedo[0].sense[1]")
                continue;
            for (const std::string &lockedSwitch : route.locked.switches) {
                if (lockedSwitch.find("_pad_") != std::string::npos)
                    return lockedSwitch;
            }
        }
        return "none";
    }

    // A design parameter changed as the user changes it, so that the design itself is modified.
    // (one the pin rows do not write).
    void changeTheClockInTheDesign()
    {
        plexa::KvDesignManager &manager = *link()->manager();
        const QString location = QStringLiteral("zedo[0].zedo[0]");
        manager.deviceModifier(manager.deviceId())
            ->setParameter({}, location, location, QStringLiteral("periClkFreq"), QStringLiteral("periClkFreq"),
                           QStringLiteral("12000000"));
    }
    std::string designParam(const std::string &id)
    {
        plexa::KvDesignManager &manager = *link()->manager();
        for (const auto &param :
             manager.deviceModifier(manager.deviceId())->parameters(QStringLiteral("zedo[0].zedo[0]"))) {
            if (param.id == id)
                return param.value;
        }
        return "<absent>";
    }

    test::KvRecordingMessages m_messages;
    QStringList m_designDialogs;
    test::KvCurrentDirectoryGuard m_directory;
    QTemporaryDir m_folder;
    QString m_config;
    plexa::KvConfiguration m_configuration { 2, 0 };
    // Declared before the window, which holds it, so that it goes after the window.
    std::unique_ptr<config_toolkit::KvDesignOpenAhead> m_openAhead;
    std::unique_ptr<plexa::tool::KvMainWindow> m_window;
    std::unique_ptr<KvWindowPlacedFiles> m_placed;
    QByteArray m_savedKits;
};

} // namespace

TEST_F(KvDesignWindowTest, SavedPinIsRoutedInTheGeneratedSource)
{
    // The pad's switch onto the analog bus adds the pad's bit (pads numbered eight pins per port) to the bus
    // control, beside the bits of the design's other routed arms.
    const struct
    {
        const char *name;
        QString pin;
        const char *pad;
    } cases[] = {
        { "port 1 pin 2", QStringLiteral("ioss[0].port[1].pin[2]"), "(1u << 10)" },
        { "port 2 pin 3", QStringLiteral("ioss[0].port[2].pin[3]"), "(1u << 19)" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
        QFile::remove(generated(QStringLiteral("kvcfg_routing.c")));
        startWindow(design, designWindowLibrary);
        ASSERT_TRUE(link());
        ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();
        plexa::KvPinModel &pins = *m_configuration.pinModel();
        ASSERT_GE(pins.rowCount(), 2);
        ASSERT_TRUE(pins.setData(pins.index(1, 1), c.pin, Qt::EditRole));
        windowAction(QStringLiteral("SaveConfig"))->trigger();
        EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(QLatin1Char('\n')).toStdString();

        EXPECT_TRUE(test::readFile(design).contains(QStringLiteral("<Port name=\"%1\"/>").arg(c.pin).toUtf8()));
        const QByteArray routing = test::readFile(generated(QStringLiteral("kvcfg_routing.c")));
        const QRegularExpressionMatch control
            = QRegularExpression(QStringLiteral("HSIOM_AMUXA_CTL = ([^;]*);")).match(QString::fromUtf8(routing));
        ASSERT_TRUE(control.hasMatch()) << routing.toStdString();
        QStringList pads = control.captured(1).split(QLatin1Char('|'));
        for (QString &pad : pads)
            pad = pad.trimmed();
        EXPECT_TRUE(pads.contains(QLatin1String(c.pad))) << routing.toStdString();
        m_window.reset();
    }
}

// The design opened ahead from the command line is the one the window opens: taken, not opened again, and shown
// with the same notices.
TEST_F(KvDesignWindowTest, DesignOpenedAheadIsTheDesignTheWindowShows)
{
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    startWindow(design, designWindowLibrary);
    ASSERT_TRUE(link());
    const QStringList expected = shownDesign();
    EXPECT_GT(expected.size(), 1);
    m_window.reset();

    startWindow(design, designWindowLibrary, true);
    ASSERT_TRUE(m_openAhead);
    EXPECT_FALSE(m_openAhead->isPending());
    ASSERT_TRUE(link());
    EXPECT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();
    EXPECT_EQ(shownDesign(), expected);
    EXPECT_TRUE(m_designDialogs.isEmpty());
}

// Only a design file the command line names is opened ahead, and a relative name is taken against the folder the
// program started in.
TEST_F(KvDesignWindowTest, OnlyTheCommandLinesDesignFileIsOpenedAhead)
{
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    const QDir base = QFileInfo(design).absoluteDir();
    const struct
    {
        const char *name;
        QStringList arguments;
        QString path;
    } cases[] = {
        { "no design", {}, QString() },
        { "a folder", { QStringLiteral("--design"), base.absolutePath() }, QString() },
        { "a missing file", { QStringLiteral("--design"), base.filePath(QStringLiteral("none.orvia")) }, QString() },
        { "a relative name", { QStringLiteral("--design"), QStringLiteral("touch.orvia") }, design },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        config_toolkit::KvCommandLineParser parser(QStringLiteral("test"), false, QDir::current());
        config_toolkit::addPlexaOptions(parser);
        parser.process(QStringList { QStringLiteral("program"), QStringLiteral("--generate"),
                                     QStringLiteral("--library"), designWindowLibrary, QStringLiteral("--tools"),
                                     designWindowTools }
                           + c.arguments,
                       false);
        const auto ahead = plexa::KvDesignManagerLink::openAhead(base, parser);
        EXPECT_EQ(ahead ? ahead->request().path : QString(), c.path);
    }
}

TEST_F(KvDesignWindowTest, SaveWritesTheDesignAfterThePlexaSourcesAndAPinEditIsUnsavedWork)
{
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    startWindow(design, designWindowLibrary);
    ASSERT_TRUE(link());
    ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();
    EXPECT_FALSE(m_window->isWindowModified());
    EXPECT_FALSE(m_window->isModified());

    // The pin lives only in the design, which gets it at the next save: the window marks the edit at once.
    plexa::KvPinModel &pins = *m_configuration.pinModel();
    ASSERT_TRUE(pins.setData(pins.index(1, 1), QStringLiteral("ioss[0].port[2].pin[3]"), Qt::EditRole));
    EXPECT_TRUE(m_window->isWindowModified());
    EXPECT_TRUE(m_window->isModified());

    // The design's first change is made when the Plexa sources are already written.
    std::vector<bool> sourcesAtDesignChange;
    QObject::connect(link()->manager(), &config_toolkit::KvFileManager::fileModified, [&] {
        sourcesAtDesignChange.push_back(QFile::exists(generated(QStringLiteral("kvcfg_plexa.c"))));
    });
    windowAction(QStringLiteral("SaveConfig"))->trigger();
    ASSERT_FALSE(sourcesAtDesignChange.empty());
    EXPECT_TRUE(sourcesAtDesignChange.front());
    EXPECT_TRUE(test::readFile(design).contains("<Port name=\"ioss[0].port[2].pin[3]\"/>"));
    EXPECT_FALSE(m_window->isWindowModified());
    EXPECT_FALSE(m_window->isModified());
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(QLatin1Char('\n')).toStdString();

    // Quitting with an unsaved pin asks; Cancel keeps the window, No quits with one question and leaves the design.
    const QString question = QStringLiteral("The configuration has been modified.\nDo you want to save your changes?");
    ASSERT_TRUE(pins.setData(pins.index(1, 1), QStringLiteral("ioss[0].port[2].pin[4]"), Qt::EditRole));
    const QByteArray saved = test::readFile(design);
    m_messages.answers = { QMessageBox::Cancel };
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(m_messages.texts(), QStringList { question });
    m_messages.answers = { QMessageBox::No };
    EXPECT_TRUE(m_window->close());
    m_window->aboutToQuit();
    EXPECT_EQ(m_messages.texts(), QStringList({ question, question }));
    EXPECT_EQ(test::readFile(design), saved);
}

TEST_F(KvDesignWindowTest, FailedOpenIsShownOnceAndThePinsTabKeepsItsNotice)
{
    const struct
    {
        const char *name;
        QString example;
        QString library;
        std::size_t libraryDialogs;
    } cases[] = {
        { "not a design file", QStringLiteral("touch.kvplexa"), designWindowLibrary, 0 },
        { "missing library given", QStringLiteral("touch.orvia"),
          QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/absent.xml"), 0 },
        // The copy's relative hint names a library that is not there: the user is offered another one (and
        // cancels).
        { "missing library hinted", QStringLiteral("touch.orvia"), QString(), 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.messages.clear();
        m_messages.dialogs.clear();
        const QString design = copyExample(c.example, QStringLiteral("board.orvia"));
        startWindow(design, c.library);
        ASSERT_TRUE(link());
        EXPECT_TRUE(link()->fileName().isEmpty());
        const QString shown = QStringLiteral("Error loading file.\n%1\n\n").arg(design);
        EXPECT_EQ(m_messages.texts().filter(QStringLiteral("Error loading file.")).size(), 1)
            << m_messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_messages.texts().filter(shown).size(), 1) << shown.toStdString();
        EXPECT_EQ(m_messages.dialogs.size(), c.libraryDialogs);
        auto *tab = m_window->findChild<plexa::tool::KvPinTab *>();
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->currentPage(), 0);
        m_window.reset();
    }
}

TEST_F(KvDesignWindowTest, RootCauseErrorShowsAsTaskAfterOpenAndAsErrorAfterAGeneratingSave)
{
    // The example's nets reach blocks that are not enabled.
    const QString design = copyExample(QStringLiteral("touch.orvia"));
    const QString finding = QStringLiteral("Block 'GPIO port' must be enabled for 'ioss[0].port[2].pin[1]' to be "
                                           "connected as part of a net.");
    startWindow(design, designWindowLibrary);
    ASSERT_TRUE(link());
    const auto iconOf = [this, &finding] {
        for (const auto &[message, icon] : noticeRows()) {
            if (message == finding)
                return icon;
        }
        return qint64(-1);
    };
    EXPECT_EQ(iconOf(), config_toolkit::taskNoticeStyle().icon.cacheKey());

    const QIcon error = config_toolkit::KvNoticeType::fromSeverity(0).icon;
    ASSERT_NE(error.cacheKey(), config_toolkit::taskNoticeStyle().icon.cacheKey());
    windowAction(QStringLiteral("SaveConfig"))->trigger();
    EXPECT_EQ(iconOf(), error.cacheKey());
}

// Switching the shield on puts the shield row behind the Cmod row, so every later row goes to the next arm of the
// touch block's mux at Save: each row keeps its pin, and the route locked for that pin goes with it to the new arm,
// so nothing is dropped. A row whose pin is then taken away leaves its arm, and the notice list warns of the route
// that went with it, by its arm, its old port and its switches.
TEST_F(KvDesignWindowTest, ShieldSwitchedOnKeepsEveryRowsPinAndLocksAndWarnsOfALockItDrops)
{
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    startWindow(design, designWindowLibrary);
    ASSERT_TRUE(link());
    ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();
    ASSERT_EQ(test::readFile(design).count("<LockedRoute "), 8);
    const auto droppedNotices = [this] { return warningRows(QStringLiteral("was dropped")); };

    auto *shield = m_window->findChild<QGroupBox *>(QStringLiteral("groupBoxShieldEnable"));
    ASSERT_TRUE(shield);
    shield->setChecked(true);
    windowAction(QStringLiteral("SaveConfig"))->trigger();

    EXPECT_EQ(droppedNotices(), QStringList());
    const plexa::KvPinModel &pins = *m_configuration.pinModel();
    ASSERT_EQ(pins.rowCount(), 9);
    EXPECT_EQ(pins.row(1).name(), QStringLiteral("Shield0"));
    EXPECT_FALSE(pins.row(1).location().isValid());
    EXPECT_EQ(pins.row(2).name(), QStringLiteral("Button0_Sns0"));
    EXPECT_EQ(pins.row(2).location().location(), QStringLiteral("ioss[0].port[1].pin[2]"));
    // Every arm keeps the lock of its own pin: the pad switches 8, 10 and 16 to 21, one on each arm.
    const QByteArray saved = test::readFile(design);
    EXPECT_EQ(saved.count("<LockedRoute "), 8);
    const QRegularExpression arm(QStringLiteral("<Port name=\"ioss\\[0\\]\\.port\\[(\\d)\\]\\.pin\\[(\\d)\\]\"/>"
                                                "\\s*<LockedRoute[^>]*>(.*?)</LockedRoute>"),
                                 QRegularExpression::DotMatchesEverythingOption);
    int arms = 0;
    for (auto match = arm.globalMatch(QString::fromUtf8(saved)); match.hasNext(); ++arms) {
        const auto found = match.next();
        const int pad = found.captured(1).toInt() * 8 + found.captured(2).toInt();
        EXPECT_TRUE(found.captured(3).contains(QStringLiteral("ioss0_pad_amuxa_%1\"").arg(pad))) << pad;
    }
    EXPECT_EQ(arms, 8);

    // Button0 without a pin: its arm goes, and with it the route locked for its pin.
    plexa::KvPinModel &table = *m_configuration.pinModel();
    ASSERT_TRUE(table.setData(table.index(2, 1), QString(), Qt::EditRole));
    windowAction(QStringLiteral("SaveConfig"))->trigger();
    EXPECT_EQ(droppedNotices(),
              QStringList { QStringLiteral("The locked route 'ioss0_pad_amuxa_10, zedo_sense_a0' of the row "
                                           "'Button0_Sns0' on ioss[0].port[1].pin[2] (the mux 'sense' to "
                                           "zedo[0].zedo[0].sense[1]) was dropped because the row no longer has that "
                                           "pin: the route is not used, and a save does not keep it.") });
    EXPECT_EQ(test::readFile(design).count("<LockedRoute "), 7);
}

// A row put on the pin of another row in the Pins tab, while both electrodes keep a pin of their own: at Save the
// Notice List warns of the two rows on one pin, by both rows' names and the pin, and the warning goes once either
// row is on a pin of its own again.
TEST_F(KvDesignWindowTest, TwoRowsOnOnePinAreAWarningOfTheNoticeListUntilEitherMoves)
{
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    startWindow(design, designWindowLibrary);
    ASSERT_TRUE(link());
    ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();
    const auto sharedPinNotices = [this] { return warningRows(QStringLiteral("both on the pin")); };
    ASSERT_EQ(sharedPinNotices(), QStringList());

    plexa::KvPinModel &pins = *m_configuration.pinModel();
    ASSERT_EQ(pins.row(1).name(), QStringLiteral("Button0_Sns0"));
    ASSERT_EQ(pins.row(2).name(), QStringLiteral("LinearSlider0_Sns0"));
    const QString sliderPin = pins.row(2).location().location();
    ASSERT_EQ(sliderPin, QStringLiteral("ioss[0].port[2].pin[0]"));
    ASSERT_TRUE(pins.setData(pins.index(1, 1), sliderPin, Qt::EditRole));
    windowAction(QStringLiteral("SaveConfig"))->trigger();
    EXPECT_EQ(sharedPinNotices(),
              QStringList { QStringLiteral("The rows 'Button0_Sns0' and 'LinearSlider0_Sns0' are both on the pin "
                                           "ioss[0].port[2].pin[0]: one electrode is read as two rows, and each row "
                                           "needs a pin of its own.") });

    ASSERT_TRUE(pins.setData(pins.index(2, 1), QStringLiteral("ioss[0].port[1].pin[4]"), Qt::EditRole));
    windowAction(QStringLiteral("SaveConfig"))->trigger();
    EXPECT_EQ(sharedPinNotices(), QStringList());
}

TEST_F(KvDesignWindowTest, QuitAsksToSaveAModifiedDesign)
{
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    startWindow(design, designWindowLibrary);
    ASSERT_TRUE(link());
    plexa::KvDesignManager &manager = *link()->manager();
    const QString location = QStringLiteral("zedo[0].zedo[0]");
    manager.deviceModifier(manager.deviceId())
        ->setParameter({}, location, location, QStringLiteral("SensorName0"), QStringLiteral("SensorName0"),
                       QStringLiteral("renamed"));
    ASSERT_TRUE(manager.isFileModified());
    EXPECT_TRUE(m_window->isModified());
    EXPECT_TRUE(m_window->isWindowModified());

    m_messages.answers = { QMessageBox::Yes };
    m_window->aboutToQuit();
    EXPECT_EQ(m_messages.texts(),
              QStringList { QStringLiteral("The document has been modified.\nDo you want to save your changes?") });
    EXPECT_TRUE(test::readFile(design).contains("<Param id=\"SensorName0\" value=\"renamed\"/>"));
    EXPECT_TRUE(link()->fileName().isEmpty());
}

TEST_F(KvDesignWindowTest, CloseAsksAboutEachModifiedDocumentOnceAndCancelKeepsBoth)
{
    const QString configurationQuestion
        = QStringLiteral("The configuration has been modified.\nDo you want to save your changes?");
    const QString designQuestion = QStringLiteral("The document has been modified.\nDo you want to save your changes?");
    const struct
    {
        const char *name;
        bool configurationChanged;
        std::deque<QMessageBox::StandardButton> answers;
        QStringList questions;
        bool closes;
        bool designSaved;
    } cases[] = {
        { "no then cancel",
          true,
          { QMessageBox::No, QMessageBox::Cancel },
          { configurationQuestion, designQuestion },
          false,
          false },
        { "cancel", true, { QMessageBox::Cancel }, { configurationQuestion }, false, false },
        { "no then no",
          true,
          { QMessageBox::No, QMessageBox::No },
          { configurationQuestion, designQuestion },
          true,
          false },
        { "no then yes",
          true,
          { QMessageBox::No, QMessageBox::Yes },
          { configurationQuestion, designQuestion },
          true,
          true },
        // Saving the configuration writes and saves the design: nothing is left to ask about.
        { "yes", true, { QMessageBox::Yes }, { configurationQuestion }, true, true },
        { "design alone, cancel", false, { QMessageBox::Cancel }, { designQuestion }, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.messages.clear();
        m_config = copyExample(QStringLiteral("touch.kvplexa"));
        const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
        const QByteArray configurationBefore = test::readFile(m_config);
        const QByteArray designBefore = test::readFile(design);
        startWindow(design, designWindowLibrary);
        ASSERT_TRUE(link());
        ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();
        changeTheClockInTheDesign();
        if (c.configurationChanged) {
            m_configuration.widgetSet()->addWidget(plexa::KvEnum::WidgetType::ZEDO_BUTTON, QStringLiteral("Extra"));
            m_configuration.updateLayout();
        }
        ASSERT_TRUE(link()->manager()->isFileModified());
        ASSERT_EQ(m_window->configManager()->isModified(), c.configurationChanged);

        m_messages.answers = c.answers;
        EXPECT_EQ(m_window->close(), c.closes);
        EXPECT_EQ(m_messages.texts(), c.questions);
        if (!c.closes) {
            // Both documents stay open with their changes.
            EXPECT_FALSE(link()->fileName().isEmpty());
            EXPECT_TRUE(link()->manager()->isFileModified());
            EXPECT_EQ(designParam("periClkFreq"), "12000000");
            EXPECT_EQ(m_window->configManager()->isModified(), c.configurationChanged);
        } else {
            // The quit that follows has nothing left to ask.
            m_window->aboutToQuit();
            EXPECT_EQ(m_messages.texts(), c.questions);
        }
        EXPECT_EQ(test::readFile(design).contains("<Param id=\"periClkFreq\" value=\"12000000\"/>"), c.designSaved);
        if (!c.designSaved) {
            EXPECT_EQ(test::readFile(design), designBefore);
        }
        if (c.answers.front() != QMessageBox::Yes) {
            EXPECT_EQ(test::readFile(m_config), configurationBefore);
        }
        m_window.reset();
    }
}

TEST_F(KvDesignWindowTest, RowsBeyondTheTouchBlockLeaveTheDesignAsItWas)
{
    // The full example board has more sensor rows than the touch block takes.
    m_config = m_folder.filePath(QStringLiteral("board.kvplexa"));
    test::writeFile(m_config, test::readFile(QStringLiteral(KV_SOURCE_DIR "/examples/board.kvplexa")));
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    const QByteArray before = test::readFile(design);
    startWindow(design, designWindowLibrary);
    ASSERT_TRUE(link());
    ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();
    ASSERT_GT(m_configuration.pinModel()->rowCount(), 32);
    const std::string sensorCount = designParam("SensorCount");
    const std::string firstName = designParam("SensorName0");

    // The example board has findings of its own; the user saves anyway.
    m_messages.answers = { QMessageBox::Yes };
    ASSERT_TRUE(windowAction(QStringLiteral("SaveConfig"))->isEnabled());
    windowAction(QStringLiteral("SaveConfig"))->trigger();
    const QStringList refusals
        = m_messages.texts().filter(QStringLiteral("the touch block takes at most 32 sensor rows"));
    EXPECT_EQ(refusals.size(), 1) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_messages.texts().filter(QStringLiteral("Error setting parameter")).isEmpty());
    EXPECT_EQ(designParam("SensorCount"), sensorCount);
    EXPECT_EQ(designParam("SensorName0"), firstName);
    EXPECT_FALSE(link()->manager()->isFileModified());
    EXPECT_EQ(test::readFile(design), before);

    // The configuration file holds the rows; the design has no half-written state that a question at the quit
    // could save, even when every question is answered Yes.
    m_messages.messages.clear();
    m_messages.answers = { QMessageBox::Yes, QMessageBox::Yes };
    EXPECT_TRUE(m_window->close());
    m_window->aboutToQuit();
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(test::readFile(design), before);
}

TEST_F(KvDesignWindowTest, MissingDesignIsReportedAndNoneIsCreated)
{
    const QString design = m_folder.filePath(QStringLiteral("absent.orvia"));
    startWindow(design, designWindowLibrary);
    ASSERT_TRUE(link());
    EXPECT_TRUE(m_designDialogs.isEmpty()) << m_designDialogs.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(link()->fileName().isEmpty());
    EXPECT_EQ(link()->openFailure(), QStringLiteral("The design file '%1' does not exist.").arg(design));
    ASSERT_EQ(m_messages.texts().size(), 1) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_messages.texts().front().startsWith(link()->openFailure()));
    EXPECT_FALSE(QFile::exists(design));
}

TEST_F(KvDesignWindowTest, DesignOpenedAfterChoosingItsLibraryIsReadOnce)
{
    // The copy's relative hint names a library that is not there; the user picks the example library.
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    m_messages.fileNames = { designWindowLibrary };
    QSignalSpy read(&m_configuration, &plexa::KvConfiguration::designLoaded);
    startWindow(design, QString());
    ASSERT_TRUE(link());
    ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();
    EXPECT_EQ(m_messages.dialogs.size(), 1u);
    EXPECT_EQ(read.count(), 1);
}

TEST_F(KvDesignWindowTest, FailedGenerationAtSaveTellsWhatFailedAndWhy)
{
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    ASSERT_TRUE(QDir().mkpath(generated(QStringLiteral("kvcfg.h"))));
    startWindow(design, designWindowLibrary);
    ASSERT_TRUE(link());
    ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();

    windowAction(QStringLiteral("SaveConfig"))->trigger();
    ASSERT_EQ(m_messages.messages.size(), 1u) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    const test::KvRecordingMessages::Message &shown = m_messages.messages.front();
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    const QStringList lines = shown.text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.front(),
              QStringLiteral("File successfully saved but there were errors generating the configuration code."));
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Unable to write %1: ").arg(generated(QStringLiteral("kvcfg.h")))))
        << shown.text.toStdString();
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("The design's code generation changed these files in ")))
        << shown.text.toStdString();
    // The save itself counts.
    EXPECT_FALSE(m_window->isModified());
}

namespace {

bool isPlexaSource(const QString &name)
{
    return name == QLatin1String("GeneratedSource/kvcfg_plexa.c")
        || name == QLatin1String("GeneratedSource/kvcfg_plexa.h");
}

// Each file put in place once at most, the timestamp as often as said, and every source of the design after the
// design file itself.
void expectEachFileOnceAndTheSourcesAfterTheDesign(const QStringList &placed, int timestamps)
{
    const std::string all = placed.join(QLatin1Char('\n')).toStdString();
    for (const QString &name : placed)
        EXPECT_EQ(placed.count(name), 1) << name.toStdString() << "\n" << all;
    EXPECT_EQ(placed.count(QStringLiteral("GeneratedSource/kvcfg.timestamp")), timestamps) << all;
    const int design = placed.indexOf(QStringLiteral("touch.orvia"));
    ASSERT_GE(design, 0) << all;
    for (int index = 0; index < placed.size(); ++index) {
        if (placed[index].startsWith(QLatin1String("GeneratedSource/")) && !isPlexaSource(placed[index])) {
            EXPECT_GT(index, design) << placed[index].toStdString() << "\n" << all;
        }
    }
}

} // namespace

// With the rows reordered since the design was saved, Save stores every moved pin and its lock in the design in one
// step: the design file is put in place once, then each of its sources once. Undoing that step gives every arm its
// old pin and the lock made for it.
TEST_F(KvDesignWindowTest, SaveWithRowsMovedWritesEachFileOnceAfterTheDesignAndUndoBringsPinsAndLocksBack)
{
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    editConfiguration(test::proximityMovedFirst);
    startWindowWatchingItsFiles(design);
    ASSERT_TRUE(link() && m_placed);
    ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();

    windowAction(QStringLiteral("SaveConfig"))->trigger();
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(QLatin1Char('\n')).toStdString();
    expectEachFileOnceAndTheSourcesAfterTheDesign(m_placed->take(), 1);

    // The arms as the design stores them: arm i holds the pin and the lock of its pad.
    const char *const storedPins[]
        = { "ioss[0].port[1].pin[0]", "ioss[0].port[1].pin[2]", "ioss[0].port[2].pin[0]", "ioss[0].port[2].pin[1]",
            "ioss[0].port[2].pin[2]", "ioss[0].port[2].pin[3]", "ioss[0].port[2].pin[4]", "ioss[0].port[2].pin[5]" };
    // The pad switch of each of those pins (eight pads a port).
    const int storedPads[] = { 8, 10, 16, 17, 18, 19, 20, 21 };
    EXPECT_EQ(designParam("sense#MUX#1"), storedPins[7]);
    for (int arm = 0; arm < int(std::size(storedPins)); ++arm)
        EXPECT_EQ(lockedPadSwitchOf(storedPins[arm]), "ioss0_pad_amuxa_" + std::to_string(storedPads[arm])) << arm;

    link()->manager()->undoStack()->undo();
    for (int arm = 0; arm < int(std::size(storedPins)); ++arm) {
        SCOPED_TRACE(arm);
        EXPECT_EQ(designParam("sense#MUX#" + std::to_string(arm)), storedPins[arm]);
        EXPECT_EQ(lockedPadSwitchOf(storedPins[arm]), "ioss0_pad_amuxa_" + std::to_string(storedPads[arm]));
    }
}

// A design whose routing fails after the rows moved (the button locked onto bus B while the other rows are on bus
// A): Save still puts every file in place once at most, and the one message names the refusal once.
TEST_F(KvDesignWindowTest, SaveWithRowsMovedOnADesignThatFailsToRouteSaysWhyOnce)
{
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    QByteArray text = test::readFile(design);
    ASSERT_TRUE(test::lockTheButtonOntoBusB(text));
    test::writeFile(design, text);
    editConfiguration(test::proximityMovedFirst);
    startWindowWatchingItsFiles(design);
    ASSERT_TRUE(link() && m_placed);
    ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();

    windowAction(QStringLiteral("SaveConfig"))->trigger();
    const QStringList shown = m_messages.texts();
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shown.front().count(QStringLiteral("selects one input at a time")), 1) << shown.front().toStdString();
    const QStringList files = m_placed->take();
    EXPECT_LE(files.count(QStringLiteral("GeneratedSource/kvcfg.timestamp")), 1);
    expectEachFileOnceAndTheSourcesAfterTheDesign(files,
                                                  int(files.count(QStringLiteral("GeneratedSource/kvcfg.timestamp"))));
}

// With the shield switched on or not: Button0's row moved off its pin is saved without the lock made for that pin,
// which the Notice List and the generated notices warn of by the row and the pin; set back and saved again, the row
// has the pin and its lock again and the warning is gone. With the shield switched on in the same save, the row's
// arm is another than the one its lock was dropped from.
TEST_F(KvDesignWindowTest, APinSetBackGetsItsLockBackWithTheShieldOnOrOff)
{
    const QString buttonPin = QStringLiteral("ioss[0].port[1].pin[2]");
    const QString dropped = QStringLiteral("The locked route 'ioss0_pad_amuxa_10, zedo_sense_a0' of the row "
                                           "'Button0_Sns0' on ioss[0].port[1].pin[2] (the mux 'sense' to "
                                           "zedo[0].zedo[0].sense[1]) was dropped because the row no longer has that "
                                           "pin: the route is not used, and a save does not keep it.");
    for (const bool shieldOn : { true, false }) {
        SCOPED_TRACE(shieldOn ? "shield on" : "shield off");
        m_window.reset();
        const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
        m_config = copyExample(QStringLiteral("touch.kvplexa"));
        QDir(generated(QString())).removeRecursively();
        startWindow(design, designWindowLibrary);
        ASSERT_TRUE(link());
        ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();
        if (shieldOn) {
            auto *shield = m_window->findChild<QGroupBox *>(QStringLiteral("groupBoxShieldEnable"));
            ASSERT_TRUE(shield);
            shield->setChecked(true);
        }
        plexa::KvPinModel &pins = *m_configuration.pinModel();
        const int button = shieldOn ? 2 : 1;
        ASSERT_EQ(pins.row(button).name(), QStringLiteral("Button0_Sns0"));
        const auto notices = [this] {
            return QString::fromUtf8(test::readFile(generated(QStringLiteral("kvcfg_notices.h"))));
        };

        ASSERT_TRUE(pins.setData(pins.index(button, 1), QStringLiteral("ioss[0].port[1].pin[4]"), Qt::EditRole));
        windowAction(QStringLiteral("SaveConfig"))->trigger();
        EXPECT_EQ(warningRows(QStringLiteral("was dropped")), QStringList { dropped });
        EXPECT_TRUE(notices().contains(QStringLiteral("#warning \"%1").arg(dropped))) << notices().toStdString();
        EXPECT_EQ(lockedPadSwitchOf(buttonPin.toStdString()), "none");

        ASSERT_TRUE(pins.setData(pins.index(button, 1), buttonPin, Qt::EditRole));
        windowAction(QStringLiteral("SaveConfig"))->trigger();
        EXPECT_EQ(warningRows(QStringLiteral("was dropped")), QStringList());
        EXPECT_FALSE(notices().contains(QStringLiteral("was dropped"))) << notices().toStdString();
        EXPECT_EQ(designParam("sense#MUX#" + std::to_string(button)), buttonPin.toStdString());
        EXPECT_EQ(lockedPadSwitchOf(buttonPin.toStdString()), "ioss0_pad_amuxa_10");
        EXPECT_EQ(test::readFile(design).count("<Switch name=\"ioss0_pad_amuxa_10\"/>"), 1);
        EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(QLatin1Char('\n')).toStdString();
    }
}

// Segments taken from the slider since the design was saved: Save warns, in the Notice List, of the lock of each
// segment's pin by the segment's row and its pin, and keeps every other row's lock.
TEST_F(KvDesignWindowTest, EachLockOfRemovedRowsIsWarnedOfByRowAndPin)
{
    const QString design = copyExample(QStringLiteral("touch-board.orvia"), QStringLiteral("touch.orvia"));
    editConfiguration(test::sliderCutToThreeSegments);
    startWindow(design, designWindowLibrary);
    ASSERT_TRUE(link());
    ASSERT_TRUE(link()->openFailure().isEmpty()) << link()->openFailure().toStdString();

    windowAction(QStringLiteral("SaveConfig"))->trigger();
    QStringList expected;
    for (const int segment : { 3, 4 })
        expected << QStringLiteral("The locked route 'amuxt0_aa_sl, amuxt0_aa_sr, ioss0_pad_amuxa_%1, zedo_sense_a0' "
                                   "of the row 'LinearSlider0_Sns%2' on ioss[0].port[2].pin[%2] (the mux 'sense' to "
                                   "zedo[0].zedo[0].sense[1]) was dropped because the row no longer has that pin: the "
                                   "route is not used, and a save does not keep it.")
                        .arg(16 + segment)
                        .arg(segment);
    QStringList warned = warningRows(QStringLiteral("was dropped"));
    warned.sort();
    EXPECT_EQ(warned, expected);
    EXPECT_EQ(test::readFile(design).count("<LockedRoute "), 6);
    EXPECT_EQ(lockedPadSwitchOf("ioss[0].port[2].pin[5]"), "ioss0_pad_amuxa_21");
}

// The window on a display, as the user works: the shield switched on and LinearSlider0 deleted in the Basic tab,
// saved; then the shield row set in the Pins tab onto Button0's pin P1.2 and saved. The shield takes P1.2 from
// Button0's arm, while the Pins tab keeps Button0 on P1.2, as it keeps every pin the design leaves empty: the
// Notice List and the generated notices warn once of the two rows on one pin, beside the dropped lock of Button0's
// pin. Each later Save finds the design as the rows ask and writes nothing: the shield keeps the pad, with the same
// one warning, and the hardware never senses the shield's pad nor drives a row's pad from the shield. The shield
// moved to a pin of its own ends the warning, and Button0 has its pin and lock back.
TEST_F(KvDesignWindowTest, AShieldSetOntoASensorsPinIsWarnedOfAsTwoRowsOnOnePin)
{
    ASSERT_NO_FATAL_FAILURE(startShownWithTheShieldOn());
    auto *basic = m_window->findChild<plexa::tool::KvBasicTab *>();
    ASSERT_TRUE(basic);
    const plexa::tool::KvWidgetListModel &widgets = *basic->widgetListModel();
    int slider = -1;
    for (int row = 0; row < widgets.rowCount(); ++row) {
        if (widgets.index(row, plexa::tool::KvWidgetListModel::NameColumn).data().toString()
            == QLatin1String("LinearSlider0"))
            slider = row;
    }
    ASSERT_GT(slider, 0);
    basic->widgetTable()->selectRow(slider);
    auto *remove = basic->findChild<QPushButton *>(QStringLiteral("buttonDeleteWidget"));
    ASSERT_TRUE(remove && remove->isEnabled());
    remove->click();
    windowAction(QStringLiteral("SaveConfig"))->trigger();

    plexa::KvPinModel &pins = *m_configuration.pinModel();
    ASSERT_EQ(pins.rowCount(), 4);
    ASSERT_EQ(pins.row(1).name(), QStringLiteral("Shield0"));
    ASSERT_EQ(pins.row(2).name(), QStringLiteral("Button0_Sns0"));
    const QString buttonPin = QStringLiteral("ioss[0].port[1].pin[2]");
    ASSERT_EQ(pins.row(2).location().location(), buttonPin);
    const auto sharedPinNotices = [this] { return warningRows(QStringLiteral("both on the pin")); };
    ASSERT_EQ(sharedPinNotices(), QStringList());

    const QString shared = QStringLiteral("The rows 'Button0_Sns0' and 'Shield0' are both on the pin "
                                          "ioss[0].port[1].pin[2]: one electrode is read as two rows, and each row "
                                          "needs a pin of its own.");
    const auto generatedWarnings = [this](const QString &holding) {
        return QString::fromUtf8(test::readFile(generated(QStringLiteral("kvcfg_notices.h"))))
            .split(QLatin1Char('\n'))
            .filter(QStringLiteral("#warning"))
            .filter(holding);
    };
    const auto buses = [this] {
        return test::KvAmuxBusModel(
            QString::fromUtf8(test::readFile(generated(QStringLiteral("kvcfg_routing.c")))),
            QString::fromUtf8(test::readFile(QStringLiteral(
                KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/include/kv_device_headers.h"))));
    };
    ASSERT_TRUE(pins.setData(pins.index(1, 1), buttonPin, Qt::EditRole));
    // Cmod's P1.0 and Proximity0's P2.5 are sensed throughout.
    const QList<int> otherRowPads { 8, 21 };
    for (int save = 0; save < 3; ++save) {
        SCOPED_TRACE(save);
        const QSignalSpy steps(link()->manager()->undoStack(), &QUndoStack::indexChanged);
        windowAction(QStringLiteral("SaveConfig"))->trigger();
        EXPECT_EQ(steps.count(), save == 0 ? 1 : 0);
        EXPECT_EQ(sharedPinNotices(), QStringList { shared });
        EXPECT_EQ(generatedWarnings(QStringLiteral("both on the pin")),
                  QStringList { QStringLiteral("#warning \"%1 (Zedo channel (touch))\"").arg(shared) });
        for (const int row : { 1, 2 }) {
            EXPECT_EQ(pins.row(row).location().location(), buttonPin) << row;
            EXPECT_TRUE(pins.index(row, 1).data().toString().endsWith(QLatin1String("(P1[2])"))) << row;
        }
        EXPECT_EQ(designParam("shield#MUX#1"), buttonPin.toStdString());
        EXPECT_EQ(designParam("sense#MUX#2"), "");
        EXPECT_EQ(warningRows(QStringLiteral("was dropped")).filter(QStringLiteral("'Button0_Sns0'")).size(), 1);
        test::KvAmuxBusModel hardware = buses();
        EXPECT_EQ(hardware.electrodeProblem(otherRowPads, 10).toStdString(), "");
        for (const int pad : otherRowPads)
            EXPECT_FALSE(hardware.shielded(pad)) << pad;
    }

    ASSERT_TRUE(pins.setData(pins.index(1, 1), QStringLiteral("ioss[0].port[1].pin[4]"), Qt::EditRole));
    windowAction(QStringLiteral("SaveConfig"))->trigger();
    EXPECT_EQ(sharedPinNotices(), QStringList());
    EXPECT_EQ(generatedWarnings(QStringLiteral("both on the pin")), QStringList());
    EXPECT_EQ(warningRows(QStringLiteral("was dropped")).filter(QStringLiteral("'Button0_Sns0'")), QStringList());
    EXPECT_EQ(lockedPadSwitchOf(buttonPin.toStdString()), "ioss0_pad_amuxa_10");
    EXPECT_EQ(buses().electrodeProblem({ 8, 10, 21 }, 12).toStdString(), "");
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(QLatin1Char('\n')).toStdString();
}

// The window on a display, with the Undo and Redo that the design's manager makes for a window: the shield set onto
// Button0's pin P1.2 and saved, then undone, gives Button0 its pin and lock back, and the Pins tab and the Notice
// List show what they showed before the step, with no warning of two rows on one pin; redone, the shield holds the
// pin again and the one warning is back. The shield moved off the pin and saved, then undone, brings the warning
// back too.
TEST_F(KvDesignWindowTest, UndoAndRedoOfASavedTakeShowWhatTheDesignThenHolds)
{
    ASSERT_NO_FATAL_FAILURE(startShownWithTheShieldOn());
    plexa::KvDesignManager &manager = *link()->manager();
    QAction *undo = manager.createUndoAction(m_window.get());
    QAction *redo = manager.createRedoAction(m_window.get());
    windowAction(QStringLiteral("SaveConfig"))->trigger();
    plexa::KvPinModel &pins = *m_configuration.pinModel();
    ASSERT_EQ(pins.row(1).name(), QStringLiteral("Shield0"));
    ASSERT_EQ(pins.row(2).name(), QStringLiteral("Button0_Sns0"));
    const std::string buttonPin = "ioss[0].port[1].pin[2]";
    ASSERT_EQ(pins.row(2).location().location().toStdString(), buttonPin);
    const auto shown = [this] { return std::make_pair(shownDesign(), noticeRows()); };
    const auto sharedPinRows = [this] { return warningRows(QStringLiteral("both on the pin")); };
    const auto unshielded = shown();
    ASSERT_EQ(sharedPinRows(), QStringList());

    const QStringList shared { QStringLiteral("The rows 'Button0_Sns0' and 'Shield0' are both on the pin "
                                              "ioss[0].port[1].pin[2]: one electrode is read as two rows, and each "
                                              "row needs a pin of its own.") };
    ASSERT_TRUE(pins.setData(pins.index(1, 1), QString::fromStdString(buttonPin), Qt::EditRole));
    windowAction(QStringLiteral("SaveConfig"))->trigger();
    EXPECT_EQ(sharedPinRows(), shared);
    EXPECT_EQ(designParam("shield#MUX#1"), buttonPin);
    EXPECT_EQ(designParam("sense#MUX#2"), "");
    EXPECT_EQ(lockedPadSwitchOf(buttonPin), "none");
    const auto taken = shown();

    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(designParam("shield#MUX#1"), "");
    EXPECT_EQ(designParam("sense#MUX#2"), buttonPin);
    EXPECT_EQ(lockedPadSwitchOf(buttonPin), "ioss0_pad_amuxa_10");
    EXPECT_EQ(sharedPinRows(), QStringList());
    EXPECT_EQ(shown(), unshielded);
    EXPECT_TRUE(m_window->isWindowModified());

    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(designParam("shield#MUX#1"), buttonPin);
    EXPECT_EQ(designParam("sense#MUX#2"), "");
    EXPECT_EQ(lockedPadSwitchOf(buttonPin), "none");
    EXPECT_EQ(sharedPinRows(), shared);
    EXPECT_EQ(shown(), taken);
    EXPECT_FALSE(m_window->isWindowModified());

    ASSERT_TRUE(pins.setData(pins.index(1, 1), QString(), Qt::EditRole));
    windowAction(QStringLiteral("SaveConfig"))->trigger();
    EXPECT_EQ(sharedPinRows(), QStringList());
    EXPECT_EQ(lockedPadSwitchOf(buttonPin), "ioss0_pad_amuxa_10");
    undo->trigger();
    EXPECT_EQ(designParam("shield#MUX#1"), buttonPin);
    EXPECT_EQ(designParam("sense#MUX#2"), "");
    EXPECT_EQ(sharedPinRows(), shared);
    EXPECT_EQ(shown(), taken);
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(QLatin1Char('\n')).toStdString();
}
