#pragma once

#include "toolkit/expressions/KvExprItem.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace orvia::config_toolkit::expressions {

class KvExprType;

// The argument check of every context function: the call must have one item per wanted type, and each item
// is converted to its type. Throws KvExprException on a wrong count, an ERROR argument or a failed conversion.
std::vector<KvExprItem> checkFunctionArguments(const QString &function, const std::vector<KvExprItem> &items,
                                               const std::vector<const KvExprType *> &wanted);
// The same for a list of types written in the call, which then needs no vector of its own.
std::vector<KvExprItem> checkFunctionArguments(const QString &function, const std::vector<KvExprItem> &items,
                                               std::initializer_list<const KvExprType *> wanted);

} // namespace orvia::config_toolkit::expressions
