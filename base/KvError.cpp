#include "base/KvError.h"

#include <new>

namespace orvia::config_toolkit {

KvError::KvError(const QString &message)
    : code(-1)
    , m_message(message)
{
}

KvError::KvError(int code, const QString &message)
    : code(code)
    , m_message(message)
{
}

const KvError &KvError::success()
{
    static const KvError value(0, QStringLiteral("Success!"));
    return value;
}

KvError KvError::failure(const QString &format, const QString &a)
{
    return KvError(format.arg(a));
}

KvError KvError::failure(const QString &format, const QString &a, const QString &b)
{
    return KvError(format.arg(a, b));
}

KvError KvError::fromException(const std::exception &exception)
{
    return fromException(exception, -1);
}

KvError KvError::fromException(const std::exception &exception, int code)
{
    // Memory that ran out is no error a caller could report and go on from ("std::bad_alloc"): it goes on up, to
    // the handler that ends the run with a message that says so.
    if (dynamic_cast<const std::bad_alloc *>(&exception))
        throw std::bad_alloc();
    return KvError(code, QString::fromUtf8(exception.what()));
}

bool KvError::operator==(const KvError &other) const
{
    return code == other.code && m_message == other.m_message;
}

} // namespace orvia::config_toolkit
