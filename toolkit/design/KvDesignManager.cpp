/*
 * Turns a loaded design file into a working set of device contexts with one fitter and one
 * validator over them, and answers requests about the design from that set. A reload resolves the
 * part numbers, builds the new contexts aside and then swaps them in, so pointers and references
 * into the old set end there. Device requests look up a context by id; aliases, parameters and
 * configurator data go through short-lived helpers over the design file. Methods call one another
 * with the shared mutex held, so one thread takes it repeatedly. A flag for reads across devices
 * decides whether one device's change makes the others be evaluated again.
 */
#include "toolkit/design/KvDesignManager.h"

#include "base/KvXmlCharacters.h"
#include "toolkit/codegen/KvCodeGen.h"
#include "toolkit/codegen/KvCodeGenerator.h"
#include "toolkit/design/IKvFitterDevice.h"
#include "toolkit/design/IKvLockedResourcesManager.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvConfigToolRuns.h"
#include "toolkit/design/KvDesignCodePreview.h"
#include "toolkit/design/KvDesignDeviceContext.h"
#include "toolkit/design/KvDesignDeviceValidator.h"
#include "toolkit/design/KvDesignEditRecords.h"
#include "toolkit/design/KvDesignExposedMembersContext.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/design/KvDesignNotices.h"
#include "toolkit/design/KvDesignPersonalities.h"
#include "toolkit/design/KvDesignRouteResult.h"
#include "toolkit/design/KvDesignRouteUpdate.h"
#include "toolkit/design/KvDesignRoutes.h"
#include "toolkit/design/KvDesignSchematics.h"
#include "toolkit/design/KvDesignValidator.h"
#include "toolkit/design/KvDesignValidatorDevice.h"
#include "toolkit/design/KvImportDeviceData.h"
#include "toolkit/design/KvLocationTreeItem.h"
#include "toolkit/design/KvLockedResourcesDevice.h"
#include "toolkit/design/KvLockedResourcesManager.h"
#include "toolkit/design/KvPersonalityImporter.h"
#include "toolkit/design/KvPersonalityPlacer.h"
#include "toolkit/design/KvPreplacedFitter.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "toolkit/personalities/KvDeviceRegistry.h"
#include "toolkit/personalities/KvExprContextPersonalityGloballyExposedMembers.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"
#include "toolkit/projmgmt/KvDesignFile.h"
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"
#include "toolkit/projmgmt/KvDesignFileHintPath.h"
#include "toolkit/projmgmt/KvLibraryVersionChecks.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <stdexcept>
#include <utility>

namespace orvia::config_toolkit::config_hw {

using projmgmt::KvDesignFileDeviceEntry;

namespace {

// Folder beside the design file that receives the generated code unless an override is set; see
// outputFolder().
const QString generatedSourceFolder = QStringLiteral("GeneratedSource");

// The message of every notice, each on a line of its own indented by four blanks, after the heading.
QString noticeLines(const QString &heading, const std::vector<personalities::KvDesignNotice> &notices)
{
    // With no notices the heading comes back alone. The heading "Mismatches found:" with two
    // notices gives three lines, and the text has no line break at its end.
    QString text = heading;
    for (const personalities::KvDesignNotice &notice : notices)
        text += QStringLiteral("\n    ") + notice.message;
    return text;
}

// Why a part of the design is not among the supported devices. A part of the library whose kit is not enabled is
// told apart from a part the library does not have: the user needs the kit's name and where kits are enabled.
QString unsupportedDeviceMessage(const content::KvDeviceRegistry &registry, const QString &mpn)
{
    // The bare message is the answer for a part the registry does not know and for one it marks as
    // not available, since enabling a kit would not help with either.
    QString message = KvDesignManager::tr("Device '%1' is not supported").arg(mpn);
    const auto known = registry.devices.find(mpn);
    if (known == registry.devices.end() || !known->second->available)
        return message;
    // The kit is named only when enabling it would change something: an empty entry, "None" in any
    // case of letters, or a kit already enabled leaves the bare message.
    const QString kit = known->second->params.value(QStringLiteral("REQUIRED_KITS"));
    if (kit.isEmpty() || kit.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0
        || registry.kits.contains(kit, Qt::CaseInsensitive))
        return message;
    // The call to arg belongs to the translated sentence alone, so a part number containing a
    // percent marker is left as it is. It fills both places marked %1: for a kit named A, the text
    // names kit 'A' and tells the user to set the variable to A.
    return message
        + KvDesignManager::tr(". The part belongs to the kit '%1', which is not enabled: set the environment variable "
                              "KV_SUPPORTED_KITS to %1 (several kits separated by commas) and run again.")
              .arg(kit);
}

} // namespace

// Takes over the design file but not the environment, which has to outlive the manager and whose
// output folder every rebuild sets. An unsupported part makes the reload throw, and then no
// manager comes into being.
KvDesignManager::KvDesignManager(std::unique_ptr<projmgmt::KvDesignFile> &&designFile,
                                 KvBackendEnvironment *environment)
    : QObject(nullptr)
    , m_environment(environment)
    , m_designFile(std::move(designFile))
{
    reload();
}

// Each evaluator leaves the exposed-members context when it goes, so the device contexts go before it; the
// validator and the fitter, which point at the contexts, go before them.
KvDesignManager::~KvDesignManager()
{
    m_lockedResources.reset();
    m_validator.reset();
    m_fitter.reset();
    m_deviceContexts.clear();
    m_exposedMembersContext.reset();
    m_codeGenOverride.reset();
    // The device contexts were built with raw pointers to the netlists and block configurations of
    // this file's devices, so the file may go only after them.
    m_designFile.reset();
}

// Every part number is resolved before anything is replaced, and a rebuild that fails puts the previous
// reserved resources back: a failed reload leaves the previous build whole.
void KvDesignManager::reload()
{
    // The lookups run before any member is touched, so an unsupported part throws with the present
    // build still complete. The devices keep the order of the design file's list.
    const projmgmt::KvLibraryDeviceRegistry &registry = m_environment->supportedKits->supportedDevices;
    std::vector<const devicedb::KvDcDevice *> devices;
    for (const projmgmt::KvDesignFileElementDevice_v2 *device : m_designFile->devices()->deviceList()) {
        const auto found = registry.find(device->mpn());
        if (found == registry.end())
            throw std::runtime_error(
                unsupportedDeviceMessage(*m_environment->supportedKits, device->mpn()).toStdString());
        devices.push_back(found->second);
    }

    // The previous manager stays alive in this local until the method ends: the old contexts and
    // the old validator were given raw pointers to it and are destroyed inside setDevices().
    auto previous = std::move(m_lockedResources);
    // Has to be in the member before setDevices() runs, because getLockedResourcesManager() and
    // makeValidator() take their pointer from there. It is tied to the design file's folder, which
    // is why saving under another name needs a reload.
    m_lockedResources = std::make_unique<KvLockedResourcesManager>(m_designFile->fileInfo().absoluteDir());
    try {
        setDevices(devices);
    } catch (...) {
        m_lockedResources = std::move(previous);
        throw;
    }
}

// An override wins as it stands. Without one, a design at /work/a/board.design gives
// /work/a/GeneratedSource. The folder is only named here, not created.
QDir KvDesignManager::outputFolder() const
{
    if (m_codeGenOverride)
        return *m_codeGenOverride;
    const QFileInfo file = m_designFile->fileInfo();
    return QDir(file.dir().absoluteFilePath(generatedSourceFolder));
}

// The new device set is built aside and takes the place of the old one only once complete, so a device whose
// context cannot be built leaves the previous contexts, fitter and validator in place.
void KvDesignManager::setDevices(const std::vector<const devicedb::KvDcDevice *> &devices)
{
    // Runs in three stages: build the contexts aside, replace the old ones, then wire up the new
    // ones. The handler below puts back only what the first stage changed.
    QMutexLocker locker(&m_mutex);
    const QFileInfo designFileInfo = m_designFile->fileInfo();
    const QDir previousOutput = m_environment->outputDir;
    // Set before the contexts are built, since they receive the environment; the former folder is
    // kept so that a failed build can put it back.
    m_environment->outputDir = outputFolder();

    projmgmt::KvDesignFileElementDevices &devicesElement = *m_designFile->devices();
    const projmgmt::KvLibraryDeviceRegistry &registry = m_environment->supportedKits->supportedDevices;
    devicesElement.mapDeviceIds(devices, registry, false);
    // Read only after the mapping above, because the ids in these records become the keys of the
    // context map and are what callers later pass as device ids.
    const std::vector<KvDesignFileDeviceEntry> records = devicesElement.deviceIds(registry);

    // The callback notes that an evaluation read a member through the shared context, which may
    // belong to another device. Without that note, markAllEvalsDirty() would return early and
    // leave results made from old values.
    std::unique_ptr<eval::KvExprContextPersonalityGloballyExposedMembers> exposedMembers
        = std::make_unique<KvDesignExposedMembersContext>(this, [this] { m_readAcrossDevices = true; });
    // The new context must already be in the member while the device contexts are built, as they
    // receive this manager and getGloballyExposedMembersContext() hands out the member. After the
    // swap the local holds the previous one, ready to be put back.
    std::swap(exposedMembers, m_exposedMembersContext);
    std::unordered_map<std::string, std::unique_ptr<KvDesignDeviceContext>> contexts;
    // The map has no order of its own, so this list keeps the design's order for the fitter, the
    // code generation and the validator. The map owns the contexts; these are plain pointers.
    std::vector<KvDesignDeviceContext *> ordered;
    try {
        for (const KvDesignFileDeviceEntry &record : records) {
            auto context = std::make_unique<KvDesignDeviceContext>(
                record.libraryDevice, record.id, record.displayName, designFileInfo, record.device->netlist().get(),
                record.device->blockConfig().get(), m_environment, this, getLockedResourcesManager());
            ordered.push_back(context.get());
            contexts[record.id] = std::move(context);
        }
    } catch (...) {
        // The contexts built so far go first, while the new exposed-members context is still there
        // for their evaluators to leave. Only then does the swap bring the previous one back.
        contexts.clear();
        std::swap(exposedMembers, m_exposedMembersContext);
        m_environment->outputDir = previousOutput;
        throw;
    }

    // A rebuild is no reopening: the routes that edits dropped are still warned of until their arms are locked
    // again, and the rows that lost their pins to other arms are still on them.
    for (const auto &[id, context] : m_deviceContexts) {
        // Old and new contexts are matched by device id, so a device that is no longer in the
        // design takes its records with it. This has to happen before the old contexts are cleared
        // below.
        const auto rebuilt = contexts.find(id);
        if (context->netlist && rebuilt != contexts.end() && rebuilt->second->netlist)
            rebuilt->second->netlist->keepEditRecords(*context->netlist);
    }
    // The same order as in the destructor: first what points at the contexts, then the contexts,
    // then the exposed-members context their evaluators leave, which after the swap is the one in
    // the local.
    m_validator.reset();
    m_fitter.reset();
    m_deviceContexts.clear();
    exposedMembers.reset();
    // Moving the map moves only the owning pointers, so the addresses in the ordered list stay
    // valid.
    m_deviceContexts = std::move(contexts);

    // Through this connection a change in one device reaches the evaluators of all devices. It is
    // made after the old contexts are gone, so only evaluators of the new set are connected here.
    for (KvDesignDeviceContext *context : ordered)
        connect(context->evaluator.get(), &personalities::IKvPersonalityEvaluator::markedDirty, this,
                &KvDesignManager::markAllEvalsDirty);
    // What was evaluated while the contexts were being built could not search the design's personalities (a block
    // parameter's choices came out empty): everything is evaluated again against the whole design.
    markAllEvalsDirty();
    // Fitter and code generator get pointers into the contexts, listed in design order. They do
    // not own them and must be replaced whenever the contexts are.
    std::vector<codegen::IKvCodeGenDevice *> codeGenDevices(ordered.begin(), ordered.end());
    std::vector<fitter::IKvFitterDevice *> fitterDevices;
    for (KvDesignDeviceContext *context : ordered)
        fitterDevices.push_back(&context->fitterDevice());
    content::IKvLocalPathUtils *pathUtils = m_environment->pathUtils;
    // A callback rather than a fixed pair, so the version is read when the headers are written. It
    // captures the path helper alone and not the manager; without a helper both texts are empty.
    const codegen::KvCodeGen::KvLibraryLine libraryLine = [pathUtils] {
        if (!pathUtils)
            return std::make_pair(QString(), QString());
        // A version that cannot be read only drops the headers' library line.
        const KvResultOrError<KvVersion> version = projmgmt::libraryVersionOf(*pathUtils);
        return std::make_pair(pathUtils->librariesDir().absolutePath(),
                              version.isSuccess() ? version.value().toString() : QString());
    };
    auto codeGen = std::make_unique<codegen::KvCodeGen>(codeGenDevices, libraryLine, m_environment->outputDir);
    m_fitter = std::make_unique<fitter::KvPreplacedFitter>(fitterDevices, std::move(codeGen), nullptr);
    m_validator = makeValidator(ordered);
    // The source reads the validator member at each call, so the validator has to be in place
    // before a placer asks for constraints.
    for (KvDesignDeviceContext *context : ordered) {
        context->placer->setConstraintSource([this](const QString &deviceId, const QString &location) {
            return m_validator->getConstraints(deviceId, location);
        });
    }
    // A loop of its own, so that every placer has its constraint source before the first one
    // starts connecting.
    for (KvDesignDeviceContext *context : ordered)
        context->placer->autoConnectAll();
}

// The design validator reads each device's data, evaluator, stored personalities and own validator, and adds the
// reserved-resource notices of every device in the design's order.
std::unique_ptr<validation::KvDesignValidator>
KvDesignManager::makeValidator(const std::vector<KvDesignDeviceContext *> &contexts)
{
    std::vector<validation::KvDesignValidatorDevice> devices;
    std::vector<KvLockedResourcesDevice> lockedDevices;
    for (KvDesignDeviceContext *context : contexts) {
        // These are raw pointers into the context, so the validator may not outlive the contexts
        // it was made from; setDevices() and the destructor both drop it first.
        devices.push_back({ context->deviceData.get(), context->evaluator.get(), context->personalitiesElement(),
                            context->deviceValidator.get() });
        lockedDevices.push_back({ QString::fromStdString(context->id), QString::fromStdString(context->displayName),
                                  context->evaluator.get(), context->chip->root.get() });
    }
    // The pointer is fixed when the validator is made. It stays right because a reload sets the
    // new manager first and then makes a new validator from it.
    IKvLockedResourcesManager *lockedResources = m_lockedResources.get();
    // The device list is captured by value, since the callback runs long after this method's local
    // list has gone.
    auto lockedNotices = [lockedResources, lockedDevices](std::vector<personalities::KvDesignNotice> &notices) {
        lockedResources->addNotices(notices, lockedDevices);
    };
    return std::make_unique<validation::KvDesignValidator>(std::move(devices), m_environment->pathUtils,
                                                           std::move(lockedNotices));
}

// Throws std::out_of_range for an unknown id; several methods call it for that check alone. The
// reference holds until the next rebuild, which destroys the context.
KvDesignDeviceContext &KvDesignManager::deviceContext(const QString &deviceId)
{
    const auto found = m_deviceContexts.find(deviceId.toStdString());
    if (found == m_deviceContexts.end())
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return *found->second;
}

std::vector<KvDesignDeviceContext *> KvDesignManager::deviceContextList()
{
    // A personality evaluated while its device's context is being built may search the design: the devices whose
    // contexts do not exist yet are left out of that search instead of failing the evaluation.
    std::vector<KvDesignDeviceContext *> result;
    // Goes by the design file's ids and not by the map, which gives the search a stable order: for
    // devices A, B and C of which B has no context yet, the result is A, C.
    for (const QString &id : getDeviceIds()) {
        const auto found = m_deviceContexts.find(id.toStdString());
        if (found != m_deviceContexts.end())
            result.push_back(found->second.get());
    }
    return result;
}

// The manager keeps ownership, and a reload replaces the object, so the pointer must be fetched
// again after one.
IKvLockedResourcesManager *KvDesignManager::getLockedResourcesManager()
{
    return m_lockedResources.get();
}

// An unmodified design is not written and counts as success. The check takes the mutex this method
// already holds, so the mutex has to allow a second lock by the same thread.
KvError KvDesignManager::save()
{
    QMutexLocker locker(&m_mutex);
    if (!isModified())
        return KvError::success();
    return m_designFile->save();
}

KvError KvDesignManager::saveAs(const QFileInfo &file)
{
    QMutexLocker locker(&m_mutex);
    const KvError result = m_designFile->saveAs(file);
    // The folder of reserved resources and the default output folder both follow the design file:
    // after a save from /a to /b, code goes to /b/GeneratedSource. The contexts are also rebuilt
    // with the new file information.
    reload();
    return result;
}

bool KvDesignManager::isModified()
{
    QMutexLocker locker(&m_mutex);
    return m_designFile->isModified();
}

bool KvDesignManager::isChangedOnDisk()
{
    return m_designFile->isChangedOnDisk();
}

// The ids come from the design file and not from the contexts, so they are complete even while the
// contexts are still being built.
QStringList KvDesignManager::getDeviceIds()
{
    QMutexLocker locker(&m_mutex);
    QStringList ids;
    for (const KvDesignFileDeviceEntry &entry :
         m_designFile->devices()->deviceIds(m_environment->supportedKits->supportedDevices))
        ids << QString::fromStdString(entry.id);
    return ids;
}

QString KvDesignManager::getDeviceDisplayName(const QString &deviceId)
{
    QMutexLocker locker(&m_mutex);
    return QString::fromStdString(deviceContext(deviceId).displayName);
}

const devicedb::KvDcDevice *KvDesignManager::getDevice(const QString &deviceId)
{
    QMutexLocker locker(&m_mutex);
    return deviceContext(deviceId).libraryDevice;
}

// No list leaves the validator's expectation as it was; it does not clear it.
void KvDesignManager::setExpectedDevices(const std::optional<QStringList> &mpns)
{
    if (mpns)
        m_validator->setExpectedDevices(*mpns);
}

// Gathers all mismatches into one error, a line for each, instead of stopping at the first.
KvError KvDesignManager::verifyExpectedDevices()
{
    std::vector<personalities::KvDesignNotice> notices;
    m_validator->checkDeviceSet(notices);
    if (notices.empty())
        return KvError::success();
    return KvError(-1, noticeLines(tr("Mismatches found:"), notices));
}

void KvDesignManager::setCodeGenOverride(const std::optional<QDir> &folder)
{
    QMutexLocker locker(&m_mutex);
    // Stored before the reload because outputFolder() reads this member during the rebuild. If the
    // reload throws, the former override returns, so the setting and the build still agree. An
    // empty value goes back to the folder beside the design.
    std::optional<QDir> previous = std::exchange(m_codeGenOverride, folder);
    try {
        reload();
    } catch (...) {
        m_codeGenOverride = std::move(previous);
        throw;
    }
}

// The stored path is resolved against the design file, so a relative one follows the design when
// its folder is moved.
QString KvDesignManager::getDeviceLibraryHintPath()
{
    return projmgmt::resolveRelativePath(m_designFile->fileInfo(), m_designFile->deviceLibraryHintPath());
}

KvResultOrError<bool> KvDesignManager::setDeviceLibraryHintPath(const QString &path)
{
    return m_designFile->setDeviceLibraryHintPath(path);
}

eval::KvExprContextPersonalityGloballyExposedMembers *KvDesignManager::getGloballyExposedMembersContext()
{
    return m_exposedMembersContext.get();
}

void KvDesignManager::markAllEvalsDirty()
{
    // Two cases end here: a call arriving through markedDirty while the loop below runs, which
    // would otherwise recurse, and a change when no evaluation has read across devices, where no
    // other device's result can be stale.
    if (m_evalsDirtyGuard || !m_readAcrossDevices)
        return;
    // With devices A and B and a read across devices noted, a change in A marks both. The next
    // change returns at once unless an evaluation has read across devices again in the meantime.
    m_evalsDirtyGuard = true;
    // No result will be left that an earlier read made; the reads of the evaluations to come count afresh.
    m_readAcrossDevices = false;
    for (auto &entry : m_deviceContexts)
        entry.second->evaluator->markDirty();
    m_evalsDirtyGuard = false;
}

// The tools start only after the sources were written without configuration errors; a device whose tool list
// cannot be made starts none.
KvError KvDesignManager::generateCode(bool waitForTools)
{
    QMutexLocker locker(&m_mutex);
    // Cleared before the notices are gathered, since getAllNotices() includes them and a message
    // from the last run's tools would otherwise be passed to this generation.
    m_toolNotices.clear();
    const KvError generated = m_fitter->generate(getAllNotices());
    if (generated.isFailure())
        return generated;
    // Collecting for all devices comes before starting, so a failure at the last device still
    // means that no tool has run for the earlier ones.
    KvConfigToolRuns runs(*m_environment);
    for (auto &entry : m_deviceContexts) {
        KvDesignDeviceContext &context = *entry.second;
        const KvError collected = runs.collect(*context.codeGenerator, context.storedPersonalities());
        // The sources are all written by now: the failure is the tools', and says so.
        if (collected.isFailure())
            return KvError(collected.code,
                           tr("The configuration code was generated, but no configuration tool was started: %1")
                               .arg(collected.message()));
    }
    runs.start(waitForTools);
    // Kept in the member so that getAllNotices() reports them until the next generation.
    m_toolNotices = runs.notices();
    return generated;
}

QStringList KvDesignManager::queryNames(const QString &, bool, qint8, const QString &)
{
    return {};
}

} // namespace orvia::config_toolkit::config_hw

namespace orvia::config_toolkit::config_hw {

std::shared_ptr<schematic::KvSchematicData> KvDesignManager::generateSchematic(const QString &deviceId, int diagramType)
{
    QMutexLocker locker(&m_mutex);
    KvDesignDeviceContext &context = deviceContext(deviceId);
    // The routes are passed as a callback, so they are worked out only if the generation asks for
    // them. The mutex is held throughout, so the contexts cannot be replaced by a reload in
    // between.
    return KvDesignSchematics::generate(context.schematicGenerator(diagramType), diagramType,
                                        getPersonalityLocations(deviceId),
                                        [this, deviceId] { return getRoutes(deviceId).routes; });
}

KvDesignRouteResult KvDesignManager::getRoutes(const QString &deviceId)
{
    QMutexLocker locker(&m_mutex);
    KvDesignDeviceContext &context = deviceContext(deviceId);
    return KvDesignRoutes::routes(m_fitter->deviceRouting(context.fitterDevice()), *context.netlist,
                                  context.chip->root.get(), &context.reservedRoutingResources);
}

// An unknown device or one without a netlist gives an empty list here, where getRoutes() throws
// for an unknown id.
std::vector<KvPinTake> KvDesignManager::pinTakes(const QString &deviceId)
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_deviceContexts.find(deviceId.toStdString());
    if (found == m_deviceContexts.end() || !found->second->netlist)
        return {};
    return found->second->netlist->pinTakes();
}

// Returns a copy that later edits do not change, to be handed back to restoreEditRecords(). A null
// pointer stands for an unknown device or a missing netlist, and restoring from null does nothing.
std::shared_ptr<const KvDesignEditRecords> KvDesignManager::editRecords(const QString &deviceId)
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_deviceContexts.find(deviceId.toStdString());
    if (found == m_deviceContexts.end() || !found->second->netlist)
        return {};
    return std::make_shared<const KvDesignEditRecords>(found->second->netlist->editRecords());
}

void KvDesignManager::restoreEditRecords(const QString &deviceId,
                                         const std::shared_ptr<const KvDesignEditRecords> &records)
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_deviceContexts.find(deviceId.toStdString());
    if (!records || found == m_deviceContexts.end() || !found->second->netlist)
        return;
    found->second->netlist->setEditRecords(*records);
    // The notices of dropped locks and takes are worded from the records.
    if (m_validator)
        m_validator->reset();
}

KvError KvDesignManager::updateRoutes(const QString &deviceId, const KvDesignRouteUpdate &update)
{
    QMutexLocker locker(&m_mutex);
    KvDesignDeviceContext &context = deviceContext(deviceId);
    // The update receives the notices as a callback, so they can be computed after it has changed
    // the netlist. Resetting the validator first is what makes them reflect the new locks.
    return KvDesignRoutes::updateRoutes(*context.netlist, *m_fitter, context.id, update, [this] {
        // The validation reads the netlist's locks (a lock stored again ends the warning of the route an edit
        // dropped), and no evaluation reports a stored lock as a change.
        m_validator->reset();
        return getAllNotices();
    });
}

const QList<KvLocationTreeItem> &KvDesignManager::getCategoryLocations(const QString &deviceId,
                                                                       devicedb::KvHwBlockProfile category)
{
    QMutexLocker locker(&m_mutex);
    // The method returns a reference, so a category without a tree needs an empty list that
    // outlives the call. A list that was found belongs to the context and lasts until the next
    // rebuild.
    static const QList<KvLocationTreeItem> none;
    const auto &trees = deviceContext(deviceId).categoryTrees.trees();
    const auto found = trees.find(category);
    return found == trees.end() ? none : found->second;
}

const std::map<QString, QStringList> &KvDesignManager::getAliasMap(const QString &deviceId)
{
    QMutexLocker locker(&m_mutex);
    // Called for its check alone: an unknown id throws here before the design file is asked. The
    // same bare call in the methods below has the same purpose.
    deviceContext(deviceId);
    return KvDesignPersonalities(*this, *m_designFile).aliasMap(deviceId);
}

const QStringList &KvDesignManager::getAliases(const QString &deviceId, const QString &location)
{
    QMutexLocker locker(&m_mutex);
    deviceContext(deviceId);
    return KvDesignPersonalities(*this, *m_designFile).aliases(deviceId, location);
}

void KvDesignManager::setAliases(const QString &deviceId, const QString &location, const QStringList &aliases)
{
    QMutexLocker locker(&m_mutex);
    KvDesignDeviceContext &context = deviceContext(deviceId);
    KvDesignPersonalities(*this, *m_designFile).setAliases(deviceId, location, aliases, *context.evaluator, *this);
}

QStringList KvDesignManager::getPersonalityLocations(const QString &deviceId)
{
    deviceContext(deviceId);
    return KvDesignPersonalities(*this, *m_designFile).personalityLocations(deviceId);
}

std::vector<const personalities::KvPersonalityTemplateInfo *>
KvDesignManager::getPersonalityTemplates(const QString &deviceId, const QString &location)
{
    QMutexLocker locker(&m_mutex);
    KvDesignDeviceContext &context = deviceContext(deviceId);
    const auto offered = m_environment->templateManager->templatesForLocation(
        *context.deviceData, *context.chip->root, *context.libraryDevice,
        fitter::fitlib::KvFitChipLocation::fromString(location));
    // A location without a personality is no error here: the failed lookup becomes a null pointer,
    // passed along with the templates offered for the location.
    const auto placed = context.personalityAt(location, false);
    return KvDesignPersonalities::withPlacedTemplate(offered, placed.isSuccess() ? placed.value() : nullptr);
}

KvResultOrError<std::shared_ptr<personalities::KvPersonality>>
KvDesignManager::getPersonality(const QString &deviceId, const QString &location, bool refresh)
{
    QMutexLocker locker(&m_mutex);
    KvDesignDeviceContext &context = deviceContext(deviceId);
    return KvDesignPersonalities(*this, *m_designFile).personality(deviceId, location, refresh, *context.evaluator);
}

KvError KvDesignManager::setPersonality(const QString &deviceId, const QString &location, const QString &lockReason,
                                        const QString &templateId,
                                        const std::vector<std::pair<QString, QString>> &parameterValues)
{
    QMutexLocker locker(&m_mutex);
    KvPersonalityPlacer::ParamValues values;
    for (const auto &value : parameterValues) {
        // An empty answer means the text is accepted. All values and the lock reason are checked
        // before the placer is called, so a refusal stores nothing: if the second of three values
        // is refused, the first is not stored either and the error names the second.
        const QString refused = KvXmlCharacters::refusal(value.second);
        if (!refused.isEmpty()) {
            return KvError(-1, tr("The value of parameter '%1' at %2 was not stored: %3")
                                   .arg(value.first, location, refused));
        }
        values.insert(value.first, value.second);
    }
    const QString refusedReason = KvXmlCharacters::refusal(lockReason);
    if (!refusedReason.isEmpty())
        return KvError(-1, tr("The lock reason at %1 was not stored: %2").arg(location, refusedReason));
    return deviceContext(deviceId).placer->setPersonality(location, lockReason, templateId, values);
}

KvError KvDesignManager::setParameter(const QString &deviceId, const QString &location, const QString &paramName,
                                      const QString &value)
{
    QMutexLocker locker(&m_mutex);
    deviceContext(deviceId);
    return KvDesignPersonalities(*this, *m_designFile).setParameter(deviceId, location, paramName, value);
}

// Configurator data is found by the configurator's name alone, with no device id to check. The
// helper is made afresh for each call and keeps nothing between calls.
std::map<QString, projmgmt::KvConfiguratorParamEntry>
KvDesignManager::getConfiguratorParams(const QString &configurator)
{
    QMutexLocker locker(&m_mutex);
    return KvDesignPersonalities(*this, *m_designFile).configuratorParams(configurator);
}

KvError KvDesignManager::setConfiguratorCustomData(const QString &configurator, const QString &text1,
                                                   const QString &text2, const QString &text3)
{
    QMutexLocker locker(&m_mutex);
    return KvDesignPersonalities(*this, *m_designFile).setConfiguratorCustomData(configurator, text1, text2, text3);
}

std::map<QString, QString> KvDesignManager::getConfiguratorCustomData(const QString &configurator)
{
    QMutexLocker locker(&m_mutex);
    return KvDesignPersonalities(*this, *m_designFile).configuratorCustomData(configurator);
}

KvError KvDesignManager::setConfiguratorParam(const QString &configurator, const QString &name, const QString &value)
{
    QMutexLocker locker(&m_mutex);
    return KvDesignPersonalities(*this, *m_designFile).setConfiguratorParam(configurator, name, value);
}

std::vector<std::shared_ptr<validation::KvConstraintBase>> KvDesignManager::getConstraints(const QString &deviceId,
                                                                                           const QString &location)
{
    QMutexLocker locker(&m_mutex);
    deviceContext(deviceId);
    return m_validator->getConstraints(deviceId, location);
}

std::vector<personalities::KvDesignNotice> KvDesignManager::getAllNotices()
{
    QMutexLocker locker(&m_mutex);
    // Routing notices are taken from the fitter for every device and combined with the
    // validator's. Those of the configuration tools come last, as they describe the latest
    // generation and not the design's present state.
    std::vector<KvDesignNotices::Notices> routing;
    for (auto &entry : m_deviceContexts)
        routing.push_back(m_fitter->deviceRouting(entry.second->fitterDevice()).notices);
    std::vector<personalities::KvDesignNotice> notices
        = KvDesignNotices::allNotices(m_validator->getNotices(), routing);
    notices.insert(notices.end(), m_toolNotices.begin(), m_toolNotices.end());
    return notices;
}

QString KvDesignManager::getCodePreview(const QString &deviceId, const QString &location)
{
    QMutexLocker locker(&m_mutex);
    KvDesignDeviceContext &context = deviceContext(deviceId);
    // The callback holds a reference to this generator, which the context owns; it is valid
    // because the preview is made within this call, under the mutex.
    personalities::KvCodeGenerator &generator = *context.codeGenerator;
    return KvDesignCodePreview::preview(
        *context.libraryDevice, context.storedPersonalities(), location, context.evaluator->aliases(location),
        [&generator](const QStringList &aliases, const personalities::KvPersonality &personality,
                     const QString &fileName) { return generator.preview(aliases, &personality, fileName); });
}

QList<devicedb::KvHwBlockProfile> KvDesignManager::getHwResourceCategories(const QString &deviceId)
{
    QMutexLocker locker(&m_mutex);
    QList<devicedb::KvHwBlockProfile> profiles;
    for (const devicedb::KvHwBlockProfile &profile : deviceContext(deviceId).archViewProfiles())
        profiles << profile;
    return profiles;
}

KvError KvDesignManager::importPersonalities(const std::vector<KvImportDeviceData> &devices)
{
    // The importer works back through this manager, and hasLocation() lets it ask whether a
    // location exists on the device of this design.
    return KvPersonalityImporter(
               *this, *m_designFile->devices(), m_environment->supportedKits->supportedDevices,
               [this](const QString &deviceId, const QString &location) { return hasLocation(deviceId, location); })
        .importPersonalities(devices);
}

bool KvDesignManager::hasLocation(const QString &deviceId, const QString &location)
{
    QMutexLocker locker(&m_mutex);
    const auto parsed = fitter::fitlib::KvFitChipLocation::parse(location);
    // Fetched before the parse result is looked at, so an unknown device throws even when the
    // location is malformed, while a malformed location on a known device gives false.
    KvDesignDeviceContext &context = deviceContext(deviceId);
    if (parsed.isFailure() || !context.chip || !context.chip->root)
        return false;
    // A block is a node of the chip's tree, a pin a port of its parent node.
    devicedb::KvLocationNode &root = *context.chip->root;
    return devicedb::KvLocationNode::find(root, parsed.value())
        || devicedb::KvLocationNode::findViaParent(root, parsed.value());
}

std::vector<KvPersonalityRecord> KvDesignManager::findPersonalities(const QString &pattern)
{
    // Noted before the search and whatever it finds: an evaluation that found nothing also depends
    // on the other devices, and must run again once a matching personality appears there.
    m_readAcrossDevices = true;
    return KvDesignPersonalities::findPersonalities(KvDesignPersonalities::devices(*m_designFile, deviceContextList()),
                                                    pattern);
}

KvResultOrError<KvPersonalityRecord> KvDesignManager::getPersonalityByName(const QString &name)
{
    // A failed lookup counts as a read across devices too, since adding or renaming a personality
    // elsewhere can make the name resolve.
    m_readAcrossDevices = true;
    return KvDesignPersonalities::personalityByName(KvDesignPersonalities::devices(*m_designFile, deviceContextList()),
                                                    name);
}

std::vector<std::shared_ptr<validation::KvConstraintBase>> KvDesignManager::constraintsAt(const QString &deviceId,
                                                                                          const QString &location)
{
    // Differs from getConstraints() only in noting the read, so that a change on the device asked
    // about also refreshes evaluations on other devices.
    m_readAcrossDevices = true;
    return getConstraints(deviceId, location);
}

void KvDesignManager::replaceParameterReferences(const QString &oldName, const QString &newName)
{
    // Goes through the placers of all devices and not just one, since the name may be referred to
    // from any of them.
    for (auto &entry : m_deviceContexts)
        entry.second->placer->replaceParameterReferences(oldName, newName);
}

} // namespace orvia::config_toolkit::config_hw

#include "moc_KvDesignManager.cpp"
