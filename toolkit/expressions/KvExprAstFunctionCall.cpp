/*
 * Evaluates the arguments in order, passes their items to the context under the function's name
 * and returns its answer. An argument that yields an ERROR becomes the result of the whole call,
 * and a name the context doesn't answer becomes an ERROR item too.
 */
#include "toolkit/expressions/KvExprAstFunctionCall.h"

#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <ostream>

namespace orvia::config_toolkit::expressions {

KvExprAstFunctionCall::KvExprAstFunctionCall(const QString &name, std::vector<KvExprAstNodePtr> arguments)
    : m_name(name)
    , m_arguments(std::move(arguments))
{
}

KvExprItem KvExprAstFunctionCall::evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const
{
    std::vector<KvExprItem> values;
    values.reserve(m_arguments.size());
    for (const KvExprAstNodePtr &argument : m_arguments) {
        KvExprItem value = argument->evaluate(context, types);
        // Stops at the first ERROR: later arguments aren't evaluated and the context isn't asked.
        if (value.kind() == KvExprKind::ERROR)
            return value;
        values.push_back(std::move(value));
    }
    if (auto answer = context.callFunction(types, m_name, values))
        return *answer;
    return unsupported(types, m_name);
}

KvExprItem KvExprAstFunctionCall::unsupported(const KvExprTypeMgr &types, const QString &name)
{
    return KvExprItem(types.errorType(), tr("Unsupported function \"%1\"").arg(name));
}

std::ostream &KvExprAstFunctionCall::print(std::ostream &out) const
{
    // f(a, b) prints as "(f a b)", and a call without arguments as "(f)".
    out << '(' << m_name.toStdString();
    for (const KvExprAstNodePtr &argument : m_arguments)
        argument->print(out << ' ');
    return out << ')';
}

} // namespace orvia::config_toolkit::expressions
