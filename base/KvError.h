#pragma once

#include <QString>

#include <exception>

namespace orvia::config_toolkit {

// The result of an operation that can fail: code 0 is success, any other code a failure whose message is
// ready to be shown to the user (an empty message means the user cancelled or it was already shown).
class KvError
{
public:
    KvError() = default;
    explicit KvError(const QString &message);
    KvError(int code, const QString &message);

    static const KvError &success();
    static KvError failure(const QString &format, const QString &a);
    static KvError failure(const QString &format, const QString &a, const QString &b);
    static KvError fromException(const std::exception &exception);
    static KvError fromException(const std::exception &exception, int code);

    const QString &message() const { return m_message; }
    bool isSuccess() const { return code == 0; }
    bool isFailure() const { return code != 0; }

    bool operator==(const KvError &other) const;
    bool operator!=(const KvError &other) const { return !(*this == other); }

    int code = -1;

private:
    QString m_message;
};

} // namespace orvia::config_toolkit
