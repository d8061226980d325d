/*
 * Adapts the shared switch register writer to architecture blocks by giving it the route-enable
 * control kind, a statement pattern and the controls found at a switch's location.
 */
#include "toolkit/codegen/KvArchIpCodeGen.h"

#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/fitlib/KvFitChip.h"

namespace orvia::config_toolkit::config_hw::codegen {

// The pattern uses |=, so bits already set in a register stay set.
KvArchIpCodeGen::KvArchIpCodeGen(fitter::fitlib::KvFitChip *chip)
    : KvSwitchRegisterCodeGen(fitter::fitlib::KvFitRegisterControl::ROUTE_ENABLE, QStringLiteral("%1 |= %2;"))
    , m_chip(chip)
{
}

std::vector<QString> KvArchIpCodeGen::includes() const
{
    return {};
}

const std::vector<fitter::fitlib::KvFitSwitchControl> *
KvArchIpCodeGen::controlsOf(const fitter::fitlib::KvFitChipSwitch &routedSwitch) const
{
    if (!m_chip || !m_chip->root)
        return nullptr;
    // The result points into the chip's tree and is not a copy.
    const devicedb::KvLocationNode *block = devicedb::KvLocationNode::find(*m_chip->root, routedSwitch.location());
    return block ? &block->registerControls : nullptr;
}

} // namespace orvia::config_toolkit::config_hw::codegen
