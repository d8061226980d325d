#pragma once

#include <QString>

#include <stdexcept>

namespace orvia::config_toolkit::expressions {

// The one exception that items, operators and functions of the expression language throw.
class KvExprException : public std::runtime_error
{
public:
    explicit KvExprException(const QString &message);
    explicit KvExprException(const char *message);
};

} // namespace orvia::config_toolkit::expressions
