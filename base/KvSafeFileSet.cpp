#include "base/KvSafeFileSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvia::config_toolkit {

namespace {

using Result = KvSafeFileWriter::Result;

// The old version of a file the set replaces is kept under a hidden name of the file's folder until the set ends:
// this marker, the id of the process and a number. A hard link cannot be made without a name (an anonymous file can
// be given one, an existing file cannot be made anonymous, and once replaced the old file has no name left to link
// it by), so the name is hidden from a plain listing, and a set that was killed before it could remove its names
// leaves them to the next set in that folder, which knows them by the marker and by their process having ended.
const QLatin1String backupMarker(".kvfileset-");

QString keptBeside(const QString &file, const QString &backup);

// A folder's entry for the old version of a file; removed with the object unless it was moved back in place or left
// to the user.
class KvBackupName
{
public:
    KvBackupName() = default;
    explicit KvBackupName(const QString &path)
        : m_path(path)
    {
    }
    ~KvBackupName() { remove(); }
    KvBackupName(const KvBackupName &) = delete;
    KvBackupName &operator=(const KvBackupName &) = delete;
    KvBackupName &operator=(KvBackupName &&other) noexcept
    {
        if (this != &other) {
            remove();
            m_path = other.m_path;
            other.m_path.clear();
        }
        return *this;
    }

    bool isEmpty() const { return m_path.isEmpty(); }
    // Moves the old version back to the path; false, with errno set, where it stays under its backup name.
    bool moveTo(const QString &path)
    {
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(path).constData()) != 0)
            return false;
        m_path.clear();
        return true;
    }
    // Gives the old version, which could not be moved back, to the user beside the file (keptBeside); the object no
    // longer removes it. The name it is kept under, or an empty one where the backup name is all it has.
    QString keepBeside(const QString &file)
    {
        const QString kept = keptBeside(file, m_path);
        if (!kept.isEmpty())
            m_path.clear();
        return kept;
    }
    // Leaves the old version under its backup name, the only copy of that version left, rather than removing it:
    // until a later set in the folder sweeps the name away it can still be found there. The backup name.
    QString release()
    {
        const QString path = m_path;
        m_path.clear();
        return path;
    }
    void remove()
    {
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(m_path).constData());
        m_path.clear();
    }

private:
    QString m_path;
};

// Closes a descriptor with the object.
class KvDescriptor
{
public:
    explicit KvDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~KvDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    KvDescriptor(const KvDescriptor &) = delete;
    KvDescriptor &operator=(const KvDescriptor &) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

Result systemFailure(int error)
{
    return { Result::CannotWrite, qt_error_string(error) };
}

// A file the set could replace but whose old version it can neither link nor read to keep a copy, with the
// system's reason: the set replaces it after every other file, where no failure of the set needs it back.
Result cannotKeep(int error)
{
    return { Result::CannotKeep, qt_error_string(error) };
}

// A second file of the set whose old version cannot be kept, beside `other`: whichever of the two is replaced first
// would be lost should the other fail, so the set is refused before anything is replaced.
Result cannotKeepEither(const QString &other, const QString &reason)
{
    return { Result::CannotKeep,
             QCoreApplication::translate("KvSafeFileSet",
                                         "Neither its old version nor that of %1 can be kept to put it back, as "
                                         "neither file can be linked or read (%2), and one would be lost should "
                                         "the other fail")
                 .arg(other, reason) };
}

// Makes a new entry with `make` under the first name `nameOf` gives (for tries 0, 1, ...) that is not taken: `make`
// answers false with errno set when it fails, EEXIST for a name that is taken. The path of the entry, or an empty
// one with the system's error of the last try.
QString underNewName(const std::function<QString(int attempt)> &nameOf,
                     const std::function<bool(const char *path)> &make, int &error)
{
    error = EEXIST;
    for (int attempt = 0; attempt < 1000 && error == EEXIST; ++attempt) {
        const QByteArray path = QFile::encodeName(nameOf(attempt));
        if (make(path.constData()))
            return QFile::decodeName(path);
        error = errno;
    }
    return QString();
}

// Makes a new entry of the folder under a backup name with `make`; a name that is taken (by a set of another
// thread) gives way to the next number.
QString underNewBackupName(const QString &folder, const std::function<bool(const char *path)> &make, int &error)
{
    static std::atomic<unsigned int> number { 0 };
    return underNewName(
        [&folder](int) {
            return folder + QLatin1Char('/') + backupMarker + QString::number(::getpid()) + QLatin1Char('-')
                + QString::number(number++);
        },
        make, error);
}

// The errors of a file system that keeps no hard links, or no more of this file.
bool withoutHardLinks(int error)
{
    return error == EPERM || error == EXDEV || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK;
}

// Renames `from` to `to` only where `to` names nothing yet, on any file system: an empty file is made under that
// name first, EEXIST where it is taken, and the rename replaces that one.
bool renameToNewName(const char *from, const char *to)
{
    const int made = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (made < 0)
        return false;
    ::close(made);
    if (::rename(from, to) == 0)
        return true;
    const int error = errno;
    ::unlink(to);
    errno = error;
    return false;
}

// Moves the old version of a file that could not be put back from its backup name, which a later set sweeps away,
// to a plain name beside the file, where the user finds it and can put it back: the file's name with ".old", or with
// ".old.2" and so on where that is taken, so that no existing file is replaced. A hard link under that name with the
// backup name removed, or, where the file system has no hard links, a rename. The name, or an empty one where none
// could be made (the folder turned read-only, say).
QString keptBeside(const QString &file, const QString &backup)
{
    const QByteArray from = QFile::encodeName(backup);
    bool linked = false;
    int error = 0;
    const QString kept = underNewName(
        [&file](int attempt) {
            return file + QStringLiteral(".old")
                + (attempt == 0 ? QString() : QLatin1Char('.') + QString::number(attempt + 1));
        },
        [&from, &linked](const char *path) {
            linked = ::linkat(AT_FDCWD, from.constData(), AT_FDCWD, path, 0) == 0;
            return linked || (withoutHardLinks(errno) && renameToNewName(from.constData(), path));
        },
        error);
    if (kept.isEmpty())
        return kept;
    if (linked)
        ::unlink(from.constData());
    KvSafeFileWriter::flushFolder(QFileInfo(file).path());
    return kept;
}

// Copies every byte of one open file to another; false with errno set when a read or a write fails.
bool copyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return got == 0;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR)
                return false;
            done += put > 0 ? put : 0;
        }
    }
}

// A copy of the file under a backup name of its folder, with its mode, owner and times, flushed to the disk so
// that it may replace the new file after a power cut: for a file system without hard links.
Result copyToBackup(const QString &path, KvBackupName &backup)
{
    const QByteArray name = QFile::encodeName(path);
    const KvDescriptor source(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat status = {};
    if (source.get() < 0 || ::fstat(source.get(), &status) != 0)
        return cannotKeep(errno);
    int made = -1;
    int error = 0;
    // Readable by the owner alone until it has the old file's mode.
    const QString copyPath = underNewBackupName(
        QFileInfo(path).path(),
        [&made](const char *backupPath) {
            made = ::open(backupPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
            return made >= 0;
        },
        error);
    if (copyPath.isEmpty())
        return systemFailure(error);
    backup = KvBackupName(copyPath);
    const KvDescriptor copy(made);
    // The owner goes first, since giving a file away clears its set-user-ID bit. A user without privileges may not
    // give a file away: the copy is then the user's own, as the new file is.
    const struct timespec times[2] = { status.st_atim, status.st_mtim };
    if (!copyBytes(source.get(), copy.get())
        || (::fchown(copy.get(), status.st_uid, status.st_gid) != 0 && errno != EPERM)
        || ::fchmod(copy.get(), status.st_mode & 07777) != 0 || ::futimens(copy.get(), times) != 0)
        return systemFailure(errno);
    return KvSafeFileWriter::flushFile(copy.get());
}

// Whether the backup name of the folder was left by a process that has ended: killed before its set could remove
// it. A name of this process belongs to a set still at work in another thread.
bool isStaleBackup(const QString &name)
{
    const QStringList parts = name.mid(backupMarker.size()).split(QLatin1Char('-'));
    bool isNumber = false;
    const qint64 process = parts.value(0).toLongLong(&isNumber);
    if (parts.size() != 2 || !isNumber || process <= 0 || process == ::getpid())
        return false;
    return ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

void removeStaleBackups(const QString &folder)
{
    const QStringList names
        = QDir(folder).entryList({ backupMarker + QLatin1Char('*') }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (isStaleBackup(name))
            ::unlink(QFile::encodeName(folder + QLatin1Char('/') + name).constData());
    }
}

} // namespace

// One file of the set: its new content waits in a temporary file; its old version, once the set commits, waits
// under a backup name until the set ends.
class KvSafeFileSet::KvPendingReplacement
{
public:
    explicit KvPendingReplacement(const QString &path)
        : m_path(path)
        , m_writer(path)
    {
    }

    KvSafeFileWriter::Result write(const QByteArray &bytes, const QByteArray &ending)
    {
        return m_writer.writeAll(bytes, ending);
    }
    KvSafeFileWriter::Result commit() { return m_writer.commit(); }
    const QString &path() const { return m_path; }
    // The folder the file is written in, where its old version is kept.
    QString folder() const { return QFileInfo(placedPath()).absolutePath(); }

    // Keeps the old version of the file under a backup name: a hard link to it, which keeps its inode, mode, owner
    // and times and no byte in memory, or a copy where the file system has no hard links. A file that does not
    // exist yet needs none.
    KvSafeFileWriter::Result keepOld()
    {
        m_target = QFileInfo(m_path).canonicalFilePath();
        struct stat status = {};
        if (m_target.isEmpty() || ::lstat(QFile::encodeName(m_target).constData(), &status) != 0
            || S_ISDIR(status.st_mode))
            return {};
        const QByteArray target = QFile::encodeName(m_target);
        int error = 0;
        const QString linked = underNewBackupName(
            folder(),
            [&target](const char *backupPath) {
                return ::linkat(AT_FDCWD, target.constData(), AT_FDCWD, backupPath, 0) == 0;
            },
            error);
        if (!linked.isEmpty()) {
            m_backup = KvBackupName(linked);
            return {};
        }
        if (!withoutHardLinks(error) || !S_ISREG(status.st_mode))
            return systemFailure(error);
        const KvSafeFileWriter::Result copied = copyToBackup(m_target, m_backup);
        m_unkept = copied.failure == KvSafeFileWriter::Result::CannotKeep;
        return copied;
    }
    // The file exists, but its old version could be neither linked nor read to keep it.
    bool isUnkept() const { return m_unkept; }

    // Undoes a replacement that took place: the old version moves back under the file's name, with its own
    // modification time, so that the file is as it was for whatever compares times too (a build, an account of the
    // files a run changed); a file that was new is removed.
    // Answers, where the file could not be put back as it was, what it holds instead and why; empty otherwise.
    QString restore()
    {
        if (m_backup.isEmpty()) {
            if (::unlink(QFile::encodeName(m_path).constData()) == 0 || errno == ENOENT)
                return {};
            return QCoreApplication::translate("KvSafeFileSet", "%1 was written all the same: it could not be "
                                                                "removed again (%2)")
                .arg(m_path, qt_error_string(errno));
        }
        if (m_backup.moveTo(m_target)) {
            KvSafeFileWriter::flushFolder(QFileInfo(m_target).path());
            return {};
        }
        const QString reason = qt_error_string(errno);
        const QString kept = m_backup.keepBeside(m_target);
        if (!kept.isEmpty())
            return QCoreApplication::translate("KvSafeFileSet",
                                               "%1 holds its new content all the same: its old version could not "
                                               "be put back (%2), and is kept as %3")
                .arg(m_path, reason, kept);
        return QCoreApplication::translate("KvSafeFileSet",
                                           "%1 holds its new content all the same: its old version could not be "
                                           "put back (%2), and is kept as %3 only until a later save in that "
                                           "folder")
            .arg(m_path, reason, m_backup.release());
    }

    void forgetOld() { m_backup.remove(); }

private:
    // The file the name leads to through its links, which the writer replaces; the name itself before it exists.
    QString placedPath() const { return m_target.isEmpty() ? m_path : m_target; }

    QString m_path;
    QString m_target;
    KvSafeFileWriter m_writer;
    KvBackupName m_backup;
    bool m_unkept = false;
};

KvSafeFileSet::KvSafeFileSet() = default;
KvSafeFileSet::~KvSafeFileSet() = default;

KvSafeFileWriter::Result KvSafeFileSet::add(const QString &path, const QByteArray &bytes, const QByteArray &ending)
{
    auto file = std::make_unique<KvPendingReplacement>(path);
    const KvSafeFileWriter::Result written = file->write(bytes, ending);
    if (written.isSuccess())
        m_files.push_back(std::move(file));
    return written;
}

KvSafeFileWriter::Result KvSafeFileSet::commit(QString &failedPath)
{
    const KvSafeFileWriter::Result result = keepOldVersions(failedPath);
    const KvSafeFileWriter::Result committed = result.isSuccess() ? replaceAll(failedPath) : result;
    for (const auto &file : m_files)
        file->forgetOld();
    return committed;
}

KvSafeFileWriter::Result KvSafeFileSet::keepOldVersions(QString &failedPath)
{
    QSet<QString> swept;
    const KvPendingReplacement *unkept = nullptr;
    for (const auto &file : m_files) {
        const KvSafeFileWriter::Result kept = file->keepOld();
        if (file->isUnkept() && !unkept) {
            unkept = file.get();
        } else if (!kept.isSuccess()) {
            failedPath = file->path();
            return file->isUnkept() ? cannotKeepEither(unkept->path(), kept.reason) : kept;
        }
        const QString folder = file->folder();
        if (!swept.contains(folder))
            removeStaleBackups(folder);
        swept.insert(folder);
    }
    return {};
}

KvSafeFileWriter::Result KvSafeFileSet::replaceAll(QString &failedPath)
{
    // A file whose old version could not be kept goes last: once it is in place no file of the set is left to fail
    // and need it back, and where its own replacement fails it is as it was.
    std::vector<KvPendingReplacement *> order;
    for (const bool unkept : { false, true }) {
        for (const auto &file : m_files) {
            if (file->isUnkept() == unkept)
                order.push_back(file.get());
        }
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const KvSafeFileWriter::Result committed = order[i]->commit();
        if (committed.isSuccess())
            continue;
        failedPath = order[i]->path();
        KvSafeFileWriter::Result failed = committed;
        // The last file is in place, and only the flush of its folder failed: with its old version gone, putting the
        // others back would leave the set half old, half new.
        if (committed.replaced && order[i]->isUnkept()) {
            failed.reason += QStringLiteral("; ")
                + QCoreApplication::translate("KvSafeFileSet",
                                              "every file of the set holds its new content all the same: the old "
                                              "version of %1 could not be kept to put it back")
                      .arg(failedPath);
            return failed;
        }
        // A file whose folder could not be flushed was replaced all the same.
        const std::size_t replaced = committed.replaced ? i + 1 : i;
        // A file that cannot be put back (its folder turned read-only meanwhile) is named with the failure, so that
        // the account of the failed set stays true.
        for (std::size_t done = 0; done < replaced; ++done) {
            const QString notRestored = order[done]->restore();
            if (!notRestored.isEmpty())
                failed.reason += QStringLiteral("; ") + notRestored;
        }
        return failed;
    }
    return {};
}

QStringList KvSafeFileSet::paths() const
{
    QStringList paths;
    for (const auto &file : m_files)
        paths << file->path();
    return paths;
}

} // namespace orvia::config_toolkit
