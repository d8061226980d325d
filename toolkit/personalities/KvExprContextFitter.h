#pragma once

#include "toolkit/personalities/KvExprContextFunctionsOnly.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::config_hw::eval {

// Location arithmetic: getInstFromLocation gives the instance number of a named segment of a location text.
class KvExprContextFitter : public KvExprContextFunctionsOnly
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::eval::KvExprContextFitter)

public:
    KvExprContextFitter() = default;

    // A location text that does not parse throws KvFitChipLocationParseException.
    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;

private:
    const KvExprContextNames &functionNames() const override;
};

} // namespace orvia::config_toolkit::config_hw::eval
