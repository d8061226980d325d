#pragma once

#include "toolkit/expressions/IKvExprAstNode.h"

#include <QCoreApplication>
#include <QString>

namespace orvia::config_toolkit::expressions {

// cast(type, operand): the operand converted by the registry's type of that exact name.
class KvExprAstTypeCast : public IKvExprAstNode
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::expressions::KvExprAstTypeCast)

public:
    KvExprAstTypeCast(const QString &typeName, KvExprAstNodePtr operand);

    KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override;
    std::ostream &print(std::ostream &out) const override;

private:
    QString m_typeName;
    KvExprAstNodePtr m_operand;
};

} // namespace orvia::config_toolkit::expressions
