#pragma once

#include "toolkit/expressions/IKvExprAstNode.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

namespace orvia::config_toolkit::expressions {

// A call that the context answers, after all arguments evaluated from first to last without an ERROR.
class KvExprAstFunctionCall : public IKvExprAstNode
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::expressions::KvExprAstFunctionCall)

public:
    KvExprAstFunctionCall(const QString &name, std::vector<KvExprAstNodePtr> arguments);

    KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override;
    std::ostream &print(std::ostream &out) const override;

    const QString &name() const { return m_name; }
    const std::vector<KvExprAstNodePtr> &arguments() const { return m_arguments; }
    // The answer for a function that no context knows.
    static KvExprItem unsupported(const KvExprTypeMgr &types, const QString &name);

private:
    QString m_name;
    std::vector<KvExprAstNodePtr> m_arguments;
};

} // namespace orvia::config_toolkit::expressions
