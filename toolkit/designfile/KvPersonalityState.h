#pragma once

#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <map>
#include <string>
#include <vector>

namespace orvia::config_toolkit {

// What one location of a device holds: the personality's template, its owning core, its lock reason, its
// parameter values and the routes locked on its connections. An empty template id means the location holds no personality.
struct KvPersonalityState
{
    std::string templateId;
    std::string owningCore;
    // Passed to the backend as the lock reason of the personality it creates.
    std::string lockReason;
    // Parameter id to value.
    std::map<std::string, std::string> params;
    // The routes locked on the personality's connections, as updates that lock them again once the personality
    // and its connections are back. Only a capture of a location for undo holds them; drag data never does.
    std::vector<::orvia::config::ipc::KvRouteUpdate> lockedRoutes = {};

    // The state of a location without a personality.
    bool isEmpty() const
    {
        return templateId.empty() && owningCore.empty() && lockReason.empty() && params.empty() && lockedRoutes.empty();
    }
    bool operator==(const KvPersonalityState &other) const
    {
        return templateId == other.templateId && owningCore == other.owningCore && lockReason == other.lockReason
            && params == other.params && lockedRoutes == other.lockedRoutes;
    }
    bool operator!=(const KvPersonalityState &other) const { return !(*this == other); }
};

} // namespace orvia::config_toolkit
