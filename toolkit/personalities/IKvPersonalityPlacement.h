#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

namespace orvia::config_toolkit::personalities {

// Places a personality where a connection needs one: what a personality's design context asks of the design's
// placer when a signal is connected to a block that has no personality yet.
class IKvPersonalityPlacement
{
public:
    virtual ~IKvPersonalityPlacement() = default;

    // Places the one template usable at a location that has no personality; with none or several, nothing.
    virtual void ensurePersonality(const fitter::fitlib::KvFitChipLocation &location) = 0;
};

} // namespace orvia::config_toolkit::personalities
