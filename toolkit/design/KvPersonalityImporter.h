#pragma once

#include "shell/KvError.h"
#include "toolkit/design/KvImportDeviceData.h"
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
// values, and references to its old location follow it. Works through the design's own operations; every
// problem is collected into one error text and the import goes on. When the new devices cannot be taken, the
// design gets back its devices, personalities and aliases.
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

    KvPersonalityImporter(IKvDesignManager &design, projmgmt::KvDesignFileElementDevices &devices,
                          const projmgmt::KvLibraryDeviceRegistry &registry);

    KvError importPersonalities(const std::vector<KvImportDeviceData> &devices);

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
    };
    // What one stored device had before the import, to give it back.
    struct DeviceSnapshot
    {
        QString id;
        std::map<QString, Placement> personalities;
        std::map<QString, QStringList> aliases;
    };
    using Pending = std::map<QString, std::map<QString, std::pair<Placement, QStringList>>>;

    void takeOutPersonalities(const QString &deviceId, const QString &targetId,
                              const QHash<QString, std::pair<QString, QString>> &aliasTable, Pending &pending,
                              DeviceSnapshot &snapshot);
    std::vector<Move> plannedMoves(const QString &deviceId,
                                   const QHash<QString, std::pair<QString, QString>> &aliasTable,
                                   std::map<QString, std::shared_ptr<personalities::KvPersonality>> &personalities);
    void placePending(const Pending &pending);
    void restore(const std::vector<const devicedb::KvDcDevice *> &devices, const std::vector<DeviceSnapshot> &snapshots);
    void appendError(const QString &text);

    IKvDesignManager &m_design;
    projmgmt::KvDesignFileElementDevices &m_devices;
    const projmgmt::KvLibraryDeviceRegistry &m_registry;
    QString m_errors;
};

} // namespace orvia::config_toolkit::config_hw
