#include "toolkit/expressions/KvExprAstBinaryOp.h"

#include "toolkit/expressions/KvExprOperators.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <map>
#include <ostream>

namespace orvia::config_toolkit::expressions {

namespace {

struct BinaryOperator
{
    KvExprAstBinaryOp::Function function;
    const char *printName;
};

const std::map<int, BinaryOperator> &binaryOperators()
{
    static const std::map<int, BinaryOperator> table = {
        { KvExprAstBinaryOp::BitAnd, { opBitAnd, "&" } },
        { KvExprAstBinaryOp::BitOr, { opBitOr, "|" } },
        { KvExprAstBinaryOp::BitXor, { opBitXor, "^" } },
        { KvExprAstBinaryOp::Equal, { opEqual, "==" } },
        { KvExprAstBinaryOp::NotEqual, { opNotEqual, "!=" } },
        { KvExprAstBinaryOp::Less, { opLess, "<" } },
        { KvExprAstBinaryOp::Greater, { opGreater, ">" } },
        { KvExprAstBinaryOp::LessEqual, { opLessEqual, "<=" } },
        { KvExprAstBinaryOp::GreaterEqual, { opGreaterEqual, ">=" } },
        { KvExprAstBinaryOp::StrEqual, { opStrEqual, "streq" } },
        { KvExprAstBinaryOp::StrNotEqual, { opStrNotEqual, "strne" } },
        { KvExprAstBinaryOp::StrLess, { opStrLess, "strlt" } },
        { KvExprAstBinaryOp::StrGreater, { opStrGreater, "strgt" } },
        { KvExprAstBinaryOp::StrLessEqual, { opStrLessEqual, "strle" } },
        { KvExprAstBinaryOp::StrGreaterEqual, { opStrGreaterEqual, "strge" } },
        { KvExprAstBinaryOp::LogicalAnd, { opLogicalAnd, "&&" } },
        { KvExprAstBinaryOp::LogicalOr, { opLogicalOr, "||" } },
        { KvExprAstBinaryOp::Add, { opAdd, "+" } },
        { KvExprAstBinaryOp::Subtract, { opSubtract, "-" } },
        { KvExprAstBinaryOp::Multiply, { opMultiply, "*" } },
        { KvExprAstBinaryOp::Divide, { opDivide, "/" } },
        { KvExprAstBinaryOp::Modulo, { opModulo, "%" } },
        { KvExprAstBinaryOp::ShiftLeft, { opShiftLeft, "<<" } },
        { KvExprAstBinaryOp::ShiftRight, { opShiftRight, ">>" } },
        { KvExprAstBinaryOp::Concat, { opConcat, "cat" } },
    };
    return table;
}

} // namespace

KvExprAstBinaryOp::KvExprAstBinaryOp(int op, KvExprAstNodePtr left, KvExprAstNodePtr right)
    : m_op(op)
    , m_function(function(op))
    , m_left(std::move(left))
    , m_right(std::move(right))
{
}

KvExprAstBinaryOp::Function KvExprAstBinaryOp::function(int op)
{
    return binaryOperators().at(op).function;
}

KvExprItem KvExprAstBinaryOp::evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const
{
    const Function function = m_function;
    const KvExprItem left = m_left->evaluate(context, types);
    if (left.kind() == KvExprKind::ERROR)
        return left;
    // The raw variant decides, not the bool type: a text is false only when empty, "0" or "false".
    if (m_op == LogicalAnd && !left.value().toBool())
        return function(left, KvExprItem(types.boolType(), false));
    if (m_op == LogicalOr && left.value().toBool())
        return function(left, KvExprItem(types.boolType(), true));
    const KvExprItem right = m_right->evaluate(context, types);
    if (right.kind() == KvExprKind::ERROR)
        return right;
    return function(left, right);
}

std::ostream &KvExprAstBinaryOp::print(std::ostream &out) const
{
    out << '(' << binaryOperators().at(m_op).printName << ' ';
    m_left->print(out) << ' ';
    return m_right->print(out) << ')';
}

} // namespace orvia::config_toolkit::expressions
