// The generate run of a configuration tool on both roads the program takes: the plain run, and the run in two steps
// that saves a file beside the configuration (the design) once the configuration is written. What a build script
// sees of each: the exit code, the files written, and what reaches the error stream instead of a dialog.
#include "base/KvGenerateRun.h"

#include "base/KvCommandLineParser.h"
#include "shell/KvUserMessages.h"
#include "tests/common/KvTestSupport.h"
#include "tests/shell/KvFakeConfigFileManager.h"
#include "tests/shell/KvMainWindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using orvia::test::fakeConfigText;
using orvia::test::KvCurrentDirectoryGuard;
using orvia::test::KvFakeConfigFileManager;
using orvia::test::KvFakeConfiguration;
using orvia::test::KvRecordingMessages;
using orvia::test::readFile;
using orvia::test::writeFile;

namespace {

// The roads of a generate run: the plain run, which touches the configuration only to load and save it, and the
// design run's, which starts, lets the configuration be changed, and saves a file beside it.
enum class KvRoad { Plain, WithFileBeside };

// Pairs a road with the label that SCOPED_TRACE prints, so that a failure inside a loop over the
// roads tells which of them broke.
struct KvRoadCase
{
    const char *name;
    KvRoad road;
};

// Each test of the generate run loops over this array. A road added here needs its own branch in
// runRoad, which treats everything but Plain as the run in two steps.
constexpr KvRoadCase bothRoads[] = { { "plain", KvRoad::Plain }, { "with a file beside", KvRoad::WithFileBeside } };

// What one generate run left behind: its exit code, every message and console line (with the run's folder written
// as "<dir>"), every file below the folder with its content, and how often the file beside was saved.
struct KvGenerateOutcome
{
    // Starts at a value that no case expects, so an outcome whose exit code was never set cannot
    // pass for a real one.
    int exitCode = -1;
    QStringList messages;
    // Runs parallel to messages: icons[i] belongs to messages[i], as generateOnce fills both in
    // the same loop.
    std::vector<QMessageBox::Icon> icons;
    QStringList console;
    // A QMap keeps its keys sorted, so comparing keys() with an expected list does not depend on
    // the order in which the folder is walked.
    QMap<QString, QByteArray> files;
    // Stays 0 on the plain road, where runRoad passes no save function.
    int besideSaves = 0;
    bool headless = false;
    // Widgets the run left that were not there before it.
    int widgetsMade = 0;
};

// A Qt message handler is a plain function pointer and cannot capture a local list, so the
// recorded lines live in this static one. It outlasts a single run, which is why generateOnce has
// to clear it.
QStringList &consoleLines()
{
    static QStringList lines;
    return lines;
}

// Stands in for Qt's message handler during a run. The severity is dropped, so debug output,
// warnings and errors land in one list in the order in which they were sent, and the tests compare
// text and order only.
void recordConsoleLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    consoleLines() << text;
}

// The road's run over the parsed command line, as the program runs it.
int runRoad(KvRoad road, KvConfigFileManager &manager, const KvCommandLineParser &parser, int &besideSaves)
{
    // One run object serves both steps of the second road, so what start() loads is still there
    // when finish() writes it.
    KvGenerateRun run(manager);
    if (road == KvRoad::Plain)
        return run.run(parser);
    // A false start() gives exit code 1. The tests expect 0 and no save for a missing --config
    // file on this road too, so that case has to pass start() and end in finish().
    if (!run.start(parser, false))
        return 1;
    // The save step is handed over as a function, and the count tells whether finish() called it:
    // once after a good run, not at all when the configuration could not be loaded or the output
    // could not be written.
    return run.finish([&besideSaves] {
        ++besideSaves;
        return true;
    });
}

using KvPrepare = std::function<QStringList(const QString &folder)>;

// Lays the case's files out in a folder of its own, runs one road over it and collects what it left.
KvGenerateOutcome generateOnce(const KvPrepare &prepare, KvRoad road,
                               const std::function<void(KvFakeConfiguration &)> &configure = {})
{
    // Declared before the temporary folder, so its destructor runs after the folder has been
    // removed.
    KvCurrentDirectoryGuard directoryGuard;
    QTemporaryDir folder;
    // One call both writes the case's files and returns the arguments that name them, so it has to
    // come before the parser is fed.
    const QStringList arguments = prepare(folder.path());
    // The parser gets the case's folder as its directory. A relative argument is expected to be
    // resolved against it: "-o out" has to end in "<dir>/out", not in the directory the tests were
    // started from.
    KvCommandLineParser parser(QStringLiteral("test"), false, QDir(folder.path()));
    parser.addConfigOption();
    parser.addOutputDirOption();
    parser.addGenerateOption();
    // The first entry takes the place of argv[0]; the case's own arguments start after it.
    parser.process(QStringList { QStringLiteral("program") } + arguments, false);

    KvRecordingMessages messages;
    // Without this the lines of the previous run would be counted as output of this one.
    consoleLines().clear();
    // Taken before the run, since other tests in the same process may have left widgets behind.
    // Only the difference is reported.
    const int widgetsBefore = QApplication::allWidgets().size();
    // Installed after the command line is parsed, so the console list holds what the run itself
    // says. The handler that was replaced is kept, to be put back afterwards.
    const QtMessageHandler previousHandler = qInstallMessageHandler(recordConsoleLine);
    // Declared outside the inner block because the manager keeps a raw pointer to it; the document
    // has to outlive the manager.
    KvFakeConfiguration configuration;
    // The default argument is an empty std::function. Calling one throws std::bad_function_call,
    // so it is tested first.
    if (configure)
        configure(configuration);
    KvGenerateOutcome outcome;
    {
        // The block destroys the manager while the recording handler is still installed and before
        // widgets are counted. Whatever its destructor logs is recorded, and whatever it cleans up
        // is not reported as left over.
        KvFakeConfigFileManager manager(&configuration, nullptr);
        outcome.exitCode = runRoad(road, manager, parser, outcome.besideSaves);
    }
    qInstallMessageHandler(previousHandler);
    // The headless flag is shared by the whole process. It has to be read before it is switched
    // off, and switched off so that the next run starts without it; otherwise a run that never set
    // the flag would still seem headless.
    outcome.headless = KvUserMessages::isHeadless();
    KvUserMessages::setHeadless(false);
    outcome.widgetsMade = QApplication::allWidgets().size() - widgetsBefore;

    // The temporary path differs from run to run; with "<dir>" in its place the expected texts can
    // be constants. The text is taken by value because QString::replace changes the string it is
    // called on.
    const auto withoutFolder = [&](QString text) { return text.replace(folder.path(), QStringLiteral("<dir>")); };
    for (const KvRecordingMessages::Message &message : messages.messages) {
        outcome.messages << withoutFolder(message.text);
        outcome.icons.push_back(message.icon);
    }
    for (const QString &line : consoleLines())
        outcome.console << withoutFolder(line);
    // Lists files at any depth but not directories, so an empty directory left by a run does not
    // appear in the outcome.
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The key is the shortened path, but the content has to be read through the real one.
        outcome.files.insert(withoutFolder(file), readFile(file));
    }
    return outcome;
}

// Writes a file into the case's folder; its path.
QString fileIn(const QString &folder, const QString &name, const QByteArray &text)
{
    // The name may contain subfolders that do not exist yet, as in
    // "GeneratedSource/kvcfg_plexa.h", so writeFile has to create them.
    writeFile(folder + QLatin1Char('/') + name, text);
    return folder + QLatin1Char('/') + name;
}

// The console line expected for one written file, in the form generateOnce leaves after shortening
// the folder: "out/kvcfg_plexa.c" gives "Successfully saved file <dir>/out/kvcfg_plexa.c."
QString savedLine(const QString &file)
{
    return QStringLiteral("Successfully saved file <dir>/%1.").arg(file);
}

const QString generate = QStringLiteral("--generate");
const QString configOption = QStringLiteral("--config");

// A document the fake tool accepts: its app name is "Plexa" and its major version 2, the version
// KvFakeConfiguration is built with. Returned as UTF-8 bytes so it can be compared with the file
// on disk.
QByteArray valid(const QString &value = QStringLiteral("v"))
{
    return fakeConfigText(value).toUtf8();
}

// A header that carries the whole document between two marker lines. The markers have to match
// headerStartMarker() and headerEndMarker() of KvFakeConfigFileManager, or the document would not
// be found.
QByteArray obsoleteHeader(const QString &value)
{
    return "PLEXA_CONFIG_START\n" + valid(value) + "PLEXA_CONFIG_END\n";
}

// The application's own event loop until it quits: what is connected to the quit runs as at the end of a run.
void quitTheApplication()
{
    // The zero timer fires once exec() is running. A direct call to exit() before exec() has no
    // effect, and the loop would then never end.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

} // namespace

// The headless road: the exit code, what is written, and what reaches the error stream instead of a dialog.
TEST(KvGenerateRunTest, GenerateWritesTheSourcesAndLeavesAnUnchangedConfiguration)
{
    // The same bytes are written before the run and expected after it, so a run that loads the
    // configuration and saves it again in another layout fails.
    const QByteArray original = valid(QStringLiteral("g"));
    for (const KvRoadCase &road : bothRoads) {
        SCOPED_TRACE(road.name);
        const KvGenerateOutcome outcome = generateOnce(
            [&](const QString &f) {
                // The path has a space and a letter outside ASCII, to check that both survive the
                // command line and the file access. The subfolder shows that GeneratedSource is
                // created beside the configuration, not at the top of the run's folder.
                return QStringList { generate, configOption, fileIn(f, QStringLiteral("gen dir/bôard.kvplexa"), original) };
            },
            road.road);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.files,
                  (QMap<QString, QByteArray> { { QStringLiteral("<dir>/gen dir/bôard.kvplexa"), original },
                                               { QStringLiteral("<dir>/gen dir/GeneratedSource/kvcfg_plexa.c"),
                                                 "/* source g */\n" },
                                               { QStringLiteral("<dir>/gen dir/GeneratedSource/kvcfg_plexa.h"),
                                                 "/* header g */\n" } }));
        EXPECT_TRUE(outcome.headless);
        EXPECT_EQ(outcome.widgetsMade, 0) << "a generate run builds no window";
        EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join('\n').toStdString();
        EXPECT_EQ(outcome.besideSaves, road.road == KvRoad::WithFileBeside ? 1 : 0);
    }
}

// A generate run has no notice list: its errors and warnings neither stop it nor reach a dialog, and no list is
// built for them. (The tool's manager says them in the build log as it generates.)
TEST(KvGenerateRunTest, GenerateNeitherStopsOnNorShowsTheNotices)
{
    for (const KvRoadCase &road : bothRoads) {
        SCOPED_TRACE(road.name);
        const KvGenerateOutcome outcome = generateOnce(
            [](const QString &f) {
                return QStringList { generate, configOption, fileIn(f, QStringLiteral("board.kvplexa"), valid("n")) };
            },
            road.road,
            [](KvFakeConfiguration &configuration) {
                // Set before the manager exists, so the document has these three notices from the
                // start of the run.
                configuration.errors = QStringList { QStringLiteral("first"), QStringLiteral("second") };
                configuration.warnings = QStringList { QStringLiteral("third") };
            });
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join('\n').toStdString();
        // The list is compared as a whole: just the two saved files, source before header. A
        // notice printed to the console would fail here even though no dialog is involved.
        EXPECT_EQ(outcome.console, (QStringList { savedLine(QStringLiteral("GeneratedSource/kvcfg_plexa.c")),
                                                  savedLine(QStringLiteral("GeneratedSource/kvcfg_plexa.h")) }));
        EXPECT_EQ(outcome.files.value(QStringLiteral("<dir>/GeneratedSource/kvcfg_plexa.c")), "/* source n */\n");
        EXPECT_EQ(outcome.widgetsMade, 0) << "no notice list is built";
    }
}

TEST(KvGenerateRunTest, GenerateHonoursTheOutputDirectory)
{
    for (const KvRoadCase &road : bothRoads) {
        SCOPED_TRACE(road.name);
        const KvGenerateOutcome outcome = generateOnce(
            [](const QString &f) {
                // Uses the short option names, so that -g, -c and -o are covered as well as the
                // long forms.
                return QStringList { QStringLiteral("-g"), QStringLiteral("-c"),
                                     fileIn(f, QStringLiteral("board.kvplexa"), valid("o")), QStringLiteral("-o"),
                                     QStringLiteral("out") };
            },
            road.road);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.files.value(QStringLiteral("<dir>/out/kvcfg_plexa.c")), "/* source o */\n");
        // The given directory replaces the default one; the sources must not be written to both.
        EXPECT_FALSE(outcome.files.contains(QStringLiteral("<dir>/GeneratedSource/kvcfg_plexa.c")));
    }
}

TEST(KvGenerateRunTest, GenerateFailuresEndWithAReasonAndWriteNothing)
{
    // The reason is only a part of the expected text. The truncated document keeps 60 characters:
    // 22 for the XML line with its newline and 38 of the root tag, which breaks off one letter
    // into the minor attribute. So the root element's name is there, but its tag never closes.
    const struct
    {
        const char *name;
        QByteArray content;
        const char *reason;
    } cases[] = {
        { "garbage.kvplexa", "this is not xml", "Root element 'Configuration' is missing" },
        { "wrongroot.kvplexa", "<Other app=\"Plexa\" major=\"2\"/>", "Root element 'Configuration' is missing" },
        { "wrongapp.kvplexa", fakeConfigText(QStringLiteral("x"), QStringLiteral("Other")).toUtf8(),
          "Loaded configuration is not labeled as Plexa Configurator compatible." },
        { "newer.kvplexa", fakeConfigText(QStringLiteral("x"), QStringLiteral("Plexa"), 3).toUtf8(),
          "Failed to open the configuration." },
        { "empty.kvplexa", QByteArray(), "is empty." },
        { "truncated.kvplexa", fakeConfigText(QStringLiteral("x")).left(60).toUtf8(),
          "Failed to open the configuration." },
    };
    for (const auto &c : cases) {
        for (const KvRoadCase &road : bothRoads) {
            // The std::string comes first because two plain character pointers cannot be joined
            // with +.
            SCOPED_TRACE(std::string(c.name) + ", " + road.name);
            const KvGenerateOutcome outcome = generateOnce(
                [&](const QString &f) {
                    return QStringList { generate, configOption, fileIn(f, QString::fromUtf8(c.name), c.content) };
                },
                road.road);
            EXPECT_EQ(outcome.exitCode, 1);
            ASSERT_FALSE(outcome.messages.isEmpty());
            // The messages are joined before the search because a failure can give more than one;
            // a newer major version gives a question and then the failure.
            EXPECT_TRUE(outcome.messages.join('\n').contains(QString::fromUtf8(c.reason)))
                << outcome.messages.join('\n').toStdString();
            // Only the configuration itself, unchanged.
            EXPECT_EQ(outcome.files, (QMap<QString, QByteArray> { { QStringLiteral("<dir>/") + c.name, c.content } }));
            EXPECT_EQ(outcome.besideSaves, 0);
        }
    }
}

TEST(KvGenerateRunTest, GenerateOfAMissingConfigurationSkipsWithExitZero)
{
    for (const KvRoadCase &road : bothRoads) {
        SCOPED_TRACE(road.name);
        const KvGenerateOutcome outcome = generateOnce(
            [](const QString &f) { return QStringList { generate, configOption, f + QStringLiteral("/missing.kvplexa") }; },
            road.road);
        // For --config a missing file is no error: the exit code is 0, no message is shown and a
        // console line is the only trace. A missing file given without --config ends with 1
        // instead, as the table of the last test shows.
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.files.isEmpty());
        EXPECT_TRUE(outcome.messages.isEmpty());
        EXPECT_EQ(outcome.console,
                  QStringList { QStringLiteral(
                      "The configuration file '<dir>/missing.kvplexa' does not exist. Skipped code generation.") });
        EXPECT_EQ(outcome.besideSaves, 0);
    }
}

TEST(KvGenerateRunTest, GenerateMigratesAnObsoleteHeader)
{
    for (const KvRoadCase &road : bothRoads) {
        SCOPED_TRACE(road.name);
        const KvGenerateOutcome outcome = generateOnce(
            [](const QString &f) {
                // The configuration named below does not exist; its document is present only in
                // this header. The comment in front of the start marker shows that the marked part
                // need not open the file.
                fileIn(f, QStringLiteral("GeneratedSource/kvcfg_plexa.h"), "/* old */\n" + obsoleteHeader("old"));
                return QStringList { generate, configOption, f + QStringLiteral("/kvcfg_plexa.kvplexa") };
            },
            road.road);
        EXPECT_EQ(outcome.exitCode, 0);
        // Only the value is looked for, because the written file also carries a note with the
        // tool's version. The last test compares the full text.
        EXPECT_TRUE(QString::fromUtf8(outcome.files.value(QStringLiteral("<dir>/kvcfg_plexa.kvplexa")))
                        .contains(QStringLiteral("<value>old</value>")));
        // The header that supplied the document is itself replaced by the generated one, so
        // afterwards the document is held by the .kvplexa file alone.
        EXPECT_EQ(outcome.files.value(QStringLiteral("<dir>/GeneratedSource/kvcfg_plexa.h")), "/* header old */\n");
        EXPECT_EQ(outcome.files.value(QStringLiteral("<dir>/GeneratedSource/kvcfg_plexa.c")), "/* source old */\n");
    }
}

TEST(KvGenerateRunTest, GenerateRefusesAHeaderOrAMissingPath)
{
    for (const KvRoadCase &road : bothRoads) {
        SCOPED_TRACE(road.name);
        const KvGenerateOutcome header = generateOnce(
            [](const QString &f) {
                // The header holds a valid document between its markers, so it is refused for
                // being a header and not for its content. The migration reads such a header only
                // when --config names a .kvplexa file that does not exist.
                return QStringList { generate, configOption,
                                     fileIn(f, QStringLiteral("kvcfg_plexa.h"), obsoleteHeader("h")) };
            },
            road.road);
        EXPECT_EQ(header.exitCode, 1);
        // An ASSERT, not an EXPECT: the lines below index the first entry, so the test must stop
        // here if there is none.
        ASSERT_EQ(header.messages.size(), 1);
        EXPECT_EQ(header.icons[0], QMessageBox::Critical);
        EXPECT_EQ(header.messages[0],
                  QStringLiteral("Failed to load the configuration. Update the Orviakit to the latest version or check "
                                 "the --config parameter. The expected file extension is .kvplexa, but C header file "
                                 "is passed."));
        EXPECT_EQ(header.files.keys(), QStringList { QStringLiteral("<dir>/kvcfg_plexa.h") });
        EXPECT_EQ(header.besideSaves, 0);

        // Nothing is written beforehand and only --generate is passed, so any file found
        // afterwards would come from the run.
        const KvGenerateOutcome noPath
            = generateOnce([](const QString &) { return QStringList { generate }; }, road.road);
        EXPECT_EQ(noPath.exitCode, 1);
        EXPECT_EQ(noPath.messages,
                  QStringList { QStringLiteral("Error: configuration file path is not set. Use the "
                                               "--config argument to set the configuration file.") });
        EXPECT_TRUE(noPath.files.isEmpty());
    }
}

TEST(KvGenerateRunTest, GenerateReportsAFailedWrite)
{
    for (const KvRoadCase &road : bothRoads) {
        SCOPED_TRACE(road.name);
        const KvGenerateOutcome outcome = generateOnce(
            [](const QString &f) {
                // A path below a regular file can't be created as a directory whatever rights the
                // user has, so the failure does not depend on the account running the tests.
                fileIn(f, QStringLiteral("blocker"), "a file where the output directory should be");
                return QStringList { generate, configOption, fileIn(f, QStringLiteral("board.kvplexa"), valid("w")),
                                     QStringLiteral("--output-dir"), QStringLiteral("blocker/sub") };
            },
            road.road);
        EXPECT_EQ(outcome.exitCode, 1);
        ASSERT_EQ(outcome.messages.size(), 1);
        // Only the start is compared, because the path and the system's reason follow it.
        EXPECT_TRUE(
            outcome.messages[0].startsWith(QStringLiteral("Failed to save the configuration.\nCannot create directory")))
            << outcome.messages[0].toStdString();
        EXPECT_EQ(outcome.besideSaves, 0) << "nothing is saved beside a configuration that was not written";
    }
}

// The run builds no window, and neither the run nor its quit touches what the window stores.
TEST(KvGenerateRunTest, GenerateLeavesTheStoredSettingsAlone)
{
    // The checks below mean something only if this opens the store that the window uses, so the
    // format, the scope and both names have to stay in step with it.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                    QGuiApplication::applicationDisplayName());
    // An entry left by an earlier run would upset the check for KvMainWindow/geometry, which
    // relies on that key being absent at the start.
    store.clear();
    // Known values are stored first, so both overwriting and removing them would be noticed.
    store.setValue(QStringLiteral("KvMainWindow/lastFileName"), QStringLiteral("/kept.kvplexa"));
    store.setValue(QStringLiteral("KvMainWindow/recentFileList"), QStringList { QStringLiteral("/kept.kvplexa") });
    store.sync();
    for (const KvRoadCase &road : bothRoads) {
        SCOPED_TRACE(road.name);
        const KvGenerateOutcome outcome = generateOnce(
            [](const QString &f) {
                return QStringList { generate, configOption, fileIn(f, QStringLiteral("board.kvplexa"), valid("s")) };
            },
            road.road);
        EXPECT_EQ(outcome.exitCode, 0);
        // The quit has to come before the values are read; anything written only when the
        // application ends would otherwise be missed.
        quitTheApplication();
        store.sync();
        EXPECT_EQ(store.value(QStringLiteral("KvMainWindow/lastFileName")).toString(),
                  QStringLiteral("/kept.kvplexa"));
        EXPECT_EQ(store.value(QStringLiteral("KvMainWindow/recentFileList")).toStringList(),
                  QStringList { QStringLiteral("/kept.kvplexa") });
        // This key was not set above, so finding it would mean that the run or the quit had stored
        // it.
        EXPECT_FALSE(store.contains(QStringLiteral("KvMainWindow/geometry")));
    }
    store.clear();
}

// What a build script sees of every kind of generate run, the same on both roads: the exit code, the messages, the
// console lines and the files.
TEST(KvGenerateRunTest, BothRoadsGiveABuildScriptTheSameOutcome)
{
    const QString generatedC = QStringLiteral("GeneratedSource/kvcfg_plexa.c");
    const QString generatedH = QStringLiteral("GeneratedSource/kvcfg_plexa.h");
    const QByteArray sourceV = "/* source v */\n";
    const QByteArray headerV = "/* header v */\n";
    // In most failures a reason follows this line. For a newer major version it stands alone, so
    // the expected message ends with the newline.
    const QString notOpened = QStringLiteral("Failed to open the configuration.\n");
    // The configuration file written from an obsolete header: the document with the note of the tool that wrote it.
    const QByteArray migrated = "<?xml version=\"1.0\"?>\n<!--This file should not be modified. It was automatically "
                                "generated by Plexa Configurator 2.0.0.1483-->\n<Configuration app=\"Plexa\" major=\"2\" "
                                "minor=\"0\">\n    <value>v</value>\n</Configuration>\n";
    // Expectations are exact here: whole messages, console lines in order, and the complete set of
    // files with their contents. One entry serves both roads, which is what shows that they agree.
    // The number of saves beside the configuration is left out because it differs between the
    // roads by design.
    const struct
    {
        const char *name;
        // Called once for each road with a new folder every time, so it has to write its files
        // anew and keep nothing from the call before.
        KvPrepare prepare;
        int exitCode;
        QStringList messages;
        QStringList console;
        // Lists the case's input files too, so a run that changes or deletes one of them fails.
        QMap<QString, QByteArray> files;
    } cases[] = {
        { "valid configuration",
          [](const QString &f) { return QStringList { generate, configOption, fileIn(f, "b.kvplexa", valid()) }; }, 0,
          {},
          { savedLine(generatedC), savedLine(generatedH) },
          { { "<dir>/b.kvplexa", valid() }, { "<dir>/" + generatedC, sourceV }, { "<dir>/" + generatedH, headerV } } },
        { "output directory",
          [](const QString &f) {
              return QStringList { generate, configOption, fileIn(f, "b.kvplexa", valid()), QStringLiteral("-o"),
                                   QStringLiteral("out") };
          },
          0,
          {},
          { savedLine("out/kvcfg_plexa.c"), savedLine("out/kvcfg_plexa.h") },
          { { "<dir>/b.kvplexa", valid() }, { "<dir>/out/kvcfg_plexa.c", sourceV },
            { "<dir>/out/kvcfg_plexa.h", headerV } } },
        { "not xml",
          [](const QString &f) { return QStringList { generate, configOption, fileIn(f, "b.kvplexa", "x") }; }, 1,
          { notOpened + QStringLiteral("Root element 'Configuration' is missing") },
          {},
          { { "<dir>/b.kvplexa", "x" } } },
        { "newer major",
          [](const QString &f) {
              // The document has major version 3 while the tool supports 2. The question whether
              // to proceed is recorded as a message, and the run then ends with exit code 1: with
              // nobody there to answer, it does not go on.
              return QStringList { generate, configOption,
                                   fileIn(f, "b.kvplexa", fakeConfigText("n", QStringLiteral("Plexa"), 3).toUtf8()) };
          },
          1,
          { QStringLiteral("Plexa Configurator 2.0.0.1483 expect configuration version 2 or less but 3 is loaded. Do "
                           "you want to proceed?"),
            notOpened },
          {},
          { { "<dir>/b.kvplexa", fakeConfigText("n", QStringLiteral("Plexa"), 3).toUtf8() } } },
        { "empty file",
          [](const QString &f) { return QStringList { generate, configOption, fileIn(f, "b.kvplexa", "") }; }, 1,
          { notOpened + QStringLiteral("The file '<dir>/b.kvplexa' is empty.") },
          {},
          { { "<dir>/b.kvplexa", "" } } },
        { "missing configuration",
          [](const QString &f) { return QStringList { generate, configOption, f + QStringLiteral("/none.kvplexa") }; },
          0,
          {},
          { QStringLiteral("The configuration file '<dir>/none.kvplexa' does not exist. Skipped code generation.") },
          {} },
        { "obsolete header named",
          [](const QString &f) {
              return QStringList { generate, configOption, fileIn(f, "kvcfg_plexa.h", obsoleteHeader("v")) };
          },
          1,
          { QStringLiteral("Failed to load the configuration. Update the Orviakit to the latest version or check the "
                           "--config parameter. The expected file extension is .kvplexa, but C header file is "
                           "passed.") },
          {},
          { { "<dir>/kvcfg_plexa.h", obsoleteHeader("v") } } },
        { "migration from the obsolete header",
          [](const QString &f) {
              // The expected console lines fix the order: the migration is announced, the
              // configuration is saved, and only then are source and header written. The order
              // matters because generating replaces the header, which until then is the only place
              // that holds the document.
              fileIn(f, "GeneratedSource/kvcfg_plexa.h", obsoleteHeader("v"));
              return QStringList { generate, configOption, f + QStringLiteral("/kvcfg_plexa.kvplexa") };
          },
          0,
          {},
          { QStringLiteral("Migration from file: <dir>/GeneratedSource/kvcfg_plexa.h"), savedLine("kvcfg_plexa.kvplexa"),
            savedLine(generatedC), savedLine(generatedH) },
          { { "<dir>/kvcfg_plexa.kvplexa", migrated }, { "<dir>/" + generatedC, sourceV },
            { "<dir>/" + generatedH, headerV } } },
        { "no configuration given", [](const QString &) { return QStringList { generate }; }, 1,
          { QStringLiteral("Error: configuration file path is not set. Use the --config argument to set the "
                           "configuration file.") },
          {},
          {} },
        { "positional configuration",
          [](const QString &f) { return QStringList { generate, fileIn(f, "p.kvplexa", valid()) }; }, 0,
          {},
          { savedLine(generatedC), savedLine(generatedH) },
          { { "<dir>/p.kvplexa", valid() }, { "<dir>/" + generatedC, sourceV }, { "<dir>/" + generatedH, headerV } } },
        { "missing positional configuration",
          [](const QString &f) { return QStringList { generate, f + QStringLiteral("/none.kvplexa") }; }, 1,
          { QStringLiteral("Error: configuration file path is not set. Use the --config argument to set the "
                           "configuration file.") },
          {},
          {} },
        { "output directory blocked by a file",
          [](const QString &f) {
              // The relative path shows up in the message in full and with a slash at its end.
              // Both input files must still be there unchanged.
              fileIn(f, "blocker", "a file");
              return QStringList { generate, configOption, fileIn(f, "b.kvplexa", valid()), QStringLiteral("-o"),
                                   QStringLiteral("blocker/sub") };
          },
          1,
          { QStringLiteral("Failed to save the configuration.\nCannot create directory '<dir>/blocker/sub/'. Not a "
                           "directory.") },
          {},
          { { "<dir>/b.kvplexa", valid() }, { "<dir>/blocker", "a file" } } },
    };
    // Twelve entries on two roads make 24 runs, each in a folder of its own, so no run sees the
    // files of another.
    for (const auto &c : cases) {
        for (const KvRoadCase &road : bothRoads) {
            SCOPED_TRACE(std::string(c.name) + ", " + road.name);
            const KvGenerateOutcome outcome = generateOnce(c.prepare, road.road);
            // These are EXPECT checks, so a wrong exit code does not hide the messages and files
            // that explain it.
            EXPECT_EQ(outcome.exitCode, c.exitCode);
            EXPECT_EQ(outcome.messages, c.messages) << outcome.messages.join('\n').toStdString();
            EXPECT_EQ(outcome.console, c.console) << outcome.console.join('\n').toStdString();
            // The paths are compared on their own first: a missing or extra file then shows as a
            // short list of names, before the comparison that includes the contents.
            EXPECT_EQ(outcome.files.keys(), c.files.keys());
            EXPECT_EQ(outcome.files, c.files);
        }
    }
}
