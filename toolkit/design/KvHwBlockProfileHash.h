#pragma once

#include "toolkit/devicedb/KvHwBlockProfile.h"

#include <QHash>

#include <cstddef>

namespace orvia::config_toolkit::config_hw {

// Hashes every field that profile equality compares, so that profiles differing only in their diagram type land
// in different categories.
struct KvHwBlockProfileHash
{
    std::size_t operator()(const devicedb::KvHwBlockProfile &profile) const
    {
        uint seed = qHash(profile.fileName);
        seed = seed * 31 + qHash(profile.displayName);
        seed = seed * 31 + qHash(profile.description);
        seed = seed * 31 + uint(profile.purpose);
        seed = seed * 31 + uint(profile.evalPriority);
        seed = seed * 31 + uint(profile.displayPriority);
        seed = seed * 31 + (profile.diagramType ? uint(*profile.diagramType) + 1 : 0);
        return seed;
    }
};

} // namespace orvia::config_toolkit::config_hw
