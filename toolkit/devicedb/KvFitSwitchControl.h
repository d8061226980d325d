#pragma once

#include "toolkit/devicedb/KvFitEnums.h"

#include <QString>

namespace orvia::config_toolkit::fitter::fitlib {

// A register setting that opens or closes a switch, or configures a block.
struct KvFitSwitchControl
{
    KvFitRegisterControl control = KvFitRegisterControl::FIRMWARE;
    QString registerName;
    QString mask;
};

} // namespace orvia::config_toolkit::fitter::fitlib
