#pragma once

#include "toolkit/fitter/fitlib/KvFitChip.h"
#include "toolkit/fitter/fitlib/KvIpBlockConnector.h"

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
}

namespace orvia::config_toolkit::fitter::fitlib {

// The chip model of the device: its block instances from the chip builder, joined by the connectors in the order
// fixed function, clock, interrupt, trigger, DSI, analog mux bus. Throws KvFitChipBuilderException for device data
// that cannot be loaded or does not hold together; other exceptions pass unchanged and callers must catch them.
KvFitChip buildFitChip(const devicedb::KvDcDevice &device);

// One connection switch (a group of one wire) or connection mux per connection group, from its base wire.
void makeConnectionMuxes(const fitchipbuilder::KvConnectionGroups &groups, devicedb::KvLocationNode::Resources &muxes,
                         devicedb::KvLocationNode::Resources &switches);

} // namespace orvia::config_toolkit::fitter::fitlib
