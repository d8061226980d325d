#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

#include <QString>

namespace orvia::config_toolkit::devicedb {

// Whether a location of a device may be configured: the question a device's hardware data asks of the locks the
// design holds, answered by the design's locked-resources manager.
class IKvLockedLocations
{
public:
    virtual ~IKvLockedLocations() = default;

    // Whether the device's location is locked (device ids are matched without regard to letter case).
    virtual bool isLocked(const QString &deviceId, const fitter::fitlib::KvFitChipLocation &location) const = 0;
};

} // namespace orvia::config_toolkit::devicedb
