/*
 * Answers a single expression function, which turns a port number and a pin number into the
 * display name of the pad. Identifiers and other function names get no answer.
 */
#include "toolkit/personalities/KvExprContextPinPackage.h"

#include "toolkit/devicedb/KvPinPackage.h"
#include "toolkit/expressions/KvExprFunctionArguments.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

namespace orvia::config_toolkit::config_hw::eval {

using expressions::KvExprItem;

KvExprContextPinPackage::KvExprContextPinPackage(const devicedb::KvPinPackage *package)
    : m_package(package)
{
}

std::optional<KvExprItem> KvExprContextPinPackage::lookupIdentifier(const expressions::KvExprTypeMgr &,
                                                                    const QString &)
{
    return std::nullopt;
}

std::optional<KvExprItem> KvExprContextPinPackage::callFunction(const expressions::KvExprTypeMgr &types,
                                                                const QString &name,
                                                                const std::vector<KvExprItem> &arguments)
{
    if (name != QLatin1String("getPadDisplayName"))
        return std::nullopt;
    // The arguments are checked before the package, so a malformed call throws even on a device
    // without a package.
    const auto checked = expressions::checkFunctionArguments(name, arguments, { types.int64Type(), types.int64Type() });
    if (!m_package)
        return KvExprItem(types.errorType(), tr("%1: The device has no pin package").arg(name));
    // Both numbers arrive as 64-bit integers and are narrowed to int for the package.
    const int port = static_cast<int>(checked[0].value().toLongLong());
    const int portPin = static_cast<int>(checked[1].value().toLongLong());
    return KvExprItem(types.stringType(), m_package->padDisplayName(port, portPin));
}

} // namespace orvia::config_toolkit::config_hw::eval
