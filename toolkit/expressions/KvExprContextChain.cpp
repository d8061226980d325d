/*
 * Forwards each lookup and call to a list of contexts, in list order, until one gives a non-empty
 * answer. An empty optional means that a context does not know the name; when the whole list says
 * so, or the list is empty, the chain gives an empty optional too.
 */
#include "toolkit/expressions/KvExprContextChain.h"

namespace orvia::config_toolkit::expressions {

KvExprContextChain::KvExprContextChain(std::vector<IKvExprContext *> contexts)
    : m_contexts(std::move(contexts))
{
}

KvExprContextChain::KvExprContextChain(std::initializer_list<IKvExprContext *> contexts)
    : m_contexts(contexts)
{
}

std::optional<KvExprItem> KvExprContextChain::lookupIdentifier(const KvExprTypeMgr &types, const QString &name)
{
    for (IKvExprContext *context : m_contexts) {
        // An ERROR item is an answer as well: it ends the search, and later contexts that know the
        // name are not asked.
        if (auto answer = context->lookupIdentifier(types, name))
            return answer;
    }
    return std::nullopt;
}

std::optional<KvExprItem> KvExprContextChain::callFunction(const KvExprTypeMgr &types, const QString &name,
                                                           const std::vector<KvExprItem> &arguments)
{
    for (IKvExprContext *context : m_contexts) {
        if (auto answer = context->callFunction(types, name, arguments))
            return answer;
    }
    return std::nullopt;
}

std::optional<KvExprValue> KvExprContextChain::callFunctionValue(const KvExprTypeMgr &types, const KvExprName &name,
                                                                const KvExprArguments &arguments)
{
    for (IKvExprContext *context : m_contexts) {
        // Asks each context's own callFunctionValue, so that one which computes without items, as
        // KvExprContextMath does for sqrt of a plain number, still does so.
        if (auto answer = context->callFunctionValue(types, name, arguments))
            return answer;
    }
    return std::nullopt;
}

} // namespace orvia::config_toolkit::expressions
