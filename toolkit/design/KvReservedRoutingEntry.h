#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

#include <QString>

namespace orvia::config_toolkit::config_hw {

// A routing resource that the reservation list withholds: a resource name inside a hardware location. Entries
// are told apart by location text and name, both without regard to letter case.
struct KvReservedRoutingEntry
{
    fitter::fitlib::KvFitChipLocation location;
    QString name;

    bool operator<(const KvReservedRoutingEntry &other) const
    {
        const int byLocation = QString::compare(location.text, other.location.text, Qt::CaseInsensitive);
        if (byLocation != 0)
            return byLocation < 0;
        return QString::compare(name, other.name, Qt::CaseInsensitive) < 0;
    }
};

} // namespace orvia::config_toolkit::config_hw
