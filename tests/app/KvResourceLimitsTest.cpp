// The real program under the limits a build server or a shared machine may set: few threads, little address space,
// no user to answer a window. Every run ends by itself, with its work done or with a message and exit code 1.
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvParallelRuns.h"
#include "tests/common/KvSilentDisplay.h"
#include "tests/common/KvSystemCallTrace.h"
#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

using orvia::test::KvRun;

// A hang fails the test instead of blocking it.
constexpr int limitedRunTimeoutMs = 20000;

void copy(const QString &from, const QString &to)
{
    orvia::test::writeFile(to, orvia::test::readFile(from));
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOther | QFileDevice::ReadOther);
}

// The touch board's configuration and design, copied into a work folder.
void copyBoardInto(const QString &folder)
{
    const QString designs = QStringLiteral(KV_SOURCE_DIR "/examples/designs/");
    copy(designs + QStringLiteral("touch.kvplexa"), folder + QStringLiteral("/touch.kvplexa"));
    copy(designs + QStringLiteral("touch-board.orvia"), folder + QStringLiteral("/touch-board.orvia"));
}

// The design road of `make run` on the board in the folder: the example library and tools given by absolute paths.
QStringList designRoadIn(const QString &folder)
{
    const QString library = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/");
    return { QStringLiteral("--generate"),
             QStringLiteral("--config"),
             folder + QStringLiteral("/touch.kvplexa"),
             QStringLiteral("--design"),
             folder + QStringLiteral("/touch-board.orvia"),
             QStringLiteral("--library"),
             library + QStringLiteral("libraries/devicesupport.xml"),
             QStringLiteral("--tools"),
             library + QStringLiteral("tools") };
}

class KvResourceLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_work.isValid());
        copyBoardInto(m_work.path());
    }

    QString path(const QString &name) const { return m_work.path() + QLatin1Char('/') + name; }
    // For runs as another user: the work folder may be read and written by anyone.
    bool openWorkFolderToAnyUser() const
    {
        return QFile::setPermissions(m_work.path(),
                                     QFile::permissions(m_work.path()) | QFileDevice::WriteOther
                                         | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    QString config() const { return path(QStringLiteral("touch.kvplexa")); }

    QStringList plainGenerate() const { return { QStringLiteral("--generate"), QStringLiteral("--config"), config() }; }
    QStringList designRoad() const { return designRoadIn(m_work.path()); }

    // A run with a home of its own, so that nothing a run before it remembered (the schema validity cache) helps.
    KvRun run(const QStringList &arguments, const QProcessEnvironment &extra = {}, const QStringList &launcher = {})
    {
        QTemporaryDir home;
        if (!home.isValid())
            return {};
        QFile::setPermissions(home.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        return orvia::test::runProgram(arguments, home.path(), m_work.path(), home.path() + QStringLiteral("/run"),
                                       extra, limitedRunTimeoutMs, launcher);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
};

QProcessEnvironment platformEnvironment(const char *name)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(name));
    return environment;
}

// The end of a run under a limit: done, or stopped with a message and exit code 1; never a hang or a crash.
void expectEndUnderLimit(const KvRun &run)
{
    ASSERT_TRUE(run.finished) << "the run did not end: " << run.err.toStdString();
    EXPECT_TRUE(run.exitCode == 0 || (run.exitCode == 1 && !run.err.trimmed().isEmpty()))
        << "exit " << run.exitCode << ": " << run.err.toStdString();
}

// The launcher that runs the program as a user of its own with a limit on its tasks: a limit on the tasks of a user
// needs a user of its own, which only the superuser can become; an unused user ID keeps the tasks of other programs
// out of the count. Empty where that cannot be done. Runs under it go without the address sanitiser's leak check
// (withoutLeakCheck), which needs a task more than the limit may allow.
QStringList asUserWithTaskLimit(int tasks)
{
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        return {};
    const QString user = QString::number(61000 + getpid() % 4000);
    return { QStringLiteral("setpriv"),
             QStringLiteral("--reuid=") + user,
             QStringLiteral("--regid=") + user,
             QStringLiteral("--clear-groups"),
             QStringLiteral("prlimit"),
             QStringLiteral("--nproc=%1").arg(tasks),
             QStringLiteral("--") };
}

// The design road under a few task limits, with no display at all.
TEST_F(KvResourceLimitsTest, DesignRoadEndsUnderAThreadLimit)
{
    if (asUserWithTaskLimit(1).isEmpty())
        GTEST_SKIP() << "needs the superuser, setpriv and prlimit to run the program as a user with a task limit";
    ASSERT_TRUE(openWorkFolderToAnyUser());
    for (const int tasks : { 1, 3, 6, 9 }) {
        SCOPED_TRACE(tasks);
        QDir(path(QStringLiteral("GeneratedSource"))).removeRecursively();
        const KvRun limited = run(designRoad(), orvia::test::withoutLeakCheck(platformEnvironment("offscreen")),
                                  asUserWithTaskLimit(tasks));
        expectEndUnderLimit(limited);
    }
}

// The font library, short of memory, can write the fonts' cache anew with no fonts in it; run as the superuser,
// that would be the system's own cache, read by every other program and test. Caches it writes go to a folder of
// the test's: the system's configuration is read as it is, with that folder first among the cache folders.
QProcessEnvironment fontCacheOfItsOwn(const QTemporaryDir &folder)
{
    const QString configuration = folder.filePath(QStringLiteral("fonts.conf"));
    orvia::test::writeFile(configuration,
                           QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>%1</cachedir>\n"
                                          "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                                          "</fontconfig>\n")
                               .arg(folder.filePath(QStringLiteral("cache")))
                               .toUtf8());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), configuration);
    return environment;
}

// A design road run under an address-space limit, started at once on a copy of the board in a folder of its own, with
// a home of its own, so that several such runs go side by side.
class LimitedDesignRun
{
public:
    LimitedDesignRun(qint64 bytes, const QProcessEnvironment &extra)
        : m_bytes(bytes)
    {
        const QString work = m_folder.filePath(QStringLiteral("work"));
        const QString home = m_folder.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        copyBoardInto(work);
        m_process.setProcessEnvironment(orvia::test::programEnvironment(home, home + QStringLiteral("/run"), extra));
        m_process.setWorkingDirectory(work);
        m_process.setStandardOutputFile(m_folder.filePath(QStringLiteral("out")));
        m_process.setStandardErrorFile(m_folder.filePath(QStringLiteral("err")));
        m_process.start(
            QStringLiteral("prlimit"),
            QStringList { QStringLiteral("--as=%1").arg(bytes), QStringLiteral("--"), QStringLiteral(KV_PROGRAM) }
                + designRoadIn(work));
    }

    qint64 bytes() const { return m_bytes; }

    // Waits for the run's end; a run that does not end within the time of a run is stopped.
    KvRun wait()
    {
        KvRun result;
        result.finished = m_process.waitForStarted(10000) && m_process.waitForFinished(limitedRunTimeoutMs);
        if (!result.finished) {
            m_process.kill();
            m_process.waitForFinished();
        }
        result.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        result.out = QString::fromUtf8(orvia::test::readFile(m_folder.filePath(QStringLiteral("out"))));
        result.err = QString::fromUtf8(orvia::test::readFile(m_folder.filePath(QStringLiteral("err"))));
        return result;
    }

private:
    qint64 m_bytes;
    QTemporaryDir m_folder;
    QProcess m_process;
};

// Why runs under address-space limits cannot be tried here; null where they can.
const char *whyAddressSpaceLimitsCannotBeTried()
{
    if (orvia::test::underAddressSanitizer)
        return "the address sanitiser's shadow memory alone needs more address space than these limits";
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        return "needs prlimit";
    return nullptr;
}

// Address space: the design road either fits or stops with the message, never with a signal; the plain generate and
// the version, which need less than these limits, always fit. The program maps a little over 100 MiB before it
// reads anything (its libraries, the route search's SAT solver among them), so the smallest limit is above that.
TEST_F(KvResourceLimitsTest, RunsEndCleanlyUnderAnAddressSpaceLimit)
{
    if (const char *why = whyAddressSpaceLimitsCannotBeTried())
        GTEST_SKIP() << why;
    QTemporaryDir fonts;
    ASSERT_TRUE(fonts.isValid());
    const QProcessEnvironment fontCache = fontCacheOfItsOwn(fonts);
    for (const int mebibytes : { 128, 200, 300, 400 }) {
        SCOPED_TRACE(mebibytes);
        const QStringList limit { QStringLiteral("prlimit"), QStringLiteral("--as=%1").arg(qint64(mebibytes) << 20),
                                  QStringLiteral("--") };
        const KvRun plain = run(plainGenerate(), fontCache, limit);
        ASSERT_TRUE(plain.finished);
        EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
        const KvRun version = run({ QStringLiteral("--version") }, fontCache, limit);
        ASSERT_TRUE(version.finished);
        EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();

        QDir(path(QStringLiteral("GeneratedSource"))).removeRecursively();
        const KvRun design = run(designRoad(), fontCache, limit);
        expectEndUnderLimit(design);
        if (design.exitCode != 0) {
            EXPECT_TRUE(design.err.contains(QStringLiteral("Not enough memory"))) << design.err.toStdString();
        }
    }
}

// Near the least address space the design road needs, which allocation fails first changes from one limit to the
// next within a fraction of a mebibyte: where it was one inside Qt, which Qt never checks, the run crashed. In fine
// steps through that band, every run ends with its work done or with the message, never with a signal. Where the
// band lies depends on the compiler, the linker and the build type that made the program, so the steps go on from
// below it until a few mebibytes past the first run that does its work. Limits at which the system's loader cannot
// even map the program's libraries (exit 127) are passed over.
// The steps are dealt out to a few tests, every one taking each bandShares-th step, so that no test runs long; each
// goes a few mebibytes past its own first run that does its work, so that together they cover every step up to a
// few mebibytes past the first of all. Within a test the runs go several at a time, each on a copy of the board of
// its own, and are judged in the order of their limits, as one after the other would be.
constexpr int bandShares = 8;

class KvAddressSpaceBandTest : public KvResourceLimitsTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(KvAddressSpaceBandTest, RunsEndCleanlyInFineStepsThroughTheBand)
{
    if (const char *why = whyAddressSpaceLimitsCannotBeTried())
        GTEST_SKIP() << why;
    QTemporaryDir fonts;
    ASSERT_TRUE(fonts.isValid());
    const QProcessEnvironment fontCache = fontCacheOfItsOwn(fonts);
    constexpr qint64 step = 64 << 10;
    constexpr qint64 pastTheFirstSuccess = qint64(4) << 20;
    constexpr qint64 highestLimit = qint64(512) << 20;
    const int runsAtOnce = orvia::test::runsAtOnce();
    qint64 firstSuccess = 0;
    int refused = 0;
    const auto inTheSweep = [&](qint64 bytes) {
        return bytes <= highestLimit && (firstSuccess == 0 || bytes <= firstSuccess + pastTheFirstSuccess);
    };
    std::deque<std::unique_ptr<LimitedDesignRun>> started;
    for (qint64 next = (qint64(84) << 20) + GetParam() * step;;) {
        while (int(started.size()) < runsAtOnce && inTheSweep(next)) {
            started.push_back(std::make_unique<LimitedDesignRun>(next, fontCache));
            next += bandShares * step;
        }
        if (started.empty())
            break;
        const std::unique_ptr<LimitedDesignRun> limited = std::move(started.front());
        started.pop_front();
        // Started before the first run that did its work ended.
        if (!inTheSweep(limited->bytes()))
            continue;
        SCOPED_TRACE(QString::number(double(limited->bytes()) / (1 << 20), 'f', 3).toStdString() + " MiB");
        const KvRun design = limited->wait();
        ASSERT_TRUE(design.finished) << "the run did not end: " << design.err.toStdString();
        ASSERT_NE(design.exitCode, -1) << "the run ended with a signal: " << design.err.toStdString();
        if (design.exitCode == 127 && design.err.contains(QStringLiteral("error while loading shared libraries")))
            continue;
        if (design.exitCode == 0) {
            if (firstSuccess == 0)
                firstSuccess = limited->bytes();
            continue;
        }
        ASSERT_EQ(design.exitCode, 1) << design.err.toStdString();
        ASSERT_TRUE(design.err.contains(QStringLiteral("Not enough memory"))) << design.err.toStdString();
        ++refused;
    }
    EXPECT_NE(firstSuccess, 0) << "no limit up to 512 MiB let the design road do its work";
    EXPECT_GT(refused, 0) << "no limit was too small for the design road: the band starts lower";
}

INSTANTIATE_TEST_SUITE_P(KvAddressSpaceBand, KvAddressSpaceBandTest, ::testing::Range(0, bandShares));

// Where no window can reach a user, a generate, help or version run whose arguments hold an error says so and
// stops, instead of waiting on a message box and a window nobody can answer.
TEST_F(KvResourceLimitsTest, ArgumentErrorsOfHeadlessRunsStopWhereNoUserCanAnswer)
{
    struct Case
    {
        const char *platform; // empty: no display and no platform chosen
        QStringList arguments;
        const char *error;
    };
    const QString configFile = config();
    const Case cases[] = {
        { "offscreen", { "--generate", "--config", configFile, "--bogus" }, "Unknown option 'bogus'." },
        { "offscreen", { "--generate", "--config" }, "Missing value after '--config'." },
        { "minimal", { "--generate", "--bogus", "--config", configFile }, "Unknown option 'bogus'." },
        { "offscreen:fontengine=freetype", { "--version", "--bogus" }, "Unknown option 'bogus'." },
        { "offscreen", { "--help", "-x" }, "Unknown option 'x'." },
        { "", { "--generate", "--config", configFile, "--bogus" }, "Unknown option 'bogus'." },
        // The whole text of the lenient parse, positional arguments counted.
        { "",
          { "--generate", "--config", configFile, "extra.kvplexa", "--bogus" },
          "Unknown option 'bogus'.\nExpected 0 positional argument(s), received 1\n" },
        { "offscreen",
          { "--version", "a", "b", "-x" },
          "Unknown option 'x'.\nExpected 0 positional argument(s), received 2\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString() + " on " + c.platform);
        const KvRun result = run(c.arguments, *c.platform ? platformEnvironment(c.platform) : QProcessEnvironment());
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(QString::fromLatin1(c.error))) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("GeneratedSource/kvcfg_plexa.c"))));
    }
}

// Qt's own options pass as Qt lets them pass, with or without a display.
TEST_F(KvResourceLimitsTest, QtOptionsPassWithoutADisplay)
{
    const KvRun version
        = run({ QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version") });
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.contains(QStringLiteral("2.0.0.1483")));

    const QStringList qtOptions[] = {
        { QStringLiteral("--platform"), QStringLiteral("minimal"), QStringLiteral("--reverse") },
        { QStringLiteral("--qmljsdebugger=port:1234"), QStringLiteral("--style=Fusion") },
        { QStringLiteral("-qmljsdebugger"), QStringLiteral("port:1234"), QStringLiteral("-display"),
          QStringLiteral(":0"), QStringLiteral("-geometry"), QStringLiteral("10x10") },
    };
    for (const QStringList &options : qtOptions) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        QDir(path(QStringLiteral("GeneratedSource"))).removeRecursively();
        const KvRun generate = run(options + plainGenerate());
        ASSERT_TRUE(generate.finished);
        EXPECT_EQ(generate.exitCode, 0) << generate.err.toStdString();
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("GeneratedSource/kvcfg_plexa.c"))));
    }
}

} // namespace

// A limit on the size of the files a run writes makes the write that meets it fail with the system's reason, named
// by the file, and leaves the previous file whole; it never kills the run with a signal.
TEST_F(KvResourceLimitsTest, FileSizeLimitFailsTheWriteThatMeetsIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "needs prlimit";
    const KvRun limited = run(plainGenerate(), platformEnvironment("offscreen"),
                              { QStringLiteral("prlimit"), QStringLiteral("--fsize=4096"), QStringLiteral("--") });
    ASSERT_TRUE(limited.finished) << limited.err.toStdString();
    EXPECT_EQ(limited.exitCode, 1) << limited.err.toStdString();
    EXPECT_TRUE(limited.err.contains(QStringLiteral("kvcfg_plexa"))) << limited.err.toStdString();
    EXPECT_TRUE(limited.err.contains(QStringLiteral("File too large"))) << limited.err.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("GeneratedSource/kvcfg_plexa.c"))));
}

// Too few open files: the run raises its own limit as far as the system allows, and where even that is too few it
// says so and stops, instead of crashing in a library or reading the device library wrongly.
TEST_F(KvResourceLimitsTest, OpenFileLimitIsRaisedOrNamed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "needs prlimit";
    orvia::test::keepInheritedDescriptorsFromChildren();
    for (const char *limit : { "--nofile=8:4096", "--nofile=12:4096" }) {
        SCOPED_TRACE(limit);
        QDir(path(QStringLiteral("GeneratedSource"))).removeRecursively();
        const KvRun raised = run(designRoad(), platformEnvironment("offscreen"),
                                 { QStringLiteral("prlimit"), QString::fromLatin1(limit), QStringLiteral("--") });
        ASSERT_TRUE(raised.finished) << raised.err.toStdString();
        EXPECT_EQ(raised.exitCode, 0) << raised.err.toStdString();
    }
    for (const char *limit : { "--nofile=5", "--nofile=12" }) {
        SCOPED_TRACE(limit);
        const KvRun refused = run(designRoad(), platformEnvironment("offscreen"),
                                  { QStringLiteral("prlimit"), QString::fromLatin1(limit), QStringLiteral("--") });
        ASSERT_TRUE(refused.finished) << refused.err.toStdString();
        EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("Too few open files allowed: plexa-configurator needs 64")))
            << refused.err.toStdString();
    }
}

namespace {

// Where the system keeps a library to preload; empty when it is not installed.
QString systemLibrary(const char *name)
{
    for (const char *folder :
         { "/usr/lib/x86_64-linux-gnu/", "/usr/lib/aarch64-linux-gnu/", "/usr/lib64/", "/usr/lib/" }) {
        if (QFileInfo::exists(QLatin1String(folder) + QLatin1String(name)))
            return QLatin1String(folder) + QLatin1String(name);
    }
    return QString();
}

} // namespace

// Another allocator preloaded, as for speed or leak hunting, serves the whole process: every run works on it as on
// the C library's own.
TEST_F(KvResourceLimitsTest, RunsOnAPreloadedAllocator)
{
    if (orvia::test::underAddressSanitizer)
        GTEST_SKIP() << "the address sanitiser's allocator serves the program and must be the first library loaded";
    const QString jemalloc = systemLibrary("libjemalloc.so.2");
    if (jemalloc.isEmpty())
        GTEST_SKIP() << "needs libjemalloc.so.2 (Debian's libjemalloc2)";
    QProcessEnvironment preloaded;
    preloaded.insert(QStringLiteral("LD_PRELOAD"), jemalloc);
    const KvRun version = run({ QStringLiteral("--version") }, preloaded);
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.contains(QStringLiteral("2.0.0.1483"))) << version.out.toStdString();
    for (const QStringList &arguments : { plainGenerate(), designRoad() }) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QDir(path(QStringLiteral("GeneratedSource"))).removeRecursively();
        const KvRun generate = run(arguments, preloaded);
        ASSERT_TRUE(generate.finished);
        EXPECT_EQ(generate.exitCode, 0) << generate.err.toStdString();
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("GeneratedSource/kvcfg_plexa.c"))));
    }
}

// A run that shows no window starts off screen without a word to any display, even one the environment names or a
// platform the desktop session picks: traced, it makes no connection to the display, so one that never answers
// cannot hold it up. Nor does it read the font configuration, which only a window's text needs.
TEST_F(KvResourceLimitsTest, QuietRunsConnectToNoDisplay)
{
    if (!orvia::test::KvSystemCallTrace::available())
        GTEST_SKIP() << "needs strace";
    const orvia::test::KvSilentDisplay silent;
    ASSERT_FALSE(silent.name().isEmpty());
    const QString address = silent.name().section(QLatin1Char(':'), 0, 0);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QStringList quietRuns[]
        = { { QStringLiteral("--version") }, { QStringLiteral("--help") }, plainGenerate(), designRoad() };
    for (const char *sessionPlatform : { "", "xcb" }) {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("DISPLAY"), silent.name());
        if (*sessionPlatform)
            extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(sessionPlatform));
        const QProcessEnvironment environment
            = orvia::test::programEnvironment(home.path(), orvia::test::makeRuntimeDirectory(home.path()), extra);
        for (const QStringList &arguments : quietRuns) {
            SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString() + " with QT_QPA_PLATFORM=" + sessionPlatform);
            QDir(path(QStringLiteral("GeneratedSource"))).removeRecursively();
            const orvia::test::KvTracedRun traced = orvia::test::KvSystemCallTrace::run(
                QStringList { QStringLiteral(KV_PROGRAM) } + arguments, QStringLiteral("connect,open,openat"),
                QString(), environment, m_work.path(), 120000);
            ASSERT_TRUE(traced.finished);
            EXPECT_EQ(traced.exitCode, 0) << traced.err.toStdString();
            for (const orvia::test::KvTracedCall &call : traced.calls) {
                const bool toDisplay
                    = call.texts.contains(address) || !call.texts.filter(QStringLiteral(".X11-unix")).isEmpty();
                EXPECT_FALSE(call.name == QLatin1String("connect") && toDisplay) << call.texts.join(' ').toStdString();
                EXPECT_TRUE(call.texts.filter(QStringLiteral("fonts.conf")).isEmpty())
                    << call.texts.join(' ').toStdString();
            }
        }
    }
}

// Under a limit on its user's tasks, every kind of run ends: done, or with exit code 1 and a message that names
// what could not start. The display named never answers, so a run that would wait on it, or on a thread that cannot
// start, shows as a run that does not end.
TEST_F(KvResourceLimitsTest, EveryRunEndsUnderAThreadLimit)
{
    if (asUserWithTaskLimit(1).isEmpty())
        GTEST_SKIP() << "needs the superuser, setpriv and prlimit to run the program as a user with a task limit";
    ASSERT_TRUE(openWorkFolderToAnyUser());
    const orvia::test::KvSilentDisplay silent;
    ASSERT_FALSE(silent.name().isEmpty());
    QProcessEnvironment silentDisplay;
    silentDisplay.insert(QStringLiteral("DISPLAY"), silent.name());
    const struct
    {
        const char *name;
        QStringList arguments;
        int exitCode; // -1: done, or stopped by a tool program that could not start
    } runs[] = {
        { "help", { QStringLiteral("--help") }, 0 },
        { "version", { QStringLiteral("--version") }, 0 },
        { "generate", plainGenerate(), 0 },
        { "design road", designRoad(), -1 },
        { "window", {}, 1 },
    };
    for (const int tasks : { 1, 2, 3, 5 }) {
        for (const auto &kind : runs) {
            SCOPED_TRACE(std::string(kind.name) + " with tasks " + std::to_string(tasks));
            QDir(path(QStringLiteral("GeneratedSource"))).removeRecursively();
            const KvRun limited
                = run(kind.arguments, orvia::test::withoutLeakCheck(silentDisplay), asUserWithTaskLimit(tasks));
            ASSERT_TRUE(limited.finished) << "the run did not end: " << limited.err.toStdString();
            if (kind.exitCode < 0) {
                expectEndUnderLimit(limited);
                if (limited.exitCode != 0) {
                    EXPECT_TRUE(limited.err.contains(QStringLiteral("could not be started")))
                        << limited.err.toStdString();
                }
                continue;
            }
            EXPECT_EQ(limited.exitCode, kind.exitCode) << limited.err.toStdString();
            if (kind.exitCode != 0) {
                EXPECT_TRUE(limited.err.contains(silent.name())) << limited.err.toStdString();
            }
        }
    }
}

// On a display that answers, under a task limit too low for the threads the window's libraries wait on (the session
// bus's, the thread pool's that convert its images), the window run ends with exit code 1 and a message naming the
// threads that could not start, instead of waiting for ever on work those threads never do. Runs on the private display
// of scripts/run-on-xvfb.sh (the app_window_on_x_display test).
TEST_F(KvResourceLimitsTest, WindowRunOnAnsweringDisplayEndsUnderAThreadLimit)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    if (qgetenv("KV_TEST_QPA_PLATFORM") != "xcb" || display.isEmpty())
        GTEST_SKIP() << "needs the private X display of scripts/run-on-xvfb.sh";
    if (asUserWithTaskLimit(1).isEmpty())
        GTEST_SKIP() << "needs the superuser, setpriv and prlimit to run the program as a user with a task limit";
    ASSERT_TRUE(openWorkFolderToAnyUser());
    QProcessEnvironment answering;
    answering.insert(QStringLiteral("DISPLAY"), display);
    // Two tasks leave no thread at all beside the display's, three leave one: too few on any machine.
    for (const int tasks : { 2, 3 }) {
        SCOPED_TRACE(tasks);
        const KvRun limited = run({}, orvia::test::withoutLeakCheck(answering), asUserWithTaskLimit(tasks));
        ASSERT_TRUE(limited.finished) << "the run did not end: " << limited.err.toStdString();
        EXPECT_EQ(limited.exitCode, 1) << limited.err.toStdString();
        EXPECT_TRUE(limited.err.contains(QStringLiteral("plexa-configurator: the window cannot be shown: the thread")))
            << limited.err.toStdString();
        EXPECT_TRUE(limited.err.contains(QStringLiteral("could not start"))) << limited.err.toStdString();
    }
}

// A platform asked for that cannot start ends the run with exit code 1 and a line that names it, instead of the
// abort Qt ends it with: X11 with no display or one that refuses, a platform that is not installed.
TEST_F(KvResourceLimitsTest, PlatformThatCannotStartEndsTheRunNamingIt)
{
    const QString refusing = orvia::test::KvSilentDisplay::refusingDisplay();
    ASSERT_FALSE(refusing.isEmpty());
    const struct
    {
        const char *platform;
        const char *display; // empty: none
    } platforms[] = { { "xcb", "" }, { "xcb", "refusing" }, { "no-such-platform", "" } };
    for (const auto &asked : platforms) {
        QProcessEnvironment environment;
        if (*asked.display)
            environment.insert(QStringLiteral("DISPLAY"), refusing);
        for (const QStringList &arguments :
             { QStringList { QStringLiteral("--version") }, plainGenerate(), QStringList() }) {
            const QStringList command
                = QStringList { QStringLiteral("-platform"), QString::fromLatin1(asked.platform) } + arguments;
            SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString() + " display " + asked.display);
            const KvRun result = run(command, environment);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(QStringLiteral("plexa-configurator: "))) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(QString::fromLatin1(asked.platform)) || result.err.contains(refusing)
                        || result.err.contains(QStringLiteral("no display")))
                << result.err.toStdString();
        }
    }
}

// A platform that starts without any screen (a framebuffer that cannot be opened) cannot show the window: the window
// run ends with exit code 1 and a line naming the platform, instead of Qt's abort when the window is made. A run that
// shows no window does not need a screen and succeeds.
TEST_F(KvResourceLimitsTest, PlatformWithoutScreenEndsTheWindowRunNamingIt)
{
    const QString platform = QStringLiteral("linuxfb:fb=/no-such-framebuffer");
    const KvRun window = run({ QStringLiteral("-platform"), platform });
    ASSERT_TRUE(window.finished);
    EXPECT_EQ(window.exitCode, 1) << window.err.toStdString();
    EXPECT_TRUE(window.err.contains(QStringLiteral("plexa-configurator: the platform '%1'").arg(platform)))
        << window.err.toStdString();

    const KvRun version = run({ QStringLiteral("-platform"), platform, QStringLiteral("--version") });
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
}
