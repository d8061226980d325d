#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvia::config_toolkit::devicedb {

namespace {

QString trRegularFile(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::devicedb::KvRegularFile", text);
}

KvError cannotOpen(QString *openError)
{
    const QString reason = qt_error_string(errno);
    if (openError)
        *openError = reason;
    return KvError(reason);
}

// Why a file over the size bound is refused, with the setting that raises the bound when there is one.
QString tooLarge(qint64 maxSize, const QString &setting)
{
    const QString why = trRegularFile("The file is larger than %1 bytes").arg(maxSize);
    return setting.isEmpty() ? why + QLatin1Char('.') : KvDeviceDbLimits::refusal(why, setting);
}

} // namespace

KvError limitExceeded(const QString &path, const QString &text)
{
    return KvError(kLimitExceededCode, trRegularFile("%1: %2").arg(path, text));
}

KvError openRegularFile(QFile &file, qint64 maxSize, QString *openError, const QString &setting)
{
    const QString path = file.fileName();
    // Not blocking: opening a FIFO would otherwise wait for a writer. Reads of a regular file never block, so
    // the flag changes nothing once the file is known to be one.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return cannotOpen(openError);
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0) {
        const KvError failure = cannotOpen(openError);
        ::close(descriptor);
        return failure;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return KvError(trRegularFile("%1: %2").arg(path, trRegularFile("The file is not a regular file.")));
    }
    if (status.st_size > maxSize) {
        ::close(descriptor);
        return limitExceeded(path, tooLarge(maxSize, setting));
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        const QString reason = file.errorString();
        if (openError)
            *openError = reason;
        return KvError(reason);
    }
    return KvError::success();
}

KvError openWithinLimits(QFile &file, QString *openError)
{
    return openRegularFile(file, KvDeviceDbLimits::current().maxFileSize, openError,
                           KvDeviceDbLimits::maxFileSizeSetting());
}

KvError openRegularFileNamed(QFile &file)
{
    QString openError;
    const KvError opened = openWithinLimits(file, &openError);
    if (!openError.isNull())
        return KvError(trRegularFile("%1: %2").arg(file.fileName(), openError));
    return opened;
}

KvResultOrError<QByteArray> readRegularFile(const QString &path, qint64 maxSize, QString *openError,
                                            const QString &setting)
{
    QFile file(path);
    const KvError opened = openRegularFile(file, maxSize, openError, setting);
    if (opened.isFailure())
        return opened;
    // The file may have grown since it was looked at, and a system file reports no size at all: read to the end or
    // one byte past the limit, in chunks, so that only what the file holds is allocated.
    QByteArray content;
    content.reserve(int(file.size()));
    char chunk[65536];
    while (content.size() <= maxSize) {
        const qint64 read = file.read(chunk, std::min<qint64>(sizeof chunk, maxSize + 1 - content.size()));
        if (read <= 0)
            break;
        content.append(chunk, int(read));
    }
    if (content.size() > maxSize)
        return limitExceeded(path, tooLarge(maxSize, setting));
    return content;
}

KvResultOrError<QByteArray> readWithinLimits(const QString &path, QString *openError)
{
    return readRegularFile(path, KvDeviceDbLimits::current().maxFileSize, openError,
                           KvDeviceDbLimits::maxFileSizeSetting());
}

} // namespace orvia::config_toolkit::devicedb
