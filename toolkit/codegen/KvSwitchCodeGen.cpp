/*
 * Sets up the shared register generator for plain assignments of the firmware-controlled values,
 * read from the routed switch's own controls.
 */
#include "toolkit/codegen/KvSwitchCodeGen.h"

#include "toolkit/devicedb/KvFitChipSwitch.h"

namespace orvia::config_toolkit::config_hw::codegen {

KvSwitchCodeGen::KvSwitchCodeGen()
    : KvSwitchRegisterCodeGen(fitter::fitlib::KvFitRegisterControl::FIRMWARE, QStringLiteral("%1 = %2;"))
{
}

std::vector<QString> KvSwitchCodeGen::includes() const
{
    // The answer depends on the last generate(); before it there are no registers and no include.
    if (!hasRegisters())
        return {};
    return { QStringLiteral("kv_device_headers") };
}

const std::vector<fitter::fitlib::KvFitSwitchControl> *
KvSwitchCodeGen::controlsOf(const fitter::fitlib::KvFitChipSwitch &routedSwitch) const
{
    return &routedSwitch.controls;
}

} // namespace orvia::config_toolkit::config_hw::codegen
