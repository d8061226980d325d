/*
 * Evaluates and prints a cast node. The type name is resolved against the registry at each
 * evaluation, then the operand is evaluated and handed to that type for conversion.
 */
#include "toolkit/expressions/KvExprAstTypeCast.h"

#include "toolkit/expressions/KvExprException.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <ostream>

namespace orvia::config_toolkit::expressions {

KvExprAstTypeCast::KvExprAstTypeCast(const QString &typeName, KvExprAstNodePtr operand)
    : m_typeName(typeName)
    , m_operand(std::move(operand))
{
}

KvExprItem KvExprAstTypeCast::evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const
{
    // Resolved before the operand runs, so an unknown name throws without any function in the
    // operand being called.
    const KvExprType &type = castType(types, m_typeName);
    const KvExprItem operand = m_operand->evaluate(context, types);
    // An operand that failed keeps its own error instead of being converted.
    if (operand.kind() == KvExprKind::ERROR)
        return operand;
    return type.convert(operand);
}

const KvExprType &KvExprAstTypeCast::castType(const KvExprTypeMgr &types, const QString &typeName)
{
    const KvExprType *type = types.find(typeName);
    if (!type)
        throw KvExprException(tr("Unknown type \"%1\"").arg(typeName));
    return *type;
}

std::ostream &KvExprAstTypeCast::print(std::ostream &out) const
{
    out << "(cast ";
    return m_operand->print(out) << " to " << m_typeName.toStdString() << ')';
}

} // namespace orvia::config_toolkit::expressions
