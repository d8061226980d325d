#pragma once

#include "toolkit/expressions/IKvExprContext.h"

#include <QString>

namespace orvia::test {

// Answers INST_NAME with a fixed instance name; every other name is unknown and so fails to evaluate.
class KvInstanceContext : public orvia::config_toolkit::expressions::IKvExprContext
{
public:
    explicit KvInstanceContext(const QString &name);

    std::optional<orvia::config_toolkit::expressions::KvExprItem>
    lookupIdentifier(const orvia::config_toolkit::expressions::KvExprTypeMgr &types, const QString &name) override;
    std::optional<orvia::config_toolkit::expressions::KvExprItem>
    callFunction(const orvia::config_toolkit::expressions::KvExprTypeMgr &types, const QString &name,
                 const std::vector<orvia::config_toolkit::expressions::KvExprItem> &arguments) override;

private:
    QString m_name;
};

// The text of a generated file after its comment header.
QString generatedBodyOf(const QString &path);

} // namespace orvia::test
