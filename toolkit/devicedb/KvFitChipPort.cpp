/*
 * Builds one port bit by deriving its location from the block's, then answers both name calls from
 * that location's text. The base gets empty texts, so it parses nothing and its own name fields
 * stay unused.
 */
#include "toolkit/devicedb/KvFitChipPort.h"

namespace orvia::config_toolkit::fitter::fitlib {

// locationText copies portLocation.text, and members are initialised in declaration order, so
// portLocation must stay declared before it.
KvFitChipPort::KvFitChipPort(const KvFitChipLocation &blockLocation, const QString &portName, int bit,
                             const QString &displayName, KvFitSignalType signalType, KvFitDirection direction,
                             bool routable)
    : KvFitChipRoutingResource(QString(), QString())
    , blockLocation(blockLocation)
    , portLocation(portName, bit, blockLocation)
    , displayName(displayName)
    , signalType(signalType)
    , direction(direction)
    , routable(routable)
    , locationText(portLocation.text)
{
}

const QString &KvFitChipPort::name() const
{
    return locationText;
}

const QString &KvFitChipPort::qualifiedName() const
{
    return locationText;
}

bool KvFitChipPort::switchWeight() const
{
    return false;
}

QString KvFitChipPort::describe() const
{
    static const QString format = QStringLiteral("Port: %1");
    return format.arg(locationText);
}

} // namespace orvia::config_toolkit::fitter::fitlib
