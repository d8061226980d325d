/*
 * Answers INST_NAME with the alias last given to setAlias, as a string value, and declines
 * everything else with nullopt so that another context can be asked.
 */
#include "toolkit/codegen/KvAliasContext.h"

#include "toolkit/expressions/KvExprTypeMgr.h"

namespace orvia::config_toolkit::config_hw::codegen::personality_utils {

std::optional<expressions::KvExprItem> KvAliasContext::lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                                        const QString &name)
{
    // The match is case-sensitive. Until setAlias is called, the answer is an empty string, not
    // nullopt.
    if (name == QLatin1String("INST_NAME"))
        return expressions::KvExprItem(types.stringType(), m_alias);
    return std::nullopt;
}

std::optional<expressions::KvExprItem> KvAliasContext::callFunction(const expressions::KvExprTypeMgr &,
                                                                    const QString &,
                                                                    const std::vector<expressions::KvExprItem> &)
{
    return std::nullopt;
}

} // namespace orvia::config_toolkit::config_hw::codegen::personality_utils
