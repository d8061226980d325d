/*
 * Lets migration expressions read the old personality's parameters through the function value,
 * working on the copy of the values given at construction. With WIDTH stored as 8, value applied
 * to the id WIDTH gives the string "8".
 */
#include "toolkit/personalities/KvMigrationEvalContext.h"

#include "toolkit/expressions/KvExprTypeMgr.h"

namespace orvia::config_toolkit::migration {

KvMigrationEvalContext::KvMigrationEvalContext(std::unordered_map<QString, QString> values)
    : m_values(std::move(values))
{
}

std::optional<expressions::KvExprItem> KvMigrationEvalContext::lookupIdentifier(const expressions::KvExprTypeMgr &,
                                                                                const QString &)
{
    return std::nullopt;
}

std::optional<expressions::KvExprItem>
KvMigrationEvalContext::callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                     const std::vector<expressions::KvExprItem> &arguments)
{
    // No result means the name is unknown here, whereas misuse of value itself is answered with an
    // error item carrying a message.
    if (name != QLatin1String("value"))
        return std::nullopt;
    if (arguments.size() != 1)
        return expressions::KvExprItem(
            types.errorType(), tr("%1: Expected 1 argument but got %2").arg(name).arg(arguments.size()));
    const expressions::KvExprItem id = arguments.front().toString();
    // A failed conversion is passed on as it is, so its own message survives instead of a "not
    // found" one.
    if (id.kind() == expressions::KvExprKind::ERROR)
        return id;
    const auto found = m_values.find(id.text());
    if (found == m_values.end())
        return expressions::KvExprItem(types.errorType(), tr("Parameter '%1' not found.").arg(id.text()));
    return expressions::KvExprItem(types.stringType(), found->second);
}

} // namespace orvia::config_toolkit::migration
