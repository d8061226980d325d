#include "toolkit/design/KvDesignFileLock.h"

#include "base/KvSafeFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvia::config_toolkit::ipc::impl {

namespace {

const QLatin1String identityLockPrefix("plexa-design-");

bool processIsGone(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

// Removes a lock file whose holder is gone: nobody holds its native lock (a holder keeps one for as long as it holds
// the file), and it names a process of this host that has ended, or it names nothing readable and is older than a
// crash between its creation and its writing can explain. True when it was removed.
bool removeAbandonedLock(const QString &lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    // Opened without waiting and without following a link: a named pipe under a lock's name must not hold the run.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    QFile file;
    if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    struct stat opened
    {
    };
    if (::fstat(file.handle(), &opened) != 0 || !S_ISREG(opened.st_mode)
        || ::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
        return false;
    qint64 pid = 0;
    QString host;
    QString application;
    bool abandoned;
    if (QLockFile(lockPath).getLockInfo(&pid, &host, &application)) {
        abandoned = host == QSysInfo::machineHostName() && processIsGone(pid);
    } else {
        const qint64 age = QDateTime::fromSecsSinceEpoch(opened.st_mtime).secsTo(QDateTime::currentDateTimeUtc());
        abandoned = age >= KvDesignFileLock::abandonedLockAgeSeconds;
    }
    // The name must still be the file examined, not one a new holder has made since.
    struct stat named
    {
    };
    if (!abandoned || ::lstat(name.constData(), &named) != 0 || named.st_dev != opened.st_dev
        || named.st_ino != opened.st_ino)
        return false;
    return ::unlink(name.constData()) == 0;
}

bool isOtherThanFile(const QString &lockPath)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(lockPath).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

// What the message of a lock held elsewhere adds: who holds it and how to free it.
QString holderNote(const QString &lockPath)
{
    if (isOtherThanFile(lockPath))
        return QString();
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(lockPath).getLockInfo(&pid, &host, &application) || host.isEmpty()
        || host == QSysInfo::machineHostName())
        return QString();
    return KvDesignFileLock::tr("\nThe lock is held by process %1 on host %2. If that process no longer runs, delete "
                                "the lock file to open the file here.")
        .arg(QString::number(pid), host);
}

// The message of a lock held elsewhere, or of a lock name taken by something that is no file.
KvError lockedError(const QString &lockPath)
{
    return KvError(-1,
                   KvDesignFileLock::tr("A lock file exists on disk for this file indicating that the file is locked "
                                        "by another application. The file can only be loaded into one application at "
                                        "a time.\nLock file: %1")
                           .arg(lockPath)
                       + holderNote(lockPath));
}

// As much as QLockFile writes into a lock file it makes: the process, its program, the host, and the machine's and
// the boot's identities, a line each.
QByteArray lockFileContents()
{
    const QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program.toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n';
}

// Why no lock file can be made at the path, in the system's words. The lock file's own failure keeps no reason, so
// its steps are tried again (make the file anew, write into it what the lock file holds) and the first that fails
// gives it; what this makes is removed. Empty when the steps succeed now, or when a file took the name meanwhile.
QString lockCreationFailure(const QString &lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return errno == EEXIST ? QString() : qt_error_string(errno);
    // A write that stops part way (a limit on file sizes below the lock's length) is followed by one that gives the
    // system's reason.
    QFile file;
    file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    const KvSafeFileWriter::Result written = KvSafeFileWriter::writeAllTo(file, lockFileContents());
    file.close();
    ::unlink(name.constData());
    return written.reason;
}

bool isWritableFolder(const QString &path)
{
    const QFileInfo folder(path);
    return !path.isEmpty() && folder.isDir() && folder.isWritable();
}

} // namespace

KvDesignFileLock::~KvDesignFileLock() = default;

QString KvDesignFileLock::lockFilePath(const QString &designPath)
{
    const QFileInfo file(designPath);
    QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty()) {
        // Not written yet: the folder may still be reached through a link.
        const QString folder = file.absoluteDir().canonicalPath();
        canonical = folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
    }
    return canonical + QStringLiteral(".lock");
}

KvResultOrError<std::unique_ptr<QLockFile>> KvDesignFileLock::acquireLockFile(const QString &lockPath)
{
    // Reading a lock that is no file (a named pipe would block the reader for good) is never tried: it is no lock of
    // ours, and it blocks like one held elsewhere.
    if (isOtherThanFile(lockPath))
        return lockedError(lockPath);
    auto lockFile = std::make_unique<QLockFile>(lockPath);
    lockFile->setStaleLockTime(0);
    if (lockFile->tryLock(0))
        return lockFile;
    // A lock file left by a crash is taken over at once; a holder that lives is waited for a while.
    if (lockFile->error() == QLockFile::LockFailedError)
        removeAbandonedLock(lockPath);
    if (lockFile->tryLock(500))
        return lockFile;
    lockFile.reset();
    if (QFileInfo::exists(lockPath))
        return lockedError(lockPath);
    const QString reason = lockCreationFailure(lockPath);
    if (QFileInfo::exists(lockPath))
        return lockedError(lockPath);
    if (reason.isEmpty())
        return KvError(-1, tr("Failed to create lock file: %1").arg(lockPath));
    return KvError(-1, tr("Failed to create lock file: %1: %2").arg(lockPath, reason));
}

std::optional<KvDesignFileLock::Identity> KvDesignFileLock::identityOf(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return Identity(quint64(status.st_dev), quint64(status.st_ino));
}

QString KvDesignFileLock::identityLockFolder()
{
    const QString temporary = QDir::tempPath();
    if (isWritableFolder(temporary))
        return temporary;
    // The temporary folder the environment names is missing or closed: the system's own.
    const QString system = QStringLiteral("/tmp");
    if (isWritableFolder(system))
        return system;
    return temporary.isEmpty() ? system : temporary;
}

QString KvDesignFileLock::identityLockPath(const Identity &identity)
{
    return QDir(identityLockFolder())
        .filePath(identityLockPrefix
                  + QStringLiteral("%1-%2.lock").arg(identity.first, 0, 16).arg(identity.second, 0, 16));
}

void KvDesignFileLock::sweepIdentityLocks()
{
    const QDir folder(identityLockFolder());
    const QStringList names = folder.entryList({ identityLockPrefix + QStringLiteral("*.lock") },
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        removeAbandonedLock(folder.filePath(name));
}

KvResultOrError<std::unique_ptr<KvDesignFileLock>> KvDesignFileLock::acquire(const QString &designPath,
                                                                             KvDesignFileLock *held)
{
    static std::once_flag swept;
    std::call_once(swept, &KvDesignFileLock::sweepIdentityLocks);

    std::unique_ptr<KvDesignFileLock> lock(new KvDesignFileLock);
    lock->m_designPath = designPath;
    lock->m_lockPath = lockFilePath(designPath);
    const std::optional<Identity> identity = identityOf(designPath);
    const bool samePath = held && held->m_pathLock && held->m_lockPath == lock->m_lockPath;
    const bool sameFile = held && identity && held->holdsIdentity(*identity);
    if (!samePath) {
        auto taken = acquireLockFile(lock->m_lockPath);
        if (taken.isFailure())
            return taken.error();
        lock->m_pathLock = std::move(taken.value());
    }
    if (identity && !sameFile) {
        IdentityLock identityLock { *identity, openForIdentity(designPath), nullptr };
        auto taken = acquireLockFile(identityLockPath(*identity));
        if (taken.isFailure())
            return taken.error();
        identityLock.lock = std::move(taken.value());
        lock->m_identityLocks.push_back(std::move(identityLock));
    }
    if (samePath)
        lock->m_pathLock = std::move(held->m_pathLock);
    if (sameFile)
        lock->m_identityLocks = std::move(held->m_identityLocks);
    return lock;
}

std::unique_ptr<QFile> KvDesignFileLock::openForIdentity(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

bool KvDesignFileLock::holdsIdentity(const Identity &identity) const
{
    for (const IdentityLock &held : m_identityLocks) {
        if (held.identity == identity)
            return true;
    }
    return false;
}

bool KvDesignFileLock::guardsPath(const QString &designPath) const
{
    return lockFilePath(designPath) == m_lockPath;
}

void KvDesignFileLock::followSave()
{
    const auto identity = identityOf(m_designPath);
    if (identity && !holdsIdentity(*identity)) {
        // Nobody else can hold the lock of a file this save has just made.
        auto taken = acquireLockFile(identityLockPath(*identity));
        if (taken.isSuccess())
            m_identityLocks.push_back({ *identity, openForIdentity(m_designPath), std::move(taken.value()) });
    }
    dropUnreachableIdentities();
}

void KvDesignFileLock::dropUnreachableIdentities()
{
    for (auto it = m_identityLocks.begin(); it + 1 < m_identityLocks.end();) {
        struct stat status
        {
        };
        if (it->file && ::fstat(it->file->handle(), &status) == 0 && status.st_nlink > 0)
            ++it;
        else
            it = m_identityLocks.erase(it);
    }
}

} // namespace orvia::config_toolkit::ipc::impl
