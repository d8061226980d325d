#pragma once

#include "toolkit/design/IKvDesignManager.h"
#include "toolkit/personalities/IKvGlobalDesignContext.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
}

namespace orvia::config_toolkit::projmgmt {
class KvDesignFile;
}

namespace orvia::config_toolkit::fitter {
class KvPreplacedFitter;
}

namespace orvia::config_toolkit::validation {
class KvDesignValidator;
}

namespace orvia::config_toolkit::config_hw {

class KvDesignDeviceContext;
class KvLockedResourcesManager;

namespace eval {
class KvExprContextPersonalityGloballyExposedMembers;
}

// The model of one open design: the loaded design file, one device context per device, the router with the
// design's code generator, the validator, the exposed members of every personality and the reserved resources of
// the design's folder. The backend service calls it through IKvDesignManager; the devices' evaluations see across
// devices through IKvGlobalDesignContext. Every rebuild (reload, setDevices) replaces all of them from what the
// design file holds.
class KvDesignManager : public QObject, public IKvDesignManager, public IKvGlobalDesignContext
{
    Q_OBJECT

public:
    // Takes the design file over and builds everything; throws std::runtime_error "Device '%1' is not supported"
    // for a device the library lacks.
    KvDesignManager(std::unique_ptr<projmgmt::KvDesignFile> &&designFile, KvBackendEnvironment *environment);
    // Never saves.
    ~KvDesignManager() override;

    // IKvDesignManager
    IKvLockedResourcesManager *getLockedResourcesManager() override;
    KvError save() override;
    KvError saveAs(const QFileInfo &file) override;
    bool isModified() override;
    bool isChangedOnDisk() override;
    QStringList getDeviceIds() override;
    QString getDeviceDisplayName(const QString &deviceId) override;
    const devicedb::KvDcDevice *getDevice(const QString &deviceId) override;
    void setDevices(const std::vector<const devicedb::KvDcDevice *> &devices) override;
    void setExpectedDevices(const std::optional<QStringList> &mpns) override;
    KvError verifyExpectedDevices() override;
    std::shared_ptr<schematic::KvSchematicData> generateSchematic(const QString &deviceId, int diagramType) override;
    QStringList queryNames(const QString &deviceId, bool flag, qint8 number, const QString &text) override;
    KvDesignRouteResult getRoutes(const QString &deviceId) override;
    KvError updateRoutes(const QString &deviceId, const KvDesignRouteUpdate &update) override;
    std::vector<KvPinTake> pinTakes(const QString &deviceId) override;
    std::shared_ptr<const KvDesignEditRecords> editRecords(const QString &deviceId) override;
    void restoreEditRecords(const QString &deviceId,
                            const std::shared_ptr<const KvDesignEditRecords> &records) override;
    const QList<KvLocationTreeItem> &getCategoryLocations(const QString &deviceId,
                                                          devicedb::KvHwBlockProfile category) override;
    const std::map<QString, QStringList> &getAliasMap(const QString &deviceId) override;
    const QStringList &getAliases(const QString &deviceId, const QString &location) override;
    void setAliases(const QString &deviceId, const QString &location, const QStringList &aliases) override;
    QStringList getPersonalityLocations(const QString &deviceId) override;
    std::vector<const personalities::KvPersonalityTemplateInfo *>
    getPersonalityTemplates(const QString &deviceId, const QString &location) override;
    KvResultOrError<std::shared_ptr<personalities::KvPersonality>>
    getPersonality(const QString &deviceId, const QString &location, bool refresh) override;
    KvError setPersonality(const QString &deviceId, const QString &location, const QString &lockReason,
                           const QString &templateId,
                           const std::vector<std::pair<QString, QString>> &parameterValues) override;
    KvError setParameter(const QString &deviceId, const QString &location, const QString &paramName,
                         const QString &value) override;
    std::map<QString, projmgmt::KvConfiguratorParamEntry> getConfiguratorParams(const QString &configurator) override;
    KvError setConfiguratorCustomData(const QString &configurator, const QString &text1, const QString &text2,
                                      const QString &text3) override;
    std::map<QString, QString> getConfiguratorCustomData(const QString &configurator) override;
    KvError setConfiguratorParam(const QString &configurator, const QString &name, const QString &value) override;
    std::vector<std::shared_ptr<validation::KvConstraintBase>> getConstraints(const QString &deviceId,
                                                                              const QString &location) override;
    std::vector<personalities::KvDesignNotice> getAllNotices() override;
    QString getCodePreview(const QString &deviceId, const QString &location) override;
    QList<devicedb::KvHwBlockProfile> getHwResourceCategories(const QString &deviceId) override;
    KvError generateCode(bool waitForTools) override;
    KvError importPersonalities(const std::vector<KvImportDeviceData> &devices) override;
    void setCodeGenOverride(const std::optional<QDir> &folder) override;
    QString getDeviceLibraryHintPath() override;
    KvResultOrError<bool> setDeviceLibraryHintPath(const QString &path) override;

    // IKvGlobalDesignContext
    std::vector<KvPersonalityRecord> findPersonalities(const QString &pattern) override;
    KvResultOrError<KvPersonalityRecord> getPersonalityByName(const QString &name) override;
    std::vector<std::shared_ptr<validation::KvConstraintBase>> constraintsAt(const QString &deviceId,
                                                                             const QString &location) override;
    void replaceParameterReferences(const QString &oldName, const QString &newName) override;
    eval::KvExprContextPersonalityGloballyExposedMembers *getGloballyExposedMembersContext() override;

    // The context of the device; throws std::out_of_range "invalid unordered_map<K, T> key" for an id the design
    // does not hold.
    KvDesignDeviceContext &deviceContext(const QString &deviceId);
    // The device contexts in the design's device order.
    std::vector<KvDesignDeviceContext *> deviceContextList();
    // Whether the device's chip has the location; false for a text that names no location.
    bool hasLocation(const QString &deviceId, const QString &location);
    projmgmt::KvDesignFile &designFile() { return *m_designFile; }
    KvBackendEnvironment &environment() { return *m_environment; }
    QMutex &mutex() { return m_mutex; }
    validation::KvDesignValidator &validator() { return *m_validator; }
    fitter::KvPreplacedFitter &preplacedFitter() { return *m_fitter; }

public slots:
    // Every device's evaluations become stale when one device's do, once an evaluation read across devices (an
    // exposed member of the design, or a personality searched in the design) since the last time all became
    // stale; before that, no device's results depend on another's and the device alone is stale. The guard stops
    // the echo of each device's own signal.
    void markAllEvalsDirty();

private:
    void reload();
    QDir outputFolder() const;
    std::unique_ptr<validation::KvDesignValidator> makeValidator(const std::vector<KvDesignDeviceContext *> &contexts);

    bool m_evalsDirtyGuard = false;
    bool m_readAcrossDevices = false;
    KvBackendEnvironment *m_environment;
    QMutex m_mutex { QMutex::Recursive };
    std::unique_ptr<projmgmt::KvDesignFile> m_designFile;
    std::optional<QDir> m_codeGenOverride;
    std::unordered_map<std::string, std::unique_ptr<KvDesignDeviceContext>> m_deviceContexts;
    std::unique_ptr<fitter::KvPreplacedFitter> m_fitter;
    // The warnings of the configuration tools of the last generation; reported with the design's notices until
    // the next generation, never written into the generated notices header.
    std::vector<personalities::KvDesignNotice> m_toolNotices;
    std::unique_ptr<validation::KvDesignValidator> m_validator;
    std::unique_ptr<eval::KvExprContextPersonalityGloballyExposedMembers> m_exposedMembersContext;
    std::unique_ptr<IKvLockedResourcesManager> m_lockedResources;
};

} // namespace orvia::config_toolkit::config_hw
