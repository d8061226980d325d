#pragma once

#include "toolkit/personalities/KvExprContextPersonalityGloballyExposedMembers.h"

#include <functional>
#include <optional>
#include <vector>

namespace orvia::config_toolkit::config_hw {

// The exposed members of every device of a design, as evaluation reads them, telling the design each time an
// evaluation reads a member through them: such a read makes one device's results depend on another's.
class KvDesignExposedMembersContext : public eval::KvExprContextPersonalityGloballyExposedMembers
{
public:
    KvDesignExposedMembersContext(IKvGlobalDesignContext *design, std::function<void()> readAcrossDevices);

    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;

private:
    std::function<void()> m_readAcrossDevices;
};

} // namespace orvia::config_toolkit::config_hw
