#pragma once

#include "toolkit/codegen/KvSwitchRegisterCodeGen.h"

namespace orvia::config_toolkit::config_hw::codegen {

// Writes the firmware-controlled registers of the routed switches themselves.
class KvSwitchCodeGen : public KvSwitchRegisterCodeGen
{
public:
    KvSwitchCodeGen();

    // "kv_device_headers" once a register is written.
    std::vector<QString> includes() const override;

protected:
    const std::vector<fitter::fitlib::KvFitSwitchControl> *
    controlsOf(const fitter::fitlib::KvFitChipSwitch &routedSwitch) const override;
};

} // namespace orvia::config_toolkit::config_hw::codegen
