#include "shell/KvSafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvia::config_toolkit {

namespace {

using Result = KvSafeFileWriter::Result;

Result systemFailure(Result::Failure failure)
{
    return { failure, qt_error_string(errno) };
}

// The file a name leads to through its links, so that a link keeps pointing at the written file.
QString endOfLinks(const QString &path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

// A file made without a name is named through the process's descriptor folder; without it (no /proc) the temporary
// file gets a name from the start.
bool canNameUnnamedFiles()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// A file system that cannot flush a file or folder says so with EINVAL: there is nothing to wait for then.
bool flushFailed(int result)
{
    return result != 0 && errno != EINVAL;
}

// Flushes the folder's own list of entries to the disk. A folder that may be written but not read cannot be flushed
// by this process: what was put in it stays.
Result flushFolder(const QByteArray &folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 && errno == EACCES)
        return {};
    Result result;
    if (descriptor < 0 || flushFailed(::fsync(descriptor)))
        result = systemFailure(Result::CannotWrite);
    if (descriptor >= 0)
        ::close(descriptor);
    return result;
}

QByteArray randomName(const QByteArray &target)
{
    return target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// Gives a new name beside the target to what the function links or makes there, trying another on a name taken.
template<typename MakeName> QByteArray withFreeName(const QByteArray &target, MakeName make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = randomName(target);
        if (make(name))
            return name;
        if (errno != EEXIST)
            return QByteArray();
    }
    return QByteArray();
}

} // namespace

KvError KvSafeFileWriter::Result::error(const QString &path) const
{
    if (isSuccess())
        return KvError::success();
    return KvError(-1, QCoreApplication::translate("KvSafeFileWriter", "Unable to write %1: %2").arg(path, reason));
}

KvSafeFileWriter::KvSafeFileWriter(const QString &path)
    : m_path(path)
{
}

KvSafeFileWriter::~KvSafeFileWriter()
{
    discard();
}

KvSafeFileWriter::Result KvSafeFileWriter::open()
{
    m_target = QFile::encodeName(endOfLinks(m_path));
    struct stat existing
    {
    };
    m_targetExisted = ::stat(m_target.constData(), &existing) == 0;
    if (m_targetExisted && S_ISDIR(existing.st_mode))
        return { Result::CannotOpen,
                 QCoreApplication::translate("KvSafeFileWriter", "Filename refers to a directory") };
    if (m_targetExisted && ::access(m_target.constData(), W_OK) != 0)
        return systemFailure(Result::CannotOpen);
    // Until it has the old file's permissions, the content is for nobody else's eyes.
    const mode_t mode = m_targetExisted ? 0600 : 0666;
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).path());
    if (canNameUnnamedFiles())
        m_descriptor = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // A file system without unnamed files: a named one beside the file.
    if (m_descriptor < 0 && (!canNameUnnamedFiles() || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        m_temporary = withFreeName(m_target, [&](const QByteArray &name) {
            m_descriptor = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
            return m_descriptor >= 0;
        });
    }
    if (m_descriptor < 0)
        return systemFailure(Result::CannotOpen);
    if (m_targetExisted)
        ::fchmod(m_descriptor, existing.st_mode & 07777);
    return {};
}

KvSafeFileWriter::Result KvSafeFileWriter::writeAll(const QByteArray &bytes, const QByteArray &ending)
{
    if (m_descriptor < 0) {
        const Result opened = open();
        if (!opened.isSuccess())
            return opened;
    }
    // Straight to the system, so that a full disk is reported by the write that met it, with its reason.
    for (const QByteArray *part : { &bytes, &ending }) {
        const Result written = writeBytes(*part);
        if (!written.isSuccess())
            return written;
    }
    return {};
}

KvSafeFileWriter::Result KvSafeFileWriter::writeBytes(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_descriptor, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return systemFailure(Result::CannotWrite);
        done += written;
    }
    return {};
}

KvSafeFileWriter::Result KvSafeFileWriter::commit()
{
    if (m_descriptor < 0) {
        const Result opened = open();
        if (!opened.isSuccess())
            return opened;
    }
    // An I/O error here means the content may never reach the disk: the old file stays.
    if (flushFailed(::fdatasync(m_descriptor))) {
        const Result failed = systemFailure(Result::CannotWrite);
        discard();
        return failed;
    }
    const Result placed = putInPlace();
    discard();
    return placed.isSuccess() ? syncFolder() : placed;
}

// Names the complete temporary file with the file's name. A file made without a name gets the name at once when the
// file is new; over an old file it is first linked under a name of its own and then renamed, which replaces the old
// file in one step.
KvSafeFileWriter::Result KvSafeFileWriter::putInPlace()
{
    QByteArray named = m_temporary;
    if (named.isEmpty()) {
        const QByteArray descriptorPath = "/proc/self/fd/" + QByteArray::number(m_descriptor);
        const auto linkAs = [&](const QByteArray &name) {
            return ::linkat(AT_FDCWD, descriptorPath.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
        };
        if (!m_targetExisted) {
            if (linkAs(m_target))
                return {};
            if (errno != EEXIST)
                return systemFailure(Result::CannotWrite);
            // Made by someone else meanwhile: replaced like any old file.
            m_targetExisted = true;
        }
        named = withFreeName(m_target, linkAs);
        if (named.isEmpty())
            return systemFailure(Result::CannotWrite);
    }
    if (::rename(named.constData(), m_target.constData()) != 0) {
        const Result failed = systemFailure(Result::CannotWrite);
        ::unlink(named.constData());
        m_temporary.clear();
        return failed;
    }
    m_temporary.clear();
    return {};
}

// Until the folder is on the disk, a power cut may undo the replacement. A new file that cannot be made lasting is
// removed again, so that the run's failure and the folder agree; an old file's content is gone by then.
KvSafeFileWriter::Result KvSafeFileWriter::syncFolder()
{
    Result result = flushFolder(QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).path()));
    if (!result.isSuccess()) {
        if (m_targetExisted)
            result.replaced = true;
        else
            ::unlink(m_target.constData());
    }
    return result;
}

KvSafeFileWriter::Result KvSafeFileWriter::makeFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    for (QFileInfo folder(absolute); !folder.exists(); folder.setFile(folder.path())) {
        missing.prepend(folder.filePath());
        if (folder.isRoot())
            break;
    }
    for (const QString &folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST)
            return systemFailure(Result::CannotOpen);
        const Result listed = flushFolder(QFile::encodeName(QFileInfo(folder).path()));
        if (!listed.isSuccess())
            return listed;
    }
    if (!QFileInfo(absolute).isDir()) {
        errno = ENOTDIR;
        return systemFailure(Result::CannotOpen);
    }
    return {};
}

void KvSafeFileWriter::discard()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

KvSafeFileWriter::Result KvSafeFileWriter::write(const QString &path, const QByteArray &bytes)
{
    KvSafeFileWriter writer(path);
    const Result written = writer.writeAll(bytes);
    return written.isSuccess() ? writer.commit() : written;
}

KvSafeFileWriter::Result KvSafeFileWriter::writeAllTo(QIODevice &device, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // A file write that stops part way (the disk filled up) leaves the device with no reason of its own, only
        // "Unknown error"; the system's error of the call that failed is the reason then.
        errno = 0;
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return { Result::CannotWrite, errno != 0 ? qt_error_string(errno) : device.errorString() };
        done += written;
    }
    return {};
}

} // namespace orvia::config_toolkit
