/*
 * Declares a context that answers function calls only; both of its lookups give an empty optional
 * whatever the name.
 */
#pragma once

#include "toolkit/expressions/IKvExprContext.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::expressions {

// The text functions toLower, toUpper, padLeft, padRight and formatFrequency. Knows no identifiers and holds
// no state.
class KvExprContextFormatting : public IKvExprContext
{
    // Supplies the public static tr() that the helper functions in the .cpp use for their
    // messages; the macro leaves the access at private.
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::expressions::KvExprContextFormatting)

public:
    KvExprContextFormatting() = default;

    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &types, const QString &name) override;
    std::optional<KvExprItem> callFunction(const KvExprTypeMgr &types, const QString &name,
                                           const std::vector<KvExprItem> &arguments) override;
    std::optional<KvExprValue> lookupValue(const KvExprTypeMgr &types, const KvExprName &name) override;
    // Has to accept the same names as callFunction, which it checks against a separate list in the
    // .cpp.
    std::optional<KvExprValue> callFunctionValue(const KvExprTypeMgr &types, const KvExprName &name,
                                                 const KvExprArguments &arguments) override;
};

} // namespace orvia::config_toolkit::expressions
