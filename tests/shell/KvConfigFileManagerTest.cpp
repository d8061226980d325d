/*
 * Tests the manager that loads a tool's XML document, tracks whether it is modified and writes it
 * together with a generated source and header. A tiny document class and a matching manager supply
 * the content; the fixture adds a temporary folder, recorded message boxes and a captured log. A
 * typical test copies a sample file, opens it, changes the items, saves, and then compares files
 * and results. Failures reach the user either in the returned KvError or in a box, and which way
 * is used depends on the mode, so many tests check both. The message object, log handler and
 * current directory belong to the whole process and are put back after each test.
 */
#include "base/KvConfigFileManager.h"

#include "base/KvApplicationLocation.h"
#include "base/KvCommandLineParser.h"
#include "base/KvConfigurationBase.h"
#include "shell/KvUserMessages.h"
#include "tests/common/KvChildProcess.h"
#include "tests/common/KvFailingSystemCall.h"
#include "tests/common/KvFullDisk.h"
#include "tests/common/KvTestSupport.h"
#include "tests/common/KvUnlinkableFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace orvia::config_toolkit;

using orvia::test::dataPath;
using orvia::test::readFile;
using orvia::test::writeFile;

namespace {

// A tiny tool document: a list of named items. An item whose name starts with "bad" is a validation error.
class KvItemConfiguration : public KvConfigurationBase
{
public:
    // The format version of this document. It comes back as major="2" minor="0" in the written XML
    // and as "2.0" from versionText(), and a file with major version 3 is newer than it.
    KvItemConfiguration()
        : KvConfigurationBase(2, 0)
    {
    }

    bool isEmpty() const override { return items.isEmpty(); }
    // Only counts, so that a test can see that saving asks the document for its project values.
    void storeProjectValues() override { ++storedProjectValues; }
    // Gives one error per bad item, in item order. That order becomes the numbering of the report
    // that refuses to save: the items bad1, ok, bad2 give "1. Item bad1 is invalid." and "2. Item
    // bad2 is invalid.", where the report adds the full stops.
    void collectNotices(std::vector<KvNotice> &notices) override
    {
        for (const QString &item : items) {
            if (item.startsWith(QStringLiteral("bad")))
                notices.emplace_back(errorNoticeType(), std::make_shared<KvApplicationLocation>(),
                                     QStringLiteral("Item %1 is invalid").arg(item));
        }
    }
    // Clears before it records, so a callback run from here sees the document already empty.
    void reset() override
    {
        items.clear();
        record(QStringLiteral("reset"));
    }
    // Records before calling the base class, so the event comes ahead of whatever the base class
    // triggers.
    void onConfigLoaded() override
    {
        record(QStringLiteral("onConfigLoaded"));
        KvConfigurationBase::onConfigLoaded();
    }

    // The event is stored before the callback runs, because callbacks read it with events.last().
    void record(const QString &event)
    {
        events << event;
        if (onEvent)
            onEvent();
    }

    QStringList items;
    QStringList events;
    int storedProjectValues = 0;
    std::function<void()> onEvent;
};

// The smallest format the manager can work with: one Item element per entry in the XML, the number
// of entries in the header and their names in the source. Each test can predict the three texts
// from the item list. The public switches let a test force a failure or change a text without
// another subclass.
class KvItemFileManager : public KvConfigFileManager
{
public:
    // Both the base class and m_items point to the same document. It is not owned and must outlive
    // the manager.
    explicit KvItemFileManager(KvItemConfiguration *configuration)
        : KvConfigFileManager(configuration)
        , m_items(configuration)
    {
    }

    void generate(QString *xmlText, QString *headerText, QString *sourceText) override
    {
        // Throws before any text is set. The manager is expected to catch this and return the
        // exception's text as its error message.
        if (failGeneration)
            throw std::runtime_error("Replacement string was not processed");
        // A null pointer means that the caller does not want that text. None of the three ends
        // with a line break, while the saved files do, so the line break is added when they are
        // written.
        if (xmlText)
            *xmlText = toXml();
        if (headerText)
            *headerText = QStringLiteral("#define PLEXA_ITEMS %1").arg(m_items->items.size()) + headerTail;
        if (sourceText)
            *sourceText = QStringLiteral("/* %1 */").arg(m_items->items.join(QLatin1Char(',')));
    }
    QString appName() const override { return QStringLiteral("Plexa"); }
    // A second root element name that is accepted when reading; writing uses Configuration.
    QString alternateRootElementName() const override { return QStringLiteral("KvPlexaConfiguration"); }
    QString fileExtension() const override { return QStringLiteral(".kvplexa"); }
    QString generatedFileBaseName() const override { return QStringLiteral("kvcfg_plexa"); }
    // The XML part of an obsolete header lies between this marker and the end marker.
    QString headerStartMarker() const override { return QStringLiteral("PLEXA_CONFIG_START"); }
    QString headerEndMarker() const override { return QStringLiteral("PLEXA_CONFIG_END"); }

    void writeXmlBody(QXmlStreamWriter &writer) const override
    {
        // Counts each time the XML is built, even for a mere comparison, which lets a test prove
        // that it was not built at all. The method is const, hence the mutable counter.
        ++bodyWrites;
        for (const QString &item : m_items->items) {
            writer.writeEmptyElement(QStringLiteral("Item"));
            writer.writeAttribute(QStringLiteral("name"), item);
        }
    }
    KvError readXmlBody(QXmlStreamReader &reader, int major, int minor) override
    {
        // Leaves the body to the base class, so the items stay unread and the manager has to deal
        // with whatever remains of the file.
        if (skipBody)
            return KvConfigFileManager::readXmlBody(reader, major, minor);
        while (reader.readNextStartElement()) {
            if (reader.name() == QStringLiteral("Item"))
                m_items->items << reader.attributes().value(QStringLiteral("name")).toString();
            // Needed for Item elements too: it moves past the end tag. Otherwise the next
            // readNextStartElement() would meet that end tag and return false, and only the first
            // item would be read.
            reader.skipCurrentElement();
        }
        return KvError::success();
    }

    bool failGeneration = false;
    bool skipBody = false;
    // Appended to the generated header.
    QString headerTail;
    // How often the document's text was built.
    mutable int bodyWrites = 0;

private:
    KvItemConfiguration *m_items;
};

// Answers every message box with a fixed button and remembers what was shown.
class KvRecordedMessages : public KvUserMessages
{
public:
    KvRecordedMessages() { m_previous = install(this); }
    ~KvRecordedMessages() override { install(m_previous); }

    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, QWidget *, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton) override
    {
        icons << icon;
        titles << title;
        texts << text;
        shownButtons << buttons;
        return answer;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }

    // No is the cautious default: a test that wants a newer file loaded has to set Yes.
    QMessageBox::StandardButton answer = QMessageBox::No;
    QList<QMessageBox::Icon> icons;
    QStringList titles;
    QStringList texts;
    QList<QMessageBox::StandardButtons> shownButtons;

private:
    KvUserMessages *m_previous = nullptr;
};

// Collects the information log of the manager.
class KvLogCapture
{
public:
    KvLogCapture()
    {
        // The list is static and still holds the lines of the test before.
        lines().clear();
        m_previous = qInstallMessageHandler(&KvLogCapture::handle);
    }
    ~KvLogCapture() { qInstallMessageHandler(m_previous); }

    // Static, because a Qt message handler is a plain function and has no object to store lines
    // in.
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Messages of other types are dropped, neither kept nor passed to the previous handler, so
        // a test sees no warnings here.
        if (type == QtInfoMsg)
            lines() << message;
    }
    QtMessageHandler m_previous = nullptr;
};

// The information log holds the text as the user reads it: no quotes, no escaped characters.
QString logged(const QString &text)
{
    return text;
}

// The exact text that toXml() gives for the items alpha and beta, including indentation, the
// comment and the order of attributes. It has no final line break; the file on disk has one more
// character than this.
const QString goodXml = QStringLiteral(
    "<?xml version=\"1.0\"?>\n"
    "<!--This file should not be modified. It was automatically generated by Plexa Configurator 2.0.0.1483-->\n"
    "<Configuration app=\"Plexa\" major=\"2\" minor=\"0\">\n"
    "    <Item name=\"alpha\"/>\n"
    "    <Item name=\"beta\"/>\n"
    "</Configuration>");

class KvConfigFileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Opening a file makes its folder the current directory of the process, so the old one has
        // to be remembered.
        m_previousCurrent = QDir::currentPath();
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time m_dir removes it.
    void TearDown() override { QDir::setCurrent(m_previousCurrent); }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Copies a fixture into the temporary folder and returns the copy's path.
    QString copyFixture(const QString &fixture, const QString &target = QString())
    {
        // Without a target the copy keeps the fixture's name. A target may name a subfolder, such
        // as the one for generated files.
        const QString copy = path(target.isEmpty() ? fixture : target);
        writeFile(copy, readFile(dataPath(fixture)));
        return copy;
    }

    // A parser of the Plexa option set over the arguments (after the program path).
    static std::unique_ptr<KvCommandLineParser> parserFor(const QStringList &arguments)
    {
        // Relative paths are resolved against the directory that is current at this moment, so a
        // test that changes it must do so before calling this.
        auto parser = std::make_unique<KvCommandLineParser>(QString(), false, QDir::current());
        parser->addConfigOption();
        parser->addOutputDirOption();
        parser->addDesignOption(false);
        parser->addGenerateOption();
        // parse() only reports bad arguments, where process() could show a box or end the program.
        EXPECT_TRUE(parser->parse(QStringList { QStringLiteral("plexa-configurator") } + arguments));
        return parser;
    }

    // Marks a file as written long ago, so that a rewrite shows in its modification time without waiting.
    static void ageFile(const QString &file)
    {
        // ReadWrite keeps the content; opening with WriteOnly alone would empty the file.
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }

    QTemporaryDir m_dir;
    QString m_previousCurrent;
    // Stands before the manager, which points to it: it is built first and destroyed after it.
    KvItemConfiguration configuration;
    KvItemFileManager manager { &configuration };
    KvRecordedMessages messages;
    KvLogCapture log;
};

} // namespace

TEST_F(KvConfigFileManagerTest, OpensAFileAndWritesTheSameFrameBack)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    int fileChanged = 0;
    QObject::connect(&manager, &KvConfigFileManager::configFileChanged, [&] { ++fileChanged; });

    const KvError result = manager.openFile(file);
    ASSERT_EQ(result.code, 0) << result.message().toStdString();
    EXPECT_EQ(configuration.items, QStringList({ "alpha", "beta" }));
    EXPECT_TRUE(manager.isOpen());
    EXPECT_EQ(manager.filePath(), file);
    EXPECT_EQ(manager.openedFilePath(), file);
    EXPECT_EQ(manager.configDirectory(), m_dir.path() + QStringLiteral("/"));
    EXPECT_EQ(manager.sourceFilePath(), path(QStringLiteral("GeneratedSource/kvcfg_plexa.c")));
    EXPECT_EQ(manager.headerFilePath(), path(QStringLiteral("GeneratedSource/kvcfg_plexa.h")));
    EXPECT_EQ(manager.dialogPath(), file);
    // A side effect of opening that matters to relative paths: the current directory follows the
    // configuration.
    EXPECT_EQ(QDir::currentPath() + QStringLiteral("/"), manager.configDirectory());
    // The document is written back exactly as it was read, so opening a file does not by itself
    // make it modified.
    EXPECT_EQ(manager.toXml(), goodXml);
    EXPECT_EQ(manager.savedText(), goodXml);
    EXPECT_FALSE(manager.isModified());
    EXPECT_FALSE(configuration.isModified());
    EXPECT_FALSE(manager.fileChangedOnDisk());
    EXPECT_EQ(fileChanged, 1);
    EXPECT_EQ(manager.versionText(), QStringLiteral("2.0"));
    EXPECT_EQ(manager.toString(),
              QStringLiteral("xml: %1 (%2)\nheader: %3\nsource: %4")
                  .arg(file, QFileInfo(file).lastModified().toString(Qt::TextDate), manager.headerFilePath(),
                       manager.sourceFilePath()));

    // Only the time changes here, not a byte of the content, and that is enough to count as a
    // change on disk.
    ageFile(file);
    EXPECT_TRUE(manager.fileChangedOnDisk());

    // setModified() is not called. The manager notices the change by itself, since the document's
    // text no longer equals the saved one.
    configuration.items << QStringLiteral("gamma");
    EXPECT_TRUE(manager.isModified());
}

TEST_F(KvConfigFileManagerTest, OpenSignalsComeInLoadOrder)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    QStringList order;
    configuration.onEvent = [&] { order << configuration.events.last(); };
    QObject::connect(&configuration, &KvConfigurationBase::configLoading,
                     [&] { order << QStringLiteral("configLoading"); });
    QObject::connect(&configuration, &KvConfigurationBase::modifiedChanged,
                     [&] { order << QStringLiteral("modified"); });
    QObject::connect(&configuration, &KvConfigurationBase::widgetLayoutChanged,
                     [&] { order << QStringLiteral("layout"); });
    QObject::connect(&manager, &KvConfigFileManager::configFileChanged,
                     [&] { order << QStringLiteral("fileChanged"); });
    // While the manager resets or reads, the document never reads as modified.
    bool modifiedWhileLoading = false;
    configuration.onEvent = [&] {
        order << configuration.events.last();
        // The manager is asked in the middle of the load, for instance right after the reset, when
        // the items are gone but the saved text may still be there. A plain comparison would say
        // modified at that point.
        modifiedWhileLoading = modifiedWhileLoading || manager.isModified();
    };

    ASSERT_EQ(manager.openFile(file).code, 0);
    // Listeners hear of the load before the old content is dropped, and of the new path only once
    // the document is complete and its modified state is settled. The document is told twice that
    // it is loaded; a run that only generates tells it once.
    EXPECT_EQ(order,
              QStringList({ "configLoading", "reset", "onConfigLoaded", "onConfigLoaded", "modified", "fileChanged",
                            "layout" }));
    EXPECT_FALSE(modifiedWhileLoading);
}

TEST_F(KvConfigFileManagerTest, FramingVariantsThatLoad)
{
    for (const char *fixture : { "alternate-root.kvplexa", "no-app.kvplexa", "empty-app.kvplexa" }) {
        SCOPED_TRACE(fixture);
        // Each file is opened over the one before, so the single item shows that the reset removed
        // the earlier content.
        const KvError result = manager.openFile(copyFixture(QString::fromUtf8(fixture)));
        EXPECT_EQ(result.code, 0) << result.message().toStdString();
        EXPECT_EQ(configuration.items, QStringList({ "alpha" }));
        // Whatever root name or app label the file had, the document is written back in the
        // standard frame.
        EXPECT_TRUE(manager.toXml().contains(QStringLiteral("<Configuration app=\"Plexa\" major=\"2\" minor=\"0\">")));
    }
    EXPECT_TRUE(messages.texts.isEmpty());
}

// In the window a file that cannot be parsed is reported in one box and leaves the previous document as it was:
// its items, its binding and its modified state, so that a later Save cannot write defaults over the file.
TEST_F(KvConfigFileManagerTest, UnparsableFilesAreShownAndKeepThePreviousDocumentInTheWindow)
{
    const QString good = copyFixture(QStringLiteral("good.kvplexa"));
    const struct
    {
        const char *fixture;
        const char *message;
    } cases[] = {
        { "wrong-root.kvplexa", "Root element 'Configuration' is missing" },
        { "comment-only.kvplexa", "Root element 'Configuration' is missing" },
        { "non-xml.kvplexa", "Root element 'Configuration' is missing" },
        { "wrong-app.kvplexa", "Loaded configuration is not labeled as Plexa Configurator compatible." },
        { "truncated.kvplexa", "Premature end of document." },
    };
    for (const bool edited : { false, true }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.fixture);
            SCOPED_TRACE(edited ? "edited" : "as saved");
            // Reopening the good file gives every case the same start and drops what the case
            // before left behind.
            ASSERT_EQ(manager.openFile(good).code, 0);
            if (edited) {
                configuration.items << QStringLiteral("unsaved");
                configuration.setModified(true);
            }
            // In the edited round this is alpha, beta, unsaved. A damaged file may show its fault
            // only after reading has begun, so keeping these items means that the old document has
            // to come back whole.
            const QStringList before = configuration.items;
            // Only the texts are cleared. Icons and titles grow over the cases, which is why they
            // are read with last().
            messages.texts.clear();

            const QString file = copyFixture(QString::fromUtf8(c.fixture));
            const KvError result = manager.openFile(file);
            EXPECT_TRUE(result.isFailure());
            // A failure without text tells the caller that the user has already seen the reason,
            // so no second box appears.
            EXPECT_EQ(result.message(), QString()) << "already shown";
            ASSERT_EQ(messages.texts.size(), 1);
            EXPECT_EQ(messages.icons.last(), QMessageBox::Critical);
            EXPECT_EQ(messages.titles.last(), QStringLiteral("Plexa Configurator"));
            EXPECT_EQ(messages.texts.last(), QString::fromUtf8(c.message));
            EXPECT_EQ(configuration.items, before);
            EXPECT_EQ(manager.filePath(), good);
            EXPECT_EQ(manager.isModified(), edited);
            EXPECT_EQ(configuration.isModified(), edited);

            // Import takes the same reading road, and the document must survive a failure there as
            // well.
            messages.texts.clear();
            EXPECT_TRUE(manager.importFile(file).isFailure());
            EXPECT_EQ(configuration.items, before) << "a failed import keeps the document too";
        }
    }
}

TEST_F(KvConfigFileManagerTest, UnparsableFileWithNothingOpenLeavesNothingBound)
{
    const QString file = copyFixture(QStringLiteral("wrong-root.kvplexa"));
    EXPECT_TRUE(manager.openFile(file).isFailure());
    EXPECT_FALSE(manager.isOpen());
    // A failed open does not bind the path; otherwise a later save would write an empty document
    // over that file.
    EXPECT_FALSE(manager.hasFilePath());
    EXPECT_TRUE(configuration.items.isEmpty());
}

TEST_F(KvConfigFileManagerTest, FilesThatCannotBeReadKeepThePreviousBinding)
{
    const QString good = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(good).code, 0);
    QDir().mkpath(path(QStringLiteral("folder.kvplexa")));
    // These files fail before any XML is parsed. Unlike a parse error, the reason comes back in
    // the result with code -1 and no box is shown, so the caller has to show it.
    const struct
    {
        QString file;
        QString message;
    } cases[] = {
        { copyFixture(QStringLiteral("empty.kvplexa")), QStringLiteral("The file '%1' is empty.") },
        { path(QStringLiteral("missing.kvplexa")), QStringLiteral("The file '%1' does not exist.") },
        { path(QStringLiteral("folder.kvplexa")), QStringLiteral("'%1' is a directory.") },
        { copyFixture(QStringLiteral("no-start.h")), QStringLiteral("There is no XML part in the file '%1'.") },
        { copyFixture(QStringLiteral("end-before-start.h")), QStringLiteral("There is no XML part in the file '%1'.") },
    };
#ifdef Q_OS_UNIX
    // A pipe without a writer would block a plain open for reading, so the kind of file has to be
    // checked before it is opened.
    const QString fifo = path(QStringLiteral("pipe.kvplexa"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(manager.openFile(fifo).message(), QStringLiteral("'%1' is not a file.").arg(fifo));
    EXPECT_EQ(manager.filePath(), good);
#endif
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const KvError result = manager.openFile(c.file);
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.message(), c.message.arg(c.file));
        EXPECT_EQ(manager.filePath(), good);
        // The failure is also kept in the manager, where a later step can still ask for it.
        EXPECT_EQ(manager.loadError(), result);
    }
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(KvConfigFileManagerTest, ABrokenTailIsNoticedEvenWhenTheBodyReaderStopsEarly)
{
    // The base class reader leaves the items alone, so it does not run into the missing end. The
    // manager itself must read on to the end of the document to find that the file is cut off.
    manager.skipBody = true;
    manager.setGenerateMode(true);
    const QString file = copyFixture(QStringLiteral("truncated.kvplexa"));
    EXPECT_EQ(manager.openFile(file).message(), QStringLiteral("Premature end of document."));
    // A complete file loads through the same reader, so the failure above comes from the cut, not
    // from the skipped body.
    EXPECT_EQ(manager.openFile(copyFixture(QStringLiteral("good.kvplexa"))).code, 0);
}

// Placeholders in a path are text like any other: every message fills its values in one pass.
TEST_F(KvConfigFileManagerTest, MessagesShowPathsHoldingPlaceholdersAsTheyAre)
{
    // The folder name holds %1 to %4. If a message were filled one value at a time, a placeholder
    // that came in with the path would be replaced by the next value.
    const QString folder = path(QStringLiteral("a%1b%2c%3d%4"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/dir%1.kvplexa")));
    writeFile(folder + QStringLiteral("/empty%2.kvplexa"), QByteArray());
    const struct
    {
        QString file;
        QString message;
    } cases[] = {
        { folder + QStringLiteral("/missing%1.kvplexa"), QStringLiteral("The file '%1' does not exist.") },
        { folder + QStringLiteral("/empty%2.kvplexa"), QStringLiteral("The file '%1' is empty.") },
        { folder + QStringLiteral("/dir%1.kvplexa"), QStringLiteral("'%1' is a directory.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // arg() with one value replaces only the placeholder in the message; the %1 inside the
        // path is not looked at again.
        EXPECT_EQ(manager.openFile(c.file).message(), c.message.arg(c.file));
    }
}

TEST_F(KvConfigFileManagerTest, NewerMajorVersionAsksBeforeLoading)
{
    const QString file = copyFixture(QStringLiteral("future-major.kvplexa"));
    const QString good = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(good).code, 0);
    // Differs from what the open file holds, so the check below can tell a kept document from one
    // that was read again.
    configuration.items = QStringList { QStringLiteral("kept") };
    messages.answer = QMessageBox::No;
    // The file has major version 3 and the document has 2, so the user is asked. No counts as a
    // failed open and must leave both the items and the binding alone.
    EXPECT_TRUE(manager.openFile(file).isFailure());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.icons.last(), QMessageBox::Critical);
    EXPECT_EQ(messages.shownButtons.last(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(messages.texts.last(),
              QStringLiteral("Plexa Configurator 2.0.0.1483 expect configuration version 2 or less but 3 is loaded. "
                             "Do you want to proceed?"));
    EXPECT_EQ(configuration.items, QStringList({ "kept" })) << "declining keeps the open configuration";
    EXPECT_EQ(manager.filePath(), good);

    // With Yes the same file loads with success, although its format is newer.
    messages.answer = QMessageBox::Yes;
    EXPECT_EQ(manager.openFile(file).code, 0);
    EXPECT_EQ(configuration.items, QStringList({ "alpha" }));
}

TEST_F(KvConfigFileManagerTest, ObsoleteHeaderBindsTheConfigurationAboveIt)
{
    // The header lies in GeneratedSource, so the configuration it stands for belongs one folder
    // up, with the same base name and the tool's extension: GeneratedSource/kvcfg_plexa.h is bound
    // as kvcfg_plexa.kvplexa.
    const QString header = copyFixture(QStringLiteral("GeneratedSource/kvcfg_plexa.h"));
    const KvError result = manager.openFile(header);
    ASSERT_EQ(result.code, 0) << result.message().toStdString();
    EXPECT_EQ(configuration.items, QStringList({ "legacy" }));
    EXPECT_EQ(manager.openedFilePath(), header);
    EXPECT_EQ(manager.filePath(), path(QStringLiteral("kvcfg_plexa.kvplexa")));
    EXPECT_EQ(manager.configDirectory(), m_dir.path() + QStringLiteral("/"));
    // The items come from the header and the bound configuration file does not exist yet, so the
    // document has to ask for a save.
    EXPECT_TRUE(manager.isModified());
    EXPECT_TRUE(configuration.isModified());
    // The loaded file is named in the text only while it differs from the bound one.
    EXPECT_TRUE(manager.toString().endsWith(QStringLiteral("\nloaded :") + header));

    // From this save on, the configuration file takes the header's place as the opened file.
    ASSERT_EQ(manager.save().code, 0);
    EXPECT_EQ(manager.openedFilePath(), manager.filePath());
    EXPECT_TRUE(QFile::exists(manager.filePath()));
    EXPECT_FALSE(manager.isModified());
}

TEST_F(KvConfigFileManagerTest, CommandLineConfigMigratesFromTheGeneratedHeader)
{
    copyFixture(QStringLiteral("GeneratedSource/kvcfg_plexa.h"));
    // Only the path is formed; no such file exists. The manager then looks for a generated header
    // in the folder below and takes the configuration from there, while the binding stays with
    // this path.
    const QString board = path(QStringLiteral("board.kvplexa"));
    manager.setCommandLineConfig(true);
    manager.setGenerateMode(true);

    ASSERT_EQ(manager.openFile(board).code, 0);
    EXPECT_TRUE(manager.isMigrated());
    EXPECT_EQ(configuration.items, QStringList({ "legacy" }));
    EXPECT_TRUE(log.lines().contains(
        logged(QStringLiteral("Migration from file: ") + path(QStringLiteral("GeneratedSource/kvcfg_plexa.h")))));

    // A migrated configuration has no file of its own yet: it is always written.
    ASSERT_EQ(manager.save().code, 0);
    // Generate mode leaves an unchanged configuration unwritten, but here there was no file to
    // leave as it is. The header now counts one item, legacy.
    EXPECT_EQ(QString::fromUtf8(readFile(board)), manager.toXml() + QLatin1Char('\n'));
    EXPECT_EQ(readFile(manager.headerFilePath()), QByteArray("#define PLEXA_ITEMS 1\n"));
}

TEST_F(KvConfigFileManagerTest, CommandLineConfigInTheWindowOpensEvenWhenUnreadable)
{
    const QString file = copyFixture(QStringLiteral("no-start.h"), QStringLiteral("GeneratedSource/kvcfg_plexa.h"));
    // A path from the command line is treated differently in the window: the file has no XML part,
    // yet the open succeeds with the default document and only the log tells why. In generate mode
    // the same situation is a failure.
    manager.setCommandLineConfig(true);
    ASSERT_EQ(manager.openFile(file).code, 0);
    EXPECT_TRUE(manager.isOpen());
    EXPECT_TRUE(log.lines().contains(
        logged(QStringLiteral("Used default Config. There is no XML part in the file '%1'.").arg(file))));
}

// The headless road: a load failure goes back to the caller, and nothing is generated from the defaults.
TEST_F(KvConfigFileManagerTest, GenerateModeNeverWritesFromAConfigurationItCouldNotLoad)
{
    const struct
    {
        const char *fixture;
        const char *message;
    } cases[] = {
        { "wrong-root.kvplexa", "Root element 'Configuration' is missing" },
        { "wrong-app.kvplexa", "Loaded configuration is not labeled as Plexa Configurator compatible." },
        { "truncated.kvplexa", "Premature end of document." },
        { "future-major.kvplexa", "" }, // the question was answered No: already shown
        { "empty.kvplexa", "The file '%1' is empty." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        // Each case has its own folder, document and manager, so generated files or a load error
        // from one case cannot influence the next.
        QTemporaryDir dir;
        const QString file = dir.filePath(QString::fromUtf8(c.fixture));
        writeFile(file, readFile(dataPath(QString::fromUtf8(c.fixture))));
        const QByteArray original = readFile(file);
        KvItemConfiguration document;
        KvItemFileManager generator(&document);
        generator.setCommandLineConfig(true);
        generator.setGenerateMode(true);
        messages.texts.clear();

        const KvError result = generator.openFile(file);
        EXPECT_EQ(result.code, -1);
        // The text is returned because there may be nobody to read a box. The newer version is the
        // exception: the recorder answered its question with No, so the message is empty.
        EXPECT_EQ(result.message(), QString::fromUtf8(c.message).arg(file));
        EXPECT_EQ(generator.loadError(), result);
        // Being open says nothing about success here. The failure has to be read from the result
        // or from loadError().
        EXPECT_TRUE(generator.isOpen());
        // The window resets the document after a failed load; the failure stays on record.
        generator.resetConfiguration();
        // After the reset the document is valid but empty. Saving it would replace the user's file
        // and generate code for no items, so the recorded load error must block the save.
        const KvError saved = generator.save();
        EXPECT_EQ(saved.code, -1);
        EXPECT_EQ(saved.message(),
                  QStringLiteral("The configuration file '%1' could not be loaded; nothing was written.").arg(file));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("GeneratedSource"))));
        EXPECT_EQ(readFile(file), original);
        // Only the version question reaches the user through a box; the rest is returned.
        EXPECT_EQ(messages.texts.size(), QString::fromUtf8(c.fixture).startsWith("future") ? 1 : 0);
    }
}

TEST_F(KvConfigFileManagerTest, SavingWritesConfigurationSourceAndHeaderInOrder)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(file).code, 0);
    configuration.items << QStringLiteral("gamma");
    // Opening may already have asked for the project values, so the count is compared with this
    // and not with zero.
    const int storedBefore = configuration.storedProjectValues;

    ASSERT_EQ(manager.save().code, 0);
    const QString expectedXml = manager.toXml();
    // The file holds the document's text plus one line break, while savedText() keeps the text
    // without it.
    EXPECT_EQ(QString::fromUtf8(readFile(file)), expectedXml + QLatin1Char('\n'));
    EXPECT_EQ(readFile(manager.sourceFilePath()), QByteArray("/* alpha,beta,gamma */\n"));
    EXPECT_EQ(readFile(manager.headerFilePath()), QByteArray("#define PLEXA_ITEMS 3\n"));
    EXPECT_EQ(manager.savedText(), expectedXml);
    EXPECT_FALSE(manager.isModified());
    EXPECT_FALSE(manager.fileChangedOnDisk());
    EXPECT_GT(configuration.storedProjectValues, storedBefore);
    // The log shows the order of writing: configuration, then source, then header.
    const QStringList saved = log.lines().filter(QStringLiteral("Successfully saved file"));
    EXPECT_EQ(saved,
              QStringList({ logged(QStringLiteral("Successfully saved file %1.").arg(file)),
                            logged(QStringLiteral("Successfully saved file %1.").arg(manager.sourceFilePath())),
                            logged(QStringLiteral("Successfully saved file %1.").arg(manager.headerFilePath())) }));
}

TEST_F(KvConfigFileManagerTest, GenerateModeLeavesAnUnchangedConfigurationAlone)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    manager.setCommandLineConfig(true);
    manager.setGenerateMode(true);
    ASSERT_EQ(manager.openFile(file).code, 0);
    // Makes a rewrite visible at once: the file would get a current time instead of one three days
    // back.
    ageFile(file);
    const QDateTime before = QFileInfo(file).lastModified();

    ASSERT_EQ(manager.save().code, 0);
    // The content matches what was loaded, so the file keeps its time. The source and the header
    // are written all the same.
    EXPECT_EQ(QFileInfo(file).lastModified(), before);
    EXPECT_TRUE(QFile::exists(manager.sourceFilePath()));
    EXPECT_TRUE(QFile::exists(manager.headerFilePath()));

    // A real change ends the exception: now the configuration is written in generate mode too.
    configuration.items << QStringLiteral("gamma");
    ASSERT_EQ(manager.save().code, 0);
    EXPECT_NE(QFileInfo(file).lastModified(), before);
    EXPECT_TRUE(QString::fromUtf8(readFile(file)).contains(QStringLiteral("gamma")));
}

// A document loaded only to generate from it is announced once and its text is never built: its unchanged file
// is left alone, and what asks for the saved text later gets the document's own text.
TEST_F(KvConfigFileManagerTest, GenerationOnlyRunLeavesTheLoadedFileAloneWithoutBuildingItsText)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    manager.setCommandLineConfig(true);
    manager.setGenerateMode(true);
    // The third switch promises that the document is loaded only to generate from it, which lets
    // the manager skip work that serves an editor.
    manager.setGenerationOnly(true);
    ASSERT_EQ(manager.openFile(file).code, 0);
    EXPECT_EQ(configuration.events, QStringList({ "reset", "onConfigLoaded" }));
    ageFile(file);
    const QDateTime before = QFileInfo(file).lastModified();

    ASSERT_EQ(manager.save().code, 0);
    // This has to be checked before savedText() is asked for below, because that call builds the
    // text.
    EXPECT_EQ(manager.bodyWrites, 0);
    EXPECT_EQ(QFileInfo(file).lastModified(), before);
    EXPECT_EQ(readFile(manager.sourceFilePath()), QByteArray("/* alpha,beta */\n"));
    EXPECT_EQ(readFile(manager.headerFilePath()), QByteArray("#define PLEXA_ITEMS 2\n"));
    // Two lines, for the source and the header; there is none for the configuration, which was
    // left alone.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Successfully saved file")).size(), 2);
    EXPECT_FALSE(manager.isModified());
    EXPECT_EQ(manager.savedText(), goodXml);
}

// What a generating save must still write on that road: a configuration that has no file of its own yet.
TEST_F(KvConfigFileManagerTest, GenerationOnlyRunStillWritesAConfigurationFileItDidNotReadFrom)
{
    const struct
    {
        const char *fixture;
        const char *copy;
        const char *named;
    } cases[] = {
        { "GeneratedSource/kvcfg_plexa.h", "GeneratedSource/kvcfg_plexa.h", "board.kvplexa" }, // migrated
        { "good.kvplexa", "board.xml", "board.xml" }, // read under another name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.copy);
        QTemporaryDir dir;
        const QString copy = dir.filePath(QString::fromUtf8(c.copy));
        writeFile(copy, readFile(dataPath(QString::fromUtf8(c.fixture))));
        KvItemConfiguration document;
        KvItemFileManager generator(&document);
        generator.setCommandLineConfig(true);
        generator.setGenerateMode(true);
        generator.setGenerationOnly(true);

        // In the first case board.kvplexa does not exist and the header is read. In the second,
        // board.xml is read but the configuration is bound as board.kvplexa. Both times the bound
        // file is not the one that was read, so the save has to create it.
        ASSERT_EQ(generator.openFile(dir.filePath(QString::fromUtf8(c.named))).code, 0);
        ASSERT_EQ(generator.save().code, 0);
        const QString board = dir.filePath(QStringLiteral("board.kvplexa"));
        EXPECT_EQ(generator.filePath(), board);
        EXPECT_EQ(QString::fromUtf8(readFile(board)), generator.toXml() + QLatin1Char('\n'));
        EXPECT_TRUE(QFile::exists(generator.headerFilePath()));
    }
}

TEST_F(KvConfigFileManagerTest, NewConfigurationWithoutPathSavesNothing)
{
    manager.newConfiguration();
    EXPECT_TRUE(manager.isOpen());
    EXPECT_EQ(manager.displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(manager.toString(), QString());
    configuration.items << QStringLiteral("alpha");
    EXPECT_TRUE(manager.isModified());
    // Without a path the save reports success although nothing is written. A caller cannot take
    // code 0 as proof that a file exists.
    EXPECT_EQ(manager.save().code, 0);
    EXPECT_TRUE(log.lines().filter(QStringLiteral("Successfully saved")).isEmpty());

    manager.closeConfiguration();
    EXPECT_FALSE(manager.isOpen());
    EXPECT_FALSE(manager.isModified());
    // A closed manager and an untitled document have no path either, but their texts differ: the
    // untitled one gives an empty string.
    EXPECT_EQ(manager.toString(), QStringLiteral("(Closed)"));
}

TEST_F(KvConfigFileManagerTest, OutputDirectoryIsRelativeToTheConfigurationUnlessAbsolute)
{
    QTemporaryDir elsewhere;
    // The order of the cases matters. The last one sets an empty directory, which is ignored, so
    // it expects the folder that the case before it has set. A relative setting such as "gen"
    // counts from the configuration's folder, not from the current directory.
    const struct
    {
        QString setting;
        QString expected;
    } cases[] = {
        { QStringLiteral("gen"), path(QStringLiteral("gen/")) },
        { elsewhere.path() + QStringLiteral("/out"), elsewhere.path() + QStringLiteral("/out/") },
        { QString(), elsewhere.path() + QStringLiteral("/out/") }, // an empty setting is ignored
    };
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        manager.setOutputDirectory(c.setting);
        ASSERT_EQ(manager.openFile(file).code, 0);
        EXPECT_EQ(manager.outputDirectory(), c.expected);
        ASSERT_EQ(manager.save().code, 0);
        EXPECT_TRUE(QFile::exists(c.expected + QStringLiteral("kvcfg_plexa.c")));
        EXPECT_TRUE(QFile::exists(c.expected + QStringLiteral("kvcfg_plexa.h")));
        EXPECT_TRUE(QFile::exists(file));
    }
}

TEST_F(KvConfigFileManagerTest, AnOutputDirectoryThatCannotBeCreatedFailsClearly)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    // A plain file stands where a folder is needed, so the system refuses to create anything below
    // it.
    writeFile(path(QStringLiteral("blocker")), "a file, not a folder");
    manager.setOutputDirectory(path(QStringLiteral("blocker/out")));
    ASSERT_EQ(manager.openFile(file).code, 0);
    // Gives the save something to write. That the file still has its old bytes afterwards shows
    // that the output folder is made before the configuration is written.
    configuration.items << QStringLiteral("gamma");
    const QByteArray original = readFile(file);

    const KvError result = manager.save();
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(
        result.message(),
        QStringLiteral("Cannot create directory '%1'. Not a directory.").arg(path(QStringLiteral("blocker/out/"))));
    EXPECT_EQ(readFile(file), original);
}

// A folder that cannot be made, or whose folder above cannot be flushed to the disk once it holds it, is named with
// the reason the system gave, and nothing is written.
TEST_F(KvConfigFileManagerTest, AnOutputDirectoryThatCannotBeMadeNamesTheSystemsReason)
{
    if (!orvia::test::KvFailingSystemCall::available())
        GTEST_SKIP() << "system calls cannot be made to fail here";
#ifdef SYS_mkdir
    // Some platforms have no mkdir system call, and the C library uses mkdirat there. The one that
    // is really used has to be made to fail.
    const long makeCall = SYS_mkdir;
#else
    const long makeCall = SYS_mkdirat;
#endif
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    const QString output = path(QStringLiteral("out/GeneratedSource/"));
    manager.setOutputDirectory(output);
    ASSERT_EQ(manager.openFile(file).code, 0);
    configuration.items << QStringLiteral("gamma");
    const QByteArray original = readFile(file);
    // The folder is refused in the first round; in the second the flush of the folder above fails.
    // The user gets the same sentence for both, and neither round may leave a changed
    // configuration or a generated source behind.
    for (const long call : { makeCall, long(SYS_fsync) }) {
        SCOPED_TRACE(call == SYS_fsync ? "the flush of the folder above" : "the folder itself");
        // run() hands back bytes, so the message leaves it as UTF-8 and only the text is compared.
        const QByteArray answer
            = orvia::test::KvFailingSystemCall(call).run([&] { return manager.save().message().toUtf8(); });
        EXPECT_EQ(answer.toStdString(),
                  QStringLiteral("Cannot create directory '%1'. Input/output error.").arg(output).toStdString());
        EXPECT_EQ(readFile(file), original);
        EXPECT_FALSE(QFileInfo::exists(output + QStringLiteral("kvcfg_plexa.c")));
    }
}

TEST_F(KvConfigFileManagerTest, AFailedWriteStopsTheSequenceAndReadsAsModified)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(file).code, 0);
    // A folder with the name of the source file makes opening it for writing fail, whatever rights
    // the test runs with.
    QDir().mkpath(manager.sourceFilePath());

    const KvError result = manager.save();
    EXPECT_EQ(result.code, -1);
    // The system's reason follows the sentence.
    EXPECT_TRUE(result.message().startsWith(
        QStringLiteral("Cannot open file '%1' for writing. ").arg(manager.sourceFilePath())))
        << result.message().toStdString();
    // Compares with the length of the bare sentence and one full stop. Being longer means that a
    // reason follows, without fixing its words, which depend on the system.
    EXPECT_GT(result.message().size(),
              QStringLiteral("Cannot open file '%1' for writing. .").arg(manager.sourceFilePath()).size());
    EXPECT_TRUE(QFile::exists(file));
    // The header comes after the source, so a failed source must keep it from being written.
    EXPECT_FALSE(QFile::exists(manager.headerFilePath()));
    // Dropping the saved text is what makes the document read as modified although no item
    // changed: no document text equals an empty one. The user is thereby still offered a save.
    EXPECT_TRUE(manager.savedText().isEmpty());
    EXPECT_TRUE(manager.isModified());
}

TEST_F(KvConfigFileManagerTest, AFailedGenerationWritesNothing)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(file).code, 0);
    configuration.items << QStringLiteral("gamma");
    const QByteArray original = readFile(file);
    // All texts must be generated before the first file is touched. Otherwise this exception would
    // come after the configuration had been replaced.
    manager.failGeneration = true;

    const KvError result = manager.save();
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(), QStringLiteral("Replacement string was not processed"));
    EXPECT_EQ(readFile(file), original);
    EXPECT_FALSE(QFileInfo::exists(manager.outputDirectory()) && QFile::exists(manager.sourceFilePath()));
}

#ifdef Q_OS_LINUX
// A write that fails half-way (here: the file-size limit of the process) leaves the previous file intact.
TEST_F(KvConfigFileManagerTest, AWriteThatFailsHalfWayKeepsThePreviousFile)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(file).code, 0);
    // One name of 4096 characters makes the text larger than the limit of 1024 bytes set below, so
    // the write starts and then fails part of the way.
    configuration.items << QString(4096, QLatin1Char('x'));
    const QByteArray original = readFile(file);

    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with "File too large" instead, and that is the reason the message must
    // carry.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    limited.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const KvError result = manager.writeTextFile(manager.toXml(), file);
    // Put back before the checks, so that neither their output nor a later test runs under the
    // limit.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(),
              QStringLiteral("There was an error during writing data to the file '%1'. File too large.").arg(file));
    EXPECT_EQ(readFile(file), original);
    // No partly written helper file may stay in the folder, hidden ones included.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "good.kvplexa" }));
}
#endif

#ifdef Q_OS_LINUX
// The source and the header replace their old files together: a header that cannot be written in full (a full
// disk) leaves the old source too, and the message names the header with the system's reason.
TEST_F(KvConfigFileManagerTest, AGeneratedPairThatCannotBeWrittenInFullKeepsBothOldFiles)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(file).code, 0);
    // Creates the old pair that the failing save must leave in place.
    ASSERT_EQ(manager.save().code, 0);
    const QByteArray oldSource = readFile(manager.sourceFilePath());
    const QByteArray oldHeader = readFile(manager.headerFilePath());
    configuration.items << QStringLiteral("gamma");
    // Only the header grows beyond the limit of 2048 bytes. The configuration and the source stay
    // far below it, so the header is the file that fails, at a moment when the source could
    // already be written in full.
    manager.headerTail = QString(4096, QLatin1Char('x'));
    // The first save has logged the source as saved, so only lines after this point count.
    const int linesBefore = log.lines().size();

    KvError result;
    {
        // The limit ends with this block, before the files are read and compared.
        orvia::test::KvFileSizeLimit limit(2048);
        result = manager.save();
    }
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(),
              QStringLiteral("There was an error during writing data to the file '%1'. File too large.")
                  .arg(manager.headerFilePath()));
    EXPECT_EQ(readFile(manager.sourceFilePath()), oldSource);
    EXPECT_EQ(readFile(manager.headerFilePath()), oldHeader);
    // A source that was not replaced must not be announced as saved either.
    EXPECT_TRUE(log.lines().mid(linesBefore).filter(manager.sourceFilePath()).isEmpty())
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(QDir(manager.outputDirectory()).entryList(QDir::Files | QDir::Hidden),
              QStringList({ "kvcfg_plexa.c", "kvcfg_plexa.h" }));
    EXPECT_TRUE(manager.isModified());
}
#endif

#ifdef Q_OS_LINUX
// A generated file whose old version cannot be kept to put it back (another user's file this user may write but
// neither link nor read) is saved all the same, after the other; where both files of the pair are such files, the
// save is refused before either is replaced, with a message that says why.
TEST_F(KvConfigFileManagerTest, AGeneratedPairIsRefusedOnlyWhereNeitherOldFileCanBeKept)
{
    const QString unavailable = orvia::test::KvUnlinkableFile::unavailable();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(file).code, 0);
    configuration.items << QStringLiteral("gamma");
    const uid_t user = orvia::test::KvChildProcess::unprivilegedUser();
    const gid_t group = orvia::test::KvChildProcess::unprivilegedGroup();
    // In the first round only the header is such a file, in the second the source as well. One
    // file that cannot be kept is acceptable if it is replaced last: when the other one fails,
    // nothing is lost yet.
    for (const bool sourceToo : { false, true }) {
        SCOPED_TRACE(sourceToo ? "neither file can be kept" : "the header cannot be kept");
        const QString source = manager.sourceFilePath();
        const QString header = manager.headerFilePath();
        // Removes what the round before left, so the old files can be made anew with the kind of
        // access this round needs.
        QFile::remove(source);
        QFile::remove(header);
        if (sourceToo)
            orvia::test::KvUnlinkableFile::make(source, "old source\n");
        else
            writeFile(source, "old source\n");
        orvia::test::KvUnlinkableFile::make(header, "old header\n");
        QStringList owned = { m_dir.path(), file, manager.outputDirectory() };
        if (!sourceToo)
            owned << source;
        for (const QString &path : owned) {
            // When the tests run as root, the save is done as an unprivileged user, who must own
            // the folders and the ordinary files to replace them. The files made unlinkable are
            // left out, since belonging to someone else is their point. Without root nothing is
            // changed.
            ASSERT_TRUE(::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), user, group) == 0);
        }

        const QByteArray answer = orvia::test::KvUnlinkableFile::run([&] {
            const KvError saved = manager.save();
            // A fixed word for success keeps it apart from every error text, as only bytes come
            // back from run().
            return saved.isFailure() ? saved.message().toUtf8() : QByteArray("saved");
        });
        if (!sourceToo) {
            EXPECT_EQ(answer.toStdString(), "saved");
            EXPECT_EQ(readFile(source).toStdString(), "/* alpha,beta,gamma */\n");
            // The header is read with the helper's own function, because the replaced file may not
            // be readable in the usual way.
            EXPECT_EQ(orvia::test::KvUnlinkableFile::read(header).toStdString(), "#define PLEXA_ITEMS 3\n");
            continue;
        }
        // The message names both files, the header first. Both values go in with one arg() call,
        // so a placeholder inside a path would stay as it is.
        EXPECT_EQ(answer.toStdString(),
                  QStringLiteral("The file '%1' was not replaced. Neither its old version nor that of %2 can be kept "
                                 "to put it back, as neither file can be linked or read (Permission denied), and one "
                                 "would be lost should the other fail.")
                      .arg(header, source)
                      .toStdString());
        // Refusing must leave just the two old files, with no prepared replacement beside them.
        EXPECT_EQ(QDir(manager.outputDirectory()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({ "kvcfg_plexa.c", "kvcfg_plexa.h" }));
    }
}
#endif

TEST_F(KvConfigFileManagerTest, PathsWithSpacesAndNonAsciiTextRoundTrip)
{
    // The folder does not exist yet, so saveAs() has to create it, with its space and its
    // non-ASCII letter.
    const QString file = path(QStringLiteral("Mein Ordner ü/Board é 1.kvplexa"));
    manager.newConfiguration();
    // The ampersand and the angle brackets must be escaped in the XML and come back as typed.
    configuration.items = QStringList { QStringLiteral("Größe"), QStringLiteral("カ & <x>") };
    int fileChanged = 0;
    QObject::connect(&manager, &KvConfigFileManager::configFileChanged, [&] { ++fileChanged; });

    ASSERT_EQ(manager.saveAs(file).code, 0);
    EXPECT_EQ(fileChanged, 1);
    EXPECT_EQ(manager.filePath(), file);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Mein Ordner ü/GeneratedSource/kvcfg_plexa.c"))));
    EXPECT_TRUE(readFile(file).contains(QStringLiteral("Größe").toUtf8()));

    // A second document and manager read the file, so the items compared come from the disk and
    // not from memory.
    KvItemConfiguration reloaded;
    KvItemFileManager reader(&reloaded);
    ASSERT_EQ(reader.openFile(file).code, 0);
    EXPECT_EQ(reloaded.items, configuration.items);
}

TEST_F(KvConfigFileManagerTest, AFailedSaveAsKeepsTheCurrentFile)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(file).code, 0);
    writeFile(path(QStringLiteral("blocker")), "a file, not a folder");

    const KvError result = manager.saveAs(path(QStringLiteral("blocker/copy.kvplexa")));
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(),
              QStringLiteral("Cannot create directory '%1'. Not a directory.").arg(path(QStringLiteral("blocker/"))));
    // The new path may be taken over only when the save has worked; otherwise the next save would
    // aim at a file that cannot exist.
    EXPECT_EQ(manager.filePath(), file);
}

TEST_F(KvConfigFileManagerTest, ExportingToTheOwnFileMarksItSaved)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(file).code, 0);
    configuration.items << QStringLiteral("gamma");
    configuration.setModified(true);

    const QString other = path(QStringLiteral("exports/copy.kvplexa"));
    ASSERT_EQ(manager.exportTo(other).code, 0);
    EXPECT_EQ(QString::fromUtf8(readFile(other)), manager.toXml() + QLatin1Char('\n'));
    // The copy does not count as a save: the document stays bound to its own file and keeps its
    // unsaved changes. Export also writes the configuration only, without source and header.
    EXPECT_TRUE(manager.isModified());
    EXPECT_TRUE(configuration.isModified());
    EXPECT_EQ(manager.filePath(), file);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("exports/GeneratedSource"))));

    // When the target is the bound file itself, the disk now holds the current document, so both
    // modified flags have to fall.
    ASSERT_EQ(manager.exportTo(file).code, 0);
    EXPECT_FALSE(manager.isModified());
    EXPECT_FALSE(configuration.isModified());
}

TEST_F(KvConfigFileManagerTest, ImportReadsWithoutRebinding)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    const QString other = copyFixture(QStringLiteral("alternate-root.kvplexa"));
    ASSERT_EQ(manager.openFile(file).code, 0);
    ASSERT_EQ(manager.importFile(other).code, 0);
    EXPECT_EQ(configuration.items, QStringList({ "alpha" }));
    EXPECT_EQ(manager.filePath(), file);
    // The items are now those of the other file while the saved text is still that of the bound
    // one, so a save would write the imported content to the bound file.
    EXPECT_TRUE(manager.isModified());
}

TEST_F(KvConfigFileManagerTest, PathFunctions)
{
    EXPECT_EQ(KvConfigFileManager::canonicalPath(QString()), QString());
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_TRUE(QFile::link(file, path(QStringLiteral("link.kvplexa"))));
    EXPECT_EQ(KvConfigFileManager::canonicalPath(path(QStringLiteral("link.kvplexa"))), file);
    // The folder "sub" does not exist, so the ".." has to be resolved in the path's text and not
    // by asking the file system.
    EXPECT_EQ(KvConfigFileManager::canonicalPath(path(QStringLiteral("sub/../good.kvplexa"))), file);

    // Two empty paths count as the same file, but an empty one never equals a real one.
    EXPECT_TRUE(KvConfigFileManager::isSameFile(QString(), QString()));
    EXPECT_FALSE(KvConfigFileManager::isSameFile(file, QString()));
    EXPECT_TRUE(KvConfigFileManager::isSameFile(file, path(QStringLiteral("./good.kvplexa"))));

    // The ending is compared without regard to case, and it has to be exactly .h, so .hpp does not
    // count.
    EXPECT_TRUE(KvConfigFileManager::isObsoleteHeader(QStringLiteral("/x/KVCFG.H")));
    EXPECT_FALSE(KvConfigFileManager::isObsoleteHeader(QStringLiteral("/x/kvcfg.hpp")));
    EXPECT_TRUE(manager.hasConfigExtension(QStringLiteral("/x/a.KvPlexa")));
    // The name equals the extension's letters but has no dot, so it has no extension.
    EXPECT_FALSE(manager.hasConfigExtension(QStringLiteral("/x/kvplexa")));
}

TEST_F(KvConfigFileManagerTest, DesignFileIsFoundBesideTheConfiguration)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"));
    ASSERT_EQ(manager.openFile(file).code, 0);
    // No design lies in the folder yet, so nothing is found. The same arguments give a path once
    // the file below has been written.
    EXPECT_EQ(manager.designFilePath(*parserFor({ "--config", file })), QString());
    writeFile(path(QStringLiteral("design.orvia")), "<Design/>");
    // A design given on the command line comes first and is returned as typed, even if the folder
    // holds one. With --generate the folder is not searched, and without --config there is no path
    // to search beside.
    const struct
    {
        QStringList arguments;
        QString expected;
    } cases[] = {
        { { "--config", file }, path(QStringLiteral("design.orvia")) },
        { { "--config", file, "--design", "given.orvia" }, QStringLiteral("given.orvia") },
        { { "--config", file, "--generate" }, QString() },
        { {}, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(manager.designFilePath(*parserFor(c.arguments)), c.expected);
    }
}

TEST_F(KvConfigFileManagerTest, CommandLineRoadRefusesBadArguments)
{
    // A missing option, an obsolete header and an empty value each get their own explanation. The
    // header is recognised by its ending alone, in capitals too, and without the file having to
    // exist.
    const struct
    {
        QStringList arguments;
        QString message;
    } cases[] = {
        { {},
          QStringLiteral("Configuration file path is not set. Use the --config argument to set the configuration "
                         "file.") },
        { { "--config", "/x/KVCFG_PLEXA.H" },
          QStringLiteral("Failed to load the configuration. Update the Orviakit to the latest version or check the "
                         "--config parameter. The expected file extension is .kvplexa, but C header file is passed.") },
        { { "--config", "" }, QStringLiteral("Failed to load the configuration. --config parameter is empty.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QString target;
        const KvError result = manager.loadFromCommandLine(*parserFor(c.arguments), target);
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.message(), c.message);
        // True means failure here: the return value answers whether there was an error. The text
        // that loadFromCommandLine() returns appears in the log behind "Error: ".
        EXPECT_TRUE(manager.runCommandLine(*parserFor(c.arguments)));
        EXPECT_TRUE(log.lines().contains(logged(QStringLiteral("Error: ") + c.message)));
    }
}

TEST_F(KvConfigFileManagerTest, CommandLineRoadGeneratesAndReports)
{
    const QString file = copyFixture(QStringLiteral("good.kvplexa"), QStringLiteral("my board/board.kvplexa"));
    const QByteArray original = readFile(file);
    // Must come before parserFor(), which takes the current directory as the base for the relative
    // configuration path.
    QDir::setCurrent(m_dir.path());

    // The configuration path is cleaned to "my board/board.kvplexa". The output directory "gen"
    // counts from that file's folder, so the source lands in "my board/gen" and not in the
    // directory the program was started from.
    EXPECT_FALSE(manager.runCommandLine(*parserFor({ "-c", "my board/sub/../board.kvplexa", "-o", "gen" })));
    EXPECT_TRUE(manager.isGenerateMode());
    EXPECT_TRUE(manager.isCommandLineConfig());
    EXPECT_EQ(readFile(file), original);
    EXPECT_EQ(readFile(path(QStringLiteral("my board/gen/kvcfg_plexa.c"))), QByteArray("/* alpha,beta */\n"));
    EXPECT_TRUE(log.lines().contains(logged(QStringLiteral("--output-dir=gen"))));
    EXPECT_TRUE(log.lines().contains(logged(QStringLiteral("Target File Path=") + file)));
    // The success line has to be the last one, after all files are written.
    EXPECT_EQ(log.lines().last(), logged(QStringLiteral("Success.")));
}

TEST_F(KvConfigFileManagerTest, CommandLineRoadRefusesAConfigurationWithErrors)
{
    const QString file = path(QStringLiteral("bad.kvplexa"));
    // The XML itself loads without fault; only the content is wrong. The valid item between the
    // two bad ones shows that the report numbers errors, not items.
    writeFile(file,
              "<Configuration app=\"Plexa\" major=\"2\" minor=\"0\"><Item name=\"bad1\"/><Item name=\"ok\"/>"
              "<Item name=\"bad2\"/></Configuration>");
    EXPECT_TRUE(manager.runCommandLine(*parserFor({ "--config", file })));
    // The errors are checked before anything is generated, so not even the output folder appears.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("GeneratedSource"))));
    EXPECT_EQ(log.lines().last().toStdString(),
              logged(QStringLiteral("Error: The configuration contains errors:\n1. Item bad1 is invalid.\n2. Item bad2 "
                                    "is invalid.\nPlease fix them in order to save the configuration."))
                  .toStdString());
}

TEST_F(KvConfigFileManagerTest, CommandLineRoadReportsUnloadableConfigurations)
{
    const QString file = copyFixture(QStringLiteral("wrong-root.kvplexa"));
    EXPECT_TRUE(manager.runCommandLine(*parserFor({ "--config", file })));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("GeneratedSource"))));
    EXPECT_EQ(log.lines().last(), logged(QStringLiteral("Error: Root element 'Configuration' is missing")));
    // This road has no window, so the reason goes to the log alone.
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(KvConfigFileManagerTest, TimestampGoesThroughTheInstalledWriter)
{
    // No writer is installed and no file is open yet, which must give an error with a text and not
    // pass silently.
    const KvError missing = manager.writeTimestamp(QStringLiteral("kvcfg"));
    EXPECT_EQ(missing.code, -1);
    EXPECT_FALSE(missing.message().isEmpty());

    ASSERT_EQ(manager.openFile(copyFixture(QStringLiteral("good.kvplexa"))).code, 0);
    QStringList received;
    // The writer is static and shared by all managers. It receives the output directory, the
    // tool's name and version, and the prefix passed in.
    KvConfigFileManager::setTimestampWriter(
        [&](const QString &directory, const QString &toolName, const QString &toolVersion, const QString &prefix) {
            received = QStringList { directory, toolName, toolVersion, prefix };
            return KvError::success();
        });
    EXPECT_EQ(manager.writeTimestamp(QStringLiteral("kvcfg")).code, 0);
    // The writer refers to a local variable of this test, so it has to be removed before the test
    // ends.
    KvConfigFileManager::setTimestampWriter({});
    EXPECT_EQ(received, QStringList({ manager.outputDirectory(), "Plexa Configurator", "2.0.0.1483", "kvcfg" }));
}

// A configuration file is read as UTF-8 text whatever it declares or starts with: reading the file must give
// exactly what reading its decoded text gives, items, result and messages alike.
TEST_F(KvConfigFileManagerTest, FilesReadAsTheirUtf8TextReads)
{
    const QByteArray body = "<Configuration app=\"Plexa\" major=\"2\" minor=\"0\"><Item name=\"\xC3\xA9t\xC3\xA9\"/>"
                            "<Item name=\"b\"/></Configuration>\n";
    const QString utf16Text = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + body);
    // Takes the UTF-16 units as raw bytes in the machine's own byte order. Each unit has two
    // bytes, hence the doubled size.
    const QByteArray utf16(reinterpret_cast<const char *>(utf16Text.utf16()), utf16Text.size() * 2);
    // Many of these declare an encoding that does not fit their bytes, or hold bytes that are not
    // UTF-8 at all. The table gives no expected result: the only rule is that both ways of reading
    // agree, also where both fail.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "no declaration", body },
        { "declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body },
        { "declared utf8 in lower case", "<?xml version=\"1.0\" encoding=\"utf8\"?>\n" + body },
        { "byte order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n" + body },
        { "carriage returns", "<?xml version=\"1.0\"?>\r\n" + QByteArray(body).replace("><", ">\r\n<") },
        { "declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body },
        { "declared unknown encoding", "<?xml version=\"1.0\" encoding=\"bogus\"?>\n" + body },
        { "invalid UTF-8 in a name", QByteArray(body).replace("b\"", "\xFF\xFE\"") },
        { "UTF-16 with its mark", "\xFF\xFE" + utf16 },
        { "UTF-16 without a mark", utf16 },
        { "broken declaration", "<?xml version=\"1.0\" encoding=?>\n" + body },
    };
    // The headless road reports a failure in its result and leaves an empty document behind, on both reads.
    manager.setGenerateMode(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("encoding.kvplexa"));
        writeFile(file, c.bytes);

        messages.texts.clear();
        const KvError fromFile = manager.openFile(file);
        // A copy is needed, as the second read below replaces the items; the same goes for the
        // messages.
        const QStringList fileItems = configuration.items;
        const QStringList fileMessages = messages.texts;

        QFile text(file);
        // The Text flag turns carriage return and line feed into a single line feed, which belongs
        // to what decoded text means here.
        ASSERT_TRUE(text.open(QIODevice::ReadOnly | QIODevice::Text));
        messages.texts.clear();
        const KvError fromText = manager.readConfiguration(QString::fromUtf8(text.readAll()));

        EXPECT_EQ(fromFile.code, fromText.code);
        EXPECT_EQ(fromFile.message(), fromText.message());
        EXPECT_EQ(fileItems, configuration.items);
        EXPECT_EQ(fileMessages, messages.texts);
    }
}

// Declared entities referenced many times expand to gigabytes; every road into the reader refuses them, naming
// the file, while a document type declaration without entities still reads.
TEST_F(KvConfigFileManagerTest, DeclaredEntitiesAreRefusedOnEveryReadRoad)
{
    // One short entity is enough for the test. The declaration alone must be refused, so nothing
    // has to expand and no limit on size is involved.
    const QByteArray declared = "<!DOCTYPE Configuration [<!ENTITY x \"xxxxxxxx\">]>\n";
    // A parameter entity is used only inside the document type itself, but it is declared with the
    // same keyword and is refused like the others.
    const QByteArray parameter = "<!DOCTYPE Configuration [<!ENTITY % p \"\">]>\n";
    const QByteArray plainType = "<!DOCTYPE Configuration>\n";
    const QByteArray inAttribute
        = "<Configuration app=\"Plexa\" major=\"2\" minor=\"0\"><Item name=\"&x;&x;&x;\"/></Configuration>\n";
    const QByteArray inText
        = "<Configuration app=\"Plexa\" major=\"2\" minor=\"0\"><Item name=\"a\">&x;&x;</Item></Configuration>\n";
    const QByteArray plainBody = "<Configuration app=\"Plexa\" major=\"2\" minor=\"0\"><Item name=\"a\"/></Configuration>\n";
    // Wraps the XML in a C comment between the two markers, as an obsolete header holds it, so the
    // same content also takes the road through a header.
    const auto header = [](const QByteArray &xml) {
        return "/*\nPLEXA_CONFIG_START\n" + xml + "PLEXA_CONFIG_END\n*/\n";
    };
    // Refusal depends on a declaration, not on its use: an entity that is never referenced is
    // refused too. The comment with the byte E9 is not valid UTF-8 and sends the file through the
    // decoded text. In the last case the words stand in a comment behind the root, where they
    // declare nothing, so the file has to load.
    const struct
    {
        const char *name;
        const char *fileName;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        { "referenced in an attribute", "a.kvplexa", declared + inAttribute, true },
        { "referenced in element text", "a.kvplexa", declared + inText, true },
        { "declared and never referenced", "a.kvplexa", declared + plainBody, true },
        { "a parameter entity", "a.kvplexa", parameter + plainBody, true },
        { "after an XML declaration", "a.kvplexa", "<?xml version=\"1.0\"?>\n" + declared + inAttribute, true },
        { "decoded text road (not UTF-8)", "a.kvplexa", declared + "<!-- \xE9 -->\n" + inAttribute, true },
        { "obsolete header", "kvcfg_plexa.h", header(declared + inAttribute), true },
        { "document type without entities", "a.kvplexa", plainType + plainBody, false },
        { "obsolete header with a plain document type", "kvcfg_plexa.h", header(plainType + plainBody), false },
        { "entity text in a comment after the root", "a.kvplexa", plainBody + "<!-- <!ENTITY x \"y\"> -->\n", false },
    };
    manager.setGenerateMode(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.fileName));
        writeFile(file, c.bytes);
        const KvError result = manager.importFile(file);
        if (!c.refused) {
            EXPECT_EQ(result.code, 0) << result.message().toStdString();
            EXPECT_EQ(configuration.items, QStringList({ "a" }));
            continue;
        }
        EXPECT_TRUE(result.isFailure());
        // The file's path leads this message, unlike the parse errors, which do not name their
        // file.
        EXPECT_EQ(result.message(),
                  file + QStringLiteral(": The file declares XML entities, which this file type does not use."));
        // In generate mode a failed read leaves an empty document, so none of the refused content
        // may remain.
        EXPECT_TRUE(configuration.items.isEmpty());
    }
    EXPECT_TRUE(messages.texts.isEmpty());
}
