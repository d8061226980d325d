#pragma once

#include <map>
#include <string>

namespace orvia::config_toolkit {

// What one location of a device holds: the personality's template, its owning core, its lock reason and its
// parameter values. An empty template id means the location holds no personality.
struct KvPersonalityState
{
    std::string templateId;
    std::string owningCore;
    // Passed to the backend as the lock reason of the personality it creates.
    std::string lockReason;
    // Parameter id to value.
    std::map<std::string, std::string> params;

    // The state of a location without a personality.
    bool isEmpty() const { return templateId.empty() && owningCore.empty() && lockReason.empty() && params.empty(); }
    bool operator==(const KvPersonalityState &other) const
    {
        return templateId == other.templateId && owningCore == other.owningCore && lockReason == other.lockReason
            && params == other.params;
    }
    bool operator!=(const KvPersonalityState &other) const { return !(*this == other); }
};

} // namespace orvia::config_toolkit
