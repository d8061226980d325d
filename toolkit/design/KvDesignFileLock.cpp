#include "toolkit/design/KvDesignFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace orvia::config_toolkit::ipc::impl {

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
    auto lockFile = std::make_unique<QLockFile>(lockPath);
    lockFile->setStaleLockTime(0);
    if (lockFile->tryLock(500))
        return lockFile;
    lockFile.reset();
    if (QFileInfo::exists(lockPath))
        return KvError(-1, tr("A lock file exists on disk for this file indicating that the file is locked by another "
                              "application. The file can only be loaded into one application at a time.\nLock file: %1")
                               .arg(lockPath));
    return KvError(-1, tr("Failed to create lock file: %1").arg(lockPath));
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

QString KvDesignFileLock::identityLockPath(const Identity &identity)
{
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("plexa-design-%1-%2.lock").arg(identity.first, 0, 16).arg(identity.second, 0, 16));
}

KvResultOrError<std::unique_ptr<KvDesignFileLock>> KvDesignFileLock::acquire(const QString &designPath,
                                                                            KvDesignFileLock *held)
{
    std::unique_ptr<KvDesignFileLock> lock(new KvDesignFileLock);
    lock->m_designPath = designPath;
    lock->m_lockPath = lockFilePath(designPath);
    lock->m_identity = identityOf(designPath);
    const bool samePath = held && held->m_pathLock && held->m_lockPath == lock->m_lockPath;
    const bool sameFile = held && held->m_identityLock && lock->m_identity && held->m_identity == lock->m_identity;
    if (!samePath) {
        auto taken = acquireLockFile(lock->m_lockPath);
        if (taken.isFailure())
            return taken.error();
        lock->m_pathLock = std::move(taken.value());
    }
    if (lock->m_identity && !sameFile) {
        auto taken = acquireLockFile(identityLockPath(*lock->m_identity));
        if (taken.isFailure())
            return taken.error();
        lock->m_identityLock = std::move(taken.value());
    }
    if (samePath)
        lock->m_pathLock = std::move(held->m_pathLock);
    if (sameFile)
        lock->m_identityLock = std::move(held->m_identityLock);
    return lock;
}

bool KvDesignFileLock::guardsPath(const QString &designPath) const
{
    return lockFilePath(designPath) == m_lockPath;
}

void KvDesignFileLock::followSave()
{
    const auto identity = identityOf(m_designPath);
    if (!identity || identity == m_identity)
        return;
    // Nobody else can hold the lock of a file this save has just made.
    auto taken = acquireLockFile(identityLockPath(*identity));
    if (taken.isFailure())
        return;
    m_identityLock = std::move(taken.value());
    m_identity = identity;
}

} // namespace orvia::config_toolkit::ipc::impl
