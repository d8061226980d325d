#pragma once

#include "toolkit/design/KvDesignNetlist.h"

#include <QString>

#include <map>
#include <utility>

namespace orvia::config_toolkit::config_hw {

// What a device's netlist learnt from the edits that made it, beyond what its design file holds: the locked routes
// edits dropped (each with the row it was made for, which its warning names), the rows of the routes stored again,
// the pins arms took from arms of other muxes, and the arms known as the rows stored for their indexes.
struct KvDesignEditRecords
{
    KvDesignNetlist::DroppedLockedRoutes droppedLockedRoutes;
    std::map<KvDesignNetlist::DroppedRouteKey, QString> restoredRouteRows;
    KvDesignNetlist::TakenPins takenPins;
    // By the personality's location and the index.
    std::map<std::pair<QString, int>, KvDesignNetlist::RowArm> rowArms;
};

} // namespace orvia::config_toolkit::config_hw
