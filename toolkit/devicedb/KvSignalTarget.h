#pragma once

#include <QString>

namespace orvia::config_toolkit::devicedb {

// One port that a signal can be routed to, as a signal parameter offers it.
struct KvSignalTarget
{
    // Nearest free target, farther free target (sources that are not digital), locked by the reserved resources.
    enum Guidance { PREFERRED = 0, VALID = 1, CONSTRAINED = 2 };

    QString resource;
    QString display;
    int category = PREFERRED;
};

} // namespace orvia::config_toolkit::devicedb
