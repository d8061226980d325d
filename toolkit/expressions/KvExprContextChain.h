#pragma once

#include "toolkit/expressions/IKvExprContext.h"

#include <initializer_list>
#include <vector>

namespace orvia::config_toolkit::expressions {

// Several contexts asked in order; the first that answers wins. The chain does not own its contexts, which
// must outlive every evaluation that uses it.
class KvExprContextChain : public IKvExprContext
{
public:
    explicit KvExprContextChain(std::vector<IKvExprContext *> contexts);
    KvExprContextChain(std::initializer_list<IKvExprContext *> contexts);

    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &types, const QString &name) override;
    std::optional<KvExprValue> lookupValue(const KvExprTypeMgr &types, const KvExprName &name) override
    {
        return lookupValueInLinks(types, name);
    }
    // lookupValue without the virtual call, for evaluation that knows the context is exactly a chain.
    std::optional<KvExprValue> lookupValueInLinks(const KvExprTypeMgr &types, const KvExprName &name)
    {
        for (IKvExprContext *context : m_contexts) {
            if (auto answer = context->lookupValue(types, name))
                return answer;
        }
        return std::nullopt;
    }
    std::optional<KvExprItem> callFunction(const KvExprTypeMgr &types, const QString &name,
                                           const std::vector<KvExprItem> &arguments) override;
    std::optional<KvExprValue> callFunctionValue(const KvExprTypeMgr &types, const KvExprName &name,
                                                 const KvExprArguments &arguments) override;

private:
    std::vector<IKvExprContext *> m_contexts;
};

} // namespace orvia::config_toolkit::expressions
