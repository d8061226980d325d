#pragma once

#include "toolkit/devicedb/KvHwAmuxBus.h"
#include "toolkit/fitter/fitlib/KvIpBlockConnector.h"

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

// Adds the analog mux bus: one wire per segment tied to the amux port bits of its pads, one uncontrolled switch per
// block signal a segment reaches, and per bridge two bridge wires with four register-controlled switches.
class KvAmuxbusConnector : public KvIpBlockConnector
{
public:
    KvAmuxbusConnector(KvFitChipBuilder &builder, devicedb::KvLocationNode::Resources &switches,
                       KvResourceTable &resources, devicedb::KvLocationNode::WirePorts &connections,
                       KvConnectionGroups &groups);
    void connect() override;
    void addBridge(const korpa_arch::KvHwAmuxSwitch &bridge);

private:
    void addBridgeSwitch(int number, const char *side, KvFitChipRoutingResource *segment,
                         KvFitChipRoutingResource *bridgeWire, const QString &registerName, const QString &mask);

    devicedb::KvLocationNode::Resources &m_switches;
};

KvResultOrError<const korpa_arch::KvHwAmuxBus *> hwAmuxBusOf(const devicedb::KvDcDevice &device);
// Bit index of port "amuxa" (letter a) or "amuxb" (letter b) of the instance; null otherwise.
KvFitChipPort *amuxBusPortBit(devicedb::KvLocationNode &instance, char bus, int index);
void runAmuxbusConnector(KvFitChipBuilder &builder, KvFitChipBuildTables &tables);

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
