#pragma once

#include "toolkit/codegen/KvDesignRoutingData.h"
#include "toolkit/expressions/IKvExprContext.h"

#include <QSet>
#include <QString>

#include <optional>

namespace orvia::config_toolkit::config_hw::codegen {

// Answers isBlockUsed(location) for the mux conditions of one device: whether a routed connection starts or ends
// at that block instance.
class KvMuxGenContext : public expressions::IKvExprContext
{
public:
    explicit KvMuxGenContext(const KvDeviceRoutes &routes);

    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                            const QString &name) override;
    // Throws KvExprException when isBlockUsed has other than one argument.
    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;

    // The evaluator turns every exception into a failed result; a wrong call of isBlockUsed is a fault of the
    // device data that must stop the generation, so it is kept here and raised again by the caller.
    void rethrowCallFault();

private:
    QSet<QString> m_usedBlocks;
    std::optional<QString> m_callFault;
};

} // namespace orvia::config_toolkit::config_hw::codegen
