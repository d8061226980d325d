#pragma once

#include "toolkit/expressions/KvExprItem.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvia::config_toolkit::expressions {

class KvExprTypeMgr;

// Answers the identifiers and function calls of an expression. An absent answer means the name is unknown
// here; any present answer, an ERROR item included, is final. Contexts make their items with the given registry.
class IKvExprContext
{
public:
    virtual ~IKvExprContext() = default;
    virtual std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &types, const QString &name) = 0;
    virtual std::optional<KvExprItem> callFunction(const KvExprTypeMgr &types, const QString &name,
                                                   const std::vector<KvExprItem> &arguments)
        = 0;
};

} // namespace orvia::config_toolkit::expressions
