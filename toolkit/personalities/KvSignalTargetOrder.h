#pragma once

#include "toolkit/devicedb/KvNaturalOrder.h"
#include "toolkit/devicedb/KvSignalTarget.h"

namespace orvia::config_toolkit::personalities {

// Signal targets by category, then by display text in natural order ("p2" before "p10").
inline bool lessByIndexThenNaturalName(const devicedb::KvSignalTarget &a, const devicedb::KvSignalTarget &b)
{
    if (a.category != b.category)
        return a.category < b.category;
    return devicedb::naturalCollator().compare(a.display, b.display) < 0;
}

} // namespace orvia::config_toolkit::personalities
