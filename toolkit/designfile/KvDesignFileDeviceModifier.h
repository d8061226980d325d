#pragma once

#include "base/KvNotice.h"
#include "toolkit/design/KvPinTake.h"
#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvPersonalityState.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QMimeData;

namespace orvia::config::ipc {
class ConfiguratorBackendIf;
}

namespace orvia::config_toolkit::config_hw {
struct KvDesignEditRecords;
}

namespace orvia::config_toolkit {

class KvDesignFileManager;

// The lock reasons of one location by kind (see KvDesignFileDeviceModifier::LockReasonKind).
using KvLockReasons = std::map<int, QStringList>;

// The editor of one device of the open design. Every change to the device's personalities, parameters, aliases
// and routes goes through it: it calls the backend service for its own device, wraps each user-visible change in
// an undo command on the manager's undo stack and reports what changed through its signals. Queries catch the
// service's failures, show them and return an empty result, so no failure leaves a call.
class KvDesignFileDeviceModifier : public QObject, private boost::noncopyable
{
    Q_OBJECT

public:
    // Run at the start of a command's undo and redo; may be empty.
    using UndoRedoCallback = std::function<void()>;

    enum LockReasonKind
    {
        // Texts that forbid enabling a personality at the location.
        CannotEnable = 1,
        // Texts that make the location's personality read-only.
        ReadOnlyContents = 2,
    };

    KvDesignFileDeviceModifier(KvDesignFileManager *manager, ::orvia::config::ipc::KvDcDevice device);
    ~KvDesignFileDeviceModifier() override;

    const ::orvia::config::ipc::KvDcDevice &device() const { return m_device; }
    QString deviceId() const { return QString::fromStdString(m_device.id); }
    // Whether an undo can follow the device's steps (see KvFileManager::undoCanFollow).
    bool undoCanFollow() const;
    // How many writes of personalities, values and aliases the design has refused so far: a step that writes
    // several tells by it whether one of its writes was refused.
    int refusedWrites() const { return m_refusedWrites; }
    // Forgets which locations offer templates; the manager calls it after a personality migration.
    void clearTemplateCache() { m_templateCache.clear(); }

    // The texts of one kind, duplicates removed, joined with a blank line.
    static QString lockReasonText(const KvLockReasons &reasons, int kind);

    // Personalities and parameters.
    ::orvia::config::ipc::KvPersonalityResult personality(const QString &location);
    std::vector<::orvia::config::ipc::KvParam> parameters(const QString &location);
    QString personalityTemplateId(const QString &location);
    bool hasPersonality(const QString &location);
    std::vector<::orvia::config::ipc::KvPersonalityTemplate> personalityTemplates(const QString &location);
    // Whether the location offers at least one template; remembered per location.
    bool isConfigurable(const QString &location);
    // One choice per template display name, the highest version of each.
    std::vector<::orvia::config::ipc::KvParamChoice> personalityChoices(const QString &location);
    // Every template, by display name and then by descending version.
    std::vector<::orvia::config::ipc::KvParamChoice> allPersonalityChoices(const QString &location);
    // The location's personality as drag data; the caller owns it.
    QMimeData *mimeData(const QString &location);

    // Edits with undo: each pushes at most one command, which runs at once.
    void enablePersonality(UndoRedoCallback onUndoRedo, const QString &location, const QString &displayName,
                           const QString &templateId);
    void disablePersonality(UndoRedoCallback onUndoRedo, const QString &location, const QString &displayName);
    void changePersonality(UndoRedoCallback onUndoRedo, const QString &location, const QString &displayName,
                           const QString &templateId);
    void setParameter(UndoRedoCallback onUndoRedo, const QString &location, const QString &locationDisplayName,
                      const QString &paramId, const QString &paramDisplayName, const QString &value);
    void resetParameters(UndoRedoCallback onUndoRedo, const QString &location, const QString &displayName);

    // Direct changes for the undo commands and the manager: they return the change and emit nothing.
    KvDesignChangeSet applyPersonalityState(const std::string &location, const std::string &displayName,
                                            const KvPersonalityState &state);
    // A value the service refused, as its error would be shown: the text and the service's reason.
    struct Refusal
    {
        QString text;
        QString reason;
    };
    // With refusal given, a refused value is not shown but handed to the caller there, which says it itself.
    KvDesignChangeSet applyParameter(const std::string &location, const std::string &locationDisplayName,
                                     const std::string &paramId, const std::string &paramDisplayName,
                                     const std::string &value, Refusal *refusal = nullptr);
    KvDesignChangeSet applyFixup(const ::orvia::config::ipc::KvFixup &fixup);
    void emitChanges(const KvDesignChangeSet &changes);

    // Locations, routes, notices and the other queries.
    std::vector<::orvia::config::ipc::KvLocationInfo> locations();
    // Breadth-first search of the location tree; a default record when not found.
    ::orvia::config::ipc::KvLocationInfo findLocation(const std::string &id);
    KvLockReasons locationLockReasons(const ::orvia::config::ipc::KvLocationInfo &info);
    KvLockReasons lockReasons(const QString &location);
    // Appends the locations, level by level, that offer a template whose id contains the text in any letter case;
    // with checkLocks, leaves out the locked ones and reports when only locked ones were found.
    void findLocations(const QString &text, std::vector<::orvia::config::ipc::KvLocationInfo> &out, bool checkLocks);
    std::set<std::string> usedLocations();
    std::vector<::orvia::config::ipc::KvHwResourceCategory> hwResourceCategories();
    QStringList aliases(const QString &location);
    ::orvia::config::ipc::KvRouteResult routes();
    // The locked routes that reach the location (a terminal at it or inside it), as updates that lock them again:
    // removing the location's personality drops them with its connections.
    std::vector<::orvia::config::ipc::KvRouteUpdate> lockedRoutesAt(const QString &location);
    // The same out of routes already read.
    static std::vector<::orvia::config::ipc::KvRouteUpdate>
    lockedRoutesIn(const ::orvia::config::ipc::KvRouteResult &routes, const QString &location);
    // Locks the routes of the location again; a lock that does not come back is shown, the others are still made.
    void relockRoutes(const QString &location, const std::vector<::orvia::config::ipc::KvRouteUpdate> &lockedRoutes);
    // The takes of pins the device holds (a pin one arm took from an arm of another mux of its personality).
    std::vector<KvPinTake> pinTakes();
    // What the device's netlist learnt from its edits (the locks they dropped, the takes), and the same put back,
    // as an undo gives it back; none without a design.
    std::shared_ptr<const config_hw::KvDesignEditRecords> editRecords();
    void restoreEditRecords(const std::shared_ptr<const config_hw::KvDesignEditRecords> &records);
    // Design-wide notices, then this device's own.
    std::vector<KvNotice> deviceNotices();
    // The notices of every location that offers a template matching the text.
    std::vector<KvNotice> locationNotices(const QString &text);
    bool canDropPersonality(const QMimeData *data, const QString &location);
    QString codePreview(const QString &location);
    QString defaultIdentifier(const QString &location);
    QString schematicJson(int diagramType);
    QString schematicStylesJson(int diagramType);
    QHash<QString, QString> schematicNames(int diagramType);
    std::vector<std::string> queryNames(bool flag, int8_t number, const std::string &text);

    // Route and alias edits and drops, with undo. updateRoute says whether the route change succeeded.
    bool updateRoute(UndoRedoCallback onUndoRedo, const ::orvia::config::ipc::KvRouteUpdate &update, bool showErrors);
    void setAliases(UndoRedoCallback onUndoRedo, const QString &location, const QString &displayName,
                    const QStringList &aliases);
    void dropPersonality(UndoRedoCallback onUndoRedo, const QString &title, const QString &location,
                         const QString &displayName, const QMimeData *data);

    // Direct route and alias changes for the undo commands.
    ::orvia::config::ipc::KvErr applyRouteUpdate(const ::orvia::config::ipc::KvRouteUpdate &update);
    KvDesignChangeSet applyAliases(const std::string &location, const std::string &displayName,
                                   const QStringList &aliases);

signals:
    // Some location of the device changed its personality, its enabled state or its aliases.
    void locationChanged();
    void paramValueChanged(std::set<QString> paramIds);

private:
    ::orvia::config::ipc::ConfiguratorBackendIf *backend() const;
    bool isDesignOpen() const;
    void showError(const QString &text, const QString &informativeText = QString());
    // Runs a read of the service; a failure is shown and gives false. Without a service nothing runs.
    bool query(const std::function<void(::orvia::config::ipc::ConfiguratorBackendIf &)> &call);
    // Runs a change of the service; a failure thrown by it becomes an unsuccessful outcome with its text.
    ::orvia::config::ipc::KvErr change(
        const std::function<void(::orvia::config::ipc::ConfiguratorBackendIf &, ::orvia::config::ipc::KvErr &)> &call);
    // The location's personality as data; withLockReason adds its lock reason, as the capture for undo needs.
    QMimeData *personalityData(const QString &location, bool withLockReason);
    // What the location holds now, lock reason and locked routes included, as the old state of an edit.
    KvPersonalityState currentState(const QString &location);
    void pushLocationUpdate(const QString &title, UndoRedoCallback onUndoRedo, const QString &location,
                            const QString &displayName, const KvPersonalityState &newState,
                            const KvPersonalityState &oldState);
    // Adds to the change the locations that gained or lost a personality between the two readings.
    static void addBracketLocations(KvDesignChangeSet &changes, const std::set<std::string> &before,
                                    const std::set<std::string> &after);

    KvDesignFileManager *m_manager;
    ::orvia::config::ipc::KvDcDevice m_device;
    std::unordered_map<std::string, bool> m_templateCache;
    int m_refusedWrites = 0;
};

} // namespace orvia::config_toolkit
