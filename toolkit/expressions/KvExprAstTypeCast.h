#pragma once

#include "toolkit/expressions/IKvExprAstNode.h"

#include <QCoreApplication>
#include <QString>

namespace orvia::config_toolkit::expressions {

class KvExprType;

// cast(type, operand): the operand converted by the registry's type of that exact name.
class KvExprAstTypeCast : public IKvExprAstNode
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::expressions::KvExprAstTypeCast)

public:
    KvExprAstTypeCast(const QString &typeName, KvExprAstNodePtr operand);

    KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override;
    std::ostream &print(std::ostream &out) const override;

    const QString &typeName() const { return m_typeName; }
    const IKvExprAstNode &operand() const { return *m_operand; }
    // The registry's type of that name; throws KvExprException when there is none.
    static const KvExprType &castType(const KvExprTypeMgr &types, const QString &typeName);

private:
    QString m_typeName;
    KvExprAstNodePtr m_operand;
};

} // namespace orvia::config_toolkit::expressions
