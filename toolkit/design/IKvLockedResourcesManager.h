#pragma once

#include "toolkit/design/KvLockOwner.h"
#include "toolkit/design/KvLockedResourcesDevice.h"
#include "toolkit/design/KvReservedRoutingEntry.h"
#include "toolkit/devicedb/IKvLockedLocations.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/personalities/KvDesignNotice.h"

#include <QString>

#include <boost/noncopyable.hpp>
#include <set>
#include <vector>

namespace orvia::config_toolkit::config_hw {

// The hardware blocks and routing resources that the board support package keeps for itself, as the design's
// reservation list names them. Device ids are matched without regard to letter case.
class IKvLockedResourcesManager : private boost::noncopyable, public devicedb::IKvLockedLocations
{
public:
    using RoutingEntries = std::set<KvReservedRoutingEntry>;

    virtual ~IKvLockedResourcesManager() = default;

    // Why the device's location may not be configured; empty when it is free.
    virtual QString getLockReason(const QString &deviceId, const fitter::fitlib::KvFitChipLocation &location) const = 0;
    // isLocked: whether getLockReason is not empty.
    // Appends the list's reading errors, the reserved blocks that a personality uses anyway and the note on
    // reserved routing resources, for the devices in the given order.
    virtual void addNotices(std::vector<personalities::KvDesignNotice> &notices,
                            const std::vector<KvLockedResourcesDevice> &devices) const = 0;
    // Who holds the device's routing resource and why; both texts empty when it is free.
    virtual KvLockOwner getRoutingLockReason(const QString &deviceId, const KvReservedRoutingEntry &entry) const = 0;
    // The device's reserved routing resources; one shared empty set for a device without any.
    virtual const RoutingEntries &getReservedRoutingResources(const QString &deviceId) const = 0;
};

} // namespace orvia::config_toolkit::config_hw
