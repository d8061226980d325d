#pragma once

#include "toolkit/expressions/IKvExprAstNode.h"

namespace orvia::config_toolkit::expressions {

// A prefix operator applied to one operand.
class KvExprAstUnaryOp : public IKvExprAstNode
{
public:
    enum Operation { BitNot = 0, Negate = 1, LogicalNot = 2 };

    KvExprAstUnaryOp(int op, KvExprAstNodePtr operand);

    KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override;
    std::ostream &print(std::ostream &out) const override;

private:
    int m_op;
    KvExprAstNodePtr m_operand;
};

} // namespace orvia::config_toolkit::expressions
