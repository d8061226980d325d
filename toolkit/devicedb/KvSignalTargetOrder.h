#pragma once

#include "toolkit/devicedb/KvNaturalOrder.h"
#include "toolkit/devicedb/KvSignalTarget.h"

namespace orvia::config_toolkit::devicedb {

// Signal targets by category, then by display text in natural order ("p2" before "p10"). Blocks of one kind may share
// a display name (every GPIO port shows as "GPIO port"), so equal texts fall back on the resource: two pins must stay
// two targets.
inline bool lessByIndexThenNaturalName(const KvSignalTarget &a, const KvSignalTarget &b)
{
    if (a.category != b.category)
        return a.category < b.category;
    const int byDisplay = naturalCollator().compare(a.display, b.display);
    if (byDisplay != 0)
        return byDisplay < 0;
    return a.resource < b.resource;
}

} // namespace orvia::config_toolkit::devicedb
