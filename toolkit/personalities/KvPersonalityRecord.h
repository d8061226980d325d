#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

#include <QString>

namespace orvia::config_toolkit::config_hw {

// What the design tells about one of its personalities: where it is, on which device, how it is shown
// (the location's display name and " (%1)" with the identifier name or the aliases) and its identifier name.
struct KvPersonalityRecord
{
    fitter::fitlib::KvFitChipLocation location;
    QString deviceId;
    QString displayText;
    QString identifierName;
};

} // namespace orvia::config_toolkit::config_hw
