#pragma once

#include "base/KvError.h"
#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"
#include "toolkit/personalities/KvMigrationDescription.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <boost/noncopyable.hpp>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
namespace config_hw {
class IKvDesignManager;
}
namespace content {
class IKvLocalPathUtils;
}
namespace expressions {
class IKvExprContext;
}
namespace personalities {
class KvPersonality;
}
} // namespace orvia::config_toolkit

namespace orvia::config_toolkit::migration {

// The outcome of migrating one personality; the numbers are those of the backend's update status.
struct KvPersonalityUpdateStatus
{
    enum : int { PREVIEW = 0, NOT_SUPPORTED = 1, NO_CHANGE_REQUIRED = 2, FAILED = 3, PARTIAL = 4, COMPLETE = 5 };
};

// What happened to one personality, for the user.
struct KvPersonalityUpdateRecord
{
    QString owner;
    QString deviceId;
    QString location;
    QString message;
    int status = KvPersonalityUpdateStatus::FAILED;
    // The library folder, with its version, that holds the old template.
    QString library;
};

struct KvMigrationAtResult
{
    bool handled = false;
    KvError error = KvError::success();
};

class KvMigrationException : public std::runtime_error
{
public:
    KvMigrationException(const QString &message, int status);
    int status() const { return m_status; }

private:
    int m_status;
};

// Moves personalities to newer templates as the libraries' migration descriptions say.
class IKvMigrationManager : private boost::noncopyable
{
public:
    virtual ~IKvMigrationManager() = default;
    virtual void setContentContext(KvBackendEnvironment *environment) = 0;
    // Template key -> newest destination of the same template name; loads the descriptions on first use.
    virtual personalities::KvTemplateUpgradeMap loadMigrations(content::IKvLocalPathUtils &paths) = 0;
    // One record per personality of the design; with no target nothing is changed (a report).
    virtual std::vector<KvPersonalityUpdateRecord> migratePersonalities(config_hw::IKvDesignManager &design,
                                                                        config_hw::IKvDesignManager *target)
        = 0;
    // Migrates the personality at the location to the template of that key when a description offers it; not
    // handled when none does or nothing needs to change, so that the caller sets the personality as usual.
    virtual KvMigrationAtResult migratePersonalityAt(config_hw::IKvDesignManager &design, const QString &deviceId,
                                                     const QString &location, const QString &templateKey)
        = 0;
};

class KvMigrationManager : public IKvMigrationManager
{
public:
    KvMigrationManager();
    ~KvMigrationManager() override;

    void setContentContext(KvBackendEnvironment *environment) override;
    personalities::KvTemplateUpgradeMap loadMigrations(content::IKvLocalPathUtils &paths) override;
    std::vector<KvPersonalityUpdateRecord> migratePersonalities(config_hw::IKvDesignManager &design,
                                                                config_hw::IKvDesignManager *target) override;
    KvMigrationAtResult migratePersonalityAt(config_hw::IKvDesignManager &design, const QString &deviceId,
                                             const QString &location, const QString &templateKey) override;

private:
    using Values = std::unordered_map<QString, QString>;

    void ensureLoaded(content::IKvLocalPathUtils &paths);
    // A record naming the personality, its device and its old template's library; status FAILED.
    KvPersonalityUpdateRecord recordFor(const QString &deviceId, const personalities::KvPersonality &personality) const;
    KvPersonalityUpdateRecord migratePersonality(const QString &deviceId,
                                                 const personalities::KvPersonality &personality, const Values &values,
                                                 config_hw::IKvDesignManager *target, const QStringList &availableKeys);
    const KvMigrationDestination &chooseMigrationTarget(const personalities::KvPersonality &personality,
                                                        const QStringList &availableKeys,
                                                        expressions::IKvExprContext &context) const;
    KvPersonalityUpdateRecord applyMigration(const QString &deviceId, const personalities::KvPersonality &personality,
                                             const Values &values, const Values &mapping,
                                             config_hw::IKvDesignManager &target, expressions::IKvExprContext &context,
                                             const KvMigrationDestination &destination);

    KvBackendEnvironment *m_environment = nullptr;
    std::vector<KvMigrationDescription> m_descriptions;
    bool m_loaded = false;
};

// Every migration description of the libraries' "personalities" folders; unreadable ones go to the debug log.
std::vector<KvMigrationDescription> loadAllMigrationDescriptions(content::IKvLocalPathUtils &paths);
// Parameter id -> current value of every parameter but signals and muxes; the first value of an id wins.
std::unordered_map<QString, QString> collectParameterValues(const personalities::KvPersonality &personality);

} // namespace orvia::config_toolkit::migration
