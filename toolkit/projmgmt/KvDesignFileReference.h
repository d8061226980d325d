#pragma once

#include "base/KvVersion.h"

#include <QString>

namespace orvia::config_toolkit::projmgmt {

// A reference from the design to one content library: its name and version.
struct KvDesignFileReference
{
    QString name;
    KvVersion version;

    bool operator<(const KvDesignFileReference &other) const
    {
        if (name != other.name)
            return name < other.name;
        return version < other.version;
    }
    bool operator==(const KvDesignFileReference &other) const
    {
        return name == other.name && version == other.version;
    }
};

} // namespace orvia::config_toolkit::projmgmt
