#pragma once

#include "toolkit/expressions/IKvExprAstNode.h"

namespace orvia::config_toolkit::expressions {

// A prefix operator applied to one operand.
class KvExprAstUnaryOp : public IKvExprAstNode
{
public:
    enum Operation { BitNot = 0, Negate = 1, LogicalNot = 2 };

    using Function = KvExprItem (*)(const KvExprItem &);

    KvExprAstUnaryOp(int op, KvExprAstNodePtr operand);

    KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override;
    std::ostream &print(std::ostream &out) const override;

    int op() const { return m_op; }
    const IKvExprAstNode &operand() const { return *m_operand; }
    // The operator function of an operation code.
    static Function function(int op);

private:
    int m_op;
    Function m_function;
    KvExprAstNodePtr m_operand;
};

} // namespace orvia::config_toolkit::expressions
