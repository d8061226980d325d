// The design's lock files as the real program meets them: runs killed halfway, lock files left by crashes or held on
// another host, a temporary folder that does not exist, and a second program reaching the design by a hard link.
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvTestSupport.h"
#include "toolkit/design/KvDesignFileLock.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using KvLockRun = orvia::test::KvRun;
using orvia::config_toolkit::ipc::impl::KvDesignFileLock;

// The processes the process started, over all its threads.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    QDirIterator threads(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (threads.hasNext()) {
        const QByteArray listed = orvia::test::readFile(threads.next() + QStringLiteral("/children"));
        for (const QByteArray &id : listed.split(' ')) {
            if (!id.trimmed().isEmpty())
                children << id.trimmed().toLongLong();
        }
    }
    return children;
}

// Waits up to the time for the process to start a child, one running the given program when one is named; 0 when
// it did not.
qint64 firstChildOf(qint64 pid, int timeoutMs, const QString &program = QString())
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        for (const qint64 child : childrenOf(pid)) {
            if (program.isEmpty() || QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).symLinkTarget() == program)
                return child;
        }
        QThread::msleep(5);
    }
    return 0;
}

// Whether the tool is there and works on this machine (a tracer needs the right to trace).
bool toolWorks(const QString &tool, const QStringList &arguments)
{
    QProcess probe;
    probe.start(tool, arguments);
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// A folder with copies of the example touch configuration and design, of the example library, and a home.
class KvDesignLockRunTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(orvia::test::prepareTouchBoardFolders(m_home, m_work)); }

    QString path(const QString &relative) const { return m_work.path() + QLatin1Char('/') + relative; }
    QString design() const { return path(QStringLiteral("board/touch.orvia")); }
    QString toolScript() const { return path(QStringLiteral("lib/tools/zedocalc-1.0/zedocalc.sh")); }

    // The library's tool, which the design's open runs, first waits the given time.
    void slowTool(const QByteArray &seconds)
    {
        QByteArray script = orvia::test::readFile(toolScript());
        script.replace("#!/bin/sh\n", "#!/bin/sh\nsleep " + seconds + "\n");
        orvia::test::writeFile(toolScript(), script);
    }

    QStringList arguments(const QString &designName = QStringLiteral("touch.orvia")) const
    {
        return orvia::test::touchBoardDesignArguments(m_work.path(), designName);
    }

    QProcessEnvironment environment(const QProcessEnvironment &extra = {}) const
    {
        QProcessEnvironment more = extra;
        // The example parts need no kit: none is enabled.
        more.insert(QStringLiteral("KV_SUPPORTED_KITS"), QString());
        return orvia::test::programEnvironment(m_home.path(), m_home.path() + QStringLiteral("/runtime"), more);
    }

    KvLockRun run(const QStringList &runArguments, const QProcessEnvironment &extra = {}, int timeoutMs = 60000)
    {
        QProcessEnvironment more = extra;
        more.insert(QStringLiteral("KV_SUPPORTED_KITS"), QString());
        return orvia::test::runProgram(runArguments, m_home.path(), path(QStringLiteral("board")),
                                       m_home.path() + QStringLiteral("/runtime"), more, timeoutMs);
    }

    // Starts the program, lets it start its first child (the open's tool run), and kills it then. Returns that
    // child; 0 when the program started none.
    qint64 killWhileTheToolRuns(const QString &program, const QStringList &programArguments,
                                const QProcessEnvironment &extra = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment(extra));
        process.setWorkingDirectory(path(QStringLiteral("board")));
        process.start(program, programArguments);
        if (!process.waitForStarted(10000))
            return 0;
        qint64 target = process.processId();
        // Under a tracer the program is the tracer's child (the tracer may start others of its own).
        if (program != QStringLiteral(KV_PROGRAM))
            target = firstChildOf(target, 20000, QFileInfo(QStringLiteral(KV_PROGRAM)).canonicalFilePath());
        const qint64 child = target > 0 ? firstChildOf(target, 30000) : 0;
        if (target > 0)
            ::kill(static_cast<pid_t>(target), SIGKILL);
        QThread::msleep(100);
        process.kill();
        process.waitForFinished(10000);
        return child;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
};

// Ends the process when the test leaves, whatever became of it.
struct KvProcessReaper
{
    qint64 pid = 0;
    ~KvProcessReaper()
    {
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
};

} // namespace

// A kill while the open starts its tool, even at the moment the child is made, leaves nothing that holds the design's
// locks: the child either never was or runs the tool itself, which ends on its own, and the next run opens the
// design. The tracer holds the program back for a while each time it makes a process, which opens that moment wide.
TEST_F(KvDesignLockRunTest, KillWhileTheOpenStartsItsToolLeavesTheDesignFree)
{
    if (!toolWorks(QStringLiteral("strace"),
                   { QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true") }))
        GTEST_SKIP() << "strace cannot trace here";
    slowTool("1");
    KvProcessReaper child;
    child.pid = killWhileTheToolRuns(
        QStringLiteral("strace"),
        QStringList { QStringLiteral("-f"), QStringLiteral("--seccomp-bpf"), QStringLiteral("-qq"),
                      QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                      QStringLiteral("trace=clone"), QStringLiteral("-e"),
                      QStringLiteral("inject=clone:delay_exit=3000000"), QStringLiteral(KV_PROGRAM) }
            + arguments());
    ASSERT_GT(child.pid, 0) << "the program started no tool";
    EXPECT_TRUE(orvia::test::processEndsSoon(child.pid)) << "a child of the killed program lives on";

    const KvLockRun next = run(arguments());
    ASSERT_TRUE(next.finished);
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_FALSE(next.err.contains(QStringLiteral("locked by another application"))) << next.err.toStdString();
}

// A lock file left empty by a crash is taken over once it is a few seconds old; one that another host holds keeps
// the design closed, and the message says who holds it and how to free it.
TEST_F(KvDesignLockRunTest, LockLeftByACrashIsTakenOverAndOneOfAnotherHostIsNamed)
{
    const QString lockPath = design() + QStringLiteral(".lock");
    orvia::test::writeFile(lockPath, QByteArray());
    {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        lock.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime);
    }
    const KvLockRun taken = run(arguments());
    ASSERT_TRUE(taken.finished);
    EXPECT_EQ(taken.exitCode, 0) << taken.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lockPath));

    orvia::test::writeFile(lockPath, "4242\nplexa-configurator\nbuild-server.example\n");
    const KvLockRun refused = run(arguments());
    ASSERT_TRUE(refused.finished);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("locked by another application"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("held by process 4242 on host build-server.example")))
        << refused.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(lockPath));
}

// A lock name taken by something other than a file (a named pipe, which blocks whoever opens it to read) neither
// stops the run that sweeps the temporary folder nor holds the one whose design it sits beside: the first opens the
// design, the second is refused with the usual text, both at once.
TEST_F(KvDesignLockRunTest, LockNamesThatAreNoFilesEndTheRunAtOnce)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    QProcessEnvironment own;
    own.insert(QStringLiteral("TMPDIR"), temporary.path());
    const QString sweptPipe = temporary.filePath(QStringLiteral("plexa-design-fe00-10.lock"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(sweptPipe).constData(), 0600), 0);
    const KvLockRun swept = run(arguments(), own, 10000);
    ASSERT_TRUE(swept.finished) << "the run hung on the pipe in the temporary folder";
    EXPECT_EQ(swept.exitCode, 0) << swept.err.toStdString();

    const QString lockPath = design() + QStringLiteral(".lock");
    ASSERT_EQ(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
    const KvLockRun refused = run(arguments(), own, 10000);
    ASSERT_TRUE(refused.finished) << "the run hung on the pipe beside the design";
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("locked by another application"))) << refused.err.toStdString();
}

// With a temporary folder that does not exist, a run killed halfway leaves no lock file in the folder it ran from.
TEST_F(KvDesignLockRunTest, MissingTemporaryFolderLeavesNoLockWhereTheRunStarted)
{
    slowTool("5");
    QProcessEnvironment missing;
    missing.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("no/such/folder")));
    KvProcessReaper tool;
    tool.pid = killWhileTheToolRuns(QStringLiteral(KV_PROGRAM), arguments(), missing);
    ASSERT_GT(tool.pid, 0) << "the program started no tool";
    EXPECT_EQ(QDir(path(QStringLiteral("board"))).entryList({ QStringLiteral("plexa-design-*") }, QDir::Files),
              QStringList());
    // The killed run's identity lock is in the system's temporary folder; the next run there would sweep it.
    const auto identity = KvDesignFileLock::identityOf(design());
    ASSERT_TRUE(identity);
    QFile::remove(
        QStringLiteral("/tmp/plexa-design-%1-%2.lock").arg(identity->first, 0, 16).arg(identity->second, 0, 16));
}

// Identity locks that killed runs left behind under names no later run looks at are swept by the next run.
TEST_F(KvDesignLockRunTest, IdentityLocksOfKilledRunsAreSwept)
{
    slowTool("5");
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    QProcessEnvironment own;
    own.insert(QStringLiteral("TMPDIR"), temporary.path());
    {
        KvProcessReaper tool;
        tool.pid = killWhileTheToolRuns(QStringLiteral(KV_PROGRAM), arguments(), own);
        ASSERT_GT(tool.pid, 0) << "the program started no tool";
    }
    const QStringList left = QDir(temporary.path()).entryList({ QStringLiteral("plexa-design-*") }, QDir::Files);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    // The design is written anew beside the old one, so that no later run reaches the old lock by the design's
    // identity.
    const QString copy = design() + QStringLiteral(".new");
    orvia::test::writeFile(copy, orvia::test::readFile(design()));
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(design()).constData()), 0);

    QByteArray script = orvia::test::readFile(toolScript());
    script.replace("sleep 5\n", "");
    orvia::test::writeFile(toolScript(), script);
    const KvLockRun next = run(arguments(), own);
    ASSERT_TRUE(next.finished);
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(QDir(temporary.path()).entryList({ QStringLiteral("plexa-design-*") }, QDir::Files), QStringList());
}

// While one program holds the design, another reaching it through a hard link is refused, also after the first has
// saved and so replaced the file; once the first has ended, the link opens. A debugger holds the first program right
// after its save has moved the locks, until the second has tried.
TEST_F(KvDesignLockRunTest, HardLinkStaysLockedAcrossTheHoldersSave)
{
    if (!toolWorks(QStringLiteral("gdb"),
                   { QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-ex"), QStringLiteral("run"),
                     QStringLiteral("--args"), QStringLiteral("true") }))
        GTEST_SKIP() << "gdb cannot debug here";
    // A design the run changes, so that its save writes the file anew.
    QByteArray content = orvia::test::readFile(design());
    ASSERT_TRUE(content.contains("<Param id=\"SensorCount\" value=\"8\"/>"));
    orvia::test::writeFile(
        design(),
        content.replace("<Param id=\"SensorCount\" value=\"8\"/>", "<Param id=\"SensorCount\" value=\"7\"/>"));
    const QString link = path(QStringLiteral("board/link.orvia"));
    ASSERT_EQ(::link(QFile::encodeName(design()).constData(), QFile::encodeName(link).constData()), 0);
    const QString saved = path(QStringLiteral("saved"));
    const QString tried = path(QStringLiteral("tried"));
    QProcess holder;
    holder.setProcessEnvironment(environment());
    holder.setWorkingDirectory(path(QStringLiteral("board")));
    holder.start(QStringLiteral("gdb"),
                 QStringList { QStringLiteral("-q"),
                               QStringLiteral("-batch"),
                               QStringLiteral("-nx"),
                               QStringLiteral("-ex"),
                               QStringLiteral("set breakpoint pending on"),
                               QStringLiteral("-ex"),
                               QStringLiteral("break orvia::config_toolkit::ipc::impl::KvDesignFileLock::followSave"),
                               QStringLiteral("-ex"),
                               QStringLiteral("run"),
                               QStringLiteral("-ex"),
                               QStringLiteral("finish"),
                               QStringLiteral("-ex"),
                               QStringLiteral("delete"),
                               QStringLiteral("-ex"),
                               QStringLiteral("shell touch '%1'").arg(saved),
                               QStringLiteral("-ex"),
                               QStringLiteral("shell while [ ! -e '%1' ]; do sleep 0.05; done").arg(tried),
                               QStringLiteral("-ex"),
                               QStringLiteral("continue"),
                               QStringLiteral("--args"),
                               QStringLiteral(KV_PROGRAM) }
                     + arguments());
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(saved) && holder.state() != QProcess::NotRunning && timer.elapsed() < 60000)
        holder.waitForFinished(50);
    const bool held = QFileInfo::exists(saved);
    EXPECT_NE(KvDesignFileLock::identityOf(design()), KvDesignFileLock::identityOf(link));
    const KvLockRun second = run(arguments(QStringLiteral("link.orvia")));
    orvia::test::writeFile(tried, QByteArray());
    EXPECT_TRUE(holder.waitForFinished(60000));
    ASSERT_TRUE(held) << "the first program did not save: " << holder.readAll().toStdString();
    ASSERT_TRUE(second.finished);
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(second.err.contains(QStringLiteral("locked by another application"))) << second.err.toStdString();

    const KvLockRun afterwards = run(arguments(QStringLiteral("link.orvia")));
    ASSERT_TRUE(afterwards.finished);
    EXPECT_EQ(afterwards.exitCode, 0) << afterwards.err.toStdString();
}
