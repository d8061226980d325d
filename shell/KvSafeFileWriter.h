#pragma once

#include "shell/KvError.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class QIODevice;

namespace orvia::config_toolkit {

// Writes a whole file so that afterwards it holds either every new byte or, byte for byte, what it held before:
// through a temporary file beside it that replaces it only when every write, the flush and the commit succeeded. A
// commit alone is not enough: it reports success although a buffered last write failed (a full disk), and would put
// a short file in place. Writing and committing are separate steps, so that several files can be written in full
// before any of them replaces its old one.
class KvSafeFileWriter
{
public:
    struct Result
    {
        enum Failure { None, CannotOpen, CannotWrite };
        Failure failure = None;
        // The system's reason, for instance "No space left on device"; empty on success.
        QString reason;

        bool isSuccess() const { return failure == None; }
        // "Unable to write <path>: <reason>", or success.
        KvError error(const QString &path) const;
    };

    explicit KvSafeFileWriter(const QString &path);

    // Writes every byte, then those of the ending, to the temporary file and flushes it; the file itself is not
    // touched yet. The ending is written apart so that a long text need not be copied to end it with a line end.
    Result writeAll(const QByteArray &bytes, const QByteArray &ending = QByteArray());
    // Puts the temporary file in the file's place. An uncommitted temporary file is removed with the writer.
    Result commit();

    // writeAll, then commit.
    static Result write(const QString &path, const QByteArray &bytes);
    // Writes every byte to the device, in as many calls as it takes; a failure gives the reason of the call that
    // failed.
    static Result writeAllTo(QIODevice &device, const QByteArray &bytes);

private:
    QSaveFile m_file;
};

} // namespace orvia::config_toolkit
