/*
 * Changes the device library hint in a design file on disk by opening the design, setting the hint
 * and saving it, without the application's own environment. Each step runs only if the one before
 * succeeded, and the first error is returned.
 */
#include "base/KvVersionInfo.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/personalities/KvDeviceRegistry.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"
#include "toolkit/projmgmt/KvConfirmedLibrary.h"
#include "toolkit/projmgmt/KvDesignFile.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySource.h"

#include <QDir>

namespace orvia::config_toolkit::projmgmt {

KvError writeLibraryHint(const QFileInfo &designFile, const QString &libraryPath)
{
    // A throw-away environment: with an empty template catalogue every personality becomes a placeholder that
    // keeps the stored values, so the design is written back as it was read.
    content::KvExplicitLocationPathUtils paths(QDir(QString()), QDir(QString()), DesignFileHint);
    content::KvPersonalityTemplateManager templates { personalities::KvTemplateUpgradeMap() };
    KvVersionInfo versionInfo;
    content::KvDeviceRegistry devices;
    xml_utils::KvXmlSchemaRegistry schemas(KvVersion(1, -1, -1, -1));
    KvBackendEnvironment environment;
    // The environment only points at the locals above, so they must outlive the design opened with
    // it. Declaring the design after them ensures this, as locals are destroyed in reverse order.
    environment.pathUtils = &paths;
    environment.templateManager = &templates;
    environment.versionInfo = &versionInfo;
    environment.supportedKits = &devices;
    environment.schemaRegistry = &schemas;

    auto design = openDesignFile(designFile, environment);
    if (design.isFailure())
        return design.error();
    const auto hint = design.value()->setDeviceLibraryHintPath(libraryPath);
    if (hint.isFailure())
        return hint.error();
    const KvError saved = design.value()->save();
    // The library is remembered only once the hint is saved, so a failed save leaves no record for
    // it.
    if (saved.isSuccess())
        KvConfirmedLibrary::remember(libraryPath);
    return saved;
}

} // namespace orvia::config_toolkit::projmgmt
