#include "base/KvSafeFileSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvia::config_toolkit {

namespace {

using Result = KvSafeFileWriter::Result;

// The old version of a file the set replaces is kept under a hidden name of the file's folder until the set ends:
// this marker, the id of the process, a number and the file's name. A hard link cannot be made without a name (an
// anonymous file can be given one, an existing file cannot be made anonymous, and once replaced the old file has no
// name left to link it by), so the name is hidden from a plain listing. A set that was killed before it could remove
// its names, or that could not put an old version back nor give it a name beside its file (its folder turned
// read-only), leaves them to the next set in that folder, which knows them by the marker and by their process having
// ended, and by the file's name in them knows where an old version left there belongs. The name is chosen before
// anything is replaced, since a folder that turned read-only takes no new name.
const QLatin1String backupMarker(".kvfileset-");

QString keptBeside(const QString &file, const QString &backup);
void addReleasedBackup(const QString &backup);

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
    // Leaves the old version under its backup name, the only copy of that version left, rather than removing it,
    // for a later set in the folder to give it a name beside its file (sweepBackups). The backup name.
    QString release()
    {
        const QString path = m_path;
        addReleasedBackup(path);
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

// Makes a new entry of the file's folder under a backup name for the file with `make`; a name that is taken (by a
// set of another thread) gives way to the next number. A file's name too long to fit in a backup name is left out.
QString underNewBackupName(const QString &file, const std::function<bool(const char *path)> &make, int &error)
{
    static std::atomic<unsigned int> number { 0 };
    const QFileInfo info(file);
    return underNewName(
        [&info](int) {
            const QString numbered
                = backupMarker + QString::number(::getpid()) + QLatin1Char('-') + QString::number(number++);
            const QString named = numbered + QLatin1Char('-') + info.fileName();
            return info.path() + QLatin1Char('/') + (QFile::encodeName(named).size() <= NAME_MAX ? named : numbered);
        },
        make, error);
}

// What a backup name of a folder tells: the process that made it, and the name of the file whose old version it
// holds (empty where it was too long to fit).
struct KvBackupNameParts
{
    qint64 process = 0;
    QString file;
};

// False for a name that is not a backup name.
bool parseBackupName(const QString &name, KvBackupNameParts &parts)
{
    if (!name.startsWith(backupMarker))
        return false;
    const QString rest = name.mid(backupMarker.size());
    const int afterProcess = rest.indexOf(QLatin1Char('-'));
    const int afterNumber = rest.indexOf(QLatin1Char('-'), afterProcess + 1);
    bool isProcess = false;
    bool isNumber = false;
    parts.process = rest.left(afterProcess).toLongLong(&isProcess);
    rest.mid(afterProcess + 1, afterNumber < 0 ? -1 : afterNumber - afterProcess - 1).toUInt(&isNumber);
    parts.file = afterNumber < 0 ? QString() : rest.mid(afterNumber + 1);
    return afterProcess > 0 && isProcess && isNumber && parts.process > 0 && (afterNumber < 0 || !parts.file.isEmpty());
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
        path,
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

// The backup names this process left after a failure, each the only copy of an old version: a later set of this
// process sweeps them like those of an ended process, while the names of its sets still at work stay theirs.
struct KvReleasedBackups
{
    std::mutex mutex;
    QSet<QString> paths;
};

KvReleasedBackups &releasedBackups()
{
    static KvReleasedBackups released;
    return released;
}

void addReleasedBackup(const QString &backup)
{
    KvReleasedBackups &released = releasedBackups();
    const std::lock_guard<std::mutex> lock(released.mutex);
    released.paths.insert(backup);
}

// Takes the name out of those this process left, so that one set alone sweeps it; false where it was not there.
bool takeReleasedBackup(const QString &backup)
{
    KvReleasedBackups &released = releasedBackups();
    const std::lock_guard<std::mutex> lock(released.mutex);
    return released.paths.remove(backup);
}

// Whether the process has ended, killed before its set could remove its backup names or after a failure.
bool hasEnded(qint64 process)
{
    return ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

// Whether two regular files hold the same bytes; false where either cannot be read.
bool sameBytes(const QString &one, const QString &other)
{
    QFile first(one);
    QFile second(other);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        const QByteArray chunk = first.read(65536);
        if (chunk.isEmpty() || chunk != second.read(chunk.size()))
            return false;
    }
    return true;
}

// Whether the backup name holds the only copy of an old version: no other name links to it, and the file it was
// kept for (empty where the backup name does not say) holds other bytes now. A set killed before it replaced the
// file left a link to it, or a copy of it where the file system has no hard links.
bool holdsTheOnlyCopy(const QString &backup, const QString &file)
{
    struct stat kept = {};
    struct stat current = {};
    if (::lstat(QFile::encodeName(backup).constData(), &kept) != 0 || kept.st_nlink > 1)
        return false;
    return file.isEmpty() || !S_ISREG(kept.st_mode) || ::stat(QFile::encodeName(file).constData(), &current) != 0
        || !S_ISREG(current.st_mode) || !sameBytes(backup, file);
}

// Sweeps the backup names of the folder that no set at work holds: those of processes that have ended and those
// this process left after a failure. One that holds the only copy of an old version is given to the user beside its
// file (keptBeside) once a name can be made there, and stays under its backup name until then, or for good where
// the backup name does not say whose old version it is; the others are removed.
void sweepBackups(const QString &folder)
{
    const QStringList names
        = QDir(folder).entryList({ backupMarker + QLatin1Char('*') }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        KvBackupNameParts parts;
        if (!parseBackupName(name, parts))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        const bool own = parts.process == ::getpid();
        if (own ? !takeReleasedBackup(path) : !hasEnded(parts.process))
            continue;
        const QString file = parts.file.isEmpty() ? QString() : folder + QLatin1Char('/') + parts.file;
        if (!holdsTheOnlyCopy(path, file))
            ::unlink(QFile::encodeName(path).constData());
        else if ((file.isEmpty() || keptBeside(file, path).isEmpty()) && own)
            addReleasedBackup(path);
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
            m_target,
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
        QString kept = m_backup.keepBeside(m_target);
        // Under its backup name, the old version waits for a set that can give it its name beside the file.
        if (kept.isEmpty()) {
            kept = m_backup.release();
            KvBackupNameParts parts;
            if (parseBackupName(QFileInfo(kept).fileName(), parts) && !parts.file.isEmpty())
                return QCoreApplication::translate("KvSafeFileSet",
                                                   "%1 holds its new content all the same: its old version could "
                                                   "not be put back (%2), and is kept as %3 until a later save in "
                                                   "that folder can name it %4.old (or .old.2 and so on, where that "
                                                   "is taken)")
                    .arg(m_path, reason, kept, m_target);
        }
        return QCoreApplication::translate("KvSafeFileSet",
                                           "%1 holds its new content all the same: its old version could not be "
                                           "put back (%2), and is kept as %3")
            .arg(m_path, reason, kept);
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
            sweepBackups(folder);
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
