#pragma once

#include "toolkit/expressions/IKvExprAstNode.h"

namespace orvia::config_toolkit::expressions {

// A binary operator. The left operand is evaluated first; "&&" and "||" skip the right operand when the left
// one decides, and the operator then runs with BOOL false or true in its place.
//
// A long run of operators such as "1 + 2 + ... + n" or "a && b && ... && n" makes a tree as deep as the run down
// its left side, so the walks along that side (evaluation, printing, destruction) loop instead of recursing.
class KvExprAstBinaryOp : public IKvExprAstNode
{
public:
    enum Operation {
        BitAnd = 0,
        BitOr = 1,
        BitXor = 2,
        Equal = 3,
        NotEqual = 4,
        Less = 5,
        Greater = 6,
        LessEqual = 7,
        GreaterEqual = 8,
        StrEqual = 9,
        StrNotEqual = 10,
        StrLess = 11,
        StrGreater = 12,
        StrLessEqual = 13,
        StrGreaterEqual = 14,
        LogicalAnd = 15,
        LogicalOr = 16,
        Add = 17,
        Subtract = 18,
        Multiply = 19,
        Divide = 20,
        Modulo = 21,
        ShiftLeft = 22,
        ShiftRight = 23,
        Concat = 24,
    };

    using Function = KvExprItem (*)(const KvExprItem &, const KvExprItem &);

    KvExprAstBinaryOp(int op, KvExprAstNodePtr left, KvExprAstNodePtr right);
    ~KvExprAstBinaryOp() override;

    KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override;
    std::ostream &print(std::ostream &out) const override;

    int op() const { return m_op; }
    const IKvExprAstNode &left() const { return *m_left; }
    const IKvExprAstNode &right() const { return *m_right; }
    // The operator function of an operation code.
    static Function function(int op);
    // "&&" and "||", which may skip their right operand.
    static bool shortCircuits(int op);

private:
    // This operator applied to the value of its left operand, the right operand evaluated unless "&&" or "||" is
    // decided by the left one.
    KvExprItem applyTo(const KvExprItem &left, IKvExprContext &context, const KvExprTypeMgr &types) const;

    int m_op;
    Function m_function;
    KvExprAstNodePtr m_left;
    KvExprAstNodePtr m_right;
};

} // namespace orvia::config_toolkit::expressions
