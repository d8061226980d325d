#pragma once

#include "shell/KvError.h"

#include <QByteArray>
#include <QString>

namespace orvia::config_toolkit {

// Writes a whole file so that afterwards it holds either every new byte or, byte for byte, what it held before:
// through a temporary file beside it that replaces it only when every write, the flush of the buffered rest and
// the commit succeeded. A commit alone is not enough: it reports success although the buffered last write
// failed (a full disk), and would put a short file in place.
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

    static Result write(const QString &path, const QByteArray &bytes);
};

} // namespace orvia::config_toolkit
