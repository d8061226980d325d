#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

#include <boost/noncopyable.hpp>

namespace orvia::config_toolkit::config_hw {

// Places personalities on a device; so far only the promise that a location has one.
class KvPersonalityPlacer : private boost::noncopyable
{
public:
    virtual ~KvPersonalityPlacer() = default;

    // Creates the personality of the location from the template its resource offers, unless one is there.
    virtual void ensurePersonality(const fitter::fitlib::KvFitChipLocation &location) = 0;
};

} // namespace orvia::config_toolkit::config_hw
