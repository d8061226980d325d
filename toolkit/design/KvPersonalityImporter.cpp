/*
 * Swaps the design's devices for imported ones and places its personalities again by shared
 * aliases. For each stored device the import plans the moves, settles collisions, records both an
 * unmoved snapshot and a moved placement, and only then removes the personalities. After
 * setDevices succeeds, the placements, locked routes and remaining aliases are put on the new
 * devices; if it throws a standard exception other than bad_alloc, the snapshots are put back on
 * the old ones. Failures along the way gather in m_errors, which each import clears first and
 * returns as one text.
 */
#include "toolkit/design/KvPersonalityImporter.h"

#include "toolkit/design/IKvDesignManager.h"
#include "toolkit/design/KvDesignNotices.h"
#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>

namespace orvia::config_toolkit::config_hw {

using parameters::KvParamKind;
using personalities::KvPersonality;

namespace {

using AliasTable = QHash<QString, std::pair<QString, QString>>;

// Tells which values may hold location references. Only these are rewritten by a move, so a text
// in another parameter that happens to begin like a location is left alone.
bool carriesLocations(const parameters::KvParam &param)
{
    return param.kind() == KvParamKind::Signal || param.kind() == KvParamKind::Mux;
}

} // namespace

KvPersonalityImporter::KvPersonalityImporter(IKvDesignManager &design, projmgmt::KvDesignFileElementDevices &devices,
                                             const projmgmt::KvLibraryDeviceRegistry &registry,
                                             LocationCheck hasLocation)
    : m_design(design)
    , m_devices(devices)
    , m_registry(registry)
    , m_hasLocation(std::move(hasLocation))
{
}

// Turns the location-to-aliases map around so that an alias leads to its location. An alias listed
// at two locations keeps the one visited last.
KvImportDeviceData KvPersonalityImporter::importData(IKvDesignManager &design, const QString &deviceId)
{
    KvImportDeviceData data;
    data.device = design.getDevice(deviceId);
    for (const auto &[location, aliases] : design.getAliasMap(deviceId)) {
        if (aliases.isEmpty())
            continue;
        const auto personality = design.getPersonality(deviceId, location, true);
        // A location whose personality cannot be fetched still enters the table, with an empty
        // lock reason, so its aliases can serve as move targets.
        const QString lockReason
            = personality.isSuccess() && personality.value() ? personality.value()->lockReason() : QString();
        for (const QString &alias : aliases)
            data.aliases[alias] = { location, lockReason };
    }
    return data;
}

// Runs in a fixed order: resolve ids, take the personalities out, change the devices, place again.
// An error in the result does not mean that the import was undone: apart from a null device and a
// failed device change, the new devices stay and the text lists what went wrong.
KvError KvPersonalityImporter::importPersonalities(const std::vector<KvImportDeviceData> &devices)
{
    m_errors.clear();
    std::vector<const devicedb::KvDcDevice *> libraryDevices;
    for (const KvImportDeviceData &device : devices) {
        // The devices are checked before the design is touched, so returning here leaves it as it
        // was.
        if (!device.device)
            return KvError(-1, tr("The imported design names a device that the device support library does not hold."));
        libraryDevices.push_back(device.device);
    }
    std::map<QString, const AliasTable *> aliasTables;
    const auto importedIds = projmgmt::KvDesignFileElementDevices::makeDeviceIds(libraryDevices);
    for (std::size_t i = 0; i < importedIds.size(); ++i)
        aliasTables[QString::fromStdString(importedIds[i].id)] = &devices[i].aliases;
    const auto targetIds = m_devices.mapDeviceIds(libraryDevices, m_registry, true);

    static const AliasTable noAliases;
    std::vector<const devicedb::KvDcDevice *> storedDevices;
    std::vector<DeviceSnapshot> snapshots;
    Pending pending;
    for (const QString &deviceId : m_design.getDeviceIds()) {
        storedDevices.push_back(m_design.getDevice(deviceId));
        const auto target = targetIds.find(deviceId.toStdString());
        const QString targetId = target == targetIds.end() ? QString() : QString::fromStdString(target->second);
        const auto table = aliasTables.find(targetId);
        // The entry is added first and filled through a reference that lasts only for this call,
        // so later growth of the vector cannot leave it dangling.
        snapshots.push_back({ deviceId, {}, {}, {} });
        takeOutPersonalities(deviceId, targetId, table == aliasTables.end() ? noAliases : *table->second, pending,
                             snapshots.back());
    }

    try {
        m_design.setDevices(libraryDevices);
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &error) {
        appendError(tr("Unable to take the devices of the imported design: %1").arg(QString::fromUtf8(error.what())));
        restore(storedDevices, snapshots);
        return KvError(-1, m_errors.trimmed());
    }
    placePending(pending);
    // Read after placing, so that the notices describe the new state; only those of severity 0
    // join the error text.
    for (const personalities::KvDesignNotice &notice : m_design.getAllNotices()) {
        if (notice.severity == 0)
            appendError(KvDesignNotices::noticeText(notice));
    }
    const QString errors = m_errors.trimmed();
    return errors.isEmpty() ? KvError::success() : KvError(-1, errors);
}

// Plans one move per readable personality and hands the personalities back by old location. The
// first of its aliases found in the table decides: with aliases a and b and a table that knows
// only b, at L2, a personality at L1 gets the move L1 to L2 and the lock reason of L2. With no
// alias found it keeps its location and reason.
std::vector<KvPersonalityImporter::Move>
KvPersonalityImporter::plannedMoves(const QString &deviceId, const AliasTable &aliasTable,
                                    std::map<QString, std::shared_ptr<KvPersonality>> &personalities)
{
    std::vector<Move> moves;
    for (const QString &location : m_design.getPersonalityLocations(deviceId)) {
        const auto personality = m_design.getPersonality(deviceId, location, true);
        if (personality.isFailure() || !personality.value())
            continue;
        Move move { location, location, personality.value()->lockReason() };
        for (const QString &alias : m_design.getAliases(deviceId, location)) {
            const auto entry = aliasTable.find(alias);
            if (entry != aliasTable.end()) {
                move.to = entry->first;
                move.lockReason = entry->second;
                break;
            }
        }
        moves.push_back(move);
        personalities[location] = personality.value();
    }
    return moves;
}

namespace {

// The values of the editable parameters, a mux's as one value per arm under the arm's id (the mux has none of its
// own), with the references to moved locations following them.
KvPersonalityImporter::ParameterValues
editableValues(const KvPersonality &personality, const std::vector<KvPersonalityImporter::Move> *moves)
{
    // Called without moves for the snapshot and with them for the placement, so the same values
    // come out, rewritten only in the second case.
    KvPersonalityImporter::ParameterValues values;
    const auto add = [&](const QString &id, const QString &value, bool locations) {
        values.emplace_back(id, moves && locations ? KvPersonalityImporter::moveReferences(value, *moves) : value);
    };
    for (const parameters::KvParam *param : personality.params()) {
        if (!param->editable())
            continue;
        if (param->kind() != KvParamKind::Mux) {
            add(param->id(), param->value(), carriesLocations(*param));
            continue;
        }
        for (const auto &arm : static_cast<const parameters::KvParamMux *>(param)->arms())
            add(arm->armId(), arm->value(), true);
    }
    return values;
}

QString templateIdOf(const KvPersonality &personality)
{
    return personality.templateData() ? personality.templateData()->id() : QString();
}

bool holdsMux(const KvPersonality &personality)
{
    const auto params = personality.params();
    return std::any_of(params.begin(), params.end(),
                       [](const parameters::KvParam *param) { return param->kind() == KvParamKind::Mux; });
}

} // namespace

void KvPersonalityImporter::takeOutPersonalities(const QString &deviceId, const QString &targetId,
                                                 const AliasTable &aliasTable, Pending &pending,
                                                 DeviceSnapshot &snapshot)
{
    std::map<QString, std::shared_ptr<KvPersonality>> personalities;
    std::vector<Move> moves = plannedMoves(deviceId, aliasTable, personalities);

    personalities::IKvPersonalityDesignContext *chipNames = nullptr;
    for (const auto &entry : personalities)
        chipNames = chipNames ? chipNames : entry.second->designContext();
    // Collisions are settled before a value is read: a move made to stay changes its target, and
    // both the target keys and the references rewritten below have to agree with the final one. It
    // also leaves the targets distinct, so no placement overwrites another of this device.
    m_errors += resolveCollisions(moves, [chipNames](const QString &location) {
        return chipNames ? chipNames->locationDisplayName(location) : location;
    });

    PendingDevice &target = pending[targetId];
    for (const Move &move : moves) {
        const KvPersonality &personality = *personalities.at(move.from);
        const QString templateId = templateIdOf(personality);
        const bool mux = holdsMux(personality);
        snapshot.personalities[move.from]
            = { personality.lockReason(), templateId, editableValues(personality, nullptr), mux };
        target.personalities[move.to] = { move.lockReason, templateId, editableValues(personality, &moves), mux };
        target.aliases[move.to] = m_design.getAliases(deviceId, move.from);
    }
    // Aliases and locked routes are read while the personalities are still there, since the
    // removal below releases the connections that carry the routes, and the alias map is cleared
    // at the end.
    snapshot.aliases = m_design.getAliasMap(deviceId);
    // The aliases of locations without a personality (pins named on the board) are no part of any move: they
    // stay where they are.
    for (const auto &[location, aliases] : snapshot.aliases) {
        if (!aliases.isEmpty() && !personalities.count(location))
            target.keptAliases[location] = aliases;
    }
    auto *device = m_devices.device(deviceId);
    if (device && device->netlist()) {
        snapshot.lockedRoutes
            = KvLockedRouteSnapshot(*device->netlist(), [](const QString &location) { return location; });
        target.lockedRoutes.emplace_back(*device->netlist(),
                                         [&moves](const QString &location) { return moveReferences(location, moves); });
    }
    for (const Move &move : moves) {
        // An empty template id with no values takes the personality out; a failure is noted and
        // the others are still removed.
        const KvError removed = m_design.setPersonality(deviceId, move.from, QString(), QString(), {});
        if (removed.isFailure())
            appendError(removed.message());
    }
    // The whole map goes, including the aliases of locations without a personality; those wait in
    // keptAliases.
    if (device)
        device->blockConfig()->setAliasMap({});
}

// Routes come after the personalities, since placing makes the nets and arms they are laid on. A
// new device with nothing pending is skipped.
void KvPersonalityImporter::placePending(const Pending &pending)
{
    for (const QString &deviceId : m_design.getDeviceIds()) {
        const auto device = pending.find(deviceId);
        if (device == pending.end())
            continue;
        const PendingDevice &target = device->second;
        place(deviceId, target.personalities, &target.aliases);
        for (const KvLockedRouteSnapshot &routes : target.lockedRoutes)
            restoreLockedRoutes(deviceId, routes);
        for (const auto &[location, aliases] : target.keptAliases) {
            // A personality placed at the location has its own aliases set already, so the kept
            // ones are skipped there.
            if (!target.personalities.count(location) && (!m_hasLocation || m_hasLocation(deviceId, location)))
                m_design.setAliases(deviceId, location, aliases);
        }
    }
}

void KvPersonalityImporter::restore(const std::vector<const devicedb::KvDcDevice *> &devices,
                                    const std::vector<DeviceSnapshot> &snapshots)
{
    try {
        m_design.setDevices(devices);
        for (const DeviceSnapshot &snapshot : snapshots) {
            // No aliases are passed, as the whole saved map is set below in one step, pins without
            // a personality included.
            place(snapshot.id, snapshot.personalities, nullptr);
            restoreLockedRoutes(snapshot.id, snapshot.lockedRoutes);
            if (auto *device = m_devices.device(snapshot.id))
                device->blockConfig()->setAliasMap(snapshot.aliases);
        }
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &error) {
        appendError(tr("Unable to restore the design's devices: %1").arg(QString::fromUtf8(error.what())));
    }
}

void KvPersonalityImporter::place(const QString &deviceId, const std::map<QString, Placement> &placements,
                                  const std::map<QString, QStringList> *aliases)
{
    // Two passes over the same map: the first takes the personalities with a mux, the second the
    // rest; within a pass they go in location order.
    for (const bool muxes : { true, false }) {
        for (const auto &[location, placement] : placements) {
            if (placement.holdsMux != muxes)
                continue;
            const KvError placed = m_design.setPersonality(deviceId, location, placement.lockReason,
                                                           placement.templateId, placement.values);
            if (placed.isFailure())
                appendError(placed.message());
            // The lookup with at() needs an entry for each placement; takeOutPersonalities fills
            // both maps with the same keys. The aliases are set even when the placing failed.
            if (aliases)
                m_design.setAliases(deviceId, location, aliases->at(location));
        }
    }
    for (const auto &[location, placement] : placements)
        reconnectSignals(deviceId, location, placement.values);
}

// Placing applies a Signal value only as far as the device offers its connections as choices, so a net that the
// design held although no choice names it (a port joined to a pin by the board) would be lost without a word. Once
// every personality is back, such a signal is given its whole value, less the locations the device does not have.
void KvPersonalityImporter::reconnectSignals(const QString &deviceId, const QString &location,
                                             const ParameterValues &values)
{
    const auto placed = m_design.getPersonality(deviceId, location, false);
    if (placed.isFailure() || !placed.value())
        return;
    for (const auto &[id, value] : values) {
        const parameters::KvParam *param = placed.value()->param(id);
        if (!param || param->kind() != KvParamKind::Signal || !param->editable())
            continue;
        QStringList wanted;
        // With "A;B;C" and a device that has no B, the signal is to get "A;C".
        for (const QString &part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!m_hasLocation || m_hasLocation(deviceId, part))
                wanted.append(part);
        }
        const QStringList current = param->value().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Compared as sets, so a different order or a repeated part is no reason to write: "A;C"
        // equals "C;A".
        if (QSet<QString>(wanted.begin(), wanted.end()) == QSet<QString>(current.begin(), current.end()))
            continue;
        const KvError set = m_design.setParameter(deviceId, location, id, wanted.join(QLatin1Char(';')));
        if (set.isFailure())
            appendError(set.message());
    }
}

void KvPersonalityImporter::restoreLockedRoutes(const QString &deviceId, const KvLockedRouteSnapshot &routes)
{
    auto *device = m_devices.device(deviceId);
    if (device && device->netlist())
        routes.restore(*device->netlist());
}

void KvPersonalityImporter::appendError(const QString &text)
{
    m_errors += text + QLatin1Char('\n');
}

// Takes each entry to have its own from location. Example: A to B, B to C, and C at home. The
// first round finds C taken twice; the later entry is already home, so B stays. That puts B on the
// target of A, and the second round makes A stay too, which gives two messages.
QString KvPersonalityImporter::resolveCollisions(std::vector<Move> &moves, const DisplayName &displayName)
{
    QString errors;
    for (;;) {
        std::map<QString, std::size_t> landed;
        std::optional<std::size_t> stopped;
        for (std::size_t i = 0; i < moves.size() && !stopped; ++i) {
            const auto [first, inserted] = landed.emplace(moves[i].to, i);
            if (inserted)
                continue;
            // Of two entries on one location, the later stays home; when it stays home already, the earlier one
            // is moving onto it and stays instead, so that every round stops one move.
            stopped = moves[i].to == moves[i].from ? first->second : i;
        }
        if (!stopped)
            return errors;
        Move &move = moves[*stopped];
        errors += tr("Cannot move resource from '%1' to '%2' due to a collision.\n")
                      .arg(displayName(move.from), displayName(move.to));
        move.to = move.from;
    }
}

// With the moves A1 to B2 and A10 to C3, "A10.x;A1.y;D" becomes "C3.x;B2.y;D": both from locations
// match the first part and the longer wins. Each part is rewritten once from its old text, so two
// locations that swap do not undo one another. Empty parts survive the split and join.
QString KvPersonalityImporter::moveReferences(const QString &value, const std::vector<Move> &moves)
{
    QStringList parts = value.split(QLatin1Char(';'));
    for (QString &part : parts) {
        const Move *longest = nullptr;
        for (const Move &move : moves) {
            if (!move.from.isEmpty() && part.startsWith(move.from)
                && (!longest || move.from.size() > longest->from.size()))
                longest = &move;
        }
        if (longest)
            part = longest->to + part.mid(longest->from.size());
    }
    return parts.join(QLatin1Char(';'));
}

} // namespace orvia::config_toolkit::config_hw
