#include "shell/KvSafeFileWriter.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cerrno>

namespace orvia::config_toolkit {

namespace {

// A write that stops part way (the disk filled up during it) leaves the file device with no reason of its own,
// only "Unknown error"; the system's error of the call that failed is the reason then.
QString writeFailureReason(const QSaveFile &file, int systemError)
{
    return systemError != 0 ? qt_error_string(systemError) : file.errorString();
}

} // namespace

KvError KvSafeFileWriter::Result::error(const QString &path) const
{
    if (isSuccess())
        return KvError::success();
    return KvError(-1, QCoreApplication::translate("KvSafeFileWriter", "Unable to write %1: %2").arg(path, reason));
}

KvSafeFileWriter::Result KvSafeFileWriter::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return { Result::CannotOpen, file.errorString() };
    // An unfinished save file is removed, never put in place, when it goes out of scope uncommitted.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return { Result::CannotWrite, writeFailureReason(file, errno) };
    if (!file.commit())
        return { Result::CannotWrite, file.errorString() };
    return {};
}

} // namespace orvia::config_toolkit
