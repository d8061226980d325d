// End-to-end runs of the real program, as build scripts run it: exit codes, standard streams and files.
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvSilentDisplay.h"
#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using orvia::test::KvRun;

// Gives each test two fresh temporary folders, one as the program's home and one to work in. Runs
// start in m_work while the configuration lies in m_folder below it, so a relative path that the
// program resolves against its working directory ends up somewhere other than one resolved against
// the configuration's folder.
class KvProgramTest : public ::testing::Test
{
protected:
    // A fatal assertion here keeps GoogleTest from running the test body, so the tests may rely on
    // the folders without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_work.isValid());
        // The space and the letter outside ASCII take the paths of the configuration and its
        // sources through quoting and encoding, on the command line as in the messages that name a
        // file.
        m_folder = m_work.path() + QStringLiteral("/board files \u00e9");
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }

    // Runs the program with no display, as a build server does; the platform is chosen by the program itself.
    KvRun run(const QStringList &arguments)
    {
        // The home folder doubles as the runtime folder, so XDG_RUNTIME_DIR is set to an existing
        // folder. A test that needs another runtime folder, a DISPLAY or its own timeout calls
        // runProgram itself.
        return orvia::test::runProgram(arguments, m_home.path(), m_work.path(), m_home.path());
    }

    QString configPath(const QString &name = QStringLiteral("board.kvplexa")) const
    {
        return m_folder + QLatin1Char('/') + name;
    }
    // Where the sources are expected when no output directory is given: in GeneratedSource beside
    // the configuration, not below the working directory.
    QString generated(const QString &name) const { return m_folder + QStringLiteral("/GeneratedSource/") + name; }

    // Relies on writeFile to create the folder of the file: one test removes m_folder before it
    // writes the next configuration.
    void writeConfig(const QByteArray &text, const QString &name = QStringLiteral("board.kvplexa"))
    {
        orvia::test::writeFile(configPath(name), text);
    }

    // Follows from XDG_CONFIG_HOME, which programEnvironment sets to .config in the home folder.
    // With another settings location the check that no such file exists would pass without proving
    // anything.
    QString settingsFile() const
    {
        return m_home.path()
            + QStringLiteral("/.config/Varnel Semiconductor Corporation/Plexa Configurator.conf");
    }

    // GoogleTest makes a new fixture object for each test, and QTemporaryDir removes its folder
    // when destroyed, so neither settings nor sources pass from one test to the next.
    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QString m_folder;
};

// Wraps the attributes and the body, both inserted as they are without escaping, in a complete
// Configuration document. A case can thus be well-formed XML and differ from an acceptable file in
// one attribute alone, such as major="3" in place of major="2".
const QByteArray frame(const char *rootAttributes, const char *body = "")
{
    // The first literal has to become a QByteArray before anything is added: two plain C strings
    // cannot be joined with the plus operator.
    return QByteArray("<?xml version=\"1.0\"?>\n<Configuration ") + rootAttributes + ">" + body
        + "</Configuration>\n";
}

} // namespace

TEST_F(KvProgramTest, VersionAndHelpPrintAndExitWithoutAWindow)
{
    const KvRun version = run({QStringLiteral("--version")});
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0);
    // The number is spelled out here, so it has to change together with the version that the
    // program reports. Looking for it within the output leaves the wording around it free.
    EXPECT_TRUE(version.out.contains(QStringLiteral("2.0.0.1483"))) << version.out.toStdString();

    const KvRun help = run({QStringLiteral("--help")});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    for (const char *text : {"Provides graphical configuration of Plexa peripheral", "--config <config>",
                             "--output-dir <dir>", "--generate", "--check-mcu <check-mcu>"})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(text))) << text << "\n" << help.out.toStdString();
}

TEST_F(KvProgramTest, WindowWithoutDisplayFailsAtOnce)
{
    // No arguments ask for the window. The environment of run() has neither DISPLAY nor
    // WAYLAND_DISPLAY, whatever the tests themselves were started with, so the outcome is the same
    // on a desktop and on a build server.
    const KvRun bare = run({});
    ASSERT_TRUE(bare.finished);
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_TRUE(bare.err.contains(QStringLiteral("no display"))) << bare.err.toStdString();

    // An unknown option drops the generate flag, so this run would need the window: the error is still shown.
    const KvRun unknown = run({QStringLiteral("--generate"), QStringLiteral("--bogus")});
    ASSERT_TRUE(unknown.finished);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("bogus"))) << unknown.err.toStdString();
}

// A display that refuses (a DISPLAY left from an ended session) or accepts and never answers (a stopped server)
// stops no run: the runs that show no window go on off screen, the design road too, and one that needs the window
// ends with exit 1 naming the display. Each ends within a bound of the display's few seconds.
TEST_F(KvProgramTest, DisplayThatDoesNotAnswerStopsNoRun)
{
    // Finds a display that nobody serves: a local X server with number n has its socket at
    // /tmp/.X11-unix/Xn. If X4141 exists, the loop tries X4142 and so on, and the first free
    // number becomes the display name, such as ":4141".
    int number = 4141;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    const orvia::test::KvSilentDisplay silent;
    const QString refusing = orvia::test::KvSilentDisplay::refusingDisplay();
    ASSERT_FALSE(silent.name().isEmpty());
    ASSERT_FALSE(refusing.isEmpty());
    writeConfig(orvia::test::readFile(orvia::test::dataPath(QStringLiteral("board.kvplexa"))));
    orvia::test::copyTouchBoard(m_folder);
    const QString library = m_folder + QStringLiteral("/lib/");
    // Absolute paths are needed because these runs start in m_work. The list from
    // touchBoardDesignArguments names the configuration and the design relative to the board
    // folder and would not find them from here.
    const QStringList designRoad { QStringLiteral("--generate"),
                                   QStringLiteral("--config"),
                                   m_folder + QStringLiteral("/board/touch.kvplexa"),
                                   QStringLiteral("--design"),
                                   m_folder + QStringLiteral("/board/touch.orvia"),
                                   QStringLiteral("--library"),
                                   library + QStringLiteral("libraries/devicesupport.xml"),
                                   QStringLiteral("--tools"),
                                   library + QStringLiteral("tools") };
    struct Road
    {
        const char *name;
        QStringList arguments;
        int exitCode;
    };
    // Only the last entry, which has no arguments, needs the window and so must fail. The others
    // have to reach exit code 0 whatever the display does.
    const Road roads[] = {
        { "generate", { QStringLiteral("--generate"), QStringLiteral("--config"), configPath() }, 0 },
        { "version", { QStringLiteral("--version") }, 0 },
        { "help", { QStringLiteral("--help") }, 0 },
        { "design road", designRoad, 0 },
        { "window", {}, 1 },
    };
    for (const QString &display : { QStringLiteral(":%1").arg(number), refusing, silent.name() }) {
        SCOPED_TRACE(display.toStdString());
        // programEnvironment removes the inherited DISPLAY first and inserts this extra
        // environment last, so the value set here is the one the program sees.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("DISPLAY"), display);
        // Cleared once for each display, not for each run, as its content is checked after all the
        // runs: the source found there must come from this display's design road.
        QDir(m_folder + QStringLiteral("/board/GeneratedSource")).removeRecursively();
        for (const Road &road : roads) {
            SCOPED_TRACE(road.name);
            QDir(m_folder + QStringLiteral("/GeneratedSource")).removeRecursively();
            QElapsedTimer clock;
            clock.start();
            const KvRun result = orvia::test::runProgram(road.arguments, m_home.path(), m_work.path(), m_home.path(),
                                                         environment, 60000);
            ASSERT_TRUE(result.finished);
            // The bound lies below the 60000 ms timeout of the run, so the two checks catch
            // different things: a run of 50 seconds counts as finished but still fails here, while
            // one that hangs is killed and fails the check above.
            EXPECT_LT(clock.elapsed(), 40000);
            EXPECT_EQ(result.exitCode, road.exitCode) << result.err.toStdString();
            // The message has to quote the very display that was tried, for example ':4141' in
            // single quotes, not just say that there is none.
            if (road.exitCode != 0) {
                EXPECT_TRUE(result.err.contains(QLatin1Char('\'') + display + QLatin1Char('\'')))
                    << result.err.toStdString();
            }
        }
        EXPECT_TRUE(QFileInfo::exists(m_folder + QStringLiteral("/board/GeneratedSource/kvcfg_plexa.c")));
    }
}

TEST_F(KvProgramTest, GenerateWritesSourcesBesideTheConfiguration)
{
    writeConfig(orvia::test::readFile(orvia::test::dataPath(QStringLiteral("board.kvplexa"))));
    const KvRun result = run({QStringLiteral("--generate"), QStringLiteral("--config"), configPath()});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(generated(QStringLiteral("kvcfg_plexa.c"))));
    EXPECT_TRUE(QFileInfo::exists(generated(QStringLiteral("kvcfg_plexa.h"))));
    // The home folder is new for this test, so a settings file found there could only have been
    // written by this run.
    EXPECT_FALSE(QFileInfo::exists(settingsFile())) << "a generate run must not store window settings";
}

// A headless run names each file it writes in a plain line, and says nothing of the runtime folder a display
// session would use when XDG_RUNTIME_DIR is not set.
TEST_F(KvProgramTest, GenerateNamesEachFileWrittenPlainlyAndNothingElse)
{
    writeConfig(orvia::test::readFile(orvia::test::dataPath(QStringLiteral("board.kvplexa"))));
    // Calls runProgram directly because run() would pass the home folder as the runtime folder.
    // The empty string replaces an inherited XDG_RUNTIME_DIR, and Qt treats an empty value like an
    // unset one.
    const KvRun result = orvia::test::runProgram({ QStringLiteral("--generate"), QStringLiteral("--config"),
                                                   configPath() },
                                                 m_home.path(), m_work.path(), QString());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Both streams are searched together, so the test does not settle which of them carries the
    // messages.
    const QString output = result.out + result.err;
    for (const char *name : { "kvcfg_plexa.c", "kvcfg_plexa.h" }) {
        const QString line = QStringLiteral("Successfully saved file %1.").arg(generated(QString::fromUtf8(name)));
        // Compares whole lines: a prefix or a suffix around the sentence, such as a log category,
        // makes the check fail, which a search in the joined text would let pass.
        EXPECT_TRUE(output.split(QLatin1Char('\n')).contains(line)) << name << "\n" << output.toStdString();
    }
    // QDebug puts quotation marks around a QString by default, so a mark anywhere in the output
    // points to a path that was streamed as a debug value.
    EXPECT_FALSE(output.contains(QLatin1Char('"'))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << output.toStdString();
}

TEST_F(KvProgramTest, GenerateIntoAnOutputDirectory)
{
    writeConfig(orvia::test::readFile(orvia::test::dataPath(QStringLiteral("board.kvplexa"))));
    // The relative output directory must be taken from the configuration's folder: the run starts
    // in m_work, yet the source is expected in m_folder. It also lies directly in "out dir", with
    // no GeneratedSource level in between.
    const KvRun result = run({QStringLiteral("-g"), QStringLiteral("-c"), configPath(), QStringLiteral("-o"),
                              QStringLiteral("out dir")});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_folder + QStringLiteral("/out dir/kvcfg_plexa.c")));
}

TEST_F(KvProgramTest, GenerateRefusesWhatItCannotLoadAndWritesNothing)
{
    // The cases go from text that is no XML, through a document cut off inside a tag after a
    // proper root, to complete documents whose root, app or major version is wrong. The text is
    // kept to be compared with the file after the run.
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"not xml", "this is not xml\n"},
        {"truncated", "<?xml version=\"1.0\"?>\n<Configuration app=\"Plexa\" major=\"2\" minor=\"0\">\n<Widg"},
        {"wrong root", "<?xml version=\"1.0\"?>\n<Design/>\n"},
        {"wrong app", frame("app=\"Other\" major=\"2\" minor=\"0\"")},
        {"newer major", frame("app=\"Plexa\" major=\"3\" minor=\"0\"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes everything the previous case left, so that a source found below was written by
        // this case's run. writeConfig then creates the folder again.
        QDir(m_folder).removeRecursively();
        writeConfig(c.text);
        const KvRun result = run({QStringLiteral("--generate"), QStringLiteral("--config"), configPath()});
        ASSERT_TRUE(result.finished);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_FALSE(result.err.trimmed().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(generated(QStringLiteral("kvcfg_plexa.c"))));
        EXPECT_EQ(orvia::test::readFile(configPath()), c.text) << "the configuration must stay untouched";
    }
}

TEST_F(KvProgramTest, GenerateReportsMissingInputs)
{
    // Leaving out --config is an error, unlike naming a file that does not exist, which the next
    // run expects to be skipped with exit code 0.
    const KvRun noPath = run({QStringLiteral("--generate")});
    ASSERT_TRUE(noPath.finished);
    EXPECT_NE(noPath.exitCode, 0);
    EXPECT_TRUE(noPath.err.contains(QStringLiteral("configuration file path is not set"))) << noPath.err.toStdString();

    // Must run before anything creates board.kvplexa, as the test depends on that file being
    // absent. The header written further down has a name of its own.
    const KvRun missing = run({QStringLiteral("--generate"), QStringLiteral("--config"), configPath()});
    ASSERT_TRUE(missing.finished);
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_TRUE((missing.err + missing.out).contains(QStringLiteral("Skipped code generation.")));
    EXPECT_FALSE(QFileInfo::exists(generated(QStringLiteral("kvcfg_plexa.c"))));

    // The header has to exist: a missing file ends with exit code 0, so exit code 1 together with
    // the message shows that the header itself was recognised and refused.
    writeConfig("/* PLEXA_CONFIG_START */\n", QStringLiteral("kvcfg_plexa.h"));
    const KvRun header
        = run({QStringLiteral("--generate"), QStringLiteral("--config"), configPath(QStringLiteral("kvcfg_plexa.h"))});
    ASSERT_TRUE(header.finished);
    EXPECT_EQ(header.exitCode, 1);
    EXPECT_TRUE(header.err.contains(QStringLiteral("C header file is passed"))) << header.err.toStdString();
}

TEST_F(KvProgramTest, GenerateFailsWhenTheOutputDirectoryCannotBeCreated)
{
    writeConfig(orvia::test::readFile(orvia::test::dataPath(QStringLiteral("board.kvplexa"))));
    // A regular file in place of a parent folder stops the creation of blocker/out for every user.
    // Taking away write permission would not stop the superuser, as whom a build may run.
    orvia::test::writeFile(m_folder + QStringLiteral("/blocker"), "a file where a folder should go");
    const KvRun result = run({QStringLiteral("--generate"), QStringLiteral("--config"), configPath(),
                              QStringLiteral("--output-dir"), QStringLiteral("blocker/out")});
    ASSERT_TRUE(result.finished);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_FALSE(result.err.trimmed().isEmpty());
}

// A build script sees in its log, one line each, what the configuration warns of and every error that the generated
// files stop the compiler with; the run itself still succeeds, as the files are written on purpose.
TEST_F(KvProgramTest, GenerateTellsTheBuildLogItsWarningsAndTheErrorsTheCompileWillStopAt)
{
    const QString examples = QStringLiteral(KV_SOURCE_DIR "/examples/");
    // Each case changes a working example by a few text edits, then states the lines expected on
    // standard error and the texts that the generated header must lack or hold.
    const struct
    {
        const char *name;
        QString base;
        // Pairs of old and new text, applied in order. Each replaces every occurrence of the old
        // text, so it has to be long enough to match only what is meant, which is why an edit
        // spells out the attribute name with its value.
        QList<QPair<QByteArray, QByteArray>> edits;
        QStringList lines;
        // A refused name must vanish from the header altogether: for the electrode "Sns-0" neither
        // that text nor "Sns_0" may appear, while Button0_Sns0_PORT must, which shows that the
        // default name took its place.
        QStringList absentFromHeader;
        QStringList inHeader;
    } cases[] = {
        { "a shield count beyond the shield table",
          examples + QStringLiteral("designs/touch.kvplexa"),
          { { "\"ZEDO_SHIELD_EN\" value=\"false\"", "\"ZEDO_SHIELD_EN\" value=\"true\"" },
            { "\"ZEDO_TOTAL_SHIELD_COUNT\" value=\"1\"", "\"ZEDO_TOTAL_SHIELD_COUNT\" value=\"2147483647\"" } },
          { QStringLiteral("Warning: The total shield count 2147483647 is more than the 99 shield pins a configuration "
                           "can have: 99 shield pins are used.") },
          {},
          {} },
        { "the shield tank with Mibo sensing",
          examples + QStringLiteral("board.kvplexa"),
          { { "\"ZEDO_SHIELD_EN\" value=\"false\"", "\"ZEDO_SHIELD_EN\" value=\"true\"" },
            { "\"ZEDO_SHIELD_TANK_EN\" value=\"false\"", "\"ZEDO_SHIELD_TANK_EN\" value=\"true\"" } },
          { QStringLiteral("Error: Shield tank electrode cannot be enabled when Mibo sensing mode is used") },
          {},
          {} },
        { "two widget names that differ only in case",
          examples + QStringLiteral("designs/touch.kvplexa"),
          { { "<Widget id=\"LinearSlider0\"", "<Widget id=\"button0\"" } },
          { QStringLiteral("Error: KV_PLEXA_BUTTON0_WDGT_ID is defined twice: rename the widget or electrode "
                           "concerned") },
          {},
          {} },
        { "widget names that are no identifiers",
          examples + QStringLiteral("designs/touch.kvplexa"),
          { { "<Widget id=\"Button0\"", "<Widget id=\"Button-1\"" },
            { "<Widget id=\"LinearSlider0\"", "<Widget id=\"Slider 1\"" } },
          { QStringLiteral("Warning: The configuration file names a widget \"Button-1\", which cannot be used: Widget "
                           "name should contain only letters and digits. The widget is named Button0 instead."),
            QStringLiteral("Warning: The configuration file names a widget \"Slider 1\", which cannot be used: Widget "
                           "name should contain only letters and digits. The widget is named LinearSlider0 "
                           "instead.") },
          { QStringLiteral("KV_PLEXA__") },
          { QStringLiteral("KV_PLEXA_BUTTON0_WDGT_ID"), QStringLiteral("KV_PLEXA_LINEARSLIDER0_WDGT_ID") } },
        { "an electrode name that is no identifier",
          examples + QStringLiteral("designs/touch.kvplexa"),
          { { "<Electrode id=\"Sns0\"", "<Electrode id=\"Sns-0\"" } },
          { QStringLiteral("Warning: The configuration file names an electrode \"Sns-0\" of the widget Button0, which "
                           "cannot be used: Electrode name should contain only letters and digits. The electrode is "
                           "named Sns0 instead.") },
          { QStringLiteral("Sns-0"), QStringLiteral("Sns_0") },
          { QStringLiteral("Button0_Sns0_PORT") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text = orvia::test::readFile(c.base);
        for (const auto &edit : c.edits) {
            // Replacing text that is not there changes nothing and reports nothing. Without this
            // check an example that was reworded would be generated unedited, and the case would
            // no longer test what its name says.
            ASSERT_TRUE(text.contains(edit.first)) << edit.first.constData();
            text.replace(edit.first, edit.second);
        }
        writeConfig(text);
        const KvRun result = run({ QStringLiteral("--generate"), QStringLiteral("--config"), configPath() });
        ASSERT_TRUE(result.finished);
        // Holds for the cases that expect an "Error:" line too: such a line announces that the
        // compiler will stop, not that the generation failed.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Splitting into lines lets count compare whole lines, and exactly one match is required:
        // a message that is missing, reported twice or broken over two lines fails the case.
        const QStringList said = result.err.split(QLatin1Char('\n'));
        for (const QString &line : c.lines)
            EXPECT_EQ(said.count(line), 1) << line.toStdString() << "\n" << result.err.toStdString();
        const QString header = QString::fromUtf8(orvia::test::readFile(generated(QStringLiteral("kvcfg_plexa.h"))));
        for (const QString &absent : c.absentFromHeader)
            EXPECT_FALSE(header.contains(absent)) << absent.toStdString();
        for (const QString &present : c.inHeader)
            EXPECT_TRUE(header.contains(present)) << present.toStdString();
    }
}
