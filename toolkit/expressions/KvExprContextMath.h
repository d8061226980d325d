#pragma once

#include "toolkit/expressions/IKvExprContext.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::expressions {

// The constants PI and E and the numeric functions sqrt, ceil, floor, abs, exp, log, log10, pow, min, max and
// toHex. Holds no state.
class KvExprContextMath : public IKvExprContext
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::expressions::KvExprContextMath)

public:
    KvExprContextMath() = default;

    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &types, const QString &name) override;
    std::optional<KvExprItem> callFunction(const KvExprTypeMgr &types, const QString &name,
                                           const std::vector<KvExprItem> &arguments) override;
    std::optional<KvExprValue> lookupValue(const KvExprTypeMgr &types, const KvExprName &name) override;
    std::optional<KvExprValue> callFunctionValue(const KvExprTypeMgr &types, const KvExprName &name,
                                                 const KvExprArguments &arguments) override;
};

} // namespace orvia::config_toolkit::expressions
