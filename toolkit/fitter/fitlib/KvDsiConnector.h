#pragma once

#include "toolkit/devicedb/KvHwUdbArray.h"
#include "toolkit/fitter/fitlib/KvIpBlockConnector.h"

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

// Ties the wire of every signal or pin that a DSI line reaches to its bit of the udb block's line ports.
class KvDsiConnector : public KvIpBlockConnector
{
public:
    using KvIpBlockConnector::KvIpBlockConnector;
    void connect() override;
};

KvResultOrError<const korpa_arch::KvHwUdbArray *> hwUdbArrayOf(const devicedb::KvDcDevice &device);
void runDsiConnector(KvFitChipBuilder &builder, KvFitChipBuildTables &tables);

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
