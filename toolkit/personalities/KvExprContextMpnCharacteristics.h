/*
 * Declares a function-only context that reads attributes of one borrowed device; the base class
 * answers no identifier and filters calls through functionNames.
 */
#pragma once

#include "toolkit/personalities/KvExprContextFunctionsOnly.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
}

namespace orvia::config_toolkit::config_hw::eval {

// The characteristics of the device part: getDeviceAttr reads a few device parameters under stable keys.
class KvExprContextMpnCharacteristics : public KvExprContextFunctionsOnly
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::eval::KvExprContextMpnCharacteristics)

public:
    // device may be null; getDeviceAttr then gives empty texts for the keys it knows.
    explicit KvExprContextMpnCharacteristics(const devicedb::KvDcDevice *device);

    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;

private:
    const KvExprContextNames &functionNames() const override;

    // Not owned; when set, it has to outlive this context.
    const devicedb::KvDcDevice *m_device;
};

} // namespace orvia::config_toolkit::config_hw::eval
