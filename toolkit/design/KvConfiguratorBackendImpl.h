#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/design/KvDesignFileLock.h"
#include "toolkit/design/KvPinTake.h"
#include "toolkit/ipc/ConfiguratorBackend.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvia::config_toolkit {

struct KvBackendEnvironment;

namespace config_hw {
class IKvDesignManager;
class IKvDesignManagerFactory;
struct KvDesignEditRecords;
} // namespace config_hw

namespace devicedb {
class KvDcDevice;
}

namespace migration {
class IKvMigrationManager;
}

namespace ipc::impl {

// The backend service in this process: it holds at most one open design with its lock file, turns the records of
// the interface into the toolkit's values, forwards to the design model and turns every answer and failure back
// into records. No exception of the design model leaves an operation: a change reports its text in the error
// record, a read leaves its output as it came.
class KvConfiguratorBackendImpl : public ::orvia::config::ipc::ConfiguratorBackendIf
{
    Q_DECLARE_TR_FUNCTIONS(KvConfiguratorBackendImpl)

public:
    using KvErr = ::orvia::config::ipc::KvErr;

    KvConfiguratorBackendImpl(KvBackendEnvironment *environment,
                              config_hw::IKvDesignManagerFactory *designManagerFactory,
                              migration::IKvMigrationManager *migrationManager, int32_t readOnly);
    // Drops the open design without saving, then releases its lock.
    ~KvConfiguratorBackendImpl() override;

    void shutdown() override;
    void ping() override;
    void getVersion(::orvia::config::ipc::KvVersion &_return) override;
    void openDesign(KvErr &_return, const std::string &path) override;
    void createDesign(KvErr &_return, const std::vector<std::string> &mpns, const std::string &path) override;
    void saveDesign(KvErr &_return, const std::string &path) override;
    void closeDesign(KvErr &_return) override;
    void setCodeGenOverride(KvErr &_return, const std::string &outputDir) override;
    bool isModified() override;
    void getDeviceLibraryHintPath(std::string &_return) override;
    bool setDeviceLibraryHintPath(const std::string &path) override;
    void getHwResourceCategories(std::vector<::orvia::config::ipc::KvHwResourceCategory> &_return,
                                 const std::string &deviceId) override;
    void getSupportedDevices(std::vector<std::string> &_return, const int32_t deviceType) override;
    void getDesignDevices(std::vector<::orvia::config::ipc::KvDcDevice> &_return) override;
    void setDesignDevices(KvErr &_return, const std::vector<std::string> &mpns) override;
    void setExpectedDevices(KvErr &_return, const std::vector<std::string> &mpns) override;
    void verifyExpectedDevices(KvErr &_return) override;
    void getSchematicJson(std::string &_return, const int32_t diagramType, const std::string &deviceId) override;
    void getSchematicStylesJson(std::string &_return, const int32_t diagramType, const std::string &deviceId) override;
    void getSchematicNames(std::map<std::string, std::string> &_return, const int32_t diagramType,
                           const std::string &deviceId) override;
    void queryNames(std::vector<std::string> &_return, const bool flag, const int8_t number, const std::string &text,
                    const std::string &deviceId) override;
    void getLocations(std::vector<::orvia::config::ipc::KvLocationInfo> &_return,
                      const std::string &deviceId) override;
    void getUsedLocations(std::set<std::string> &_return, const std::string &deviceId) override;
    void getPersonalityTemplates(std::vector<::orvia::config::ipc::KvPersonalityTemplate> &_return,
                                 const std::string &location, const std::string &deviceId) override;
    void getDefaultIdentifier(std::string &_return, const std::string &unused, const std::string &location) override;
    void setPersonality(::orvia::config::ipc::KvPersonalityResult &_return, const std::string &location,
                        const std::string &owningCore, const std::string &lockReason, const std::string &templateId,
                        const std::map<std::string, std::string> &parameterValues,
                        const std::string &deviceId) override;
    void disablePersonality(KvErr &_return, const std::string &location, const std::string &deviceId) override;
    void getPersonality(::orvia::config::ipc::KvPersonalityResult &_return, const std::string &location,
                        const std::string &deviceId) override;
    void getPersonalityInfo(::orvia::config::ipc::KvPersonalityResult &_return, const std::string &location,
                            const std::string &deviceId) override;
    void setParameter(KvErr &_return, const std::string &location, const std::string &paramId,
                      const std::string &value, const std::string &deviceId) override;
    void getConstraints(std::vector<::orvia::config::ipc::KvConstraint> &_return, const std::string &location,
                        const std::string &deviceId) override;
    void getConfiguratorParams(std::map<std::string, ::orvia::config::ipc::KvTypedValue> &_return,
                               const std::string &configurator) override;
    void setConfiguratorCustomData(KvErr &_return, const std::string &configurator, const std::string &text1,
                                   const std::string &text2, const std::string &text3) override;
    void getConfiguratorCustomData(std::map<std::string, std::string> &_return,
                                   const std::string &configurator) override;
    void setConfiguratorParam(KvErr &_return, const std::string &configurator, const std::string &name,
                              const std::string &value) override;
    void getAllNotices(std::vector<::orvia::config::ipc::KvNotice> &_return) override;
    void getCodePreview(std::string &_return, const std::string &location, const std::string &deviceId) override;
    void generateCode(KvErr &_return, const bool waitForTools) override;
    void getGeneratedFilePath(std::string &_return, const std::string &baseName,
                              const std::string &extension) override;
    void getRoutes(::orvia::config::ipc::KvRouteResult &_return, const std::string &deviceId) override;
    void updateRoutes(KvErr &_return, const ::orvia::config::ipc::KvRouteUpdate &update,
                      const std::string &deviceId) override;
    void importDesign(KvErr &_return, const std::string &path) override;
    void migratePersonalities(::orvia::config::ipc::KvPersonalityUpdateReport &_return,
                              const bool reportOnly) override;
    void setAliases(KvErr &_return, const std::string &location, const std::string &deviceId,
                    const std::vector<std::string> &aliases) override;
    void getAliases(std::vector<std::string> &_return, const std::string &location,
                    const std::string &deviceId) override;

    // Not an operation of the service: the takes of pins the open design's device holds (none without a design).
    std::vector<KvPinTake> pinTakes(const std::string &deviceId);
    // Nor are these: what the device's netlist learnt from its edits, and the same put back.
    std::shared_ptr<const config_hw::KvDesignEditRecords> editRecords(const std::string &deviceId);
    void restoreEditRecords(const std::string &deviceId,
                            const std::shared_ptr<const config_hw::KvDesignEditRecords> &records);

    // The lock file beside a design file: its canonical path (for a file not yet written, its canonical folder
    // and name) followed by ".lock", so that every name of one file meets the same lock.
    static QString lockFilePath(const std::string &path);
    // Waits about 500 ms for the lock; a lock held by a live process is never taken over.
    static KvResultOrError<std::unique_ptr<QLockFile>> acquireDesignLock(const QString &lockPath);
    static KvErr toKvErr(const KvError &error, ::orvia::config::ipc::KvErrType::type type);
    static const KvErr &noDesignOpenError();

private:
    void openDesignUnlocked(KvErr &result, const std::string &path);
    void waitForChipPrefetch();
    void createDesignUnlocked(KvErr &result, const std::vector<std::string> &mpns, const std::string &path);
    // Adds the library check's message to a failed open or create.
    void appendLibraryCheck(KvErr &result);
    void releaseDesign();
    // The library's device of that part number; null when the library has none.
    const devicedb::KvDcDevice *libraryDevice(const QString &mpn) const;

    KvBackendEnvironment *m_environment;
    config_hw::IKvDesignManagerFactory *m_designManagerFactory;
    migration::IKvMigrationManager *m_migrationManager;
    std::string m_designPath;
    // Beside the design and by the file's identity (hard links included); null when no lock is held.
    std::unique_ptr<KvDesignFileLock> m_lockFile;
    std::unique_ptr<config_hw::IKvDesignManager> m_designManager;
    std::recursive_mutex m_mutex;
    int32_t m_readOnly;
};

} // namespace ipc::impl
} // namespace orvia::config_toolkit
