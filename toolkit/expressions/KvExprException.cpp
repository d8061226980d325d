/*
 * Turns the message of an expression failure into the narrow text that what() returns, encoding a
 * QString as UTF-8.
 */
#include "toolkit/expressions/KvExprException.h"

namespace orvia::config_toolkit::expressions {

KvExprException::KvExprException(const QString &message)
    : std::runtime_error(message.toUtf8().toStdString())
{
}

KvExprException::KvExprException(const char *message)
    : std::runtime_error(message)
{
}

} // namespace orvia::config_toolkit::expressions
