#include "base/KvSafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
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

// A file system that cannot flush a file or folder says so with EINVAL: there is nothing to wait for then.
bool flushFailed(int result)
{
    return result != 0 && errno != EINVAL;
}

// Why the file could not be put in place. Where the first link of the new file over the old one is refused and
// every link under a temporary name that should replace it fails too, QSaveFile keeps no reason ("Unknown error");
// the system's error of the call that failed, as the commit left it, is the reason then.
QString commitFailure(const QSaveFile &file, int error)
{
    if (file.error() == QFileDevice::UnspecifiedError && error != 0)
        return qt_error_string(error);
    return file.errorString();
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
    , m_file(path)
{
}

KvSafeFileWriter::Result KvSafeFileWriter::open()
{
    if (m_file.isOpen())
        return {};
    m_targetExisted = QFileInfo::exists(m_path);
    // QSaveFile refuses an old file it may not write without the system's reason (read-only, or a read-only disk).
    if (m_targetExisted && ::access(QFile::encodeName(m_path).constData(), W_OK) != 0)
        return systemFailure(Result::CannotOpen);
    // Unbuffered, so that a full disk is reported by the write that met it, with its reason.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return { Result::CannotOpen, m_file.errorString() };
    return {};
}

KvSafeFileWriter::Result KvSafeFileWriter::writeAll(const QByteArray &bytes, const QByteArray &ending)
{
    Result result = open();
    for (const QByteArray *part : { &bytes, &ending }) {
        if (result.isSuccess())
            result = writeAllTo(m_file, *part);
    }
    return result;
}

KvSafeFileWriter::Result KvSafeFileWriter::commit()
{
    const Result opened = open();
    if (!opened.isSuccess())
        return opened;
    // QSaveFile flushes the file to the disk as well, but replaces the old file whatever the flush answers.
    const Result flushed = flushFile(m_file.handle());
    if (!flushed.isSuccess()) {
        m_file.cancelWriting();
        return flushed;
    }
    errno = 0;
    if (!m_file.commit())
        return { Result::CannotWrite, commitFailure(m_file, errno) };
    return syncFolder();
}

// Until the folder is on the disk, a power cut may undo the replacement. A new file that cannot be made lasting is
// removed again, so that the run's failure and the folder agree; an old file's content is gone by then.
KvSafeFileWriter::Result KvSafeFileWriter::syncFolder() const
{
    // QSaveFile wrote the file the name leads to through its links.
    const QString canonical = QFileInfo(m_path).canonicalFilePath();
    const QFileInfo placed(canonical.isEmpty() ? m_path : canonical);
    Result result = flushFolder(placed.path());
    if (!result.isSuccess()) {
        if (m_targetExisted)
            result.replaced = true;
        else
            QFile::remove(placed.filePath());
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
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST)
            return systemFailure(Result::CannotOpen);
        const Result listed = flushFolder(QFileInfo(folder).path());
        if (!listed.isSuccess())
            return listed;
    }
    if (!QFileInfo(absolute).isDir()) {
        errno = ENOTDIR;
        return systemFailure(Result::CannotOpen);
    }
    return {};
}

KvSafeFileWriter::Result KvSafeFileWriter::write(const QString &path, const QByteArray &bytes)
{
    KvSafeFileWriter writer(path);
    const Result written = writer.writeAll(bytes);
    return written.isSuccess() ? writer.commit() : written;
}

KvSafeFileWriter::Result KvSafeFileWriter::flushFile(int descriptor)
{
    if (flushFailed(::fdatasync(descriptor)))
        return systemFailure(Result::CannotWrite);
    return {};
}

KvSafeFileWriter::Result KvSafeFileWriter::flushFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 && errno == EACCES)
        return {};
    Result result;
    if (descriptor < 0 || flushFailed(::fsync(descriptor)))
        result = systemFailure(Result::CannotWrite);
    if (descriptor >= 0)
        ::close(descriptor);
    return result;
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
