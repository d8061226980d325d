/*
 * Resolves a name by asking the context each time it is evaluated, so one tree can give different
 * values in different contexts. Without an answer the result is an ERROR item that carries the
 * name.
 */
#include "toolkit/expressions/KvExprAstIdentifier.h"

#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <ostream>

namespace orvia::config_toolkit::expressions {

KvExprAstIdentifier::KvExprAstIdentifier(const QString &name)
    : m_name(name)
{
}

KvExprItem KvExprAstIdentifier::evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const
{
    // An ERROR item from the context counts as an answer and is returned unchanged.
    if (auto answer = context.lookupIdentifier(types, m_name))
        return *answer;
    return undefined(types, m_name);
}

KvExprItem KvExprAstIdentifier::undefined(const KvExprTypeMgr &types, const QString &name)
{
    return KvExprItem(types.errorType(), undefinedIdentifierText().arg(name));
}

std::ostream &KvExprAstIdentifier::print(std::ostream &out) const
{
    return out << m_name.toStdString();
}

} // namespace orvia::config_toolkit::expressions
