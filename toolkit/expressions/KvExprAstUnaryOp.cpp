#include "toolkit/expressions/KvExprAstUnaryOp.h"

#include "toolkit/expressions/KvExprOperators.h"

#include <map>
#include <ostream>

namespace orvia::config_toolkit::expressions {

namespace {

using UnaryFunction = KvExprItem (*)(const KvExprItem &);

struct Operator
{
    UnaryFunction function;
    const char *printName;
};

const std::map<int, Operator> &operators()
{
    static const std::map<int, Operator> table = {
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
    const UnaryFunction function = operators().at(m_op).function;
    const KvExprItem operand = m_operand->evaluate(context, types);
    if (operand.kind() == KvExprKind::ERROR)
        return operand;
    return function(operand);
}

std::ostream &KvExprAstUnaryOp::print(std::ostream &out) const
{
    out << '(' << operators().at(m_op).printName << ' ';
    return m_operand->print(out) << ')';
}

} // namespace orvia::config_toolkit::expressions
