#pragma once

#include "toolkit/expressions/IKvExprAstNode.h"

#include <QString>

namespace orvia::config_toolkit::expressions {

// A name that the context answers; it may contain points or start with a dollar sign.
class KvExprAstIdentifier : public IKvExprAstNode
{
public:
    explicit KvExprAstIdentifier(const QString &name);

    KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override;
    std::ostream &print(std::ostream &out) const override;

    const QString &name() const { return m_name; }
    // The answer for a name that no context knows.
    static KvExprItem undefined(const KvExprTypeMgr &types, const QString &name);

private:
    QString m_name;
};

} // namespace orvia::config_toolkit::expressions
