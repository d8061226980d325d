/*
 * Evaluates and prints a conditional node. The condition runs first and is converted to bool; its
 * outcome picks the one branch that runs, and a failed conversion ends the evaluation before
 * either branch.
 */
#include "toolkit/expressions/KvExprAstTernaryOp.h"

#include "toolkit/expressions/KvExprTypeMgr.h"

#include <ostream>

namespace orvia::config_toolkit::expressions {

KvExprAstTernaryOp::KvExprAstTernaryOp(KvExprAstNodePtr condition, KvExprAstNodePtr whenTrue,
                                       KvExprAstNodePtr whenFalse)
    : m_condition(std::move(condition))
    , m_whenTrue(std::move(whenTrue))
    , m_whenFalse(std::move(whenFalse))
{
}

KvExprItem KvExprAstTernaryOp::evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const
{
    const KvExprItem condition = types.boolType()->convert(m_condition->evaluate(context, types));
    // Has to come before the bool is read: a failed condition becomes the result itself.
    if (condition.kind() == KvExprKind::ERROR)
        return condition;
    // The branch's item is returned as it is, so the two branches may give different types.
    return (condition.value().toBool() ? m_whenTrue : m_whenFalse)->evaluate(context, types);
}

std::ostream &KvExprAstTernaryOp::print(std::ostream &out) const
{
    out << "(if ";
    m_condition->print(out) << " then ";
    m_whenTrue->print(out) << " else ";
    return m_whenFalse->print(out) << ')';
}

} // namespace orvia::config_toolkit::expressions
