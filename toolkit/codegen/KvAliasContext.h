#pragma once

#include "toolkit/expressions/IKvExprContext.h"

#include <QString>

namespace orvia::config_toolkit::config_hw::codegen::personality_utils {

// Answers INST_NAME with the alias being expanded, so that a firmware name pattern yields the alias's name;
// every other identifier and function is left to the next context of a chain.
class KvAliasContext : public expressions::IKvExprContext
{
public:
    KvAliasContext() = default;
    KvAliasContext(const KvAliasContext &) = delete;
    KvAliasContext &operator=(const KvAliasContext &) = delete;

    void setAlias(const QString &alias) { m_alias = alias; }

    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                            const QString &name) override;
    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;

private:
    QString m_alias;
};

} // namespace orvia::config_toolkit::config_hw::codegen::personality_utils
