#pragma once

#include "base/KvResultOrError.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::ipc::impl {

// Keeps other processes away from an open design file, whatever name they reach it by. Two kinds of lock file are
// held: one beside the file, its canonical path with ".lock" (every spelling of the path and every symbolic link
// meets it), and, while the file exists, one named after the file's identity, its device and inode, in the system's
// temporary folder (every hard link meets that one, since hard links share no path). A save writes a new file
// under the same name and so a new identity: its lock is added, and the lock of the file as it was before stays
// while another name (a hard link) still reaches that older file, so that nobody edits it beside this session.
//
// A lock file whose holder is gone does not block for good: one naming a process of this host that has ended is
// taken over, and so is one left empty or unreadable by a crash between its creation and its writing, once it is
// a few seconds old and nobody holds it. A lock held on another host stays; the message names that host and process.
class KvDesignFileLock
{
    Q_DECLARE_TR_FUNCTIONS(KvDesignFileLock)

public:
    // The system's device and inode of a file.
    using Identity = std::pair<quint64, quint64>;

    // How old an empty or unreadable lock file must be before it is taken over.
    static constexpr int abandonedLockAgeSeconds = 5;

    ~KvDesignFileLock();

    // Takes every lock of the design file at that path. Locks that `held` already holds for the same file are taken
    // over from it, and only when every lock was taken: a holder can save under another name of its own file, and a
    // failure leaves `held` as it was.
    static KvResultOrError<std::unique_ptr<KvDesignFileLock>> acquire(const QString &designPath,
                                                                      KvDesignFileLock *held = nullptr);

    // The lock file beside a design: its canonical path (for a file not yet written, its canonical folder and
    // name) followed by ".lock".
    static QString lockFilePath(const QString &designPath);
    // Waits about 500 ms for the lock; a lock held by a live process is never taken over.
    static KvResultOrError<std::unique_ptr<QLockFile>> acquireLockFile(const QString &lockPath);
    static std::optional<Identity> identityOf(const QString &path);
    // Where the identity locks are: the temporary folder, or the system's own when that names no writable folder.
    static QString identityLockFolder();
    // Removes the identity lock files of runs that ended without removing them.
    static void sweepIdentityLocks();

    // True when the path names the locked file by its own canonical path: saving there saves in place.
    bool guardsPath(const QString &designPath) const;
    // A save replaces the file by a new one: the new file's identity is locked as well.
    void followSave();

private:
    struct IdentityLock
    {
        Identity identity;
        // Kept open: it keeps the file's inode from being reused while its identity is locked, and tells whether
        // any name still reaches the file.
        std::unique_ptr<QFile> file;
        std::unique_ptr<QLockFile> lock;
    };

    KvDesignFileLock() = default;
    static QString identityLockPath(const Identity &identity);
    static std::unique_ptr<QFile> openForIdentity(const QString &path);
    bool holdsIdentity(const Identity &identity) const;
    // Drops the locks of earlier identities that no other name reaches any more.
    void dropUnreachableIdentities();

    QString m_designPath;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_pathLock;
    // The identity of the file as opened first, then that of each save; the last is the file's present one.
    std::vector<IdentityLock> m_identityLocks;
};

} // namespace orvia::config_toolkit::ipc::impl
