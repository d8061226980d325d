/*
 * Runs real programs through KvGroupedProcess, mostly /bin/sh scripts, and checks what the child
 * inherits, what its parent collects and how it ends. The tests cover descriptors, capped output
 * and exit codes, the texts of failed starts, detached programs, and killing a whole group. A cap,
 * where one is set, and a working folder come before the start; exit code and output are read
 * after the wait or the kill. Process states are confirmed from outside through /proc, the session
 * id and pids, not just from the object's own answers.
 */
#include "base/KvGroupedProcess.h"

#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using orvia::config_toolkit::KvGroupedProcess;

namespace {

// setPermissions replaces the whole set, so a caller that passes no ExeOwner gets a script the
// system refuses to execute.
QString shellScript(const QString &folder, const QString &name, const QByteArray &text,
                    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
{
    const QString path = QDir(folder).filePath(name);
    orvia::test::writeFile(path, text);
    QFile::setPermissions(path, permissions);
    return path;
}

} // namespace

// A lock file this process holds, and even a descriptor that is not closed on exec, never reach the child: it sees
// its three standard streams and nothing else.
TEST(KvGroupedProcess, HandsTheChildNoDescriptorButItsStreams)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QLockFile lock(folder.filePath(QStringLiteral("design.orvia.lock")));
    ASSERT_TRUE(lock.tryLock(0));
    const QString inheritablePath = folder.filePath(QStringLiteral("inheritable"));
    orvia::test::writeFile(inheritablePath, "x");
    // Opened without O_CLOEXEC on purpose: this descriptor would survive an exec by itself, so it
    // is missing in the child only if the start closes it.
    const int inheritable = ::open(QFile::encodeName(inheritablePath).constData(), O_RDONLY);
    ASSERT_GE(inheritable, 0);

    // $$ expands to the pid of the started shell, so the path names the descriptor table of the
    // process under test.
    KvGroupedProcess process(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("ls /proc/$$/fd") });
    process.setOutputCap(4096);
    ASSERT_TRUE(process.start()) << process.errorString().toStdString();
    // The descriptor stays open here until the child has ended, so closing it early cannot be why
    // the child lacks it.
    ASSERT_TRUE(process.waitForFinished(10000));
    ::close(inheritable);
    EXPECT_EQ(process.exitCode(), 0);
    // ls writes one name per line into a pipe or file; SkipEmptyParts drops the empty piece after
    // the last newline.
    EXPECT_EQ(QString::fromUtf8(process.standardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({ QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2") }));
}

TEST(KvGroupedProcess, CollectsCappedOutputAndTheExitCodeWithAnEmptyInput)
{
    // cat ends at once on an empty input; the output beyond the cap is read and dropped.
    KvGroupedProcess process(
        QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("cat; head -c 100000 /dev/zero | tr '\\0' a; echo bad >&2; exit 7") });
    // Of the 100000 bytes written, 83616 lie beyond this cap. Left unread, they would overfill a
    // pipe of Linux's default 65536 bytes and the script would never reach its exit.
    process.setOutputCap(16384);
    ASSERT_TRUE(process.start());
    ASSERT_TRUE(process.waitForFinished(10000));
    // A nonzero exit code is still a normal end; only an end such as the group kill further down
    // counts as crashed.
    EXPECT_FALSE(process.crashed());
    EXPECT_EQ(process.exitCode(), 7);
    EXPECT_EQ(process.standardOutput(), QByteArray(16384, 'a'));
    EXPECT_EQ(process.standardError(), QByteArray("bad\n"));
    EXPECT_FALSE(process.isRunning());
}

// Each way a program can fail to start is named with the system's reason.
TEST(KvGroupedProcess, StartFailuresNameTheirCause)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notExecutable
        = shellScript(folder.path(), QStringLiteral("plain.sh"), "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner);
    // This script exists and is executable, yet the system reports "No such file" because of its
    // interpreter. The error text has to tell that apart from a missing program.
    const QString noInterpreter = shellScript(folder.path(), QStringLiteral("orphan.sh"), "#!/no/such/shell\n");
    const QString fine = shellScript(folder.path(), QStringLiteral("fine.sh"), "#!/bin/sh\n");
    // Rows with an empty workingFolder expect an error about the program, so an empty folder is
    // not itself reported. In the last row ./fine.sh cannot be found either, but the missing
    // folder is the cause to name.
    const struct
    {
        QString program;
        QString workingFolder;
        QString error;
    } cases[] = {
        { folder.filePath(QStringLiteral("missing.sh")), QString(),
          QStringLiteral("the program does not exist (No such file or directory)") },
        { notExecutable, QString(), QStringLiteral("the program is not executable (Permission denied)") },
        { folder.path(), QString(), QStringLiteral("the program is a folder (Permission denied)") },
        { noInterpreter, QString(),
          QStringLiteral("the interpreter its first line names does not exist (No such file or directory)") },
        { QStringLiteral("no-such-program-anywhere"), QString(),
          QStringLiteral("no program of that name is on the search path (No such file or directory)") },
        { fine, folder.filePath(QStringLiteral("gone")),
          QStringLiteral("its working folder %1 does not exist (No such file or directory)")
              .arg(folder.filePath(QStringLiteral("gone"))) },
        { QStringLiteral("./fine.sh"), folder.filePath(QStringLiteral("gone")),
          QStringLiteral("its working folder %1 does not exist (No such file or directory)")
              .arg(folder.filePath(QStringLiteral("gone"))) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        KvGroupedProcess process(c.program, {});
        process.setWorkingDirectory(c.workingFolder);
        EXPECT_FALSE(process.start());
        EXPECT_EQ(process.errorString(), c.error);
        EXPECT_FALSE(process.isRunning());
        // A detached start must give the same text as a plain one, so its failure has to reach the
        // caller before startDetached() returns.
        KvGroupedProcess detached(c.program, {});
        detached.setWorkingDirectory(c.workingFolder);
        EXPECT_FALSE(detached.startDetached());
        EXPECT_EQ(detached.errorString(), c.error);
    }
    // A relative program is taken from the working folder.
    KvGroupedProcess relative(QStringLiteral("./fine.sh"), {});
    relative.setWorkingDirectory(folder.path());
    ASSERT_TRUE(relative.start()) << relative.errorString().toStdString();
    EXPECT_TRUE(relative.waitForFinished(10000));
    // fine.sh holds nothing but its interpreter line, so it ends at once with 0.
    EXPECT_EQ(relative.exitCode(), 0);
}

// A detached program runs in a session of its own, outlives the object that started it, and is reaped when it
// ends: it is not left behind as a zombie.
TEST(KvGroupedProcess, DetachedProgramOutlivesItsObjectAndIsReaped)
{
    qint64 pid = 0;
    {
        // Half a second is long enough to find the program alive after the object is gone, and
        // short enough to see it end within the loop's ten seconds.
        KvGroupedProcess process(QStringLiteral("/bin/sleep"), { QStringLiteral("0.5") });
        ASSERT_TRUE(process.startDetached()) << process.errorString().toStdString();
        pid = process.processId();
        // The program is alive at this point, but the object does not count a detached program as
        // its own running one.
        EXPECT_FALSE(process.isRunning());
    }
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(orvia::test::processStillRuns(pid));
    // A session's id is the pid of its leader, so equality shows that the program leads a session
    // of its own.
    EXPECT_EQ(::getsid(static_cast<pid_t>(pid)), static_cast<pid_t>(pid));
    QElapsedTimer timer;
    timer.start();
    // A zombie keeps its /proc entry until it is reaped, so the entry's disappearance shows both
    // the end and the reaping.
    while (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)) && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
}

// At the time bound the program is still running; ending it ends its group and reaps it.
TEST(KvGroupedProcess, WaitEndsAtItsBoundAndKillingEndsTheGroup)
{
    // The shell starts a sleep in the background, prints its pid and waits, so the group holds two
    // processes and killing only the shell would leave one behind.
    KvGroupedProcess process(QStringLiteral("/bin/sh"),
                             { QStringLiteral("-c"), QStringLiteral("sleep 60 & echo $!; wait") });
    process.setOutputCap(64);
    ASSERT_TRUE(process.start());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(process.waitForFinished(300));
    // The 50 ms below the bound allow for a wait that ends slightly early by this timer.
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_TRUE(process.isRunning());
    process.killGroup();
    // No wait comes between, so killGroup() must return only once the shell's end has been taken
    // in.
    EXPECT_FALSE(process.isRunning());
    EXPECT_TRUE(process.crashed());
    // Output collected before the kill stays readable. toLongLong() gives 0 for text that is no
    // number, which the next check catches.
    const qint64 child = process.standardOutput().trimmed().toLongLong();
    ASSERT_GT(child, 0);
    // The sleep is the shell's child and not this process's, so it cannot be waited for here and
    // its end is checked by pid.
    EXPECT_TRUE(orvia::test::processEndsSoon(child));
}
