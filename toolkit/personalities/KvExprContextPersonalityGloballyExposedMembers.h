/*
 * Declares the design-wide context that merges the exposed members of several devices. Each call
 * enters through callFunction and goes either to all device contexts or, for a personality named
 * by its identifier, to the one device that the design reports.
 */
#pragma once

#include "toolkit/personalities/KvExprContextFunctionsOnly.h"

#include <QCoreApplication>

#include <vector>

namespace orvia::config_toolkit::config_hw {
class IKvGlobalDesignContext;
}

namespace orvia::config_toolkit::config_hw::eval {

class KvExprContextPersonalityExposedMembers;

// The exposed members of the whole design: a member counts only when exactly one device has it, and members
// can be reached through a personality's identifier name. Holds the device contexts without owning them.
class KvExprContextPersonalityGloballyExposedMembers : public KvExprContextFunctionsOnly
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::eval::KvExprContextPersonalityGloballyExposedMembers)

public:
    explicit KvExprContextPersonalityGloballyExposedMembers(IKvGlobalDesignContext *design);

    void addDeviceContext(KvExprContextPersonalityExposedMembers *context);
    // Call this before the context is destroyed, because later calls would otherwise go through a
    // dangling pointer.
    void removeDeviceContext(KvExprContextPersonalityExposedMembers *context);

    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;

private:
    const KvExprContextNames &functionNames() const override;

    expressions::KvExprItem hasExposedMember(const expressions::KvExprTypeMgr &types, const QString &name,
                                             const std::vector<expressions::KvExprItem> &arguments);
    expressions::KvExprItem exposedMember(const expressions::KvExprTypeMgr &types, const QString &name,
                                          const std::vector<expressions::KvExprItem> &arguments);
    // With get set the answer is the member's value, otherwise whether the member exists.
    expressions::KvExprItem byIdentifierName(const expressions::KvExprTypeMgr &types, const QString &name,
                                             const std::vector<expressions::KvExprItem> &arguments, bool get);

    std::vector<KvExprContextPersonalityExposedMembers *> m_devices;
    // Consulted only by byIdentifierName, and not owned, so it must stay valid for as long as such
    // calls can come.
    IKvGlobalDesignContext *m_design;
};

} // namespace orvia::config_toolkit::config_hw::eval
