#pragma once

#include "toolkit/fitter/fitlib/KvIpBlockConnector.h"

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

// Turns the pads of the device's package and their fixed functions into wires joined to the IO subsystem's hsiom,
// analog and aux port bits: one aux mux per pin over its AUX and HV functions, one analog wire per pad.
class KvFixedFunctionConnector : public KvIpBlockConnector
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::fitter::fitlib::fitchipbuilder::KvFixedFunctionConnector)

public:
    KvFixedFunctionConnector(KvFitChipBuilder &builder, devicedb::KvLocationNode::Resources &muxes,
                             KvResourceTable &resources, devicedb::KvLocationNode::WirePorts &connections,
                             KvConnectionGroups &groups);
    void connect() override;

private:
    void addAuxMux(devicedb::KvLocationNode &ioss, int pinIndex, const std::vector<KvFitChipRoutingResource *> &auxWires);

    devicedb::KvLocationNode::Resources &m_muxes;
};

void runFixedFunctionConnector(KvFitChipBuilder &builder, KvFitChipBuildTables &tables);

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
