#include "toolkit/designfile/KvDesignStepRecord.h"

#include "toolkit/designfile/KvDesignFileDeviceModifier.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace orvia::config_toolkit {

namespace rpc = ::orvia::config::ipc;

namespace {

const KvPersonalityState &stateAt(const KvDesignStepRecord::DeviceState &device, const std::string &location)
{
    static const KvPersonalityState empty;
    const auto found = device.locations.find(location);
    return found != device.locations.end() ? found->second : empty;
}

bool samePersonality(const KvPersonalityState &a, const KvPersonalityState &b)
{
    return a.templateId == b.templateId && a.owningCore == b.owningCore && a.lockReason == b.lockReason;
}

bool sameLock(const rpc::KvRouteUpdate &a, const rpc::KvRouteUpdate &b)
{
    return a.id == b.id && a.locked.switches == b.locked.switches && a.locked.wires == b.locked.wires;
}

// Whether the value is the arm that took a pin in one of the target's takes while another arm of the location holds
// that pin: written now, it would take the pin from that arm, where the take must take it from its own arm. The take
// writes it once that arm holds the pin; written where no arm holds the pin, it only puts the pin where it belongs.
bool waitsForItsTake(const KvDesignStepRecord::DeviceState &target, const std::string &location,
                     const std::string &id, const std::map<std::string, std::string> &held)
{
    return std::any_of(target.takes.begin(), target.takes.end(), [&](const KvPinTake &take) {
        if (take.location.toStdString() != location || take.holderArm.toStdString() != id)
            return false;
        const std::string pin = take.pin.toStdString();
        return std::any_of(held.begin(), held.end(),
                           [&](const auto &value) { return value.first != id && value.second == pin; });
    });
}

bool holdsLock(const std::vector<rpc::KvRouteUpdate> &locks, const rpc::KvRouteUpdate &lock)
{
    return std::any_of(locks.begin(), locks.end(),
                       [&](const rpc::KvRouteUpdate &held) { return sameLock(held, lock); });
}

// The personality the location holds as the record keeps it, but for its locks: its template, owning core, lock
// reason and editable values; none where it holds no personality.
std::optional<KvPersonalityState> heldPersonality(KvDesignFileDeviceModifier &modifier, const std::string &location)
{
    const rpc::KvPersonalityResult result = modifier.personality(QString::fromStdString(location));
    if (!result.error.success || !result.__isset.personality)
        return std::nullopt;
    KvPersonalityState held;
    held.templateId = result.personality.templateData.id;
    held.owningCore = result.personality.owningCore;
    held.lockReason = result.personality.lockReason;
    for (const rpc::KvParam &param : result.personality.parameters) {
        if (param.editable)
            held.params.emplace(param.id, param.value);
    }
    return held;
}

// The editable values of the location's parameters; none where it holds no personality.
std::map<std::string, std::string> editableValues(KvDesignFileDeviceModifier &modifier, const std::string &location)
{
    std::map<std::string, std::string> values;
    for (const rpc::KvParam &param : modifier.parameters(QString::fromStdString(location))) {
        if (param.editable)
            values.emplace(param.id, param.value);
    }
    return values;
}

struct ParameterWrite
{
    std::string location;
    std::string id;
    std::string value;
};

void writeParameter(KvDesignFileDeviceModifier &modifier, const ParameterWrite &write, KvDesignChangeSet &changes)
{
    changes.merge(modifier.applyParameter(write.location, write.location, write.id, write.id, write.value));
}

} // namespace

KvDesignStepRecord::DeviceState KvDesignStepRecord::read(KvDesignFileDeviceModifier &modifier)
{
    DeviceState state;
    const rpc::KvRouteResult routes = modifier.routes();
    for (const std::string &location : modifier.usedLocations()) {
        std::optional<KvPersonalityState> held = heldPersonality(modifier, location);
        if (!held)
            continue;
        held->lockedRoutes = KvDesignFileDeviceModifier::lockedRoutesIn(routes, QString::fromStdString(location));
        state.locations[location] = std::move(*held);
    }
    const std::vector<KvPinTake> takes = modifier.pinTakes();
    state.takes = { takes.begin(), takes.end() };
    state.editRecords = modifier.editRecords();
    return state;
}

KvDesignChangeSet KvDesignStepRecord::run(KvDesignFileDeviceModifier &modifier,
                                          const std::function<KvDesignChangeSet()> &step)
{
    const DeviceState before = read(modifier);
    const int refusedBefore = modifier.refusedWrites();
    KvDesignChangeSet changes = step();
    m_refusedItsStep = modifier.refusedWrites() != refusedBefore;
    const DeviceState after = read(modifier);
    m_before = { {}, before.takes, before.editRecords };
    m_after = { {}, after.takes, after.editRecords };
    std::set<std::string> locations;
    for (const DeviceState *side : { &before, &after }) {
        for (const auto &entry : side->locations)
            locations.insert(entry.first);
    }
    for (const std::string &location : locations) {
        const KvPersonalityState &was = stateAt(before, location);
        const KvPersonalityState &is = stateAt(after, location);
        if (was == is)
            continue;
        m_before.locations[location] = was;
        m_after.locations[location] = is;
        if (!samePersonality(was, is))
            changes.locations.insert(QString::fromStdString(location));
        for (const auto &[id, value] : is.params) {
            const auto old = was.params.find(id);
            if (old == was.params.end() || old->second != value)
                changes.paramIds.insert(QString::fromStdString(id));
        }
    }
    m_recorded = true;
    return changes;
}

KvDesignChangeSet KvDesignStepRecord::redoWith(KvDesignFileDeviceModifier &modifier,
                                               const std::function<KvDesignChangeSet()> &step)
{
    if (!m_recorded)
        return modifier.undoCanFollow() ? run(modifier, step) : step();
    KvDesignChangeSet changes = step();
    changes.merge(restore(modifier, m_after));
    return changes;
}

KvDesignChangeSet KvDesignStepRecord::undoWith(KvDesignFileDeviceModifier &modifier,
                                               const std::function<KvDesignChangeSet()> &step) const
{
    KvDesignChangeSet changes = step();
    changes.merge(restore(modifier, m_before));
    return changes;
}

KvDesignChangeSet KvDesignStepRecord::restore(KvDesignFileDeviceModifier &modifier, const DeviceState &target) const
{
    KvDesignChangeSet changes;
    changes.deviceId = modifier.device().id;
    // A step that changed nothing else the record reads has only the netlist's records to give back.
    if (!changedNothing())
        restoreDevice(modifier, target, changes);
    // What the writes taught the netlist goes too: the records of the side's edits (a lock dropped for one row, not
    // for the row whose pin came back and went again) word its notices.
    modifier.restoreEditRecords(target.editRecords);
    return changes;
}

void KvDesignStepRecord::restoreDevice(KvDesignFileDeviceModifier &modifier, const DeviceState &target,
                                       KvDesignChangeSet &changes)
{
    // The locations of the takes get their values and their takes first: the values of other blocks that follow an
    // arm (a port's pin, which names the terminal the arm leads it to) then follow it, and are written only where
    // they still differ.
    std::set<std::string> taking;
    for (const KvPinTake &take : target.takes)
        taking.insert(take.location.toStdString());
    restorePersonalities(modifier, target, changes);
    restoreParameters(modifier, target, &taking, changes);
    restoreTakes(modifier, target, changes);
    restoreParameters(modifier, target, nullptr, changes);
    restoreLocks(modifier, target);
}

// Personalities removed first, so that those put back find their resources free; each comes back with its values
// but without its locks, which wait for the arms of the other locations.
void KvDesignStepRecord::restorePersonalities(KvDesignFileDeviceModifier &modifier, const DeviceState &target,
                                              KvDesignChangeSet &changes)
{
    std::vector<std::pair<std::string, KvPersonalityState>> removed;
    std::vector<std::pair<std::string, KvPersonalityState>> placed;
    for (const auto &[location, wanted] : target.locations) {
        if (samePersonality(wanted, heldPersonality(modifier, location).value_or(KvPersonalityState())))
            continue;
        KvPersonalityState state = wanted;
        state.lockedRoutes.clear();
        (wanted.templateId.empty() ? removed : placed).emplace_back(location, std::move(state));
    }
    for (const auto *group : { &removed, &placed }) {
        for (const auto &[location, state] : *group)
            changes.merge(modifier.applyPersonalityState(location, location, state));
    }
}

// The values that differ, the emptied ones first: they free the pins that the others take. A value may make
// another one editable or not (a count of rows), so a second pass writes what the first one left different. With
// `only`, only those locations are written.
void KvDesignStepRecord::restoreParameters(KvDesignFileDeviceModifier &modifier, const DeviceState &target,
                                           const std::set<std::string> *only, KvDesignChangeSet &changes)
{
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<ParameterWrite> emptied;
        std::vector<ParameterWrite> set;
        for (const auto &[location, wanted] : target.locations) {
            if (wanted.templateId.empty() || (only && !only->count(location)))
                continue;
            const std::map<std::string, std::string> held = editableValues(modifier, location);
            for (const auto &[id, value] : wanted.params) {
                const auto now = held.find(id);
                if (now != held.end() && now->second != value && !waitsForItsTake(target, location, id, held))
                    (value.empty() ? emptied : set).push_back({ location, id, value });
            }
        }
        if (emptied.empty() && set.empty())
            return;
        for (const auto *group : { &emptied, &set }) {
            for (const ParameterWrite &write : *group)
                writeParameter(modifier, write, changes);
        }
    }
}

// A take is made as the design makes it: the pin onto the arm it was taken from, then onto the arm that took it.
// The values alone cannot tell a take from an arm left empty.
void KvDesignStepRecord::restoreTakes(KvDesignFileDeviceModifier &modifier, const DeviceState &target,
                                      KvDesignChangeSet &changes)
{
    const std::vector<KvPinTake> held = modifier.pinTakes();
    for (const KvPinTake &take : target.takes) {
        if (std::find(held.begin(), held.end(), take) != held.end())
            continue;
        const std::string location = take.location.toStdString();
        writeParameter(modifier, { location, take.takenArm.toStdString(), take.pin.toStdString() }, changes);
        writeParameter(modifier, { location, take.holderArm.toStdString(), take.pin.toStdString() }, changes);
    }
}

// Locks last, once every arm holds its pin again: a lock the design did not keep with the arm is made again, and
// one it holds beyond the target is released.
void KvDesignStepRecord::restoreLocks(KvDesignFileDeviceModifier &modifier, const DeviceState &target)
{
    // A route reaches two locations where it joins them: it is released only where no location wants it.
    std::vector<rpc::KvRouteUpdate> wantedAnywhere;
    for (const auto &entry : target.locations)
        wantedAnywhere.insert(wantedAnywhere.end(), entry.second.lockedRoutes.begin(), entry.second.lockedRoutes.end());
    std::set<std::string> settled;
    for (const auto &[location, wanted] : target.locations) {
        if (wanted.templateId.empty())
            continue;
        const QString at = QString::fromStdString(location);
        const std::vector<rpc::KvRouteUpdate> held = modifier.lockedRoutesAt(at);
        std::vector<rpc::KvRouteUpdate> changed;
        for (const rpc::KvRouteUpdate &lock : wanted.lockedRoutes) {
            if (!holdsLock(held, lock) && settled.insert(lock.id).second)
                changed.push_back(lock);
        }
        for (const rpc::KvRouteUpdate &lock : held) {
            if (holdsLock(wantedAnywhere, lock) || !settled.insert(lock.id).second)
                continue;
            rpc::KvRouteUpdate release;
            release.__set_id(lock.id);
            release.__set_locked(rpc::KvRouteResources());
            release.__set_lockedDynamicSwitches({});
            changed.push_back(std::move(release));
        }
        modifier.relockRoutes(at, changed);
    }
}

} // namespace orvia::config_toolkit
