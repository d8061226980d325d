// The design road of the real program: a headless generate that also opens, writes back and generates the board's
// design, as a build script or the design's own tool entry runs it.
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvAmuxBusModel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using KvDesignRun = orvia::test::KvRun;

// The texts of the header's directives of one kind ("#error" or "#warning"), each a quoted C string, in their order.
QStringList noticeDirectiveTexts(const QByteArray &header, const char *directive)
{
    QStringList texts;
    const QRegularExpression line(QStringLiteral("^%1 \"((?:[^\"\\\\]|\\\\.)*)\"$").arg(QLatin1String(directive)),
                                  QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(QString::fromUtf8(header)); match.hasNext();) {
        QString text = match.next().captured(1);
        // The C string's escapes, undone.
        texts << text.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
    }
    return texts;
}

// A folder with copies of the example touch configuration and design, and of the example library whose scan-time
// tool leaves a line in a log each time it runs.
class KvDesignRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(orvia::test::prepareTouchBoardFolders(m_home, m_work));
        const QString tool = path(QStringLiteral("lib/tools/zedocalc-1.0/zedocalc.sh"));
        QByteArray script = orvia::test::readFile(tool);
        script.replace("if [", "echo \"$*\" >> \"$(dirname \"$0\")/runs.log\"\nif [");
        orvia::test::writeFile(tool, script);
    }

    QString path(const QString &relative) const { return m_work.path() + QLatin1Char('/') + relative; }
    QString library() const { return path(QStringLiteral("lib/libraries/devicesupport.xml")); }
    QStringList toolRuns() const
    {
        const QString log
            = QString::fromUtf8(orvia::test::readFile(path(QStringLiteral("lib/tools/zedocalc-1.0/runs.log"))));
        return log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Every file below the board folder with its content.
    QMap<QString, QByteArray> boardFiles() const
    {
        QMap<QString, QByteArray> files;
        const QString board = path(QStringLiteral("board"));
        QDirIterator it(board, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!file.endsWith(QStringLiteral(".lock")))
                files.insert(file.mid(board.size() + 1), orvia::test::readFile(file));
        }
        return files;
    }

    KvDesignRun run(const QStringList &arguments, const QString &workingDirectory = QStringLiteral("board"),
                    const QStringList &launcher = {})
    {
        // The example parts need no kit: none is enabled.
        QProcessEnvironment noKits;
        noKits.insert(QStringLiteral("KV_SUPPORTED_KITS"), QString());
        return orvia::test::runProgram(arguments, m_home.path(), path(workingDirectory),
                                       m_home.path() + QStringLiteral("/runtime"), noKits, 120000, launcher);
    }
    // Switches the shield on in the board's configuration; the configuration as written.
    QByteArray switchTheShieldOn()
    {
        const QString configuration = path(QStringLiteral("board/touch.kvplexa"));
        QByteArray settings = orvia::test::readFile(configuration);
        const QByteArray shieldOff = "<Property id=\"ZEDO_SHIELD_EN\" value=\"false\"/>";
        EXPECT_EQ(settings.count(shieldOff), 1);
        settings.replace(shieldOff, "<Property id=\"ZEDO_SHIELD_EN\" value=\"true\"/>");
        orvia::test::writeFile(configuration, settings);
        return settings;
    }
    // Switches the shield on with that many shields, and stores the shield rows behind Cmod in the board's design on
    // the pin ("Shield0", then "Shield1"), in the sense mux, as a board saved before the touch block had a shield mux.
    void storeShieldInTheSenseMux(const QByteArray &pin, int shields = 1)
    {
        switchTheShieldOn();
        if (shields > 1) {
            const QString configuration = path(QStringLiteral("board/touch.kvplexa"));
            QByteArray settings = orvia::test::readFile(configuration);
            const QByteArray oneShield = "<Property id=\"ZEDO_TOTAL_SHIELD_COUNT\" value=\"1\"/>";
            ASSERT_EQ(settings.count(oneShield), 1);
            settings.replace(
                oneShield, "<Property id=\"ZEDO_TOTAL_SHIELD_COUNT\" value=\"" + QByteArray::number(shields) + "\"/>");
            orvia::test::writeFile(configuration, settings);
        }
        const QString designPath = path(QStringLiteral("board/touch.orvia"));
        QByteArray design = orvia::test::readFile(designPath);
        for (int shield = shields - 1; shield >= 0; --shield) {
            ASSERT_TRUE(orvia::test::insertStoredSensorRow(design, 1, "Shield" + QByteArray::number(shield)));
            const int secondArm = design.indexOf("<Arm>", design.indexOf("<Arm>") + 1);
            ASSERT_GT(secondArm, 0);
            design.insert(secondArm, "<Arm><Port name=\"" + pin + "\"/></Arm>\n");
        }
        orvia::test::writeFile(designPath, design);
    }
    QStringList designArguments(const QString &design = QStringLiteral("touch.orvia")) const
    {
        return { QStringLiteral("--generate"),
                 QStringLiteral("--config"),
                 QStringLiteral("touch.kvplexa"),
                 QStringLiteral("--design"),
                 design,
                 QStringLiteral("--tools"),
                 path(QStringLiteral("lib/tools")) };
    }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
};

} // namespace

TEST_F(KvDesignRunTest, GeneratesBothFileSetsAndASecondRunChangesNothing)
{
    const KvDesignRun first = run(designArguments() << QStringLiteral("--library") << library());
    ASSERT_TRUE(first.finished);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();

    // The run keeps its window to its end, but closes the design, and so releases its lock, when it quits.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("board/touch.orvia.lock"))));
    const QMap<QString, QByteArray> written = boardFiles();
    for (const char *name : { "GeneratedSource/kvcfg_plexa.c", "GeneratedSource/kvcfg_plexa.h",
                              "GeneratedSource/kvcfg.c", "GeneratedSource/kvcfg.h", "GeneratedSource/kvcfg_zedo.c" })
        EXPECT_TRUE(written.contains(QString::fromLatin1(name))) << name;
    // The design holds the configuration's pin rows, each row's name under its index.
    const QByteArray design = written.value(QStringLiteral("touch.orvia"));
    const char *rows[] = { "Cmod", "Button0_Sns0", "LinearSlider0_Sns0", "LinearSlider0_Sns4", "Proximity0_Sns0" };
    const int indices[] = { 0, 1, 2, 6, 7 };
    EXPECT_TRUE(design.contains("<Param id=\"SensorCount\" value=\"8\"/>")) << design.toStdString();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(design.contains(QStringLiteral("<Param id=\"SensorName%1\" value=\"%2\"/>")
                                        .arg(indices[i])
                                        .arg(QString::fromLatin1(rows[i]))
                                        .toUtf8()))
            << rows[i];
    EXPECT_TRUE(design.contains("<Param id=\"CapacitorCount\" value=\"1\"/>"));
    // The route locked on the touch block's mux stays.
    EXPECT_TRUE(design.contains("<LockedRoute common=\"zedo[0].zedo[0].sense[1]\">"));
    // The library's scan-time tool ran for the design's eight rows.
    const QStringList firstRuns = toolRuns();
    EXPECT_TRUE(firstRuns.contains(QStringLiteral("8 24000000"))) << firstRuns.join(QLatin1Char(',')).toStdString();

    const KvDesignRun second = run(designArguments() << QStringLiteral("--library") << library());
    ASSERT_TRUE(second.finished);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    const QMap<QString, QByteArray> rewritten = boardFiles();
    EXPECT_EQ(rewritten.keys(), written.keys());
    for (const QString &name : written.keys()) {
        if (!name.endsWith(QStringLiteral(".timestamp"))) {
            EXPECT_EQ(rewritten.value(name), written.value(name)) << name.toStdString();
        }
    }
    // The design as saved is what the tool sees from then on.
    const QStringList secondRuns = toolRuns().mid(firstRuns.size());
    EXPECT_FALSE(secondRuns.isEmpty());
    EXPECT_EQ(secondRuns.filter(QStringLiteral("8 24000000")), secondRuns);
}

// The devices the command line expects are checked against the design's: a mismatch is a warning of the generated
// notices.
TEST_F(KvDesignRunTest, DevicesTheCommandLineExpectsAreCheckedInTheGeneratedNotices)
{
    const KvDesignRun checked = run(designArguments() << QStringLiteral("--library") << library()
                                                      << QStringLiteral("--check-mcu") << QStringLiteral("WRONG-1"));
    ASSERT_TRUE(checked.finished);
    ASSERT_EQ(checked.exitCode, 0) << checked.err.toStdString();
    const QByteArray notices = orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_notices.h")));
    EXPECT_TRUE(notices.contains("WRONG-1: Device set verification")) << notices.toStdString();
    // The build log has each warning in the header's words before a compile stops at it.
    const QStringList warnings = noticeDirectiveTexts(notices, "#warning");
    EXPECT_FALSE(warnings.isEmpty()) << notices.toStdString();
    const QStringList logLines = checked.err.split(QLatin1Char('\n'));
    for (const QString &warning : warnings)
        EXPECT_TRUE(logLines.contains(QStringLiteral("Warning: ") + warning)) << warning.toStdString() << "\n"
                                                                              << checked.err.toStdString();
}

// A design whose own errors fail its generation: the run lists the message of every "#error" line of the generated
// notices header, in the header's order, indented under the headline of the configuration's errors.
TEST_F(KvDesignRunTest, TheDesignsErrorsAreListedUnderTheirHeadline)
{
    orvia::test::copyFile(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.orvia"),
                          path(QStringLiteral("board/blocks-off.orvia")));
    const KvDesignRun failed
        = run(designArguments(QStringLiteral("blocks-off.orvia")) << QStringLiteral("--library") << library());
    ASSERT_TRUE(failed.finished);
    EXPECT_EQ(failed.exitCode, 1) << failed.err.toStdString();

    // Each directive's text is the message followed by the place it concerns in parentheses.
    QStringList messages;
    const QByteArray notices = orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_notices.h")));
    for (const QString &text : noticeDirectiveTexts(notices, "#error"))
        messages << text.left(text.lastIndexOf(QStringLiteral(" (")));
    ASSERT_FALSE(messages.isEmpty()) << notices.toStdString();

    const QString headline = QStringLiteral("Errors exist in the project's configuration:\n");
    const int listed = failed.err.indexOf(headline);
    ASSERT_GE(listed, 0) << failed.err.toStdString();
    QStringList indented;
    for (const QString &line : failed.err.mid(listed + headline.size()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("    ")))
            break;
        indented << line.mid(4);
    }
    EXPECT_EQ(indented, messages) << failed.err.toStdString();
}

// A configuration tool that cannot start is one warning of the run, said once, and only the design's own notices
// are said to be in the generated notices header.
TEST_F(KvDesignRunTest, AToolThatCannotStartIsOneWarningLine)
{
    const QString tool = path(QStringLiteral("lib/libraries/personalities-1.0/tools/kvtouchtool.sh"));
    const QByteArray script = orvia::test::readFile(tool);
    ASSERT_FALSE(script.isEmpty());
    const struct
    {
        const char *name;
        std::function<void()> spoil;
        const char *reason;
    } cases[] = {
        { "removed", [&] { QFile::remove(tool); }, "the program does not exist" },
        { "not executable",
          [&] {
              orvia::test::writeFile(tool, script);
              QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner);
          },
          "the program is not executable" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        const KvDesignRun warned = run(designArguments() << QStringLiteral("--library") << library());
        ASSERT_TRUE(warned.finished);
        EXPECT_EQ(warned.exitCode, 0) << warned.err.toStdString();
        const QStringList lines = warned.err.split(QLatin1Char('\n')).filter(QStringLiteral("kvtouchtool.sh"));
        ASSERT_EQ(lines.size(), 1) << warned.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Warning: The configuration tool '"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromLatin1(c.reason))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" (Configuration tools)"))) << lines[0].toStdString();
        // The tools run after the notices header is written: it does not hold their warnings.
        const QByteArray notices = orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_notices.h")));
        EXPECT_FALSE(notices.contains("kvtouchtool")) << notices.toStdString();
    }
}

namespace {

// The rows of the README's table of the example designs' headless roads: the designs a row names, and its text.
std::vector<std::pair<QStringList, QString>> readmeHeadlessRoads()
{
    const QString readme = QString::fromUtf8(orvia::test::readFile(QStringLiteral(KV_SOURCE_DIR "/README.md")));
    const int table = readme.indexOf(QStringLiteral("### Which example designs generate headlessly"));
    std::vector<std::pair<QStringList, QString>> rows;
    if (table < 0)
        return rows;
    const QRegularExpression design(QStringLiteral("`([^`]+\\.orvia)`"));
    const QStringList lines = readme.mid(table).split(QLatin1Char('\n')).mid(1);
    for (const QString &line : lines) {
        if (rows.empty() && !line.startsWith(QLatin1Char('|')))
            continue;
        if (!line.startsWith(QLatin1Char('|')))
            break;
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 3)
            continue;
        QStringList designs;
        for (auto match = design.globalMatch(cells[1]); match.hasNext();)
            designs << match.next().captured(1);
        if (!designs.isEmpty())
            rows.emplace_back(designs, cells.mid(2).join(QLatin1Char('|')));
    }
    return rows;
}

} // namespace

// Where the README says that a run without the window stops on an example design with a message, a run of the
// command it gives, on a copy of that design, stops with that message.
TEST_F(KvDesignRunTest, TheReadmeSaysHowAHeadlessRunOfAnExampleDesignStops)
{
    const auto rows = readmeHeadlessRoads();
    ASSERT_FALSE(rows.empty());
    const QRegularExpression stops(QStringLiteral("stops with \"([^\"]+)\""));
    int checked = 0;
    for (const auto &[designs, text] : rows) {
        const QRegularExpressionMatch said = stops.match(text);
        if (!said.hasMatch())
            continue;
        for (const QString &design : designs) {
            SCOPED_TRACE(design.toStdString());
            orvia::test::copyFile(QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + design,
                                  path(QStringLiteral("board/") + design));
            const KvDesignRun stopped = run(designArguments(design) << QStringLiteral("--library") << library());
            ASSERT_TRUE(stopped.finished);
            EXPECT_EQ(stopped.exitCode, 1);
            EXPECT_TRUE(stopped.err.contains(said.captured(1))) << stopped.err.toStdString();
            ++checked;
        }
    }
    // The table says it of the designs that only the window can open.
    EXPECT_GE(checked, 1);
}

// Where the README sends its reader to a text "above" or "below" (under "..." above), the text is on that side.
TEST(KvReadmeTest, ATextSaidToBeAboveOrBelowIsThere)
{
    const QString readme = QString::fromUtf8(orvia::test::readFile(QStringLiteral(KV_SOURCE_DIR "/README.md")));
    const QRegularExpression reference(QStringLiteral("under \"([^\"]+)\" (above|below)"));
    int checked = 0;
    for (auto references = reference.globalMatch(readme); references.hasNext(); ++checked) {
        const QRegularExpressionMatch said = references.next();
        const QString text = said.captured(1);
        SCOPED_TRACE(text.toStdString());
        if (said.captured(2) == QStringLiteral("above"))
            EXPECT_GE(readme.lastIndexOf(text, said.capturedStart() - 1), 0);
        else
            EXPECT_GE(readme.indexOf(text, said.capturedEnd()), 0);
    }
    EXPECT_GE(checked, 1);
}

// The README's table of `make bench` has a row for every benchmark that compares two runs of the program (they are
// named "...Against..."), and a row's target is the one the table script holds it to.
TEST(KvReadmeTest, TheBenchmarkTableHasEveryComparisonWithItsTarget)
{
    const QString readme = QString::fromUtf8(orvia::test::readFile(QStringLiteral(KV_SOURCE_DIR "/README.md")));
    const int table = readme.indexOf(QStringLiteral("`make bench`"));
    ASSERT_GE(table, 0);
    std::map<std::string, std::string> rowTargets;
    const QRegularExpression row(QStringLiteral("^\\| `(BM_\\w+)` \\|.*\\| ([^|]*) \\|$"),
                                 QRegularExpression::MultilineOption);
    const QRegularExpression atMost(QStringLiteral("^at most ([0-9.]+)"));
    const QString section = readme.mid(table, readme.indexOf(QStringLiteral("\n## "), table) - table);
    for (auto rows = row.globalMatch(section); rows.hasNext();) {
        const QRegularExpressionMatch match = rows.next();
        rowTargets[match.captured(1).toStdString()] = atMost.match(match.captured(2)).captured(1).toStdString();
    }

    std::map<std::string, std::string> benchmarks;
    const QRegularExpression comparison(QStringLiteral("BENCHMARK\\((BM_\\w+Against\\w+)\\)"));
    QDirIterator sources(QStringLiteral(KV_SOURCE_DIR "/bench"), { QStringLiteral("*.cpp") }, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString source = QString::fromUtf8(orvia::test::readFile(sources.next()));
        for (auto found = comparison.globalMatch(source); found.hasNext();)
            benchmarks[found.next().captured(1).toStdString()];
    }
    const QString script
        = QString::fromUtf8(orvia::test::readFile(QStringLiteral(KV_SOURCE_DIR "/scripts/bench-table.cmake")));
    const QRegularExpression target(QStringLiteral("\"(BM_\\w+)=([0-9.]+)\""));
    for (auto targets = target.globalMatch(script); targets.hasNext();) {
        const QRegularExpressionMatch match = targets.next();
        benchmarks[match.captured(1).toStdString()] = match.captured(2).toStdString();
    }
    ASSERT_FALSE(benchmarks.empty());
    EXPECT_EQ(rowTargets, benchmarks);
}

TEST_F(KvDesignRunTest, LibraryNamedOnlyByTheDesignRunsNoTool)
{
    // The design's own hint names the library; the user never chose it.
    QByteArray design = orvia::test::readFile(path(QStringLiteral("board/touch.orvia")));
    design.replace("../devicesupport/libraries/devicesupport.xml", library().toUtf8());
    orvia::test::writeFile(path(QStringLiteral("board/touch.orvia")), design);

    const KvDesignRun hinted = run(designArguments());
    ASSERT_TRUE(hinted.finished);
    EXPECT_TRUE(toolRuns().isEmpty());
    EXPECT_TRUE(hinted.err.contains(QStringLiteral("confirm"))) << hinted.err.toStdString();
}

TEST_F(KvDesignRunTest, DesignThatDoesNotOpenFailsTheRunAndWritesNothing)
{
    const struct
    {
        const char *name;
        QString design;
        const char *reason;
    } cases[] = {
        { "missing", QStringLiteral("absent.orvia"), "does not exist" },
        { "invalid", QStringLiteral("touch.kvplexa"), "Error loading file." },
        { "not a file", path(QStringLiteral("board/folder.orvia")), "is not a file" },
    };
    QDir().mkpath(path(QStringLiteral("board/folder.orvia")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KvDesignRun failed = run(designArguments(c.design) << QStringLiteral("--library") << library());
        ASSERT_TRUE(failed.finished);
        EXPECT_NE(failed.exitCode, 0);
        EXPECT_TRUE(failed.err.contains(QStringLiteral("the design is not open"))) << failed.err.toStdString();
        EXPECT_TRUE(failed.err.contains(QString::fromLatin1(c.reason))) << failed.err.toStdString();
        // Said once, in the run's summary or before it.
        EXPECT_EQ(failed.err.count(QString::fromLatin1(c.reason)), 1) << failed.err.toStdString();
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("board/GeneratedSource/kvcfg_plexa.c"))));
    }
}

TEST_F(KvDesignRunTest, RelativePathsAreTakenFromWhereTheRunStarted)
{
    const KvDesignRun run
        = this->run({ QStringLiteral("--generate"), QStringLiteral("--config"), QStringLiteral("board/touch.kvplexa"),
                      QStringLiteral("--design"), QStringLiteral("board/touch.orvia"), QStringLiteral("--library"),
                      library(), QStringLiteral("--tools"), QStringLiteral("lib/tools") },
                    QStringLiteral("."));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("board/GeneratedSource/kvcfg_zedo.c"))));
}

TEST_F(KvDesignRunTest, RowsTheDesignRefusesFailTheRunAndLeaveTheDesignFile)
{
    // The full example board has more pin rows than the touch block has pins and names for.
    orvia::test::copyFile(QStringLiteral(KV_SOURCE_DIR "/examples/board.kvplexa"),
                          path(QStringLiteral("board/board.kvplexa")));
    const QByteArray before = orvia::test::readFile(path(QStringLiteral("board/touch.orvia")));
    QStringList arguments = designArguments() << QStringLiteral("--library") << library();
    arguments[2] = QStringLiteral("board.kvplexa");
    const KvDesignRun refused = run(arguments);
    ASSERT_TRUE(refused.finished);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("the touch block takes at most 32 sensor rows")))
        << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("Error setting parameter."))) << refused.err.toStdString();
    // The design said why; no second headline follows for the same failure.
    EXPECT_FALSE(refused.err.contains(QStringLiteral("Failed to save the configuration.")))
        << refused.err.toStdString();
    EXPECT_EQ(orvia::test::readFile(path(QStringLiteral("board/touch.orvia"))), before);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("board/GeneratedSource/kvcfg_zedo.c"))));
}

// The touch block takes 32 rows: the example configuration with copies of Button0 (B1, B2, ...) after it, one row
// each, fills it up to 32 rows and the road writes them all; with one more row the road writes nothing into the
// design, says why once and exits 1, the design left byte for byte as it was and none of its sources written.
TEST_F(KvDesignRunTest, RowsBeyondTheTouchBlockFailTheRunAndWriteNothingIntoTheDesign)
{
    const QString configuration = path(QStringLiteral("board/touch.kvplexa"));
    const QString design = path(QStringLiteral("board/touch.orvia"));
    const QString stored = QString::fromUtf8(orvia::test::readFile(configuration));
    const QString button = orvia::test::widgetOf(stored, QStringLiteral("Button0"));
    ASSERT_FALSE(button.isEmpty());
    const QByteArray storedDesign = orvia::test::readFile(design);
    // The example has 8 rows.
    for (const int rows : { 33, 32 }) {
        SCOPED_TRACE(rows);
        QDir(path(QStringLiteral("board/GeneratedSource"))).removeRecursively();
        orvia::test::writeFile(design, storedDesign);
        QString copies;
        for (int copy = 1; copy <= rows - 8; ++copy)
            copies += QString(button).replace(QStringLiteral("id=\"Button0\""), QStringLiteral("id=\"B%1\"").arg(copy));
        orvia::test::writeFile(configuration,
                               QString(stored).insert(stored.indexOf(button) + button.size(), copies).toUtf8());

        const KvDesignRun road = run(designArguments() << QStringLiteral("--library") << library());
        ASSERT_TRUE(road.finished);
        const QByteArray written = orvia::test::readFile(design);
        if (rows == 32) {
            EXPECT_EQ(road.exitCode, 0) << road.err.toStdString();
            EXPECT_TRUE(written.contains("<Param id=\"SensorCount\" value=\"32\"/>"));
            EXPECT_TRUE(written.contains("<Param id=\"SensorName25\" value=\"B24_Sns0\"/>"));
            EXPECT_TRUE(written.contains("<Param id=\"SensorName31\" value=\"Proximity0_Sns0\"/>"));
            continue;
        }
        EXPECT_EQ(road.exitCode, 1) << road.err.toStdString();
        EXPECT_EQ(road.err.count(QStringLiteral(
                      "The configuration has 33 sensor rows, but the touch block takes at most 32 sensor rows.")),
                  1)
            << road.err.toStdString();
        EXPECT_EQ(written, storedDesign);
        EXPECT_EQ(QDir(path(QStringLiteral("board/GeneratedSource"))).entryList(QDir::Files),
                  (QStringList { QStringLiteral("kvcfg_plexa.c"), QStringLiteral("kvcfg_plexa.h") }));
    }
}

TEST_F(KvDesignRunTest, FailedGenerationSaysWhatFailedWhyAndWhatWasWritten)
{
    const QString personality
        = path(QStringLiteral("lib/libraries/personalities-1.0/personalities/touch/tvk52zedo-1.0.kvpersonality"));
    const QByteArray original = orvia::test::readFile(personality);
    const struct
    {
        const char *name;
        std::function<void()> spoil;
        QStringList said;
    } cases[] = {
        { "a generated file cannot be written",
          [this] { QDir().mkpath(path(QStringLiteral("board/GeneratedSource/kvcfg.h"))); },
          { QStringLiteral("Unable to write %1: ").arg(path(QStringLiteral("board/GeneratedSource/kvcfg.h"))),
            QStringLiteral("The design's code generation changed these files in "), QStringLiteral("kvcfg_zedo.c") } },
        // Every source is written; only the tools cannot be started.
        { "a tool argument names no parameter",
          [&] {
              QByteArray spoilt = original;
              spoilt.replace("<Arg value=\"plexa.kvplexa\"/>", "<Arg value=\"`${NoSuchParameter}`\"/>");
              ASSERT_NE(spoilt, original);
              orvia::test::writeFile(personality, spoilt);
          },
          { QStringLiteral("The configuration code was generated, but no configuration tool was started: Undefined "
                           "identifier \"NoSuchParameter\""),
            QStringLiteral("kvcfg_zedo.c") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path(QStringLiteral("board/GeneratedSource"))).removeRecursively();
        orvia::test::writeFile(personality, original);
        c.spoil();
        const KvDesignRun failed = run(designArguments() << QStringLiteral("--library") << library());
        ASSERT_TRUE(failed.finished);
        EXPECT_EQ(failed.exitCode, 1);
        const QString headline
            = QStringLiteral("File successfully saved but there were errors generating the configuration code.\n");
        const QString said = failed.err.mid(failed.err.indexOf(headline));
        // The reason follows the saved-but-failed text; the run has no notice list to point at.
        EXPECT_TRUE(said.startsWith(headline)) << failed.err.toStdString();
        for (const QString &part : c.said)
            EXPECT_TRUE(said.contains(part)) << part.toStdString() << "\n" << failed.err.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Notice List"))) << failed.err.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("was not generated"))) << failed.err.toStdString();
        // The failure is said once, in the save's own words, and nothing else announces it again.
        EXPECT_EQ(failed.err.count(QStringLiteral("generating the configuration code")), 1) << failed.err.toStdString();
        EXPECT_EQ(failed.err.count(QStringLiteral("configuration code failed")), 0) << failed.err.toStdString();
    }
}

// A failed run says which generated files it removed as well as which it wrote: the timestamp of the earlier run
// once a file cannot be written, and the connectivity pair of the earlier run once no device is routed.
TEST_F(KvDesignRunTest, FailedGenerationSaysWhichFilesItRemoved)
{
    const QString generated = path(QStringLiteral("board/GeneratedSource/"));
    const struct
    {
        const char *name;
        std::function<void()> spoil;
        bool withLibrary;
        QStringList said;
        QStringList gone;
    } cases[] = {
        { "a generated file cannot be written",
          [&] {
              QFile::remove(generated + QStringLiteral("kvcfg.h"));
              QDir().mkpath(generated + QStringLiteral("kvcfg.h"));
          },
          true,
          { QStringLiteral("The design's code generation removed these files from %1: kvcfg.timestamp; it left every "
                           "other file there as it was.")
                .arg(path(QStringLiteral("board/GeneratedSource"))) },
          { QStringLiteral("kvcfg.timestamp") } },
        // The design's errors stop the routing: every other file is written, the earlier routing pair goes.
        { "the library is named only by the design's hint",
          [] {},
          false,
          { QStringLiteral("; it removed these: kvcfg_routing.c, kvcfg_routing.h; it left every other file there as it "
                           "was.") },
          { QStringLiteral("kvcfg_routing.c"), QStringLiteral("kvcfg_routing.h") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path(QStringLiteral("board/GeneratedSource"))).removeRecursively();
        const KvDesignRun first = run(designArguments() << QStringLiteral("--library") << library());
        ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
        ASSERT_TRUE(QFile::exists(generated + QStringLiteral("kvcfg_routing.c")));
        c.spoil();
        QByteArray design = orvia::test::readFile(path(QStringLiteral("board/touch.orvia")));
        design.replace("../devicesupport/libraries/devicesupport.xml", library().toUtf8());
        orvia::test::writeFile(path(QStringLiteral("board/touch.orvia")), design);

        const KvDesignRun failed
            = run(c.withLibrary ? designArguments() << QStringLiteral("--library") << library() : designArguments());
        ASSERT_TRUE(failed.finished);
        EXPECT_EQ(failed.exitCode, 1);
        for (const QString &part : c.said)
            EXPECT_TRUE(failed.err.contains(part)) << part.toStdString() << "\n" << failed.err.toStdString();
        for (const QString &name : c.gone)
            EXPECT_FALSE(QFile::exists(generated + name)) << name.toStdString();
    }
}

namespace {

// The pads the generated routing closes onto the sense buses, read as the hardware takes the register writes: one
// bit per pad in HSIOM_AMUXA_CTL and HSIOM_AMUXB_CTL.
QSet<int> padsClosedOntoTheBuses(const QString &routingSource)
{
    QSet<int> pads;
    const QRegularExpression statement(QStringLiteral("HSIOM_AMUX[AB]_CTL\\s*\\|?=([^;]*);"));
    const QRegularExpression bit(QStringLiteral("1u << (\\d+)"));
    for (auto writes = statement.globalMatch(routingSource); writes.hasNext();) {
        const QString value = writes.next().captured(1);
        for (auto bits = bit.globalMatch(value); bits.hasNext();)
            pads.insert(bits.next().captured(1).toInt());
    }
    return pads;
}

} // namespace

// Button0's row moved from P1.2 (pad 10) to P1.4 (pad 12) under the route locked onto P1.2's pad: the lock was made
// for P1.2, so it is dropped and said in a warning line, and P1.4 gets a route of its own onto bus A. P1.2's pad is
// never closed, the select stays bus A, and bus B is not used.
TEST_F(KvDesignRunTest, RowMovedOffItsLockedRouteDropsTheLockAndIsRoutedAfresh)
{
    const QString generated = path(QStringLiteral("board/GeneratedSource/"));
    const KvDesignRun stored = run(designArguments() << QStringLiteral("--library") << library());
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    ASSERT_TRUE(
        padsClosedOntoTheBuses(QString::fromUtf8(orvia::test::readFile(generated + QStringLiteral("kvcfg_routing.c"))))
            .contains(10));

    QByteArray design = orvia::test::readFile(path(QStringLiteral("board/touch.orvia")));
    const QByteArray button = "<Port name=\"ioss[0].port[1].pin[2]\"/>";
    ASSERT_EQ(design.count(button), 1);
    design.replace(button, "<Port name=\"ioss[0].port[1].pin[4]\"/>");
    orvia::test::writeFile(path(QStringLiteral("board/touch.orvia")), design);

    const KvDesignRun moved = run(designArguments() << QStringLiteral("--library") << library());
    ASSERT_TRUE(moved.finished);
    EXPECT_EQ(moved.exitCode, 0) << moved.err.toStdString();
    EXPECT_EQ(moved.err.split(QLatin1Char('\n')).filter(QStringLiteral("was dropped")),
              QStringList { QStringLiteral(
                  "Warning: The locked route 'ioss0_pad_amuxa_10, zedo_sense_a0' of the row 'Button0_Sns0' on "
                  "ioss[0].port[1].pin[2] (the mux 'sense' to zedo[0].zedo[0].sense[1]) was dropped because the row "
                  "no longer has that pin: the route is not used, and a save does not keep it. (Zedo channel "
                  "(touch))") })
        << moved.err.toStdString();

    // P1.0, P1.4 and P2.0 to P2.5 are the rows' own pads, all on bus A.
    const QSet<int> closed { 8, 12, 16, 17, 18, 19, 20, 21 };
    const QString routing = QString::fromUtf8(orvia::test::readFile(generated + QStringLiteral("kvcfg_routing.c")));
    EXPECT_EQ(padsClosedOntoTheBuses(routing), closed) << routing.toStdString();
    EXPECT_FALSE(routing.contains(QStringLiteral("HSIOM_AMUXB_CTL"))) << routing.toStdString();
    EXPECT_FALSE(routing.contains(QStringLiteral("ZEDO_SENSE_SEL_AMUXB"))) << routing.toStdString();
}

// A generate run whose configuration has the shield switched on puts the shield row behind the Cmod row: every
// later row keeps the pin the design stores beside its name, on the next arm of the touch block's mux, and the route
// locked for that pin goes with it, so nothing is dropped and nothing is said. A widget removed afterwards takes its
// row's arm away, and with it the route locked on that arm: the run says so in a warning line, as it says the
// design's other warnings, and the locks of the other arms stay.
TEST_F(KvDesignRunTest, ShieldSwitchedOnKeepsTheLocksAndARemovedRowSaysTheLockItDrops)
{
    QByteArray settings = switchTheShieldOn();

    const KvDesignRun shielded = run(designArguments() << QStringLiteral("--library") << library());
    ASSERT_TRUE(shielded.finished);
    EXPECT_EQ(shielded.err.split(QLatin1Char('\n')).filter(QStringLiteral("was dropped")), QStringList())
        << shielded.err.toStdString();
    QByteArray design = orvia::test::readFile(path(QStringLiteral("board/touch.orvia")));
    EXPECT_EQ(design.count("<LockedRoute "), 8);
    EXPECT_TRUE(design.contains("<Switch name=\"ioss0_pad_amuxa_10\"/>"));

    const int proximity = settings.indexOf("<Widget id=\"Proximity0\"");
    ASSERT_GT(proximity, 0);
    settings.remove(proximity, settings.indexOf("</Widget>", proximity) + int(qstrlen("</Widget>")) - proximity);
    orvia::test::writeFile(path(QStringLiteral("board/touch.kvplexa")), settings);
    const KvDesignRun removed = run(designArguments() << QStringLiteral("--library") << library());
    ASSERT_TRUE(removed.finished);
    EXPECT_EQ(
        removed.err.split(QLatin1Char('\n')).filter(QStringLiteral("was dropped")),
        QStringList { QStringLiteral(
            "Warning: The locked route 'amuxt0_aa_sl, amuxt0_aa_sr, ioss0_pad_amuxa_21, zedo_sense_a0' of the row "
            "'Proximity0_Sns0' on ioss[0].port[2].pin[5] (the mux 'sense' to zedo[0].zedo[0].sense[1]) was "
            "dropped because the row no longer has that pin: the route is not used, and a save does not keep "
            "it. (Zedo channel (touch))") })
        << removed.err.toStdString();
    design = orvia::test::readFile(path(QStringLiteral("board/touch.orvia")));
    EXPECT_EQ(design.count("<LockedRoute "), 7);
    EXPECT_FALSE(design.contains("<Switch name=\"ioss0_pad_amuxa_21\"/>"));
}

// The shield switched on and Button0 removed in one edit: the shield row comes to lie at the index that stored
// Button0's row, but a shield is no electrode, so it is a new row without a pin, and the run says so. The shield driver
// drives no pad at all, least of all Button0's old pad P1.2 (10); the other rows are sensed over bus A as before.
TEST_F(KvDesignRunTest, ShieldSwitchedOnWhereAnElectrodeWasRemovedGetsNoPin)
{
    switchTheShieldOn();
    const QString configuration = path(QStringLiteral("board/touch.kvplexa"));
    const QString settings = QString::fromUtf8(orvia::test::readFile(configuration));
    orvia::test::writeFile(configuration,
                           orvia::test::withoutWidgets(settings, { QStringLiteral("Button0") }).toUtf8());

    const KvDesignRun shielded = run(designArguments() << QStringLiteral("--library") << library());
    ASSERT_TRUE(shielded.finished);
    EXPECT_EQ(shielded.exitCode, 0) << shielded.err.toStdString();
    EXPECT_EQ(shielded.err.split(QLatin1Char('\n')).filter(QStringLiteral("Shield0")),
              QStringList { QStringLiteral(
                  "Error: Shield0 Sensor is not assigned: missing #define Shield0_PORT, #define Shield0_PIN") })
        << shielded.err.toStdString();
    const QByteArray peripherals
        = orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_peripherals.h")));
    EXPECT_FALSE(peripherals.contains("Shield0_")) << peripherals.toStdString();

    const QString routing
        = QString::fromUtf8(orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_routing.c"))));
    orvia::test::KvAmuxBusModel hardware(routing,
                                         QString::fromUtf8(orvia::test::readFile(path(
                                             QStringLiteral("lib/libraries/korpa-1.0/include/kv_device_headers.h")))));
    for (int pad = 0; pad < 24; ++pad)
        EXPECT_FALSE(hardware.shielded(pad)) << pad << "\n" << routing.toStdString();
    EXPECT_FALSE(hardware.closedPads().contains(10)) << routing.toStdString();
    EXPECT_EQ(hardware.electrodeProblem({ 8, 16, 17, 18, 19, 20, 21 }), QString()) << routing.toStdString();
}

// Button0's row put on the pin of LinearSlider0's first row in the design, while both electrodes have a pin of their
// own in the configuration: the run still generates and exits 0, and it says the warning that names both rows and
// the pin, as a "Warning: ..." line and as a "#warning" of the generated notices header. With the shield switched
// on the rows go to the next arms with their names, and the shield row gets a pin of its own: the warning names the
// same rows. The routing senses every row's pad over one bus and closes P1.2's pad (10) for nobody. Once a row
// moves, nothing is said.
TEST_F(KvDesignRunTest, TwoRowsOnOnePinAreAWarningOfTheRunUntilEitherMoves)
{
    const QString designPath = path(QStringLiteral("board/touch.orvia"));
    const QByteArray buttonPin = "<Port name=\"ioss[0].port[1].pin[2]\"/>";
    const QByteArray sliderPin = "<Port name=\"ioss[0].port[2].pin[0]\"/>";
    QByteArray design = orvia::test::readFile(designPath);
    ASSERT_EQ(design.count(buttonPin), 1);
    design.replace(buttonPin, sliderPin);
    orvia::test::writeFile(designPath, design);
    const QString warning = QStringLiteral(
        "The rows 'Button0_Sns0' and 'LinearSlider0_Sns0' are both on the pin ioss[0].port[2].pin[0]: one electrode is "
        "read as two rows, and each row needs a pin of its own. (Zedo channel (touch))");
    const auto sharedPinWarnings = [this](const KvDesignRun &run) {
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray header = orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_notices.h")));
        const QStringList directives
            = noticeDirectiveTexts(header, "#warning").filter(QStringLiteral("both on the pin"));
        QStringList lines = run.err.split(QLatin1Char('\n')).filter(QStringLiteral("both on the pin"));
        EXPECT_EQ(lines.replaceInStrings(QRegularExpression(QStringLiteral("^Warning: ")), QString()), directives)
            << run.err.toStdString();
        return directives;
    };
    const auto buses = [this] {
        return orvia::test::KvAmuxBusModel(
            QString::fromUtf8(orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_routing.c")))),
            QString::fromUtf8(
                orvia::test::readFile(path(QStringLiteral("lib/libraries/korpa-1.0/include/kv_device_headers.h")))));
    };
    const QList<int> rowPads { 8, 16, 17, 18, 19, 20, 21 };

    EXPECT_EQ(sharedPinWarnings(run(designArguments() << QStringLiteral("--library") << library())),
              QStringList { warning });
    orvia::test::KvAmuxBusModel shared = buses();
    EXPECT_EQ(shared.electrodeProblem(rowPads).toStdString(), "");
    EXPECT_FALSE(shared.closedPads().contains(10));

    const QString configuration = path(QStringLiteral("board/touch.kvplexa"));
    QByteArray settings = orvia::test::readFile(configuration);
    const QByteArray shieldOff = "<Property id=\"ZEDO_SHIELD_EN\" value=\"false\"/>";
    ASSERT_EQ(settings.count(shieldOff), 1);
    orvia::test::writeFile(configuration,
                           settings.replace(shieldOff, "<Property id=\"ZEDO_SHIELD_EN\" value=\"true\"/>"));
    EXPECT_EQ(sharedPinWarnings(run(designArguments() << QStringLiteral("--library") << library())),
              QStringList { warning });
    // The shield row, behind Cmod, on P1.4 (pad 12) through the shield mux.
    design = orvia::test::readFile(designPath);
    ASSERT_TRUE(design.contains("<Param id=\"SensorName1\" value=\"Shield0\"/>"));
    ASSERT_EQ(design.count("</Mux>"), 1);
    design.replace("</Mux>",
                   "</Mux><Mux name=\"shield\" location=\"zedo[0].zedo[0]\"><Arm/><Arm>"
                   "<Port name=\"ioss[0].port[1].pin[4]\"/></Arm></Mux>");
    orvia::test::writeFile(designPath, design);
    EXPECT_EQ(sharedPinWarnings(run(designArguments() << QStringLiteral("--library") << library())),
              QStringList { warning });
    orvia::test::KvAmuxBusModel shielded = buses();
    EXPECT_EQ(shielded.electrodeProblem(rowPads).toStdString(), "");
    EXPECT_FALSE(shielded.closedPads().contains(10));
    EXPECT_TRUE(shielded.shielded(12));
    EXPECT_FALSE(shielded.sensed(12));
    for (const int pad : rowPads)
        EXPECT_FALSE(shielded.shielded(pad)) << pad;

    // Button0's row, the first on the pin, back on P1.2.
    design = orvia::test::readFile(designPath);
    const int button = design.indexOf(sliderPin);
    ASSERT_GE(button, 0);
    orvia::test::writeFile(designPath, design.replace(button, sliderPin.size(), buttonPin));
    EXPECT_EQ(sharedPinWarnings(run(designArguments() << QStringLiteral("--library") << library())), QStringList());
    EXPECT_EQ(buses().electrodeProblem({ 8, 10, 16, 17, 18, 19, 20, 21 }).toStdString(), "");
}

// A board saved before the touch block had a shield mux, with the shield row's pin on Button0's P1.2 in the sense
// mux: the run moves the shield's pin to the shield mux, which takes P1.2 from Button0's arm too. Button0's
// electrode still has P1.2 in the touch configuration, so the run says, as one warning line and one #warning, that
// the two rows are on one pin, beside the dropped lock of Button0's pin; the hardware drives P1.2's pad (10) from the
// shield driver only and senses every other row.
TEST_F(KvDesignRunTest, AShieldTakingARowsPinIsAWarningOfTheRun)
{
    ASSERT_NO_FATAL_FAILURE(storeShieldInTheSenseMux("ioss[0].port[1].pin[2]"));

    const KvDesignRun shielded = run(designArguments() << QStringLiteral("--library") << library());
    ASSERT_TRUE(shielded.finished);
    ASSERT_EQ(shielded.exitCode, 0) << shielded.err.toStdString();
    const QString warning = QStringLiteral(
        "The rows 'Button0_Sns0' and 'Shield0' are both on the pin ioss[0].port[1].pin[2]: one electrode is read as "
        "two rows, and each row needs a pin of its own. (Zedo channel (touch))");
    EXPECT_EQ(shielded.err.split(QLatin1Char('\n')).filter(QStringLiteral("both on the pin")),
              QStringList { QStringLiteral("Warning: ") + warning })
        << shielded.err.toStdString();
    EXPECT_EQ(shielded.err.split(QLatin1Char('\n')).filter(QStringLiteral("was dropped")).size(), 1)
        << shielded.err.toStdString();
    const QByteArray header = orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_notices.h")));
    EXPECT_EQ(noticeDirectiveTexts(header, "#warning").filter(QStringLiteral("both on the pin")),
              QStringList { warning });

    orvia::test::KvAmuxBusModel hardware(
        QString::fromUtf8(orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_routing.c")))),
        QString::fromUtf8(
            orvia::test::readFile(path(QStringLiteral("lib/libraries/korpa-1.0/include/kv_device_headers.h")))));
    EXPECT_EQ(hardware.electrodeProblem({ 8, 16, 17, 18, 19, 20, 21 }, 10), QString());
}

// Shield rows stored on a row's pin in the sense mux, as a board saved before the shield mux had them: the run moves
// the shields' pins to the shield mux, which takes the pin from the rows' arms, so the design gives those rows no pin
// and the board's peripheral header no macro for them. The run that makes the take says so as an error, as the next
// run on the files it saved does, with the same exit status; two shields on the pin are warned of as a pair in both
// runs. A run that cannot save the design (a read-only file) takes nothing: it names none of the rows the file still
// gives the pin, says why the design was not saved and exits 1.
TEST_F(KvDesignRunTest, ARowWhosePinTheShieldTookIsAnErrorOfTheRunThatTookItAsOfTheNext)
{
    const struct
    {
        const char *pin;
        int shields;
        // The rows whose pin the shields take; the stored pin of the second one, moved onto the shields' pin.
        std::vector<const char *> rows;
        const char *secondRowPin;
        // What a run before the one that takes the pins cannot write, in the board's folder: nothing (no such run),
        // the design file or the folder of the generated sources; and what that run says once of the failure, with
        // the path for %1.
        const char *readOnlyFirst;
        const char *failure;
    } cases[] = {
        { "ioss[0].port[2].pin[5]", 1, { "Proximity0_Sns0" }, nullptr, nullptr, nullptr },
        { "ioss[0].port[1].pin[2]", 2, { "Button0_Sns0" }, nullptr, nullptr, nullptr },
        { "ioss[0].port[1].pin[2]", 1, { "Button0_Sns0", "Proximity0_Sns0" }, "ioss[0].port[2].pin[5]", "touch.orvia",
          "Error saving file (%1)" },
        { "ioss[0].port[1].pin[2]", 1, { "Button0_Sns0" }, nullptr, "GeneratedSource", "%1/kvcfg_plexa" },
    };
    const auto errors = [](const KvDesignRun &run) {
        EXPECT_TRUE(run.finished);
        return run.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Error: ")));
    };
    const auto notAssigned = [](const char *row) {
        return QStringLiteral("Error: %1 Sensor is not assigned: missing #define %1_PORT, #define %1_PIN")
            .arg(QLatin1String(row));
    };
    const auto shieldPairs = [](const KvDesignRun &run) {
        return run.err.split(QLatin1Char('\n')).filter(QStringLiteral("'Shield0' and 'Shield1' are both on the pin"));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rows.back()) + (c.readOnlyFirst ? std::string(" ") + c.readOnlyFirst : ""));
        // Each case on a fresh copy of the board.
        ASSERT_TRUE(QDir(path(QStringLiteral("board"))).removeRecursively());
        orvia::test::copyTouchBoard(m_work.path());
        ASSERT_NO_FATAL_FAILURE(storeShieldInTheSenseMux(c.pin, c.shields));
        const QString design = path(QStringLiteral("board/touch.orvia"));
        if (c.secondRowPin) {
            QByteArray stored = orvia::test::readFile(design);
            const QByteArray port = QByteArray("<Port name=\"") + c.secondRowPin + "\"/>";
            ASSERT_EQ(stored.count(port), 1);
            orvia::test::writeFile(design, stored.replace(port, QByteArray("<Port name=\"") + c.pin + "\"/>"));
        }

        if (c.readOnlyFirst) {
            const std::optional<QStringList> launcher
                = orvia::test::readOnlyRespectingLauncher({ m_work.path(), m_home.path(), path(QStringLiteral("board")),
                                                            m_home.path() + QStringLiteral("/runtime") });
            ASSERT_TRUE(launcher) << "the superuser needs setpriv to run the program as a user who cannot write "
                                     "the design";
            const QByteArray stored = orvia::test::readFile(design);
            const QString readOnly = path(QStringLiteral("board/") + QLatin1String(c.readOnlyFirst));
            // The folder of the generated sources is made by the run: it is made here, to be read-only.
            ASSERT_TRUE(QFileInfo::exists(readOnly) || QDir().mkpath(readOnly));
            const bool folder = QFileInfo(readOnly).isDir();
            const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup
                | QFileDevice::ReadOther
                | (folder ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                          : QFileDevice::Permissions());
            ASSERT_TRUE(QFile::setPermissions(readOnly, readable));
            const KvDesignRun refused = run(designArguments() << QStringLiteral("--library") << library(),
                                            QStringLiteral("board"), *launcher);
            ASSERT_TRUE(QFile::setPermissions(readOnly, readable | QFileDevice::WriteOwner));
            EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
            for (const char *row : c.rows)
                EXPECT_FALSE(errors(refused).contains(notAssigned(row))) << refused.err.toStdString();
            EXPECT_EQ(refused.err.count(QString::fromLatin1(c.failure).arg(readOnly)), 1) << refused.err.toStdString();
            EXPECT_EQ(orvia::test::readFile(design), stored);
        }

        const KvDesignRun taking = run(designArguments() << QStringLiteral("--library") << library());
        const QByteArray peripherals
            = orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_peripherals.h")));
        for (const char *row : c.rows) {
            EXPECT_FALSE(peripherals.contains(QByteArray(row) + "_")) << peripherals.toStdString();
            EXPECT_TRUE(errors(taking).contains(notAssigned(row))) << taking.err.toStdString();
        }
        EXPECT_EQ(shieldPairs(taking).size(), c.shields > 1 ? 1 : 0) << taking.err.toStdString();
        const KvDesignRun next = run(designArguments() << QStringLiteral("--library") << library());
        EXPECT_EQ(errors(next), errors(taking)) << next.err.toStdString();
        EXPECT_EQ(shieldPairs(next), shieldPairs(taking)) << next.err.toStdString();
        EXPECT_EQ(next.exitCode, taking.exitCode);
    }
}

namespace {

// The design road on the touch board whose configuration has the shield switched on and whose design stores the
// shield's row as the block's own tools leave it: "Shield0" behind Cmod, its pin P1.1 on arm 1 of the touch block's
// shield mux and its arm of the sense mux empty. With the sense arms' locks kept, or with every lock removed (a new
// design, or one whose locks were dropped); on the example library, or on a copy whose channel select writes the two
// bits of the sense terminal in two fields of its own, each of which may take either bus.
struct KvShieldRunCase
{
    const char *name;
    bool locksKept;
    bool twoSelectFields;
};

// The case by its name, in the test's name as CTest lists it.
void PrintTo(const KvShieldRunCase &shieldCase, std::ostream *out)
{
    *out << shieldCase.name;
}

class KvDesignShieldRunTest : public KvDesignRunTest, public ::testing::WithParamInterface<KvShieldRunCase>
{
protected:
    bool locksKept() const { return GetParam().locksKept; }

    void writeEachSenseBitInAFieldOfItsOwn()
    {
        const QString zedo = path(QStringLiteral("lib/libraries/korpa-1.0/devices/tvk5/connectivity/zedo.xml"));
        QByteArray library = orvia::test::readFile(zedo);
        const QByteArray oneField = "<Output wire=\"sense_bus[`${$idx * 2}`:`${$idx * 2 + 1}`]\" "
                                    "register=\"ZEDO_SENSE_SEL`${$idx}`\" shift=\"0\" mask=\"0x1u\"";
        ASSERT_EQ(library.count(oneField), 1);
        library.replace(oneField,
                        "<Output wire=\"sense_bus[`${$idx * 2}`]\" register=\"ZEDO_SENSE_SEL`${$idx}`\" "
                        "shift=\"0\" mask=\"0x1u\" generateCode=\"true\"/>\n"
                        "        <Output wire=\"sense_bus[`${$idx * 2 + 1}`]\" "
                        "register=\"ZEDO_SENSE_SEL`${$idx}`\" shift=\"1\" mask=\"0x2u\"");
        orvia::test::writeFile(zedo, library);
    }

    void storeTheShield()
    {
        switchTheShieldOn();
        QByteArray design = orvia::test::readFile(path(QStringLiteral("board/touch.orvia")));
        ASSERT_TRUE(orvia::test::insertStoredSensorRow(design, 1, "Shield0"));
        const int secondArm = design.indexOf("<Arm>", design.indexOf("<Arm>") + 1);
        ASSERT_GT(secondArm, 0);
        design.insert(secondArm, "<Arm/>\n");
        const QByteArray senseEnd = "</Mux>\n";
        const int end = design.indexOf(senseEnd);
        ASSERT_GT(end, 0);
        design.insert(end + senseEnd.size(),
                      "<Mux name=\"shield\" location=\"zedo[0].zedo[0]\">\n<Arm/>\n"
                      "<Arm><Port name=\"ioss[0].port[1].pin[1]\"/></Arm>\n</Mux>\n");
        if (!locksKept()) {
            design = QString::fromUtf8(design)
                         .remove(QRegularExpression(QStringLiteral("<LockedRoute .*?</LockedRoute>"),
                                                    QRegularExpression::DotMatchesEverythingOption))
                         .toUtf8();
            ASSERT_FALSE(design.contains("LockedRoute"));
        }
        orvia::test::writeFile(path(QStringLiteral("board/touch.orvia")), design);
    }
};

} // namespace

// The shield pad (P1.1, pad 9) is driven over the shield switch onto bus B while every row (P1.0, P1.2, P2.0 to
// P2.5) is sensed over bus A, as the hardware takes the generated register writes: the shield pad is never joined to
// the sense input. Without locks the rows first take bus B, which the shield alone can use, and must give it up.
TEST_P(KvDesignShieldRunTest, ShieldIsDrivenOnBusBAndTheRowsAreSensedOnBusA)
{
    ASSERT_NO_FATAL_FAILURE(storeTheShield());
    if (GetParam().twoSelectFields) {
        ASSERT_NO_FATAL_FAILURE(writeEachSenseBitInAFieldOfItsOwn());
    }
    const KvDesignRun shielded = run(designArguments() << QStringLiteral("--library") << library());
    ASSERT_TRUE(shielded.finished);
    ASSERT_EQ(shielded.exitCode, 0) << shielded.err.toStdString();

    const QString routing
        = QString::fromUtf8(orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_routing.c"))));
    ASSERT_FALSE(routing.isEmpty());
    orvia::test::KvAmuxBusModel hardware(routing,
                                         QString::fromUtf8(orvia::test::readFile(path(
                                             QStringLiteral("lib/libraries/korpa-1.0/include/kv_device_headers.h")))));
    EXPECT_EQ(hardware.sensedBus(), QLatin1Char('A')) << routing.toStdString();
    EXPECT_EQ(hardware.electrodeProblem({ 8, 10, 16, 17, 18, 19, 20, 21 }, 9), QString()) << routing.toStdString();
    EXPECT_TRUE(hardware.shieldSwitchWritten()) << routing.toStdString();
    EXPECT_EQ(hardware.closedPads(), (QSet<int> { 8, 9, 10, 16, 17, 18, 19, 20, 21 })) << routing.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locks, KvDesignShieldRunTest,
                         ::testing::Values(KvShieldRunCase { "Kept", true, false },
                                           KvShieldRunCase { "Removed", false, false },
                                           KvShieldRunCase { "KeptWithASelectFieldPerSenseBit", true, true },
                                           KvShieldRunCase { "RemovedWithASelectFieldPerSenseBit", false, true }),
                         [](const ::testing::TestParamInfo<KvShieldRunCase> &info) { return info.param.name; });
