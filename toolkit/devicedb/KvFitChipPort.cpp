#include "toolkit/devicedb/KvFitChipPort.h"

namespace orvia::config_toolkit::fitter::fitlib {

KvFitChipPort::KvFitChipPort(const KvFitChipLocation &blockLocation, const QString &portName, int bit,
                             const QString &signalName, KvFitSignalType signalType, KvFitDirection direction, bool flag)
    : blockLocation(blockLocation)
    , location(portName, bit, blockLocation)
    , signalName(signalName)
    , signalType(signalType)
    , direction(direction)
    , flag(flag)
{
}

} // namespace orvia::config_toolkit::fitter::fitlib
