/*
 * Keeps a context's function names as KvExprName objects and lets a call through to the base
 * class's item-based answer only when its name is among them.
 */
#include "toolkit/personalities/KvExprContextNames.h"

#include <algorithm>

namespace orvia::config_toolkit::config_hw::eval {

KvExprContextNames::KvExprContextNames(const QStringList &texts)
{
    m_names.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString &text : texts)
        m_names.emplace_back(text);
}

bool KvExprContextNames::contains(const expressions::KvExprName &name) const
{
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::optional<expressions::KvExprValue>
KvExprContextNames::callIfKnown(expressions::IKvExprContext &context, const expressions::KvExprTypeMgr &types,
                                const expressions::KvExprName &name,
                                const expressions::KvExprArguments &arguments) const
{
    if (!contains(name))
        return std::nullopt;
    // The qualified name switches off virtual dispatch: a plain call would land in the context's
    // own override, which calls callIfKnown again, without end.
    return context.IKvExprContext::callFunctionValue(types, name, arguments);
}

} // namespace orvia::config_toolkit::config_hw::eval
