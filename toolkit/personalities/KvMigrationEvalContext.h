#pragma once

#include "toolkit/expressions/IKvExprContext.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>

#include <unordered_map>

namespace orvia::config_toolkit::migration {

// The context of a migration description's texts: no identifiers, and the function value(id), which gives the
// old personality's value of that parameter.
class KvMigrationEvalContext : public expressions::IKvExprContext
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::migration::KvMigrationEvalContext)

public:
    explicit KvMigrationEvalContext(std::unordered_map<QString, QString> values);

    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                            const QString &name) override;
    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;

private:
    std::unordered_map<QString, QString> m_values;
};

} // namespace orvia::config_toolkit::migration
