#pragma once

#include "toolkit/devicedb/KvHwTriggers.h"
#include "toolkit/fitter/fitlib/KvIpBlockConnector.h"

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

// Models the trigger network: per group, input muxes from its inputs to one intermediate wire per output and one
// output mux per output to its targets; a target that is another group's input is chained to it by a switch.
class KvTriggerConnector : public KvIpBlockConnector
{
public:
    // Group name -> group number -> the first group of that name and number.
    using GroupTable = std::map<QString, std::map<int, const korpa_arch::KvHwTriggerGroup *>>;

    KvTriggerConnector(KvFitChipBuilder &builder, devicedb::KvLocationNode::Resources &muxes,
                       devicedb::KvLocationNode::Resources &switches, KvResourceTable &resources,
                       devicedb::KvLocationNode::WirePorts &connections, KvConnectionGroups &groups);
    void connect() override;
    void addGroup(const korpa_arch::KvHwTriggerGroup &group);
    void addChainSwitches(const korpa_arch::KvHwTriggers &layout, const GroupTable &groupTable);
    std::vector<KvFitChipRoutingResource *> wiresOf(const std::vector<korpa_arch::KvHwTrigger> &triggers);

private:
    devicedb::KvLocationNode::Resources &m_muxes;
    devicedb::KvLocationNode::Resources &m_switches;
};

KvResultOrError<const korpa_arch::KvHwTriggers *> hwTriggersOf(const devicedb::KvDcDevice &device);
void runTriggerConnector(KvFitChipBuilder &builder, KvFitChipBuildTables &tables);

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
