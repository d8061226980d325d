#pragma once

#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/personalities/KvExprContextNames.h"

namespace orvia::config_toolkit::config_hw::eval {

// A context that answers function calls of a fixed set of names and no identifier: every identifier, and every
// call of another name, passes it by without a text being read or an argument item being made.
class KvExprContextFunctionsOnly : public expressions::IKvExprContext
{
public:
    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &,
                                                            const QString &) override
    {
        return std::nullopt;
    }
    std::optional<expressions::KvExprValue> lookupValue(const expressions::KvExprTypeMgr &,
                                                        const expressions::KvExprName &) override
    {
        return std::nullopt;
    }
    std::optional<expressions::KvExprValue> callFunctionValue(const expressions::KvExprTypeMgr &types,
                                                              const expressions::KvExprName &name,
                                                              const expressions::KvExprArguments &arguments) override
    {
        return functionNames().callIfKnown(*this, types, name, arguments);
    }

protected:
    // The names callFunction answers; a function added there is added here.
    virtual const KvExprContextNames &functionNames() const = 0;
};

} // namespace orvia::config_toolkit::config_hw::eval
