#pragma once

#include "toolkit/design/KvPinTake.h"
#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvPersonalityState.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace orvia::config_toolkit {

namespace config_hw {
struct KvDesignEditRecords;
}

class KvDesignFileDeviceModifier;

// What one step of an undo command changed on its device, so that undo gives all of it back and redo makes it again.
// A step may change more than its own location: a pin written onto a mux arm leaves the arm that held it, a block
// disabled empties the arms of other blocks that led to its pins, and their locked routes go with them. At its first
// run the record reads the device before and after the step: each location's personality, owning core, lock reason,
// editable parameter values and locked routes, the takes of pins the device holds, and what its netlist learnt from
// the edits. It keeps the locations that differ, the takes and those records, and brings the device back to either
// side: personalities first, then the values that differ (those emptied first, as they free the pins the others
// take) where the side's takes lie, then the takes, then the values of the other locations that still differ, then
// the locks, and last the netlist's records. A value that is not editable follows its sources and is never written. Where no undo can follow (a headless run), the record reads nothing and gives nothing back:
// the step runs alone.
class KvDesignStepRecord
{
public:
    // The device as the record reads it: each location with a personality by its id, the takes of pins, and what
    // the device's netlist learnt from the edits that made it (the locks they dropped, with the rows their warnings
    // name), which the design's file does not hold.
    struct DeviceState
    {
        std::map<std::string, KvPersonalityState> locations;
        std::set<KvPinTake> takes;
        std::shared_ptr<const config_hw::KvDesignEditRecords> editRecords = {};
    };

    // A command's own step runs at every redo and undo, as it always did; the record then mends what it left
    // different from the state after the step or before it. At the first redo the record reads the device around
    // the step, and gives the step's change set with the locations and parameters that changed besides.
    KvDesignChangeSet redoWith(KvDesignFileDeviceModifier &modifier, const std::function<KvDesignChangeSet()> &step);
    KvDesignChangeSet undoWith(KvDesignFileDeviceModifier &modifier,
                               const std::function<KvDesignChangeSet()> &step) const;
    // Gives the device back the state the first redo read before the step, where the design refused a write of the
    // step: a refused step changes nothing, whatever its writes did besides their values.
    KvDesignChangeSet rollBack(KvDesignFileDeviceModifier &modifier) const { return restore(modifier, m_before); }
    // Whether the design refused a write of the step at its first redo; false where nothing was recorded.
    bool refusedItsStep() const { return m_refusedItsStep; }

    static DeviceState read(KvDesignFileDeviceModifier &modifier);

private:
    KvDesignChangeSet run(KvDesignFileDeviceModifier &modifier, const std::function<KvDesignChangeSet()> &step);
    KvDesignChangeSet restore(KvDesignFileDeviceModifier &modifier, const DeviceState &target) const;
    static void restoreDevice(KvDesignFileDeviceModifier &modifier, const DeviceState &target,
                              KvDesignChangeSet &changes);
    bool changedNothing() const { return m_before.locations.empty() && m_before.takes == m_after.takes; }
    static void restorePersonalities(KvDesignFileDeviceModifier &modifier, const DeviceState &target,
                                     KvDesignChangeSet &changes);
    static void restoreParameters(KvDesignFileDeviceModifier &modifier, const DeviceState &target,
                                  const std::set<std::string> *only, KvDesignChangeSet &changes);
    static void restoreTakes(KvDesignFileDeviceModifier &modifier, const DeviceState &target,
                             KvDesignChangeSet &changes);
    static void restoreLocks(KvDesignFileDeviceModifier &modifier, const DeviceState &target);

    bool m_recorded = false;
    bool m_refusedItsStep = false;
    // Only the locations the step changed, on both sides; a location without a personality on one side holds the
    // empty state there.
    DeviceState m_before;
    DeviceState m_after;
};

} // namespace orvia::config_toolkit
