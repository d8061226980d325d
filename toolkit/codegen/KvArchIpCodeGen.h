#pragma once

#include "toolkit/codegen/KvSwitchRegisterCodeGen.h"

namespace orvia::config_toolkit::fitter::fitlib {
struct KvFitChip;
}

namespace orvia::config_toolkit::config_hw::codegen {

// Writes the route-enable registers of the block instances that hold the routed switches.
class KvArchIpCodeGen : public KvSwitchRegisterCodeGen
{
public:
    // The chip model is not owned and must outlive the contributor.
    explicit KvArchIpCodeGen(fitter::fitlib::KvFitChip *chip);

    std::vector<QString> includes() const override;

protected:
    const std::vector<fitter::fitlib::KvFitSwitchControl> *
    controlsOf(const fitter::fitlib::KvFitChipSwitch &routedSwitch) const override;

private:
    fitter::fitlib::KvFitChip *m_chip;
};

} // namespace orvia::config_toolkit::config_hw::codegen
