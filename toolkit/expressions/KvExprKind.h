#pragma once

#include <QObject>
#include <QString>

#include <iosfwd>

namespace orvia::config_toolkit::expressions {
Q_NAMESPACE

// The kinds of value an expression computes; registered with the meta-object system so a kind prints by its key.
enum class KvExprKind { BOOL = 0, ENUM = 1, ERROR = 2, FLOAT = 3, INT64 = 4, UINT64 = 5, STRING = 6 };
Q_ENUM_NS(KvExprKind)

// The key of the kind ("BOOL" ... "STRING"), or its number when it has no key.
QString kindText(KvExprKind kind);

std::ostream &operator<<(std::ostream &out, KvExprKind kind);

} // namespace orvia::config_toolkit::expressions
