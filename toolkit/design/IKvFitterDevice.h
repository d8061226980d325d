#pragma once

#include "toolkit/personalities/KvDesignNotice.h"

#include <QString>

#include <string>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvLocationNode;
}

namespace orvia::config_toolkit::config_hw {
class KvDesignNetlist;
}

namespace orvia::config_toolkit::personalities {
class IKvPersonalityEvaluator;
}

namespace orvia::config_toolkit::fitter::router {
class KvRoutingGraph;
}

namespace orvia::config_toolkit::fitter {

// What the preplaced fitter needs of a device of the design; the design's device context implements it. The
// objects handed out belong to the device and live as long as it.
class IKvFitterDevice
{
public:
    virtual ~IKvFitterDevice() = default;

    // The key of the device's routes and cached routing.
    virtual std::string deviceId() const = 0;
    virtual QString partNumber() const = 0;
    // The root of the chip's location tree.
    virtual devicedb::KvLocationNode &locationRoot() = 0;
    virtual router::KvRoutingGraph &routingGraph() = 0;
    virtual const config_hw::KvDesignNetlist &netlist() const = 0;
    virtual personalities::IKvPersonalityEvaluator &evaluator() = 0;
    // The device validator's notices, brought up to date first.
    virtual std::vector<personalities::KvDesignNotice> validationNotices() = 0;
};

} // namespace orvia::config_toolkit::fitter
