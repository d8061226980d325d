/*
 * Passes each function call to the base context and, when that gives an answer, runs a callback
 * before handing the answer back unchanged.
 */
#include "toolkit/design/KvDesignExposedMembersContext.h"

#include <utility>

namespace orvia::config_toolkit::config_hw {

// An empty readAcrossDevices is allowed: calls are then answered with no report.
KvDesignExposedMembersContext::KvDesignExposedMembersContext(IKvGlobalDesignContext *design,
                                                             std::function<void()> readAcrossDevices)
    : KvExprContextPersonalityGloballyExposedMembers(design)
    , m_readAcrossDevices(std::move(readAcrossDevices))
{
}

std::optional<expressions::KvExprItem>
KvDesignExposedMembersContext::callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                            const std::vector<expressions::KvExprItem> &arguments)
{
    // Must come before the callback, since whether this holds a value decides if a read is
    // reported; the callback learns neither name nor arguments.
    std::optional<expressions::KvExprItem> answer
        = KvExprContextPersonalityGloballyExposedMembers::callFunction(types, name, arguments);
    // Only the context's own functions answer; any other name passes by without a read.
    if (answer && m_readAcrossDevices)
        m_readAcrossDevices();
    return answer;
}

} // namespace orvia::config_toolkit::config_hw
