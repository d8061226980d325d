#include "toolkit/expressions/KvExprAstUnaryOp.h"

#include "toolkit/expressions/KvExprOperators.h"

#include <map>
#include <ostream>

namespace orvia::config_toolkit::expressions {

namespace {

using UnaryFunction = KvExprItem (*)(const KvExprItem &);

struct UnaryOperator
{
    UnaryFunction function;
    const char *printName;
};

const std::map<int, UnaryOperator> &unaryOperators()
{
    static const std::map<int, UnaryOperator> table = {
        { KvExprAstUnaryOp::BitNot, { opBitNot, "~" } },
        { KvExprAstUnaryOp::Negate, { opNegate, "-" } },
        { KvExprAstUnaryOp::LogicalNot, { opLogicalNot, "!" } },
    };
    return table;
}

} // namespace

KvExprAstUnaryOp::KvExprAstUnaryOp(int op, KvExprAstNodePtr operand)
    : m_op(op)
    , m_operand(std::move(operand))
{
}

KvExprItem KvExprAstUnaryOp::evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const
{
    const UnaryFunction function = unaryOperators().at(m_op).function;
    const KvExprItem operand = m_operand->evaluate(context, types);
    if (operand.kind() == KvExprKind::ERROR)
        return operand;
    return function(operand);
}

std::ostream &KvExprAstUnaryOp::print(std::ostream &out) const
{
    out << '(' << unaryOperators().at(m_op).printName << ' ';
    return m_operand->print(out) << ')';
}

} // namespace orvia::config_toolkit::expressions
