#pragma once

#include <QString>

namespace orvia::config_toolkit::devicedb {
class KvDesignDeviceData;
}

namespace orvia::config_toolkit::personalities {
class IKvPersonalityEvaluator;
}

namespace orvia::config_toolkit::projmgmt {
class KvDesignFileElementPersonalities;
}

namespace orvia::config_toolkit::validation {

class IKvDesignValidator;

// What the design validator reads of one device of the design; the device's context owns all of it.
struct KvDesignValidatorDevice
{
    // The device's id, part number, library device, location tree and template manager.
    devicedb::KvDesignDeviceData *deviceData = nullptr;
    personalities::IKvPersonalityEvaluator *evaluator = nullptr;
    // The device's stored personalities, in location order, with the aliases of its locations.
    projmgmt::KvDesignFileElementPersonalities *personalities = nullptr;
    // The device's own validator, whose notices come first.
    IKvDesignValidator *validator = nullptr;
};

} // namespace orvia::config_toolkit::validation
