/*
 * Lets mux conditions ask whether a block is used by the routed design. The constructor gathers
 * the block locations at both ends of the connections into a set, and callFunction looks its
 * argument up there. A wrong call is also remembered in m_callFault, so the caller has to run
 * rethrowCallFault after each evaluation to see it.
 */
#include "toolkit/codegen/KvMuxGenContext.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/expressions/KvExprException.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::config_hw::codegen {

using expressions::KvExprItem;

// Null connections, sources and targets are skipped, and a block reached by several connections is
// held once.
KvMuxGenContext::KvMuxGenContext(const KvDeviceRoutes &routes)
{
    for (const auto &route : routes) {
        const fitter::router::KvRoutingConnection *connection = route.first;
        if (!connection)
            continue;
        if (connection->source)
            m_usedBlocks.insert(connection->source->blockLocation.text);
        for (const fitter::fitlib::KvFitChipPort *target : connection->targets) {
            if (target)
                m_usedBlocks.insert(target->blockLocation.text);
        }
    }
}

// Conditions evaluated here have no variables: no name is ever resolved.
std::optional<KvExprItem> KvMuxGenContext::lookupIdentifier(const expressions::KvExprTypeMgr &, const QString &)
{
    return std::nullopt;
}

std::optional<KvExprItem> KvMuxGenContext::callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<KvExprItem> &arguments)
{
    // An empty result says that the function is not known to this context, which differs from a
    // call that went wrong.
    if (name != QLatin1String("isBlockUsed"))
        return std::nullopt;
    if (arguments.size() != 1) {
        const QString message
            = QCoreApplication::translate("KvMuxGenContext", "function 'isBlockUsed' requires exactly 1 arguments.");
        // Stored before the throw, since the evaluator swallows the exception and its text.
        m_callFault = message;
        throw expressions::KvExprException(message);
    }
    // The lookup is an exact text match with the stored location, case included.
    return KvExprItem(types.boolType(), m_usedBlocks.contains(arguments.front().toString().text()));
}

void KvMuxGenContext::rethrowCallFault()
{
    if (!m_callFault)
        return;
    // Copied first because the reset destroys the stored text. Resetting before the throw means
    // that a fault is raised once and does not leak into the next evaluation.
    const QString message = *m_callFault;
    m_callFault.reset();
    throw expressions::KvExprException(message);
}

} // namespace orvia::config_toolkit::config_hw::codegen
