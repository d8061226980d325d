#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

#include <QString>

#include <boost/noncopyable.hpp>

namespace orvia::config_toolkit::config_hw {

// The resources that the design's reserved-resources list withholds; so far only whether a location is locked.
class IKvLockedResourcesManager : private boost::noncopyable
{
public:
    virtual ~IKvLockedResourcesManager() = default;

    // Whether the list gives the device's location a non-empty reservation text.
    virtual bool isLocked(const QString &deviceId, const fitter::fitlib::KvFitChipLocation &location) const = 0;
};

} // namespace orvia::config_toolkit::config_hw
