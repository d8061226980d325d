#pragma once

#include "toolkit/devicedb/KvSignalTarget.h"
#include "toolkit/devicedb/KvSignalTargetOrder.h"

#include <set>

namespace orvia::config_toolkit::devicedb {

// What the signal of a port can reach: whether the port drives it, and the reachable signal ports by category and
// natural display order; of two targets equal in both, the first inserted stays.
struct KvSignalTargets
{
    struct Less
    {
        bool operator()(const KvSignalTarget &a, const KvSignalTarget &b) const
        {
            return lessByIndexThenNaturalName(a, b);
        }
    };

    bool isDriver = false;
    std::set<KvSignalTarget, Less> targets;
};

} // namespace orvia::config_toolkit::devicedb
