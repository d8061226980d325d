/*
 * Assembles the services over one device support library and answers for an open design through a
 * single backend handler. The creating function locates the library, derives its folders and hands
 * them to the constructor, which wires the services together through one environment of borrowed
 * pointers. Requests about pins and edit records then go straight to the handler, while permission
 * to run tool programs is a flag in that shared environment. Because the links are raw pointers,
 * the order of building and tearing down carries the design.
 */
#include "toolkit/design/KvBackendAdapter.h"

#include "base/KvVersionInfo.h"
#include "toolkit/codegen/KvFirmwareExpressionWarmUp.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvConfiguratorBackendFactory.h"
#include "toolkit/design/KvConfiguratorBackendImpl.h"
#include "toolkit/design/KvDesignManagerFactory.h"
#include "toolkit/design/KvDeviceChipPrefetch.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/personalities/KvDeviceRegistry.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvMigrationManager.h"
#include "toolkit/personalities/KvPersonalityTemplateLoad.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryFinderChainBase.h"
#include "toolkit/projmgmt/KvLibraryVersionChecks.h"

#include <QDebug>
#include <QFileInfo>

namespace orvia::config_toolkit {

namespace {

// The version the schema registry registers the personality schema for; an unreadable library still gets the
// schema of major version 1.
KvVersion personalitySchemaVersion(content::IKvLocalPathUtils &paths)
{
    const auto version = projmgmt::libraryVersionForPaths(paths);
    if (version.isSuccess())
        return version.value();
    qDebug().noquote() << QStringLiteral("Error reading personality schema version. ") + version.message();
    return KvVersion(1, -1, -1, -1);
}

} // namespace

// The initializers run in the order the class declares the members, not as listed here. The path
// object must come before the migration manager's load, which reads through it, and that load
// feeds the template manager. The parameter is empty once moved, so the body uses the member.
KvBackendAdapter::KvBackendAdapter(std::unique_ptr<content::IKvLocalPathUtils> pathUtils, const QString &libraryPath,
                                   const QDir &devicesFolder, bool readOnly, bool toolProgramsAllowed,
                                   const QString &designToPrepare)
    : m_libraryPath(libraryPath)
    , m_pathUtils(std::move(pathUtils))
    , m_migrationManager(std::make_unique<migration::KvMigrationManager>())
    , m_templateManager(
          std::make_unique<content::KvPersonalityTemplateManager>(m_migrationManager->loadMigrations(*m_pathUtils)))
    , m_supportedKits(std::make_unique<content::KvDeviceRegistry>())
{
    m_versionInfo = std::make_unique<KvVersionInfo>();
    m_schemaRegistry = std::make_unique<xml_utils::KvXmlSchemaRegistry>(personalitySchemaVersion(*m_pathUtils));
    // The environment owns none of these services. It is filled before the template load and the
    // factories receive it, and each pointer stays good only while the adapter keeps the matching
    // member.
    m_environment = std::make_unique<KvBackendEnvironment>();
    m_environment->pathUtils = m_pathUtils.get();
    m_environment->templateManager = m_templateManager.get();
    m_environment->versionInfo = m_versionInfo.get();
    m_environment->supportedKits = m_supportedKits.get();
    m_environment->schemaRegistry = m_schemaRegistry.get();
    m_environment->toolProgramsAllowed = toolProgramsAllowed;
    // The template files are read while the device folders are scanned; their templates and messages come after the
    // scan's, as when the files were read after it.
    content::KvPersonalityTemplateLoad templates(*m_pathUtils, *m_environment);
    // Fills the registry whose device list the prefetch takes, so the scan has to come before
    // prepareDesign.
    content::findSupportedKits(*m_supportedKits, devicesFolder, nullptr);
    if (!designToPrepare.isEmpty())
        prepareDesign(designToPrepare);
    qInfo().noquote() << (toolProgramsAllowed ? QStringLiteral("Tool programs of library %1 may run")
                                              : QStringLiteral("Tool programs of library %1 stay off until the user "
                                                               "confirms the library"))
                             .arg(libraryPath);
    m_designManagerFactory = std::make_unique<config_hw::KvDesignManagerFactory>(m_environment.get());
    m_backendFactory = std::make_unique<ipc::KvConfiguratorBackendFactory>(
        m_environment.get(), m_designManagerFactory.get(), m_migrationManager.get(), readOnly);
    m_migrationManager->setContentContext(m_environment.get());
    templates.finish(*m_templateManager);
    // Created last, when the kits are scanned, the templates handed over and any prefetch is
    // already entered in the environment.
    m_handler = m_backendFactory->createHandler();
}

KvBackendAdapter::~KvBackendAdapter()
{
    // The warm-up reads the templates, the prefetch the device records.
    m_firmwareWarmUp.reset();
    // The handler still exists at this point and shares the environment, so the borrowed pointer
    // is cleared before the prefetch it names is destroyed.
    if (m_environment)
        m_environment->chipPrefetch = nullptr;
    m_chipPrefetch.reset();
    // The handler is a raw pointer that no member destructor would free. The factory that created
    // it takes it back, so this must come before the factory's own reset.
    if (m_handler) {
        m_backendFactory->releaseHandler(m_handler);
        m_handler = nullptr;
    }
    // From here on users go before what they use: both factories hold the environment pointer, and
    // the environment points at the services reset after it.
    m_backendFactory.reset();
    m_designManagerFactory.reset();
    m_environment.reset();
    m_schemaRegistry.reset();
    m_versionInfo.reset();
    m_supportedKits.reset();
    m_templateManager.reset();
    m_migrationManager.reset();
    m_pathUtils.reset();
}

void KvBackendAdapter::prepareDesign(const QString &designPath)
{
    // The adapter owns the prefetch; the environment gets a plain pointer, which the destructor
    // clears again.
    m_chipPrefetch = std::make_unique<config_hw::KvDeviceChipPrefetch>(designPath, m_supportedKits->supportedDevices);
    m_environment->chipPrefetch = m_chipPrefetch.get();
}

void KvBackendAdapter::prepareCodeGeneration()
{
    // A repeated call does nothing, so the templates are handed to a warm-up once in the adapter's
    // life.
    if (!m_firmwareWarmUp)
        m_firmwareWarmUp
            = std::make_unique<config_hw::codegen::KvFirmwareExpressionWarmUp>(m_templateManager->allTemplates());
}

::orvia::config::ipc::ConfiguratorBackendIf *KvBackendAdapter::backend()
{
    return m_handler;
}

std::vector<KvPinTake> KvBackendAdapter::pinTakes(const QString &deviceId)
{
    // The handler keys devices by std::string, so the id is converted to UTF-8 on the way, here
    // and in the two edit record calls.
    return m_handler->pinTakes(deviceId.toStdString());
}

std::shared_ptr<const config_hw::KvDesignEditRecords> KvBackendAdapter::editRecords(const QString &deviceId)
{
    return m_handler->editRecords(deviceId.toStdString());
}

void KvBackendAdapter::restoreEditRecords(const QString &deviceId,
                                          const std::shared_ptr<const config_hw::KvDesignEditRecords> &records)
{
    m_handler->restoreEditRecords(deviceId.toStdString(), records);
}

int KvBackendAdapter::librarySource() const
{
    // For a library that is not an Sdk one, this is the source number createBackendAdapter passed
    // to the path object; for an Sdk one that object sets its own.
    return m_pathUtils->locationKind();
}

bool KvBackendAdapter::toolProgramsAllowed() const
{
    return m_environment->toolProgramsAllowed;
}

void KvBackendAdapter::allowToolPrograms()
{
    qInfo().noquote() << QStringLiteral("The user confirmed library %1: its tool programs may run").arg(m_libraryPath);
    // Set in the shared environment rather than in a copy, so holders of that pointer read the new
    // value without being rebuilt. Nothing in this class turns it off again.
    m_environment->toolProgramsAllowed = true;
}

// Each step that fails returns its error at once, before an adapter exists, so the caller gets
// either a complete server or the reason there is none.
KvResultOrError<std::unique_ptr<IKvBackendServer>>
createBackendAdapter(projmgmt::KvDeviceSupportLibraryFinderChainBase &finderChain, const QString &toolsDirectory,
                     bool readOnly, const QString &designToPrepare)
{
    const auto location = finderChain.locateDeviceSupportLibrary();
    if (location.isFailure())
        return location.error();
    // Refers into location, which therefore has to stay alive until the adapter has been built
    // from it.
    const projmgmt::KvDeviceSupportLibraryLocation &found = location.value();

    std::unique_ptr<content::IKvLocalPathUtils> paths;
    // An Sdk path is itself the library folder, and its version is not checked here. Otherwise the
    // path names an entry inside the folder: "/opt/lib/index.xml" gives "/opt/lib" as the base,
    // and the version must pass before going on.
    if (found.source == projmgmt::Sdk) {
        paths = std::make_unique<content::KvExplicitLocationPathUtils>(QDir(found.path));
    } else {
        paths = std::make_unique<content::KvExplicitLocationPathUtils>(QFileInfo(found.path).absoluteDir(),
                                                                       QDir(toolsDirectory), found.source);
        const KvError version = projmgmt::checkLibraryVersionForServer(*paths);
        if (version.isFailure())
            return version;
    }
    // Asked while paths is still held here, since the return statement moves it into the adapter.
    // A database folder "/opt/lib/db" leads to "/opt/lib/db/devices".
    const auto databaseDir = paths->deviceDatabaseDir();
    if (databaseDir.isFailure())
        return databaseDir.error();
    const QDir devicesFolder(databaseDir.value().absoluteFilePath(QStringLiteral("devices")));
    return std::unique_ptr<IKvBackendServer>(
        std::make_unique<KvBackendAdapter>(std::move(paths), found.path, devicesFolder, readOnly, found.confirmed,
                                           designToPrepare));
}

} // namespace orvia::config_toolkit
