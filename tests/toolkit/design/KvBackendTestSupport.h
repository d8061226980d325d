#pragma once

#include "tests/common/KvStubDesignManager.h"
#include "tests/common/KvTestSupport.h"
#include "toolkit/design/IKvDesignManagerFactory.h"
#include "toolkit/design/IKvLockedResourcesManager.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvConfiguratorBackendImpl.h"
#include "toolkit/design/KvLocationTreeItem.h"
#include "toolkit/personalities/KvDeviceRegistry.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"
#include "toolkit/projmgmt/KvDesignFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

namespace orvia::test {

inline QString backendExampleRoot()
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport");
}

inline QString backendExampleDesign(const QString &name)
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + name;
}

// The example parts need the evaluation kit; while this lives the library is read as if it were installed.
class KvBackendKitScope
{
public:
    KvBackendKitScope()
        : m_saved(qgetenv("KV_SUPPORTED_KITS"))
    {
        qputenv("KV_SUPPORTED_KITS", "TVK5-EVK");
    }
    ~KvBackendKitScope() { qputenv("KV_SUPPORTED_KITS", m_saved); }
    KvBackendKitScope(const KvBackendKitScope &) = delete;
    KvBackendKitScope &operator=(const KvBackendKitScope &) = delete;

private:
    QByteArray m_saved;
};

// A reservation list that withholds the named locations of every device.
class KvBackendFakeLockedResources : public config_toolkit::config_hw::IKvLockedResourcesManager
{
public:
    QString getLockReason(const QString &, const config_toolkit::fitter::fitlib::KvFitChipLocation &location) const override
    {
        return reasons.value(location.text);
    }
    bool isLocked(const QString &deviceId, const config_toolkit::fitter::fitlib::KvFitChipLocation &location) const override
    {
        return !getLockReason(deviceId, location).isEmpty();
    }
    void addNotices(std::vector<config_toolkit::personalities::KvDesignNotice> &,
                    const std::vector<config_toolkit::config_hw::KvLockedResourcesDevice> &) const override
    {
    }
    config_toolkit::config_hw::KvLockOwner
    getRoutingLockReason(const QString &, const config_toolkit::config_hw::KvReservedRoutingEntry &) const override
    {
        return {};
    }
    const RoutingEntries &getReservedRoutingResources(const QString &) const override
    {
        static const RoutingEntries none;
        return none;
    }

    QHash<QString, QString> reasons;
};

// A design model over the read design file that answers from the file alone: its save and save as write the
// file, and it points the generated-code folder at "GeneratedSource" beside the design like the real model.
class KvBackendFakeDesign : public KvStubDesignManager
{
public:
    KvBackendFakeDesign(std::unique_ptr<config_toolkit::projmgmt::KvDesignFile> file,
                        config_toolkit::KvBackendEnvironment &environment)
        : m_file(std::move(file))
        , m_environment(environment)
    {
        pointOutputDir();
    }

    KvError save() override { return m_file->isModified() ? m_file->save() : KvError::success(); }
    KvError saveAs(const QFileInfo &file) override
    {
        const KvError saved = m_file->saveAs(file);
        pointOutputDir();
        return saved;
    }
    bool isModified() override { return m_file->isModified(); }
    QStringList getDeviceIds() override { return { QStringLiteral("TVK52A-32QFN[0]") }; }

    // Every call that names a device the design lacks throws, as the real model does.
    KvError setParameter(const QString &deviceId, const QString &, const QString &, const QString &) override
    {
        checkedDevice(deviceId);
        if (!parameterFailure.empty())
            throw std::runtime_error(parameterFailure);
        return KvError::success();
    }
    orvia::config_toolkit::KvResultOrError<std::shared_ptr<orvia::config_toolkit::personalities::KvPersonality>>
    getPersonality(const QString &deviceId, const QString &, bool) override
    {
        checkedDevice(deviceId);
        return std::shared_ptr<orvia::config_toolkit::personalities::KvPersonality>();
    }
    QStringList getPersonalityLocations(const QString &deviceId) override
    {
        checkedDevice(deviceId);
        return { QStringLiteral("zedo[0].zedo[0]"), QStringLiteral("ioss[0].port[1].pin[0]") };
    }
    std::vector<orvia::config_toolkit::personalities::KvDesignNotice> getAllNotices() override { return notices; }
    void setDevices(const std::vector<const orvia::config_toolkit::devicedb::KvDcDevice *> &) override
    {
        throw std::runtime_error("Device 'TVK52A-32QFN' is not supported");
    }

    QList<orvia::config_toolkit::devicedb::KvHwBlockProfile> getHwResourceCategories(const QString &deviceId) override
    {
        checkedDevice(deviceId);
        return categories;
    }
    // The trees of a category are those stored under its description.
    const QList<orvia::config_toolkit::config_hw::KvLocationTreeItem> &
    getCategoryLocations(const QString &deviceId, orvia::config_toolkit::devicedb::KvHwBlockProfile category) override
    {
        checkedDevice(deviceId);
        return trees[category.description];
    }
    orvia::config_toolkit::config_hw::IKvLockedResourcesManager *getLockedResourcesManager() override
    {
        return &lockedResources;
    }

    const config_toolkit::projmgmt::KvDesignFile &file() const { return *m_file; }
    std::vector<orvia::config_toolkit::personalities::KvDesignNotice> notices;
    QList<orvia::config_toolkit::devicedb::KvHwBlockProfile> categories;
    QHash<QString, QList<orvia::config_toolkit::config_hw::KvLocationTreeItem>> trees;
    KvBackendFakeLockedResources lockedResources;
    // When set, setParameter on a device the design holds throws this text.
    std::string parameterFailure;

private:
    KvError checkedDevice(const QString &deviceId)
    {
        if (!getDeviceIds().contains(deviceId))
            throw std::out_of_range("invalid unordered_map<K, T> key");
        return KvError::success();
    }
    void pointOutputDir()
    {
        m_environment.outputDir
            = QDir(m_file->fileInfo().dir().absoluteFilePath(QStringLiteral("GeneratedSource")));
    }

    std::unique_ptr<config_toolkit::projmgmt::KvDesignFile> m_file;
    config_toolkit::KvBackendEnvironment &m_environment;
};

// Builds fake design models; a set failure text makes the build throw it instead, and memory that ran out too.
class KvBackendFakeFactory : public config_toolkit::config_hw::IKvDesignManagerFactory
{
public:
    explicit KvBackendFakeFactory(config_toolkit::KvBackendEnvironment &environment)
        : m_environment(environment)
    {
    }

    std::unique_ptr<config_toolkit::config_hw::IKvDesignManager>
    createDesignManager(std::unique_ptr<config_toolkit::projmgmt::KvDesignFile> designFile) override
    {
        if (outOfMemory)
            throw std::bad_alloc();
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        auto design = std::make_unique<KvBackendFakeDesign>(std::move(designFile), m_environment);
        last = design.get();
        return design;
    }

    QString failure;
    bool outOfMemory = false; // the build throws std::bad_alloc
    KvBackendFakeDesign *last = nullptr;

private:
    config_toolkit::KvBackendEnvironment &m_environment;
};

// The services of the example library, a fake design-model factory and a folder for the designs of one test.
struct KvBackendTestBed
{
    explicit KvBackendTestBed(const QString &libraryRoot = backendExampleRoot())
        : paths(QDir(libraryRoot))
    {
        config_toolkit::content::findSupportedKits(
            registry, QDir(QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices")),
            nullptr);
        // The example parts need the evaluation kit; the tests run as if it were installed.
        for (const auto &[name, device] : registry.devices)
            registry.supportedDevices[name] = device.get();
        environment.pathUtils = &paths;
        environment.templateManager = &templates;
        environment.supportedKits = &registry;
    }

    std::unique_ptr<config_toolkit::ipc::impl::KvConfiguratorBackendImpl> handler(int32_t readOnly = 0)
    {
        return std::make_unique<config_toolkit::ipc::impl::KvConfiguratorBackendImpl>(&environment, &factory,
                                                                                       nullptr, readOnly);
    }

    // A copy of an example design in the test's folder.
    QString copyDesign(const QString &example, const QString &name)
    {
        const QString target = folder.filePath(name);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(backendExampleDesign(example), target);
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    QTemporaryDir folder;
    config_toolkit::content::KvExplicitLocationPathUtils paths;
    config_toolkit::content::KvPersonalityTemplateManager templates { config_toolkit::personalities::KvTemplateUpgradeMap() };
    config_toolkit::content::KvDeviceRegistry registry;
    config_toolkit::KvBackendEnvironment environment;
    KvBackendFakeFactory factory { environment };
};

} // namespace orvia::test
