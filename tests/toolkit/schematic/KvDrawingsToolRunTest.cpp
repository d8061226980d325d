// The drawings program under the limits a build server or a shared machine may set, with a platform that cannot
// start, without a font it can load and with a standard output it cannot write: every run ends by itself, with its
// work done or with exit code 1 and a message naming the cause, never on a signal.
#include "tests/common/KvAddressSpaceSweep.h"
#include "tests/common/KvParallelRuns.h"
#include "tests/common/KvSilentDisplay.h"
#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

const QString drawingsProgram = QStringLiteral(KV_BINARY_DIR "/bin/kv_drawings");
// One device of the example library, with texts on its drawings: the runs draw it in a fraction of a second.
const QString devicesToDraw
    = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk53");

// A hang fails the test instead of blocking it.
constexpr int runTimeoutMs = 20000;

using orvia::test::KvParallelRun;

// The environment of a run with no display and no platform chosen, as a build server has it.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Runs the commands (a launcher, or none, then the program and its arguments) side by side.
std::vector<KvParallelRun> runAll(const std::vector<QStringList> &commands)
{
    std::vector<orvia::test::KvParallelCommand> parallel;
    for (const QStringList &command : commands)
        parallel.push_back({ command, QString() });
    return orvia::test::runInParallel(parallel, withoutDisplay(), runTimeoutMs);
}

} // namespace

// A platform named on the command line that cannot start, without a display: X11, Wayland, one that is not
// installed. The run ends naming it, instead of the abort Qt ends it with.
TEST(KvDrawingsToolRun, PlatformThatCannotStartEndsTheRunNamingIt)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const char *const platforms[] = { "xcb", "wayland", "no-such-platform" };
    std::vector<QStringList> commands;
    for (const char *platform : platforms) {
        commands.push_back({ drawingsProgram, QStringLiteral("-platform"), QString::fromLatin1(platform),
                             devicesToDraw, out.filePath(QString::fromLatin1(platform)) });
    }
    const std::vector<KvParallelRun> runs = runAll(commands);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(platforms[i]);
        ASSERT_TRUE(runs[i].finished);
        EXPECT_EQ(runs[i].exitCode, 1) << runs[i].err.toStdString();
        EXPECT_TRUE(runs[i].err.contains(
            QStringLiteral("kv_drawings: the platform '%1' could not start.\n").arg(QLatin1String(platforms[i]))))
            << runs[i].err.toStdString();
        EXPECT_FALSE(QDir(out.filePath(QString::fromLatin1(platforms[i]))).exists());
    }
}

// X11 named on the command line with a display that accepts the connection and never answers: the run ends naming the
// display once it has waited a few seconds, instead of waiting with the platform's connection for ever.
TEST(KvDrawingsToolRun, X11PlatformOnADisplayThatDoesNotAnswerEndsNamingIt)
{
    const orvia::test::KvSilentDisplay silent;
    ASSERT_FALSE(silent.name().isEmpty());
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("DISPLAY"), silent.name());
    const KvParallelRun run = orvia::test::runInParallel(
        { { { drawingsProgram, QStringLiteral("-platform"), QStringLiteral("xcb"), devicesToDraw, out.path() },
            QString() } },
        environment, runTimeoutMs).front();
    ASSERT_TRUE(run.finished) << "the run waited on the display";
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("kv_drawings: the platform 'xcb' cannot start: the display '%1' did not answer").arg(silent.name())))
        << run.err.toStdString();
}

// Too few open files: the run raises its own limit as far as the system allows, and where even that is too few it
// says so and ends with exit code 1 before it draws, instead of passing over the devices it could not open and calling
// that success. The output folders are there already.
TEST(KvDrawingsToolRun, TooFewOpenFilesAreRaisedOrNamed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "needs prlimit";
    orvia::test::keepInheritedDescriptorsFromChildren();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const struct
    {
        const char *limit;
        // Empty where the limit is raised and the run draws.
        const char *refusal;
    } cases[] = {
        { "--nofile=6", "Too few open files allowed: kv_drawings needs 64, the limit is 6.\n" },
        { "--nofile=8", "Too few open files allowed: kv_drawings needs 64, the limit is 8.\n" },
        { "--nofile=8:4096", "" },
    };
    std::vector<QStringList> commands;
    for (const auto &c : cases) {
        const QString folder = out.filePath(QString::fromLatin1(c.limit));
        ASSERT_TRUE(QDir().mkpath(folder));
        commands.push_back({ QStringLiteral("prlimit"), QString::fromLatin1(c.limit), QStringLiteral("--"),
                             drawingsProgram, devicesToDraw, folder });
    }
    const std::vector<KvParallelRun> runs = runAll(commands);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].limit);
        ASSERT_TRUE(runs[i].finished);
        const QString refusal = QString::fromLatin1(cases[i].refusal);
        EXPECT_EQ(runs[i].exitCode, refusal.isEmpty() ? 0 : 1) << runs[i].err.toStdString();
        EXPECT_TRUE(runs[i].err.contains(refusal)) << runs[i].err.toStdString();
        const QStringList drawn = QDir(out.filePath(QString::fromLatin1(cases[i].limit))).entryList(QDir::Files);
        EXPECT_EQ(drawn.isEmpty(), !refusal.isEmpty()) << drawn.join(QLatin1Char(' ')).toStdString();
    }
}

// Address space: from the least limit under which the program's libraries can be mapped at all, up to where the run
// does its work, every run ends with its drawings written or with the out-of-memory message, never with a signal
// (the font configuration, the painter's cache of glyphs and Qt's own allocations crash where memory runs out).
TEST(KvDrawingsToolRun, RunsEndCleanlyUnderAnAddressSpaceLimit)
{
    if (orvia::test::underAddressSanitizer)
        GTEST_SKIP() << "the address sanitiser's shadow memory alone needs more address space than these limits";
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "needs prlimit";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const auto limited = [](qint64 bytes) {
        return QStringList { QStringLiteral("prlimit"), QStringLiteral("--as=%1").arg(bytes), QStringLiteral("--"),
                             drawingsProgram };
    };
    const orvia::test::KvLimitedCommand command = [&out, &limited](qint64 bytes, int index) {
        return orvia::test::KvParallelCommand {
            limited(bytes) + QStringList { devicesToDraw, out.filePath(QString::number(index)) }, QString() };
    };
    // Without arguments the program tells its usage and ends.
    const qint64 loaded = orvia::test::leastLoadableLimit(
        [&limited](qint64 bytes, int) { return orvia::test::KvParallelCommand { limited(bytes), QString() }; },
        withoutDisplay());
    // From there, in steps of a mebibyte, through the limits where the platform's and the fonts' libraries and the
    // painting ran out of memory, and two well past the run's whole need.
    std::vector<qint64> limits;
    for (const int mebibytes : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 26, 30 })
        limits.push_back(loaded + mebibytes * orvia::test::kvMebibyte);
    orvia::test::expectCleanEndsUnderLimits(command, limits, withoutDisplay(),
                                            QStringLiteral("Not enough memory: kv_drawings stopped"));
}

namespace {

// A font configuration in the folder: one that reads its fonts from the folder "fonts" beside it alone, whose files
// are written as given, or the system's own. The font library's cache goes to the folder too, never the system's.
QString fontConfiguration(const QTemporaryDir &folder, const QByteArray *fontFile)
{
    QString fonts = QStringLiteral("<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>");
    if (fontFile) {
        const QString fontsFolder = folder.filePath(QStringLiteral("fonts"));
        QDir().mkpath(fontsFolder);
        if (!fontFile->isEmpty())
            orvia::test::writeFile(fontsFolder + QStringLiteral("/DejaVuSans.ttf"), *fontFile);
        fonts = QStringLiteral("<dir>%1</dir>").arg(fontsFolder);
    }
    const QString configuration = folder.filePath(QStringLiteral("fonts.conf"));
    orvia::test::writeFile(configuration,
                           QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>%1</cachedir>\n  %2\n"
                                          "</fontconfig>\n")
                               .arg(folder.filePath(QStringLiteral("cache")), fonts)
                               .toUtf8());
    return configuration;
}

} // namespace

// Without a font that can be loaded every text of every drawing (pin numbers, names, titles, the legend) would be
// painted as nothing: the run says so and ends with exit code 1 before it draws, instead of writing the drawings
// without their texts and calling that success. The system's fonts, read through a configuration of the test's, draw.
TEST(KvDrawingsToolRun, NoFontThatCanBeLoadedEndsTheRunBeforeItDraws)
{
    // The version number a TrueType font file starts with, and then no table the font library can read.
    const QByteArray garbage = QByteArray("\0\1\0\0", 4) + QByteArray("not a font at all ").repeated(200);
    const QByteArray noFontFile;
    const struct
    {
        const char *fonts;
        // The only file of the fonts folder; empty for an empty folder; null for the system's fonts.
        const QByteArray *fontFile;
        bool draws;
    } cases[] = {
        { "one garbage font file", &garbage, false },
        { "no font file", &noFontFile, false },
        { "the system's fonts", nullptr, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fonts);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        QProcessEnvironment environment = withoutDisplay();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfiguration(work, c.fontFile));
        const QString out = work.filePath(QStringLiteral("out"));
        const KvParallelRun run = orvia::test::runInParallel({ { { drawingsProgram, devicesToDraw, out }, QString() } },
                                                             environment, runTimeoutMs)
                                      .front();
        ASSERT_TRUE(run.finished);
        if (c.draws) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(run.out, QStringLiteral("wrote 2 drawings to %1\n").arg(out));
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(
            QStringLiteral("kv_drawings: no font could be loaded, so the drawings would have no text; nothing was "
                           "drawn\n")))
            << run.err.toStdString();
        EXPECT_EQ(run.out, QString());
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// A standard output that cannot be written (a full device, one open for reading only, or none at all) would lose the
// run's summary: the run ends with exit code 1 and says why on the error stream, with the summary where the drawings
// were drawn. With no standard output at all nothing is drawn: a file opened later would take its place.
TEST(KvDrawingsToolRun, AStandardOutputThatCannotBeWrittenFailsTheRun)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const struct
    {
        const char *redirection;
        // What the error stream says; %1 is the output folder.
        const char *message;
        bool draws;
    } cases[] = {
        { ">/dev/full",
          "kv_drawings: cannot write to the standard output: No space left on device; wrote 2 drawings to %1\n", true },
        { "1</dev/null",
          "kv_drawings: cannot write to the standard output: Bad file descriptor; wrote 2 drawings to %1\n", true },
        { ">&-",
          "kv_drawings: the standard output is closed, so the run could not tell what it drew; nothing was "
          "drawn\n",
          false },
    };
    std::vector<QStringList> commands;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        commands.push_back({ QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("exec \"$0\" \"$@\" %1").arg(QLatin1String(cases[i].redirection)),
                             drawingsProgram, devicesToDraw, work.filePath(QString::number(i)) });
    }
    const std::vector<KvParallelRun> runs = runAll(commands);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].redirection);
        ASSERT_TRUE(runs[i].finished);
        const QString out = work.filePath(QString::number(i));
        EXPECT_EQ(runs[i].exitCode, 1) << runs[i].err.toStdString();
        EXPECT_TRUE(runs[i].err.contains(QString::fromLatin1(cases[i].message).arg(out))) << runs[i].err.toStdString();
        EXPECT_EQ(QDir(out).entryList({ QStringLiteral("*-styles.json") }, QDir::Files).size(), cases[i].draws ? 2 : 0);
    }
}
