/*
 * Leaf of the expression tree: evaluation hands back the stored item without touching the context
 * or the type registry, and printing writes that item's text.
 */
#include "toolkit/expressions/KvExprAstLiteral.h"

#include <ostream>

namespace orvia::config_toolkit::expressions {

KvExprAstLiteral::KvExprAstLiteral(const KvExprItem &value)
    : m_value(value)
{
}

KvExprItem KvExprAstLiteral::evaluate(IKvExprContext &, const KvExprTypeMgr &) const
{
    return m_value;
}

std::ostream &KvExprAstLiteral::print(std::ostream &out) const
{
    return out << m_value.text().toStdString();
}

} // namespace orvia::config_toolkit::expressions
