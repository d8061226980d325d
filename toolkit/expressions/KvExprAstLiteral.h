#pragma once

#include "toolkit/expressions/IKvExprAstNode.h"

namespace orvia::config_toolkit::expressions {

// A literal whose value was computed when the tree was built; a literal that failed its conversion keeps the
// ERROR item and gives it at every evaluation.
class KvExprAstLiteral : public IKvExprAstNode
{
public:
    explicit KvExprAstLiteral(const KvExprItem &value);

    KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override;
    std::ostream &print(std::ostream &out) const override;

    const KvExprItem &value() const { return m_value; }

private:
    KvExprItem m_value;
};

} // namespace orvia::config_toolkit::expressions
