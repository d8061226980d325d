#pragma once

#include "toolkit/expressions/KvExprArguments.h"
#include "toolkit/expressions/KvExprItem.h"
#include "toolkit/expressions/KvExprName.h"
#include "toolkit/expressions/KvExprValue.h"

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

    // The identifier's value in the form evaluation carries it: the same answer as lookupIdentifier's. Contexts
    // asked often may answer here by the interned name, and with plain numbers without building an item; the
    // default asks lookupIdentifier.
    virtual std::optional<KvExprValue> lookupValue(const KvExprTypeMgr &types, const KvExprName &name)
    {
        if (auto answer = lookupIdentifier(types, name.text()))
            return KvExprValue::fromItem(std::move(*answer));
        return std::nullopt;
    }
    // A function call as evaluation carries it: the same answer as callFunction's for the arguments' items.
    // Contexts may answer here by the interned name, and tell a name they do not know without the items being
    // made; the default asks callFunction.
    virtual std::optional<KvExprValue> callFunctionValue(const KvExprTypeMgr &types, const KvExprName &name,
                                                         const KvExprArguments &arguments)
    {
        if (auto answer = callFunction(types, name.text(), arguments.items()))
            return KvExprValue::fromItem(std::move(*answer));
        return std::nullopt;
    }
};

} // namespace orvia::config_toolkit::expressions
