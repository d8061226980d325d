#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvFitEnums.h"

#include <QString>

namespace orvia::config_toolkit::fitter::fitlib {

// The chip-model port of one bit of an IP block port; its location ("block.port[bit]") is also its name.
struct KvFitChipPort
{
    KvFitChipPort(const KvFitChipLocation &blockLocation, const QString &portName, int bit, const QString &signalName,
                  KvFitSignalType signalType, KvFitDirection direction, bool flag);

    const QString &name() const { return location.text; }

    KvFitChipLocation blockLocation;
    KvFitChipLocation location;
    QString signalName;
    KvFitSignalType signalType;
    KvFitDirection direction;
    bool flag;
};

} // namespace orvia::config_toolkit::fitter::fitlib
