/*
 * Implements prefix operators from one table that maps an operation code to its function and its
 * printed sign. The constructor looks the function up once, evaluation calls it on the operand's
 * item, and printing goes back to the table for the sign.
 */
#include "toolkit/expressions/KvExprAstUnaryOp.h"

#include "toolkit/expressions/KvExprOperators.h"

#include <map>
#include <ostream>

namespace orvia::config_toolkit::expressions {

namespace {

struct UnaryOperator
{
    KvExprAstUnaryOp::Function function;
    const char *printName;
};

// A new operation needs an entry here; without one, at() throws std::out_of_range while the node
// is being built.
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
    , m_function(function(op))
    , m_operand(std::move(operand))
{
}

KvExprItem KvExprAstUnaryOp::evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const
{
    const KvExprItem operand = m_operand->evaluate(context, types);
    if (operand.kind() == KvExprKind::ERROR)
        return operand;
    return m_function(operand);
}

KvExprAstUnaryOp::Function KvExprAstUnaryOp::function(int op)
{
    return unaryOperators().at(op).function;
}

std::ostream &KvExprAstUnaryOp::print(std::ostream &out) const
{
    // Negate over an operand that prints as 5 gives "(- 5)".
    out << '(' << unaryOperators().at(m_op).printName << ' ';
    return m_operand->print(out) << ')';
}

} // namespace orvia::config_toolkit::expressions
