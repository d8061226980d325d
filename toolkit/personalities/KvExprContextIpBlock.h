/*
 * Declares an expression context that borrows one KvHwIpParameter and answers from it, with no
 * state of its own beyond that pointer. The item methods and the value methods are two entrances
 * to the same data, so a change to one has to be mirrored in the other.
 */
#pragma once

#include "toolkit/expressions/IKvExprContext.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::korpa_arch {
struct KvHwIpParameter;
}

namespace orvia::config_toolkit::config_hw::eval {

// One IP block instance: its sizing parameters as identifiers, its version and a look-up with a default.
class KvExprContextIpBlock : public expressions::IKvExprContext
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::eval::KvExprContextIpBlock)

public:
    // instance must not be null, since the look-ups dereference it without a test.
    explicit KvExprContextIpBlock(const korpa_arch::KvHwIpParameter *instance);

    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                            const QString &name) override;
    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;
    std::optional<expressions::KvExprValue> lookupValue(const expressions::KvExprTypeMgr &types,
                                                        const expressions::KvExprName &name) override;
    // Names it does not answer are told without making the arguments' items.
    std::optional<expressions::KvExprValue> callFunctionValue(const expressions::KvExprTypeMgr &types,
                                                              const expressions::KvExprName &name,
                                                              const expressions::KvExprArguments &arguments) override;

private:
    // Takes an identifier text and an optional default; without the default an absent parameter
    // gives an ERROR item.
    expressions::KvExprItem lookupExpression(const expressions::KvExprTypeMgr &types, const QString &name,
                                             const std::vector<expressions::KvExprItem> &arguments);

    // Not owned: the instance has to outlive this context.
    const korpa_arch::KvHwIpParameter *m_instance;
};

} // namespace orvia::config_toolkit::config_hw::eval
