#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <boost/noncopyable.hpp>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
class KvDesignDeviceData;
class KvLocationNode;
} // namespace orvia::config_toolkit::devicedb

namespace orvia::config_toolkit::personalities {

// The catalogue of personality templates; so far only the question which templates fit a location of a device.
class IKvPersonalityTemplateMgr : private boost::noncopyable
{
public:
    virtual ~IKvPersonalityTemplateMgr() = default;

    // The templates usable at the location, each with its parameter templates in declaration order.
    virtual const std::vector<const KvPersonalityTemplateInfo *> &
    templatesForLocation(devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources,
                         const devicedb::KvDcDevice &device, const fitter::fitlib::KvFitChipLocation &location)
        = 0;
};

} // namespace orvia::config_toolkit::personalities
