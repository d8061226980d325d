#pragma once

#include "toolkit/fitter/fitlib/KvIpBlockConnector.h"

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

// Joins every root clock and every peripheral clock output to the clock inputs the clock layout lists.
class KvClockConnector : public KvIpBlockConnector
{
public:
    using KvIpBlockConnector::KvIpBlockConnector;
    void connect() override;
};

// Joins every interrupt source to its bit of the CPU subsystem's interrupt port.
class KvInterruptConnector : public KvIpBlockConnector
{
public:
    using KvIpBlockConnector::KvIpBlockConnector;
    void connect() override;
};

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
