#include "shell/KvSafeFileWriter.h"

#include <QCoreApplication>

#include <cerrno>

namespace orvia::config_toolkit {

KvError KvSafeFileWriter::Result::error(const QString &path) const
{
    if (isSuccess())
        return KvError::success();
    return KvError(-1, QCoreApplication::translate("KvSafeFileWriter", "Unable to write %1: %2").arg(path, reason));
}

KvSafeFileWriter::KvSafeFileWriter(const QString &path)
    : m_file(path)
{
}

KvSafeFileWriter::Result KvSafeFileWriter::writeAll(const QByteArray &bytes, const QByteArray &ending)
{
    // Unbuffered, so that every write reaches the system at once and a full disk is reported by the write that
    // met it, with its reason.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return { Result::CannotOpen, m_file.errorString() };
    for (const QByteArray *part : { &bytes, &ending }) {
        const Result written = writeAllTo(m_file, *part);
        if (!written.isSuccess())
            return written;
    }
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return { Result::CannotWrite, m_file.errorString() };
    return {};
}

KvSafeFileWriter::Result KvSafeFileWriter::commit()
{
    if (!m_file.commit())
        return { Result::CannotWrite, m_file.errorString() };
    return {};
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
