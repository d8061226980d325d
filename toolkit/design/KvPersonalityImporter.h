#pragma once

#include "base/KvError.h"
#include "toolkit/design/KvImportDeviceData.h"
#include "toolkit/design/KvLockedRouteSnapshot.h"
#include "toolkit/projmgmt/KvDesignFileDeviceEntry.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::personalities {
class KvPersonality;
}

namespace orvia::config_toolkit::projmgmt {
class KvDesignFileElementDevices;
}

namespace orvia::config_toolkit::config_hw {

class IKvDesignManager;

// Makes the open design take the devices of another design while keeping its personalities: each personality
// moves to the location that the other design gives one of its aliases, with its template, lock reason and
// values (a mux's by arm), and references to its old location follow it, the routes locked on its nets and arms
// included. Aliases of locations that hold no personality stay where they are, when the new device has the
// location. Works through the design's own operations; every problem is collected into one error text and the
// import goes on. When the new devices cannot be taken, the design gets back its devices, personalities, locked
// routes and aliases.
class KvPersonalityImporter
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::KvPersonalityImporter)

public:
    // Where a personality of a device goes and the lock reason it takes there.
    struct Move
    {
        QString from;
        QString to;
        QString lockReason;
    };
    using ParameterValues = std::vector<std::pair<QString, QString>>;
    using DisplayName = std::function<QString(const QString &location)>;
    // Whether a device of the design (after the device change) has a location; without one, every location is
    // taken to exist.
    using LocationCheck = std::function<bool(const QString &deviceId, const QString &location)>;

    KvPersonalityImporter(IKvDesignManager &design, projmgmt::KvDesignFileElementDevices &devices,
                          const projmgmt::KvLibraryDeviceRegistry &registry, LocationCheck hasLocation = {});

    KvError importPersonalities(const std::vector<KvImportDeviceData> &devices);
    // What a design tells another about one of its devices: the device and, per alias, its location and the lock
    // reason of the personality there.
    static KvImportDeviceData importData(IKvDesignManager &design, const QString &deviceId);

    // Makes every move that lands where an earlier one does stay at its own location, until no two land on one
    // location; one collision text per entry made to stay. Always ends: each round stops one move.
    static QString resolveCollisions(std::vector<Move> &moves, const DisplayName &displayName);
    // A Signal or Mux value with every part that begins with a moved location starting at its target instead;
    // the rest of the part is kept. The longest matching location wins.
    static QString moveReferences(const QString &value, const std::vector<Move> &moves);

private:
    struct Placement
    {
        QString lockReason;
        QString templateId;
        ParameterValues values;
        // Placed before the others: a pin that one of its arms switches shows the mux's own terminals as its
        // connections, and setting those on the pin first would wire them as a plain net.
        bool holdsMux = false;
    };
    // What one stored device had before the import, to give it back.
    struct DeviceSnapshot
    {
        QString id;
        std::map<QString, Placement> personalities;
        std::map<QString, QStringList> aliases;
        KvLockedRouteSnapshot lockedRoutes;
    };
    // What a device of the new device list is to get: personalities with their aliases by target location, the
    // aliases of locations without a personality, and the locked routes, moved.
    struct PendingDevice
    {
        std::map<QString, Placement> personalities;
        std::map<QString, QStringList> aliases;
        std::map<QString, QStringList> keptAliases;
        std::vector<KvLockedRouteSnapshot> lockedRoutes;
    };
    using Pending = std::map<QString, PendingDevice>;

    void takeOutPersonalities(const QString &deviceId, const QString &targetId,
                              const QHash<QString, std::pair<QString, QString>> &aliasTable, Pending &pending,
                              DeviceSnapshot &snapshot);
    std::vector<Move> plannedMoves(const QString &deviceId,
                                   const QHash<QString, std::pair<QString, QString>> &aliasTable,
                                   std::map<QString, std::shared_ptr<personalities::KvPersonality>> &personalities);
    void placePending(const Pending &pending);
    // Places the personalities of a device, those that hold a mux first; each one's aliases follow it when given.
    void place(const QString &deviceId, const std::map<QString, Placement> &placements,
               const std::map<QString, QStringList> *aliases);
    void reconnectSignals(const QString &deviceId, const QString &location, const ParameterValues &values);
    void restore(const std::vector<const devicedb::KvDcDevice *> &devices, const std::vector<DeviceSnapshot> &snapshots);
    void restoreLockedRoutes(const QString &deviceId, const KvLockedRouteSnapshot &routes);
    void appendError(const QString &text);

    IKvDesignManager &m_design;
    projmgmt::KvDesignFileElementDevices &m_devices;
    const projmgmt::KvLibraryDeviceRegistry &m_registry;
    LocationCheck m_hasLocation;
    QString m_errors;
};

} // namespace orvia::config_toolkit::config_hw
