/*
 * Declares the conditional node, which keeps its three subtrees from construction on and gives
 * read access to them.
 */
#pragma once

#include "toolkit/expressions/IKvExprAstNode.h"

namespace orvia::config_toolkit::expressions {

// condition ? whenTrue : whenFalse; only the chosen branch is evaluated.
class KvExprAstTernaryOp : public IKvExprAstNode
{
public:
    // None of the three may be null: evaluation, printing and the accessors dereference them
    // without a check.
    KvExprAstTernaryOp(KvExprAstNodePtr condition, KvExprAstNodePtr whenTrue, KvExprAstNodePtr whenFalse);

    KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override;
    std::ostream &print(std::ostream &out) const override;

    const IKvExprAstNode &condition() const { return *m_condition; }
    const IKvExprAstNode &whenTrue() const { return *m_whenTrue; }
    const IKvExprAstNode &whenFalse() const { return *m_whenFalse; }

private:
    KvExprAstNodePtr m_condition;
    KvExprAstNodePtr m_whenTrue;
    KvExprAstNodePtr m_whenFalse;
};

} // namespace orvia::config_toolkit::expressions
