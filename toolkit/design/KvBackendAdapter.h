#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/design/IKvBackendServer.h"

#include <QDir>
#include <QString>

#include <memory>

namespace orvia::config::ipc {
class ConfiguratorBackendIfFactory;
}

namespace orvia::config_toolkit {

class KvVersionInfo;
struct KvBackendEnvironment;

namespace config_hw {
class KvDesignManagerFactory;
class KvDeviceChipPrefetch;
namespace codegen {
class KvFirmwareExpressionWarmUp;
}
} // namespace config_hw

namespace content {
class IKvLocalPathUtils;
class KvPersonalityTemplateManager;
struct KvDeviceRegistry;
} // namespace content

namespace ipc {
class KvConfiguratorBackendFactory;
namespace impl {
class KvConfiguratorBackendImpl;
}
} // namespace ipc

namespace migration {
class KvMigrationManager;
}

namespace projmgmt {
class KvDeviceSupportLibraryFinderChainBase;
}

namespace xml_utils {
class KvXmlSchemaRegistry;
}

// The services of one open design's device support library, the two factories over them and the one backend
// handler, built in this order and torn down in reverse: the handler first, while everything it uses still exists.
class KvBackendAdapter : public IKvBackendServer
{
public:
    // toolProgramsAllowed says whether the user chose or confirmed the library; until then no program of it runs.
    // For a design path given, the chips of the library's devices that the design file names are built on a second
    // thread as soon as the devices are known; the design's open waits for them.
    KvBackendAdapter(std::unique_ptr<content::IKvLocalPathUtils> pathUtils, const QString &libraryPath,
                     const QDir &devicesFolder, bool readOnly, bool toolProgramsAllowed,
                     const QString &designToPrepare = QString());
    ~KvBackendAdapter() override;

    ::orvia::config::ipc::ConfiguratorBackendIf *backend() override;
    QString libraryPath() const override { return m_libraryPath; }
    int librarySource() const override;
    bool toolProgramsAllowed() const override;
    void allowToolPrograms() override;
    // The expressions of every template's firmware description are parsed ahead.
    void prepareCodeGeneration() override;
    std::vector<KvPinTake> pinTakes(const QString &deviceId) override;
    std::shared_ptr<const config_hw::KvDesignEditRecords> editRecords(const QString &deviceId) override;
    void restoreEditRecords(const QString &deviceId,
                            const std::shared_ptr<const config_hw::KvDesignEditRecords> &records) override;

private:
    void prepareDesign(const QString &designPath);

    QString m_libraryPath;
    std::unique_ptr<content::IKvLocalPathUtils> m_pathUtils;
    std::unique_ptr<migration::KvMigrationManager> m_migrationManager;
    std::unique_ptr<content::KvPersonalityTemplateManager> m_templateManager;
    std::unique_ptr<content::KvDeviceRegistry> m_supportedKits;
    std::unique_ptr<KvVersionInfo> m_versionInfo;
    std::unique_ptr<xml_utils::KvXmlSchemaRegistry> m_schemaRegistry;
    std::unique_ptr<KvBackendEnvironment> m_environment;
    std::unique_ptr<config_hw::KvDesignManagerFactory> m_designManagerFactory;
    std::unique_ptr<ipc::KvConfiguratorBackendFactory> m_backendFactory;
    ipc::impl::KvConfiguratorBackendImpl *m_handler = nullptr;
    std::unique_ptr<config_hw::KvDeviceChipPrefetch> m_chipPrefetch;
    std::unique_ptr<config_hw::codegen::KvFirmwareExpressionWarmUp> m_firmwareWarmUp;
};

// Locates the library through the finder chain, checks it and builds the adapter over it. The finder's word on
// whether the user confirmed the library decides whether its tool programs may run.
KvResultOrError<std::unique_ptr<IKvBackendServer>>
createBackendAdapter(projmgmt::KvDeviceSupportLibraryFinderChainBase &finderChain, const QString &toolsDirectory,
                     bool readOnly, const QString &designToPrepare = QString());

} // namespace orvia::config_toolkit
