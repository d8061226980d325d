#pragma once

#include "toolkit/expressions/IKvExprContext.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::devicedb {
class KvPinPackage;
}

namespace orvia::config_toolkit::config_hw::eval {

// The device's pin package: getPadDisplayName names the pins that bring out a port pin. A device without a
// package (null) answers that call with an ERROR.
class KvExprContextPinPackage : public expressions::IKvExprContext
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::eval::KvExprContextPinPackage)

public:
    explicit KvExprContextPinPackage(const devicedb::KvPinPackage *package);

    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                            const QString &name) override;
    // A wrong argument count or an argument that is no integer throws KvExprException.
    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;

private:
    const devicedb::KvPinPackage *m_package;
};

} // namespace orvia::config_toolkit::config_hw::eval
