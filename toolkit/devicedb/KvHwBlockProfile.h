#pragma once

#include <QString>

#include <optional>

namespace orvia::config_toolkit::devicedb {

// One hardware-block profile (resource category) of a family's arch view.
struct KvHwBlockProfile
{
    int purpose = 0; // 1 for a "ROUTING" profile
    QString fileName;
    QString displayName;
    QString description;
    int evalPriority = 0;
    int displayPriority = 0;
    std::optional<int> diagramType; // ANALOG 0, PACKAGE 1, CLOCKS 2, SMARTIO 3

    // The profile of resources that no profile pattern matches: "Other".
    static KvHwBlockProfile defaultProfile();

    bool operator==(const KvHwBlockProfile &other) const;
    bool operator!=(const KvHwBlockProfile &other) const { return !(*this == other); }
};

} // namespace orvia::config_toolkit::devicedb
