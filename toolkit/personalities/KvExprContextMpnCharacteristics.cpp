/*
 * Answers getDeviceAttr in two steps: a fixed table turns the key into the name of a device
 * parameter, and the device's params give its text. CPU_MAX_MHZ, for example, reads Speed_MHz. A
 * key outside the table gives an ERROR item, a function of another name nullopt.
 */
#include "toolkit/personalities/KvExprContextMpnCharacteristics.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QHash>

namespace orvia::config_toolkit::config_hw::eval {

using expressions::KvExprItem;

namespace {

// Returns a reference to one static table, which callFunction relies on: it compares an iterator
// from one call with constEnd() from another, and both must belong to the same container.
const QHash<QString, QString> &attributeParameters()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("CPU_MAX_MHZ"), QStringLiteral("Speed_MHz") },
        { QStringLiteral("POWER_MODES"), QStringLiteral("Power_Modes") },
    };
    return table;
}

} // namespace

KvExprContextMpnCharacteristics::KvExprContextMpnCharacteristics(const devicedb::KvDcDevice *device)
    : m_device(device)
{
}

std::optional<KvExprItem> KvExprContextMpnCharacteristics::callFunction(const expressions::KvExprTypeMgr &types,
                                                                        const QString &name,
                                                                        const std::vector<KvExprItem> &arguments)
{
    if (name != QLatin1String("getDeviceAttr"))
        return std::nullopt;
    if (arguments.size() != 1)
        return KvExprItem(types.errorType(), tr("%1: Expected 1 argument but got %2").arg(name).arg(arguments.size()));
    const KvExprItem key = arguments[0].toString();
    if (key.kind() == expressions::KvExprKind::ERROR)
        return key;
    const auto parameter = attributeParameters().constFind(key.text());
    if (parameter == attributeParameters().constEnd())
        return KvExprItem(types.errorType(), tr("%1: Attribute not found: %2").arg(name, key.text()));
    // Without a device a known key gives an empty text; the key was checked before, so an unknown
    // one is an error even then.
    return KvExprItem(types.stringType(), m_device ? m_device->params.value(*parameter) : QString());
}

const KvExprContextNames &KvExprContextMpnCharacteristics::functionNames() const
{
    static const KvExprContextNames names({ QStringLiteral("getDeviceAttr") });
    return names;
}

} // namespace orvia::config_toolkit::config_hw::eval
