#pragma once

#include "shell/KvResultOrError.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace orvia::config_toolkit::ipc::impl {

// Keeps other processes away from an open design file, whatever name they reach it by. Two lock files are
// held: one beside the file, its canonical path with ".lock" (every spelling of the path and every symbolic
// link meets it), and, while the file exists, one named after the file's identity, its device and inode, in
// the system's temporary folder (every hard link meets that one, since hard links share no path).
class KvDesignFileLock
{
    Q_DECLARE_TR_FUNCTIONS(KvDesignFileLock)

public:
    // The system's device and inode of a file.
    using Identity = std::pair<quint64, quint64>;

    ~KvDesignFileLock();

    // Takes both locks of the design file at that path. A lock that `held` already holds for the same file is
    // taken over from it, and only when every lock was taken: a holder can save under another name of its own
    // file, and a failure leaves `held` as it was.
    static KvResultOrError<std::unique_ptr<KvDesignFileLock>> acquire(const QString &designPath,
                                                                      KvDesignFileLock *held = nullptr);

    // The lock file beside a design: its canonical path (for a file not yet written, its canonical folder and
    // name) followed by ".lock".
    static QString lockFilePath(const QString &designPath);
    // Waits about 500 ms for the lock; a lock held by a live process is never taken over.
    static KvResultOrError<std::unique_ptr<QLockFile>> acquireLockFile(const QString &lockPath);
    static std::optional<Identity> identityOf(const QString &path);

    // True when the path names the locked file by its own canonical path: saving there saves in place.
    bool guardsPath(const QString &designPath) const;
    // A save replaces the file by a new one: its identity lock moves to the new file.
    void followSave();

private:
    KvDesignFileLock() = default;
    static QString identityLockPath(const Identity &identity);

    QString m_designPath;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_pathLock;
    std::optional<Identity> m_identity;
    std::unique_ptr<QLockFile> m_identityLock;
};

} // namespace orvia::config_toolkit::ipc::impl
