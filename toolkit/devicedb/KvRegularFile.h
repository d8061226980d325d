#pragma once

#include "base/KvResultOrError.h"

#include <QByteArray>
#include <QString>

class QFile;

namespace orvia::config_toolkit::devicedb {

// The code of a failure because a file exceeds one of the device database's limits, rather than being damaged:
// such a file is reported even where a damaged one would be passed over.
constexpr int kLimitExceededCode = -2;

// Opens the file for reading when it is a regular file (a symbolic link to one included) of at most maxSize
// bytes. A FIFO, a device or a folder is refused without being waited on or read. When the system cannot open
// the path, the failure's message is its reason alone and openError, when given, receives it too; a refused
// file fails with "%1: %2", the path and why. A fixed bound is named by its size alone; setting, when given, is
// the key of the setting that raises maxSize, and the refusal names it.
KvError openRegularFile(QFile &file, qint64 maxSize, QString *openError = nullptr, const QString &setting = QString());

// As openRegularFile, within the device database's file-size limit: for the readers of library and design files
// that stream a file rather than read it whole. A file over the limit is refused naming its setting.
KvError openWithinLimits(QFile &file, QString *openError = nullptr);

// As openWithinLimits, with every failure reading "%1: %2", the path and why.
KvError openRegularFileNamed(QFile &file);

// The whole content of a regular file of at most maxSize bytes, with the failures of openRegularFile.
KvResultOrError<QByteArray> readRegularFile(const QString &path, qint64 maxSize, QString *openError = nullptr,
                                            const QString &setting = QString());

// As readRegularFile, within the device database's file-size limit, naming its setting when it refuses.
KvResultOrError<QByteArray> readWithinLimits(const QString &path, QString *openError = nullptr);

// The failure "%1: %2" with the path and a text, marked as a limit that was exceeded.
KvError limitExceeded(const QString &path, const QString &text);

} // namespace orvia::config_toolkit::devicedb
