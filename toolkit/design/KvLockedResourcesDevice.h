#pragma once

#include <QString>

namespace orvia::config_toolkit::devicedb {
class KvLocationNode;
}

namespace orvia::config_toolkit::personalities {
class IKvPersonalityEvaluator;
}

namespace orvia::config_toolkit::config_hw {

// What the reservation notices need of one device context of the design: its id and display name, the evaluator
// that knows the placed personalities and the chip's location tree that names the locations. Nothing is owned.
struct KvLockedResourcesDevice
{
    QString id;
    QString displayName;
    personalities::IKvPersonalityEvaluator *evaluator = nullptr;
    devicedb::KvLocationNode *chip = nullptr;
};

} // namespace orvia::config_toolkit::config_hw
