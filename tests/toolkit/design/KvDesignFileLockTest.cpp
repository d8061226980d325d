#include "toolkit/design/KvDesignFileLock.h"

#include "tests/common/KvTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using orvia::config_toolkit::ipc::impl::KvDesignFileLock;

namespace {

const QString lockedText = QStringLiteral(
    "A lock file exists on disk for this file indicating that the file is locked by another application. The file can "
    "only be loaded into one application at a time.\nLock file: %1");

// The id of a process of this host that has ended.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"), QStringList());
    process.waitForFinished(10000);
    return process.processId() > 0 ? process.processId() : 999999;
}

QByteArray lockContent(qint64 pid, const QString &host)
{
    return QByteArray::number(pid) + "\nplexa-configurator\n" + host.toUtf8() + "\n";
}

void makeOld(const QString &path, int seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// Points the temporary folder elsewhere for the life of the object.
class KvTemporaryFolderOverride
{
public:
    explicit KvTemporaryFolderOverride(const QByteArray &folder)
        : m_previous(qgetenv("TMPDIR"))
        , m_wasSet(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", folder);
    }
    ~KvTemporaryFolderOverride()
    {
        if (m_wasSet)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray m_previous;
    bool m_wasSet;
};

} // namespace

// A lock file whose holder is gone does not block for good: one left empty or garbled by a crash is taken over once
// it is a few seconds old, one naming an ended process of this host at once; a young empty one, one whose file
// somebody still holds, and one of another host stay.
TEST(KvDesignFileLock, LockFilesLeftByACrashAreTakenOver)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString host = QSysInfo::machineHostName();
    const struct
    {
        const char *name;
        QByteArray content;
        int ageSeconds;
        bool heldOpen;
        bool taken;
    } cases[] = {
        { "empty and old", "", 60, false, true },
        { "garbled and old", "not a lock\n", 60, false, true },
        { "empty and young", "", 0, false, false },
        { "ended process of this host", lockContent(endedProcessId(), host), 0, false, true },
        { "empty, old and held", "", 60, true, false },
        { "another host", lockContent(4242, QStringLiteral("build-server.example")), 3600, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString lockPath = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".lock"));
        orvia::test::writeFile(lockPath, c.content);
        makeOld(lockPath, c.ageSeconds);
        QFile holder(lockPath);
        if (c.heldOpen) {
            ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
            ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
        }
        const auto lock = KvDesignFileLock::acquireLockFile(lockPath);
        EXPECT_EQ(lock.isSuccess(), c.taken) << lock.message().toStdString();
        if (!c.taken) {
            EXPECT_TRUE(lock.message().startsWith(lockedText.arg(lockPath))) << lock.message().toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(lockPath));
    }
}

// The lock of another host keeps the usual text and adds who holds it and how to free it.
TEST(KvDesignFileLock, LockOfAnotherHostNamesItsHolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString lockPath = folder.filePath(QStringLiteral("board.orvia.lock"));
    orvia::test::writeFile(lockPath, lockContent(4242, QStringLiteral("build-server.example")));
    const auto lock = KvDesignFileLock::acquireLockFile(lockPath);
    ASSERT_TRUE(lock.isFailure());
    EXPECT_EQ(
        lock.message(),
        lockedText.arg(lockPath)
            + QStringLiteral("\nThe lock is held by process 4242 on host build-server.example. If that process no "
                             "longer runs, delete the lock file to open the file here."));
}

// A temporary folder that does not exist leaves the identity locks in the system's own, never in the current folder.
TEST(KvDesignFileLock, MissingTemporaryFolderFallsBackToTheSystemOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString design = folder.filePath(QStringLiteral("board.orvia"));
    orvia::test::writeFile(design, "<design/>");
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    {
        KvTemporaryFolderOverride missing(QFile::encodeName(folder.filePath(QStringLiteral("no/such/folder"))));
        EXPECT_EQ(KvDesignFileLock::identityLockFolder(), QStringLiteral("/tmp"));
        const auto lock = KvDesignFileLock::acquire(design);
        ASSERT_TRUE(lock.isSuccess()) << lock.message().toStdString();
        const auto identity = KvDesignFileLock::identityOf(design);
        ASSERT_TRUE(identity);
        EXPECT_TRUE(QFileInfo::exists(
            QStringLiteral("/tmp/plexa-design-%1-%2.lock").arg(identity->first, 0, 16).arg(identity->second, 0, 16)));
        EXPECT_EQ(QDir(folder.path()).entryList({ QStringLiteral("plexa-design-*") }, QDir::Files), QStringList());
    }
    QDir::setCurrent(previousFolder);
}

// Identity locks that ended runs left behind are swept; those of live processes, young unreadable ones and other
// files stay.
TEST(KvDesignFileLock, SweepRemovesIdentityLocksOfEndedRuns)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    KvTemporaryFolderOverride temporary(QFile::encodeName(folder.path()));
    const QString host = QSysInfo::machineHostName();
    const struct
    {
        const char *name;
        QByteArray content;
        int ageSeconds;
        bool stays;
    } cases[] = {
        { "plexa-design-fe00-10.lock", lockContent(endedProcessId(), host), 3600, false },
        { "plexa-design-fe00-11.lock", "", 3600, false },
        { "plexa-design-fe00-12.lock", lockContent(QCoreApplication::applicationPid(), host), 3600, true },
        { "plexa-design-fe00-13.lock", "", 0, true },
        { "plexa-design-fe00-14.lock", lockContent(4242, QStringLiteral("build-server.example")), 3600, true },
        { "other.lock", lockContent(endedProcessId(), host), 3600, true },
    };
    for (const auto &c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        orvia::test::writeFile(path, c.content);
        makeOld(path, c.ageSeconds);
    }
    KvDesignFileLock::sweepIdentityLocks();
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(folder.filePath(QString::fromLatin1(c.name))), c.stays) << c.name;
}

// A second holder reaching the design through a hard link is kept away for the whole session, also after the first
// holder's saves have replaced the file; once no other name reaches the file as opened, its lock goes.
TEST(KvDesignFileLock, HardLinkStaysLockedAcrossSaves)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString design = folder.filePath(QStringLiteral("board.orvia"));
    const QString link = folder.filePath(QStringLiteral("link.orvia"));
    orvia::test::writeFile(design, "<design version=\"1\"/>");
    ASSERT_EQ(::link(QFile::encodeName(design).constData(), QFile::encodeName(link).constData()), 0);
    const auto opened = KvDesignFileLock::identityOf(design);

    auto first = KvDesignFileLock::acquire(design);
    ASSERT_TRUE(first.isSuccess()) << first.message().toStdString();
    EXPECT_TRUE(KvDesignFileLock::acquire(link).isFailure());
    for (int save = 0; save < 2; ++save) {
        QSaveFile file(design);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<design version=\"2\"/>");
        ASSERT_TRUE(file.commit());
        first.value()->followSave();
        ASSERT_NE(KvDesignFileLock::identityOf(design), opened);
        const auto second = KvDesignFileLock::acquire(link);
        EXPECT_TRUE(second.isFailure()) << "save " << save;
        EXPECT_TRUE(KvDesignFileLock::acquire(design).isFailure());
    }

    // The link removed, the next save lets the older file's lock go.
    const QString identityLock = QStringLiteral("%1/plexa-design-%2-%3.lock")
                                     .arg(KvDesignFileLock::identityLockFolder())
                                     .arg(opened->first, 0, 16)
                                     .arg(opened->second, 0, 16);
    EXPECT_TRUE(QFileInfo::exists(identityLock));
    ASSERT_TRUE(QFile::remove(link));
    first.value()->followSave();
    EXPECT_FALSE(QFileInfo::exists(identityLock));
    first.value().reset();
    EXPECT_TRUE(KvDesignFileLock::acquire(design).isSuccess());
}
