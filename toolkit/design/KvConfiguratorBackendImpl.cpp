/*
 * Answers a client's calls about one design at a time by turning them into calls on a design
 * manager and packing the outcome into ipc records. Opening or creating a design fills
 * m_designManager, m_lockFile and m_designPath, further calls work on that manager, and
 * releaseDesign empties the three together. Calls that change the design go through guarded, which
 * turns a standard exception into an error record; reads go through guardedRead, which leaves the
 * caller's output alone on failure. Some methods call others while they hold m_mutex, so that
 * mutex has to be recursive.
 */
#include "toolkit/design/KvConfiguratorBackendImpl.h"

#include "base/KvProcessEnd.h"
#include "base/KvStringUtils.h"
#include "base/KvVersionInfo.h"
#include "base/KvXmlCharacters.h"
#include "toolkit/design/IKvDesignManager.h"
#include "toolkit/design/IKvDesignManagerFactory.h"
#include "toolkit/design/IKvLockedResourcesManager.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvBackendRecords.h"
#include "toolkit/design/KvDesignRouteResult.h"
#include "toolkit/design/KvDesignRouteUpdate.h"
#include "toolkit/design/KvDeviceChipPrefetch.h"
#include "toolkit/design/KvImportDeviceData.h"
#include "toolkit/design/KvLocationTreeItem.h"
#include "toolkit/design/KvPersonalityImporter.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvHwKorpaWexelDieView.h"
#include "toolkit/devicedb/KvKorpaStudioArchView.h"
#include "toolkit/devicedb/KvKorpaStudioDieView.h"
#include "toolkit/personalities/KvDeviceRegistry.h"
#include "toolkit/personalities/KvMigrationManager.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/projmgmt/KvDesignFile.h"
#include "toolkit/projmgmt/KvLibraryVersionChecks.h"
#include "toolkit/schematic/KvSchematicData.h"
#include "toolkit/schematic/KvSchematicJson.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <exception>
#include <new>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::ipc::impl {

namespace rpc = ::orvia::config::ipc;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// Keeps the order and any duplicates of the input; an empty vector gives an empty list.
QStringList fromUtf8List(const std::vector<std::string> &texts)
{
    QStringList result;
    for (const auto &text : texts)
        result << fromUtf8(text);
    return result;
}

// The type stays UNSPECIFIED unless the caller needs the client to tell this failure from others,
// as openDesignUnlocked does with ANOTHER_FILE_OPEN.
rpc::KvErr errorRecord(const QString &message, rpc::KvErrType::type type = rpc::KvErrType::UNSPECIFIED)
{
    rpc::KvErr result;
    result.__set_success(false);
    result.__set_message(toUtf8(message));
    result.__set_type(type);
    return result;
}

// Sets no message, so the record carries only the success flag and a neutral type.
rpc::KvErr successRecord()
{
    rpc::KvErr result;
    result.__set_success(true);
    result.__set_type(rpc::KvErrType::UNSPECIFIED);
    return result;
}

// What a failed operation tells about the exception that stopped it.
using FailureText = std::function<QString(const std::exception &)>;

// The plain FailureText: it passes on the text of the exception, read as UTF-8. The guarded and
// guardedRead overloads without a FailureText use it.
QString exceptionText(const std::exception &exception)
{
    return QString::fromUtf8(exception.what());
}

// The model only says that a lookup failed when it is given a device id the design does not hold: such an id is
// named instead. Asked only after a failure, so that a working operation pays nothing for it.
FailureText onDevice(config_hw::IKvDesignManager &design, const std::string &deviceId)
{
    // The lambda holds the design by reference but its own copy of the id, so it may outlive the
    // deviceId argument but not the design manager. The callers here use it up within a single
    // call while they hold the mutex.
    return [&design, id = fromUtf8(deviceId)](const std::exception &exception) {
        if (!design.getDeviceIds().contains(id))
            return KvConfiguratorBackendImpl::tr("Unknown device id '%1'.").arg(id);
        return exceptionText(exception);
    };
}

// Runs a step of the design model. A standard exception (an unknown device id, a device the library lacks)
// becomes a failure with its text, so that no exception of the model leaves the service.
rpc::KvErr guarded(const char *operation, const FailureText &failureText, const std::function<rpc::KvErr()> &step)
{
    // An error that the step returns passes through unchanged and is not logged here; only an
    // exception is logged and turned into a record. An exception not derived from std::exception
    // is not caught.
    try {
        return step();
    } catch (const std::bad_alloc &) {
        // std::bad_alloc derives from std::exception, so this handler must stay ahead of the
        // general one; behind it, running out of memory would come back as an ordinary failed
        // operation.
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &exception) {
        // The text is worked out once and used for both the log and the record, so what the client
        // sees can be found in the log word for word.
        const QString text = failureText(exception);
        qInfo().noquote() << "Backend operation" << operation << "failed:" << text;
        return errorRecord(text);
    }
}

// Runs a read of the design model into a fresh value and hands it over only when the read completed: after an
// exception the caller's output stays as it came.
template<typename Output, typename Read>
void guardedRead(const char *operation, const FailureText &failureText, Output &output, Read read)
{
    try {
        // The read starts from a copy of what the caller passed in, not from an empty value. A
        // read that appends therefore adds to existing entries: with two entries in the output and
        // three found, the caller ends up with five. A read that must replace the content has to
        // assign or clear first, as getAliases does.
        Output fresh = output;
        read(fresh);
        // Reached only when the read did not throw, so a list that was half built at the time of
        // an exception is dropped with fresh.
        output = std::move(fresh);
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &exception) {
        // The caller gets no sign of the failure besides its unchanged output, so this log line is
        // the only trace of it.
        qInfo().noquote() << "Backend operation" << operation << "failed:" << failureText(exception);
    }
}

// For operations that take no device id, where the exception's own text is all there is to tell.
rpc::KvErr guarded(const char *operation, const std::function<rpc::KvErr()> &step)
{
    return guarded(operation, exceptionText, step);
}

template<typename Output, typename Read> void guardedRead(const char *operation, Output &output, Read read)
{
    guardedRead(operation, exceptionText, output, std::move(read));
}

// Whether the device has a microcontroller the user programs: the family's answer unless the die says otherwise.
// Absent when the die's views cannot be loaded.
std::optional<bool> hasUserControllableMcu(const devicedb::KvDcDevice &device)
{
    // Both views of the die must load before any answer is given. The value of the second is not
    // used further down; only its failure counts, and it makes the answer absent.
    const auto dieView = device.getOrLoad<devicedb::KvKorpaStudioDieView>(device.studioDieViewPath, false,
                                                                         devicedb::readKorpaStudioDieView);
    if (dieView.isFailure())
        return std::nullopt;
    const auto wexelView = device.getOrLoad<korpa_arch::KvHwKorpaWexelDieView>(
        device.wexelViewPath, false, korpa_arch::readHwKorpaWexelDieView);
    if (wexelView.isFailure())
        return std::nullopt;
    // Three sources in rising order of precedence: false to start with, then the family's flag if
    // its view loads, then the die's flag if it has one. A family with true and a die with false
    // gives false; a family with true and a die without the flag gives true.
    bool controllable = false;
    const auto archView = device.archView();
    if (archView.isSuccess())
        controllable = archView.value()->hasUserControllableMcu;
    // The die's flag is optional: the first test asks whether it is present, and the dereference
    // reads its value. A die that says false still overrides the family.
    if (dieView.value()->hasUserControllableMcu)
        controllable = *dieView.value()->hasUserControllableMcu;
    return controllable;
}

// Builds one line of the migration report. The status comes in as a plain int, since the migration
// code and the ipc interface each have their own enumeration.
rpc::KvPersonalityUpdateItem updateItem(const QString &displayName, const QString &message, int status)
{
    rpc::KvPersonalityUpdateItem item;
    item.__set_displayName(toUtf8(displayName));
    item.__set_message(toUtf8(message));
    switch (status) {
    case migration::KvPersonalityUpdateStatus::PREVIEW:
    case migration::KvPersonalityUpdateStatus::NOT_SUPPORTED:
    case migration::KvPersonalityUpdateStatus::NO_CHANGE_REQUIRED:
    case migration::KvPersonalityUpdateStatus::PARTIAL:
    case migration::KvPersonalityUpdateStatus::COMPLETE:
        // The number is carried over as it is, so these five statuses need the same values in both
        // enumerations. A status added to the migration side shows up as FAILED until it gets a
        // case here.
        item.__set_status(static_cast<rpc::KvPersonalityUpdateStatus::type>(status));
        break;
    default:
        item.__set_status(rpc::KvPersonalityUpdateStatus::FAILED);
        break;
    }
    return item;
}

} // namespace

// Only stores its arguments; no design is open afterwards. Opening, creating or importing a design
// uses the environment and the factory, so both must be there by then, while a null migration
// manager is allowed: setPersonality then skips migration and migratePersonalities reports that it
// is not supported.
KvConfiguratorBackendImpl::KvConfiguratorBackendImpl(KvBackendEnvironment *environment,
                                                     config_hw::IKvDesignManagerFactory *designManagerFactory,
                                                     migration::IKvMigrationManager *migrationManager,
                                                     int32_t readOnly)
    : m_environment(environment)
    , m_designManagerFactory(designManagerFactory)
    , m_migrationManager(migrationManager)
    , m_readOnly(readOnly)
{
}

// Releases whatever is still open without taking m_mutex, so no other call may be running on this
// object by then. Unlike closeDesign, it does not hand the manager to KvProcessEnd.
KvConfiguratorBackendImpl::~KvConfiguratorBackendImpl()
{
    releaseDesign();
}

QString KvConfiguratorBackendImpl::lockFilePath(const std::string &path)
{
    return KvDesignFileLock::lockFilePath(fromUtf8(path));
}

// Expects the path of the lock file itself, such as lockFilePath returns, not the path of the
// design. On success the caller owns the QLockFile, and destroying that object gives the lock up.
KvResultOrError<std::unique_ptr<QLockFile>> KvConfiguratorBackendImpl::acquireDesignLock(const QString &lockPath)
{
    return KvDesignFileLock::acquireLockFile(lockPath);
}

// Success is copied from the error, but the type is set whatever the outcome. A client should look
// at success first and read the type only for a failure.
rpc::KvErr KvConfiguratorBackendImpl::toKvErr(const KvError &error, rpc::KvErrType::type type)
{
    rpc::KvErr result;
    result.__set_success(error.isSuccess());
    result.__set_message(toUtf8(error.message()));
    result.__set_type(type);
    return result;
}

// Built on the first call and shared from then on, so the reference stays valid for callers, and
// the text keeps the language that was in use at that first call.
const rpc::KvErr &KvConfiguratorBackendImpl::noDesignOpenError()
{
    static const rpc::KvErr error = errorRecord(tr("No design file is open"));
    return error;
}

// Puts the object back in the state with no design, and does no harm when nothing is open. It does
// not save: unsaved changes go with the manager.
void KvConfiguratorBackendImpl::releaseDesign()
{
    // The manager goes before the lock, so the file stays locked for as long as the object working
    // on it exists.
    m_designManager.reset();
    m_lockFile.reset();
    m_designPath.clear();
}

// Goes through closeDesign, so it waits for a running call that holds the mutex and follows the
// same rule for a program that is quitting. The result is dropped because closeDesign reports
// success in every case.
void KvConfiguratorBackendImpl::shutdown()
{
    rpc::KvErr ignored;
    closeDesign(ignored);
}

void KvConfiguratorBackendImpl::ping()
{
}

// Without an environment or version information the record is left as the caller passed it.
void KvConfiguratorBackendImpl::getVersion(rpc::KvVersion &_return)
{
    Lock lock(m_mutex);
    if (!m_environment || !m_environment->versionInfo)
        return;
    const KvVersion &version = m_environment->versionInfo->version();
    _return.__set_majorVersion(version.major);
    _return.__set_minorVersion(version.minor);
    _return.__set_patchVersion(version.patch);
    _return.__set_buildVersion(version.build);
}

// The inner block gives the lock back before the library check, so the check does not hold up
// other calls that wait for the mutex.
void KvConfiguratorBackendImpl::openDesign(rpc::KvErr &_return, const std::string &path)
{
    {
        Lock lock(m_mutex);
        openDesignUnlocked(_return, path);
    }
    appendLibraryCheck(_return);
}

void KvConfiguratorBackendImpl::openDesignUnlocked(rpc::KvErr &result, const std::string &path)
{
    // However the open ends, nothing else reads the device records before the chips built for them ahead are done.
    const auto prefetchDone = qScopeGuard([this] { waitForChipPrefetch(); });
    // The path, not the manager, marks a file as open here. The check comes before anything is
    // changed, so a refused open leaves the current design, its lock and its path untouched.
    if (!m_designPath.empty()) {
        result = errorRecord(tr("The current file must be closed before a new file can be opened"),
                             rpc::KvErrType::ANOTHER_FILE_OPEN);
        return;
    }
    // Only the lowest bit of m_readOnly counts: 1 or 3 skips the lock, 0 or 2 takes it. A design
    // opened without a lock has a path but no m_lockFile, and saveDesign recognises it as
    // read-only by exactly that.
    if (!(m_readOnly & 1)) {
        auto lockFile = KvDesignFileLock::acquire(fromUtf8(path));
        if (lockFile.isFailure()) {
            result = toKvErr(lockFile.error(), rpc::KvErrType::FILE_LOCKED);
            return;
        }
        m_lockFile = std::move(lockFile.value());
    }
    // Set before the file is read, so each later failure in this method must call releaseDesign.
    // Otherwise the path would stay behind and the next open would be refused with
    // ANOTHER_FILE_OPEN.
    m_designPath = path;
    auto designFile = projmgmt::openDesignFile(QFileInfo(fromUtf8(path)), *m_environment);
    if (designFile.isFailure()) {
        result = toKvErr(designFile.error(), rpc::KvErrType::INVALID_DESIGN_FILE);
        releaseDesign();
        return;
    }
    // The design's devices are read from here on: chips built for them ahead must be done.
    waitForChipPrefetch();
    try {
        // The opened file moves into the new manager, so designFile must not be used after this
        // line.
        m_designManager = m_designManagerFactory->createDesignManager(std::move(designFile.value()));
        result = successRecord();
        result.__set_type(rpc::KvErrType::INVALID_DESIGN_FILE);
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &exception) {
        // The manager was not assigned when its creation threw, but the path and perhaps the lock
        // were already set; releaseDesign takes them back.
        result = errorRecord(QString::fromUtf8(exception.what()));
        releaseDesign();
    }
}

void KvConfiguratorBackendImpl::waitForChipPrefetch()
{
    // An environment without a prefetch has nothing to wait for.
    if (m_environment->chipPrefetch)
        m_environment->chipPrefetch->wait();
}

// Same division as in openDesign: the work is done under the lock, and the library check follows
// once the lock is given back.
void KvConfiguratorBackendImpl::createDesign(rpc::KvErr &_return, const std::vector<std::string> &mpns,
                                             const std::string &path)
{
    {
        Lock lock(m_mutex);
        createDesignUnlocked(_return, mpns, path);
    }
    appendLibraryCheck(_return);
}

void KvConfiguratorBackendImpl::createDesignUnlocked(rpc::KvErr &result, const std::vector<std::string> &mpns,
                                                     const std::string &path)
{
    // Where openDesign refuses, creating replaces: a design that is open is released first,
    // without being saved. It is gone even if one of the new devices turns out to be unknown.
    if (!m_designPath.empty() || m_designManager)
        releaseDesign();
    std::vector<QString> deviceMpns;
    for (const auto &mpn : mpns) {
        const QString text = fromUtf8(mpn);
        // Each part number is checked before a file object is made, and the first unknown one ends
        // the call with its name in the message.
        if (!libraryDevice(text)) {
            result = errorRecord(tr("Invalid device: %1").arg(text));
            return;
        }
        deviceMpns.push_back(text);
    }
    try {
        // The device list goes straight into the new design file. m_designPath is still empty
        // here, which is how saveDesign can tell this design from one that already has a file.
        auto designFile
            = std::make_unique<projmgmt::KvDesignFile>(QFileInfo(fromUtf8(path)), deviceMpns, *m_environment);
        m_designManager = m_designManagerFactory->createDesignManager(std::move(designFile));
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &exception) {
        result = errorRecord(QString::fromUtf8(exception.what()));
        releaseDesign();
        return;
    }
    // With the path still empty, saveDesign passes its read-only check and takes the save-as way
    // for a non-empty path: it acquires the lock, records the path and writes the file. It locks
    // m_mutex a second time on the same thread.
    saveDesign(result, path);
    // If the first save fails, the design is dropped as well, so a create that reports failure
    // leaves no design open.
    if (!result.success)
        releaseDesign();
}

// Adds the result of the library version check to a failure, because a library of the wrong
// version may be what lies behind it. A successful result is left alone and costs no check.
void KvConfiguratorBackendImpl::appendLibraryCheck(rpc::KvErr &result)
{
    if (result.success || !m_environment || !m_environment->pathUtils)
        return;
    const KvError check = projmgmt::checkLibraryVersion(*m_environment->pathUtils);
    // Both texts go into a single arg call, which fills the two places at once. With chained
    // calls, a "%2" inside the first message would itself be replaced. The type and the success
    // flag stay as they were.
    if (check.isFailure())
        result.__set_message(toUtf8(QStringLiteral("%1\n\n%2").arg(fromUtf8(result.message), check.message())));
}

void KvConfiguratorBackendImpl::saveDesign(rpc::KvErr &_return, const std::string &path)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return = noDesignOpenError();
        return;
    }
    // A path without a lock means the file was opened read-only. This refuses every save of such a
    // design, including one to a different path. A newly created design has no path yet and
    // passes.
    if (!m_designPath.empty() && !m_lockFile) {
        _return = errorRecord(tr("File %1 was opened read-only and cannot be saved").arg(fromUtf8(m_designPath)));
        return;
    }
    // Another spelling of the open file's own path (a "./" path, a symbolic link) saves it in place.
    if (path == m_designPath || (!m_designPath.empty() && m_lockFile->guardsPath(fromUtf8(path)))) {
        // Saving in place keeps the lock and the path that are already held; an exception from the
        // model becomes an error record.
        _return = guarded("saveDesign", [&] { return toKvErr(m_designManager->save(), rpc::KvErrType::UNSPECIFIED); });
        // The lock hears only of saves that succeeded. The null check matters for a design without
        // a path, which can reach this branch when the requested path is empty too.
        if (_return.success && m_lockFile)
            m_lockFile->followSave();
        return;
    }
    // The new file is locked before anything is given up: if someone else holds it, the call ends
    // with FILE_LOCKED and the design keeps its old path and old lock.
    auto lockFile = KvDesignFileLock::acquire(fromUtf8(path), m_lockFile.get());
    if (lockFile.isFailure()) {
        _return = toKvErr(lockFile.error(), rpc::KvErrType::FILE_LOCKED);
        return;
    }
    // Replaces the lock held so far, and the path follows at once, so that m_lockFile and
    // m_designPath go on naming the same file.
    m_lockFile = std::move(lockFile.value());
    m_designPath = path;
    _return = guarded("saveDesign", [&] {
        return toKvErr(m_designManager->saveAs(QFileInfo(fromUtf8(path))), rpc::KvErrType::UNSPECIFIED);
    });
    if (_return.success)
        m_lockFile->followSave();
}

void KvConfiguratorBackendImpl::closeDesign(rpc::KvErr &_return)
{
    // Closing when nothing is open succeeds too, so a client may call this without asking first.
    // The manager has to be handed over before releaseDesign, whose reset would otherwise destroy
    // it.
    Lock lock(m_mutex);
    // A design closed while the program quits is not taken apart; its lock is released all the same.
    if (KvProcessEnd::applicationIsClosing())
        KvProcessEnd::keep(std::move(m_designManager));
    releaseDesign();
    _return = successRecord();
}

void KvConfiguratorBackendImpl::setCodeGenOverride(rpc::KvErr &_return, const std::string &outputDir)
{
    if (!m_designManager) {
        _return = errorRecord(tr("Cannot set code gen override; no design file is open"));
        return;
    }
    _return = guarded("setCodeGenOverride", [&] {
        std::optional<QDir> folder;
        // An empty outputDir passes an empty optional, meaning no override, instead of a QDir made
        // from an empty path, which Qt takes as the current directory.
        if (!outputDir.empty())
            folder = QDir(fromUtf8(outputDir));
        m_designManager->setCodeGenOverride(folder);
        return successRecord();
    });
}

// False also stands for no open design and for a model that threw, so the answer alone does not
// prove that there is a design without changes.
bool KvConfiguratorBackendImpl::isModified()
{
    Lock lock(m_mutex);
    bool modified = false;
    if (m_designManager)
        guardedRead("isModified", modified, [&](bool &out) { out = m_designManager->isModified(); });
    return modified;
}

// Without a design the text is cleared, but if the model throws, the caller's text stays as it
// was.
void KvConfiguratorBackendImpl::getDeviceLibraryHintPath(std::string &_return)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return.clear();
        return;
    }
    guardedRead("getDeviceLibraryHintPath", _return,
                [&](std::string &out) { out = toUtf8(m_designManager->getDeviceLibraryHintPath()); });
}

bool KvConfiguratorBackendImpl::setDeviceLibraryHintPath(const std::string &path)
{
    Lock lock(m_mutex);
    bool changed = false;
    if (m_designManager) {
        // The service answers only whether the hint changed: a refused path is logged and changes nothing.
        guardedRead("setDeviceLibraryHintPath", changed, [&](bool &out) {
            const auto stored = m_designManager->setDeviceLibraryHintPath(fromUtf8(path));
            // A refusal comes back as a value, not as an exception. Throwing it here sends it to
            // guardedRead, which logs it and leaves changed at false.
            if (stored.isFailure())
                throw std::runtime_error(stored.message().toStdString());
            out = stored.value();
        });
    }
    return changed;
}

void KvConfiguratorBackendImpl::getHwResourceCategories(std::vector<rpc::KvHwResourceCategory> &_return,
                                                        const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    guardedRead("getHwResourceCategories", onDevice(*m_designManager, deviceId), _return,
                [&](std::vector<rpc::KvHwResourceCategory> &out) {
                    // Several hardware profiles can map to the same ipc category, so each category
                    // is added only if it is not in the list yet. Profiles that map to A, B, A
                    // give A, B, in the order of first appearance. Entries the caller passed in
                    // count as present.
                    for (const auto &profile : m_designManager->getHwResourceCategories(fromUtf8(deviceId))) {
                        const rpc::KvHwResourceCategory category = toIpcCategory(profile);
                        if (std::find(out.begin(), out.end(), category) == out.end())
                            out.push_back(category);
                    }
                });
}

void KvConfiguratorBackendImpl::getSupportedDevices(std::vector<std::string> &_return, const int32_t deviceType)
{
    Lock lock(m_mutex);
    if (!m_environment || !m_environment->supportedKits)
        return;
    // Any other device type leaves the list untouched, since the comparison further down would
    // treat it like COMPANION.
    if (deviceType != rpc::KvDeviceType::MCU && deviceType != rpc::KvDeviceType::COMPANION)
        return;
    for (const auto &[name, device] : m_environment->supportedKits->supportedDevices) {
        const std::optional<bool> controllable = hasUserControllableMcu(*device);
        // MCU takes the devices that answer true, COMPANION those that answer false. A device
        // whose views cannot be loaded has no answer and is listed under neither.
        if (controllable && *controllable == (deviceType == rpc::KvDeviceType::MCU))
            _return.push_back(toUtf8(name));
    }
}

void KvConfiguratorBackendImpl::getDesignDevices(std::vector<rpc::KvDcDevice> &_return)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    guardedRead("getDesignDevices", _return, [&](std::vector<rpc::KvDcDevice> &out) {
        for (const QString &id : m_designManager->getDeviceIds()) {
            rpc::KvDcDevice device;
            const devicedb::KvDcDevice *libraryDevice = m_designManager->getDevice(id);
            // A device of the design may have no entry in the library. It is still listed, with
            // its id and display name but an empty part number, so the list has a record for each
            // device id.
            device.__set_mpn(libraryDevice ? toUtf8(libraryDevice->name) : std::string());
            device.__set_id(toUtf8(id));
            device.__set_displayName(toUtf8(m_designManager->getDeviceDisplayName(id)));
            out.push_back(std::move(device));
        }
    });
}

// Looks up all part numbers before the model is touched, so one unknown name leaves the design's
// devices as they were. The names are checked even when no design is open; valid ones then succeed
// without effect.
void KvConfiguratorBackendImpl::setDesignDevices(rpc::KvErr &_return, const std::vector<std::string> &mpns)
{
    Lock lock(m_mutex);
    std::vector<const devicedb::KvDcDevice *> devices;
    for (const auto &mpn : mpns) {
        const devicedb::KvDcDevice *device = libraryDevice(fromUtf8(mpn));
        if (!device) {
            _return = errorRecord(tr("Invalid device: %1").arg(fromUtf8(mpn)));
            return;
        }
        devices.push_back(device);
    }
    _return = guarded("setDesignDevices", [&] {
        if (m_designManager)
            m_designManager->setDevices(devices);
        return successRecord();
    });
}

// Finds a device by its exact name. The result is null both for an unknown name and when no
// library is loaded, and callers report the two alike as an invalid device. The pointer comes from
// the library's own table and is not the caller's to delete.
const devicedb::KvDcDevice *KvConfiguratorBackendImpl::libraryDevice(const QString &mpn) const
{
    if (!m_environment || !m_environment->supportedKits)
        return nullptr;
    const auto &devices = m_environment->supportedKits->supportedDevices;
    const auto found = devices.find(mpn);
    return found == devices.end() ? nullptr : found->second;
}

// Takes names as they come: unlike setDesignDevices it does not look them up in the library, so a
// device the library lacks can be expected as well. Without a design it succeeds and does nothing.
void KvConfiguratorBackendImpl::setExpectedDevices(rpc::KvErr &_return, const std::vector<std::string> &mpns)
{
    Lock lock(m_mutex);
    _return = guarded("setExpectedDevices", [&] {
        if (m_designManager)
            m_designManager->setExpectedDevices(fromUtf8List(mpns));
        return successRecord();
    });
}

void KvConfiguratorBackendImpl::verifyExpectedDevices(rpc::KvErr &_return)
{
    Lock lock(m_mutex);
    _return = guarded("verifyExpectedDevices", [&] {
        // With no design there is nothing to compare, and that counts as success, not as the "no
        // design" error.
        return m_designManager ? toKvErr(m_designManager->verifyExpectedDevices(), rpc::KvErrType::UNSPECIFIED)
                               : successRecord();
    });
}

void KvConfiguratorBackendImpl::getSchematicJson(std::string &_return, const int32_t diagramType,
                                                 const std::string &deviceId)
{
    Lock lock(m_mutex);
    // Set before any check, so the client gets a JSON object it can parse in every case: no
    // design, a diagram type outside 0 to 3, no schematic, or an exception.
    _return = "{}";
    if (!m_designManager || diagramType < 0 || diagramType > 3)
        return;
    guardedRead("getSchematicJson", onDevice(*m_designManager, deviceId), _return, [&](std::string &out) {
        if (const auto schematic = m_designManager->generateSchematic(fromUtf8(deviceId), diagramType))
            out = schematic::schematicToJson(*schematic);
    });
}

void KvConfiguratorBackendImpl::getSchematicStylesJson(std::string &_return, const int32_t diagramType,
                                                       const std::string &deviceId)
{
    Lock lock(m_mutex);
    // The styles form a JSON array, so the fallback is an empty array here and not the empty
    // object of getSchematicJson.
    _return = "[]";
    if (!m_designManager || diagramType < 0 || diagramType > 3)
        return;
    guardedRead("getSchematicStylesJson", onDevice(*m_designManager, deviceId), _return, [&](std::string &out) {
        if (const auto schematic = m_designManager->generateSchematic(fromUtf8(deviceId), diagramType))
            out = schematic::schematicStylesToJson(*schematic);
    });
}

void KvConfiguratorBackendImpl::getSchematicNames(std::map<std::string, std::string> &_return,
                                                  const int32_t diagramType, const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager || diagramType < 0 || diagramType > 3)
        return;
    guardedRead("getSchematicNames", onDevice(*m_designManager, deviceId), _return,
                [&](std::map<std::string, std::string> &out) {
                    // The schematic is generated anew for this call, as it is for the other two
                    // schematic reads. insert keeps an entry whose key the caller's map already
                    // holds.
                    if (const auto schematic = m_designManager->generateSchematic(fromUtf8(deviceId), diagramType))
                        out.insert(schematic->shapeStates.begin(), schematic->shapeStates.end());
                });
}

void KvConfiguratorBackendImpl::queryNames(std::vector<std::string> &_return, const bool flag, const int8_t number,
                                           const std::string &text, const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    // Hands flag, number and text on unchanged, and adds the names in the order the model returns
    // them.
    guardedRead("queryNames", onDevice(*m_designManager, deviceId), _return, [&](std::vector<std::string> &out) {
        for (const QString &name : m_designManager->queryNames(fromUtf8(deviceId), flag, number, fromUtf8(text)))
            out.push_back(toUtf8(name));
    });
}

namespace {

// One record per item, depth first; an id that does not parse as a location keeps an empty lock reason.
std::vector<rpc::KvLocationInfo> toIpcLocationTree(const QList<config_hw::KvLocationTreeItem> &items,
                                                   const rpc::KvHwResourceCategory &category, const QString &deviceId,
                                                   const config_hw::IKvLockedResourcesManager *lockedResources)
{
    std::vector<rpc::KvLocationInfo> records;
    for (const auto &item : items) {
        rpc::KvLocationInfo record;
        record.__set_id(toUtf8(item.id));
        record.__set_displayName(toUtf8(item.displayName));
        record.__set_displayPath(toUtf8(item.displayPath));
        record.__set_category(category);
        // The id decides whether a lock reason can be looked up: group nodes of the tree need not
        // be chip locations, and one that does not parse is still returned, only without a reason.
        const auto location = fitter::fitlib::KvFitChipLocation::parse(item.id);
        if (location.isSuccess() && lockedResources)
            record.__set_lockReason(toUtf8(lockedResources->getLockReason(deviceId, location.value())));
        // Children receive the category and device of their parent, so every record of a tree
        // carries the category its root was listed under. An item without children ends the
        // recursion.
        record.children = toIpcLocationTree(item.children, category, deviceId, lockedResources);
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace

void KvConfiguratorBackendImpl::getLocations(std::vector<rpc::KvLocationInfo> &_return, const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    guardedRead("getLocations", onDevice(*m_designManager, deviceId), _return,
                [&](std::vector<rpc::KvLocationInfo> &out) {
                    const QString device = fromUtf8(deviceId);
                    // The trees of all categories are joined into one list, in the order of the
                    // categories. Unlike getHwResourceCategories, this does not merge profiles
                    // that share an ipc category; each brings its own locations.
                    for (const auto &profile : m_designManager->getHwResourceCategories(device)) {
                        const auto &items = m_designManager->getCategoryLocations(device, profile);
                        const auto records = toIpcLocationTree(items, toIpcCategory(profile), device,
                                                               m_designManager->getLockedResourcesManager());
                        out.insert(out.end(), records.begin(), records.end());
                    }
                });
}

void KvConfiguratorBackendImpl::getUsedLocations(std::set<std::string> &_return, const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    guardedRead("getUsedLocations", onDevice(*m_designManager, deviceId), _return, [&](std::set<std::string> &out) {
        // The result is a set, so a location the model names more than once appears once, and the
        // order is that of the strings, not of the model.
        for (const QString &location : m_designManager->getPersonalityLocations(fromUtf8(deviceId)))
            out.insert(toUtf8(location));
    });
}

void KvConfiguratorBackendImpl::getPersonalityTemplates(std::vector<rpc::KvPersonalityTemplate> &_return,
                                                        const std::string &location, const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    guardedRead("getPersonalityTemplates", onDevice(*m_designManager, deviceId), _return,
                [&](std::vector<rpc::KvPersonalityTemplate> &out) {
                    for (const auto *templateInfo :
                         m_designManager->getPersonalityTemplates(fromUtf8(deviceId), fromUtf8(location))) {
                        // The model's list holds pointers, and null entries are left out instead
                        // of being read.
                        if (templateInfo)
                            out.push_back(toIpcPersonalityTemplate(*templateInfo));
                    }
                });
}

// Works from the location text alone, so it needs neither an open design nor the lock, and the
// unnamed parameter has no influence. A text that does not parse as a location leaves the output
// unchanged.
void KvConfiguratorBackendImpl::getDefaultIdentifier(std::string &_return, const std::string &,
                                                     const std::string &location)
{
    const auto parsed = fitter::fitlib::KvFitChipLocation::parse(fromUtf8(location));
    if (parsed.isSuccess())
        _return = toUtf8(toCIdentifier(parsed.value().text));
}

// Puts a personality in place and returns it as the design then holds it, so the client sees the
// values that were really stored. The unnamed string parameter is ignored.
void KvConfiguratorBackendImpl::setPersonality(rpc::KvPersonalityResult &_return, const std::string &location,
                                               const std::string &, const std::string &lockReason,
                                               const std::string &templateId,
                                               const std::map<std::string, std::string> &parameterValues,
                                               const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return.__set_error(noDesignOpenError());
        return;
    }
    const QString device = fromUtf8(deviceId);
    const QString where = fromUtf8(location);
    const rpc::KvErr placed = guarded("setPersonality", onDevice(*m_designManager, deviceId), [&] {
        // The migration manager gets the first say. If it handled the template, its result is
        // final and the given lock reason and parameter values are not used; otherwise the
        // ordinary placement follows.
        if (m_migrationManager) {
            const auto migrated
                = m_migrationManager->migratePersonalityAt(*m_designManager, device, where, fromUtf8(templateId));
            if (migrated.handled)
                return toKvErr(migrated.error, rpc::KvErrType::UNSPECIFIED);
        }
        std::vector<std::pair<QString, QString>> values;
        for (const auto &[id, value] : parameterValues)
            values.emplace_back(fromUtf8(id), fromUtf8(value));
        return toKvErr(m_designManager->setPersonality(device, where, fromUtf8(lockReason), fromUtf8(templateId), values),
                       rpc::KvErrType::UNSPECIFIED);
    });
    if (!placed.success) {
        // Only the error is set: the client must check it before it reads the personality in the
        // record.
        _return.__set_error(placed);
        return;
    }
    // Reads the result back through the public method, which locks m_mutex again on this thread.
    // The outer lock is still held, so no other call that takes the mutex can come between the
    // change and this read.
    getPersonality(_return, location, deviceId);
}

void KvConfiguratorBackendImpl::disablePersonality(rpc::KvErr &_return, const std::string &location,
                                                   const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return = noDesignOpenError();
        return;
    }
    _return = guarded("disablePersonality", onDevice(*m_designManager, deviceId), [&] {
        // Goes through the model's setPersonality with an empty lock reason, an empty template id
        // and no values; there is no separate call for disabling. The migration manager is not
        // asked.
        return toKvErr(m_designManager->setPersonality(fromUtf8(deviceId), fromUtf8(location), {}, {}, {}),
                       rpc::KvErrType::UNSPECIFIED);
    });
}

namespace {

// Shared by getPersonality and getPersonalityInfo. The full flag goes to the model's lookup and to
// the conversion, and also picks the operation name for the log. The result is replaced as a
// whole, so nothing of an earlier answer remains in it.
void readPersonality(config_hw::IKvDesignManager &design, rpc::KvPersonalityResult &result,
                     const std::string &location, const std::string &deviceId, bool full)
{
    rpc::KvPersonalityResult fresh;
    fresh.__set_error(guarded(full ? "getPersonality" : "getPersonalityInfo", onDevice(design, deviceId), [&] {
        const auto personality = design.getPersonality(fromUtf8(deviceId), fromUtf8(location), full);
        if (personality.isFailure())
            return KvConfiguratorBackendImpl::toKvErr(personality.error(), rpc::KvErrType::UNSPECIFIED);
        // A location without a personality is no error: the lookup succeeds with a null value, and
        // the record goes out as a success with its __isset flag for personality still off.
        if (personality.value()) {
            fresh.personality = toIpcPersonality(*personality.value(), full);
            fresh.__isset.personality = true;
        }
        return KvConfiguratorBackendImpl::toKvErr(KvError::success(), rpc::KvErrType::UNSPECIFIED);
    }));
    // An exception can strike after the personality was filled in. Clearing the flag keeps a
    // failed result from carrying one.
    if (!fresh.error.success)
        fresh.__isset.personality = false;
    result = std::move(fresh);
}

} // namespace

void KvConfiguratorBackendImpl::getPersonality(rpc::KvPersonalityResult &_return, const std::string &location,
                                               const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return.__set_error(noDesignOpenError());
        return;
    }
    readPersonality(*m_designManager, _return, location, deviceId, true);
}

void KvConfiguratorBackendImpl::getPersonalityInfo(rpc::KvPersonalityResult &_return, const std::string &location,
                                                   const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return.__set_error(noDesignOpenError());
        return;
    }
    readPersonality(*m_designManager, _return, location, deviceId, false);
}

// The value travels as text; the model decides whether it suits the parameter, and its refusal
// comes back as the error record.
void KvConfiguratorBackendImpl::setParameter(rpc::KvErr &_return, const std::string &location,
                                             const std::string &paramId, const std::string &value,
                                             const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return = noDesignOpenError();
        return;
    }
    _return = guarded("setParameter", onDevice(*m_designManager, deviceId), [&] {
        return toKvErr(m_designManager->setParameter(fromUtf8(deviceId), fromUtf8(location), fromUtf8(paramId),
                                                     fromUtf8(value)),
                       rpc::KvErrType::UNSPECIFIED);
    });
}

void KvConfiguratorBackendImpl::getConstraints(std::vector<rpc::KvConstraint> &_return, const std::string &location,
                                               const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    guardedRead(
        "getConstraints", onDevice(*m_designManager, deviceId), _return, [&](std::vector<rpc::KvConstraint> &out) {
            for (const auto &constraint : m_designManager->getConstraints(fromUtf8(deviceId), fromUtf8(location))) {
                // Null constraints are skipped, so the list can be shorter than the model's own.
                if (constraint)
                    out.push_back(toIpcConstraint(*constraint));
            }
        });
}

void KvConfiguratorBackendImpl::getConfiguratorParams(std::map<std::string, rpc::KvTypedValue> &_return,
                                                      const std::string &configurator)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    guardedRead("getConfiguratorParams", _return, [&](std::map<std::string, rpc::KvTypedValue> &out) {
        for (const auto &[name, entry] : m_designManager->getConfiguratorParams(fromUtf8(configurator))) {
            rpc::KvTypedValue value;
            value.__set_value(toUtf8(entry.value));
            value.__set_type(toUtf8(entry.type));
            // Assignment lets the model's value win over an entry of the same name that the
            // caller's map already held. getConfiguratorCustomData uses emplace, which keeps the
            // existing entry.
            out[toUtf8(name)] = value;
        }
    });
}

void KvConfiguratorBackendImpl::setConfiguratorCustomData(rpc::KvErr &_return, const std::string &configurator,
                                                          const std::string &text1, const std::string &text2,
                                                          const std::string &text3)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return = noDesignOpenError();
        return;
    }
    _return = guarded("setConfiguratorCustomData", [&] {
        return toKvErr(m_designManager->setConfiguratorCustomData(fromUtf8(configurator), fromUtf8(text1),
                                                                  fromUtf8(text2), fromUtf8(text3)),
                       rpc::KvErrType::UNSPECIFIED);
    });
}

void KvConfiguratorBackendImpl::getConfiguratorCustomData(std::map<std::string, std::string> &_return,
                                                          const std::string &configurator)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    // Names and texts from the model are added to the caller's map; a name that is already in it
    // keeps its old text.
    guardedRead("getConfiguratorCustomData", _return, [&](std::map<std::string, std::string> &out) {
        for (const auto &[name, text] : m_designManager->getConfiguratorCustomData(fromUtf8(configurator)))
            out.emplace(toUtf8(name), toUtf8(text));
    });
}

void KvConfiguratorBackendImpl::setConfiguratorParam(rpc::KvErr &_return, const std::string &configurator,
                                                     const std::string &name, const std::string &value)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return = noDesignOpenError();
        return;
    }
    _return = guarded("setConfiguratorParam", [&] {
        return toKvErr(
            m_designManager->setConfiguratorParam(fromUtf8(configurator), fromUtf8(name), fromUtf8(value)),
            rpc::KvErrType::UNSPECIFIED);
    });
}

void KvConfiguratorBackendImpl::getAllNotices(std::vector<rpc::KvNotice> &_return)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    guardedRead("getAllNotices", _return, [&](std::vector<rpc::KvNotice> &out) {
        for (const auto &notice : m_designManager->getAllNotices())
            out.push_back(toIpcNotice(notice));
    });
}

// Without a design, or when the model throws, the output keeps the caller's text, so an unchanged
// string is not a sign of an empty preview.
void KvConfiguratorBackendImpl::getCodePreview(std::string &_return, const std::string &location,
                                               const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    guardedRead("getCodePreview", onDevice(*m_designManager, deviceId), _return, [&](std::string &out) {
        out = toUtf8(m_designManager->getCodePreview(fromUtf8(deviceId), fromUtf8(location)));
    });
}

// The mutex is held for the whole generation, so other calls that need it wait until this one
// returns. waitForTools goes to the model unchanged.
void KvConfiguratorBackendImpl::generateCode(rpc::KvErr &_return, const bool waitForTools)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return = noDesignOpenError();
        return;
    }
    _return = guarded("generateCode", [&] {
        return toKvErr(m_designManager->generateCode(waitForTools), rpc::KvErrType::UNSPECIFIED);
    });
}

void KvConfiguratorBackendImpl::getGeneratedFilePath(std::string &_return, const std::string &baseName,
                                                     const std::string &extension)
{
    Lock lock(m_mutex);
    if (!m_designManager || !m_environment)
        return;
    // The dot is added here, so the extension is expected without one: "main" and "c" give
    // "main.c".
    const QString name = fromUtf8(baseName) + QLatin1Char('.') + fromUtf8(extension);
    // Only a name that stays inside the output folder has a path there; any other gets none.
    const QString folder = QDir::cleanPath(m_environment->outputDir.absolutePath());
    // cleanPath resolves "." and ".." in the text, without looking at the disk. With the folder
    // /out, "../x.c" becomes /x.c and is turned down, while "sub/a.c" becomes /out/sub/a.c and is
    // accepted.
    const QString path = QDir::cleanPath(m_environment->outputDir.absoluteFilePath(name));
    // The slash after the folder is part of the comparison. Without it, "../out2/a.c" under /out
    // would become /out2/a.c and pass as if it lay inside. An absolute name is turned down even if
    // it points into the folder.
    if (QDir::isAbsolutePath(name) || !path.startsWith(folder + QLatin1Char('/'))) {
        _return.clear();
        return;
    }
    _return = toUtf8(m_environment->outputDir.absoluteFilePath(name));
}

// Without a design the list is empty, which a caller cannot tell from a device that has no pin
// takes.
std::vector<KvPinTake> KvConfiguratorBackendImpl::pinTakes(const std::string &deviceId)
{
    Lock lock(m_mutex);
    return m_designManager ? m_designManager->pinTakes(fromUtf8(deviceId)) : std::vector<KvPinTake>();
}

// Null means that no design is open. The records are shared and const, so whoever keeps them
// cannot change them through this pointer; they can be given back later with restoreEditRecords.
std::shared_ptr<const config_hw::KvDesignEditRecords> KvConfiguratorBackendImpl::editRecords(const std::string &deviceId)
{
    Lock lock(m_mutex);
    return m_designManager ? m_designManager->editRecords(fromUtf8(deviceId)) : nullptr;
}

void KvConfiguratorBackendImpl::restoreEditRecords(const std::string &deviceId,
                                                   const std::shared_ptr<const config_hw::KvDesignEditRecords> &records)
{
    Lock lock(m_mutex);
    if (m_designManager)
        m_designManager->restoreEditRecords(fromUtf8(deviceId), records);
}

void KvConfiguratorBackendImpl::getRoutes(rpc::KvRouteResult &_return, const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return.__set_error(noDesignOpenError());
        return;
    }
    // Collected in a fresh record that replaces the caller's as a whole, so routes from an earlier
    // call do not stay beside a new error.
    rpc::KvRouteResult fresh;
    fresh.__set_error(guarded("getRoutes", onDevice(*m_designManager, deviceId), [&] {
        const config_hw::KvDesignRouteResult routes = m_designManager->getRoutes(fromUtf8(deviceId));
        std::vector<rpc::KvRoute> records;
        for (const auto &route : routes.routes)
            records.push_back(toIpcRoute(route));
        // The routes are stored before the model's own error is returned, so a routing that ends
        // with an error still delivers the routes it has. After an exception from the model the
        // list is empty.
        fresh.routes = std::move(records);
        return toKvErr(routes.error, rpc::KvErrType::UNSPECIFIED);
    }));
    _return = std::move(fresh);
}

void KvConfiguratorBackendImpl::updateRoutes(rpc::KvErr &_return, const rpc::KvRouteUpdate &update,
                                             const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return = noDesignOpenError();
        return;
    }
    config_hw::KvDesignRouteUpdate designUpdate;
    designUpdate.id = fromUtf8(update.id);
    // The locked part is optional. Without it the update goes to the model with its id and empty
    // sets of wires and switches.
    if (update.__isset.locked) {
        for (const auto &wire : update.locked.wires)
            designUpdate.wires.insert(fromUtf8(wire));
        for (const auto &routeSwitch : update.locked.switches)
            designUpdate.switches.insert(fromUtf8(routeSwitch));
    }
    _return = guarded("updateRoutes", onDevice(*m_designManager, deviceId), [&] {
        return toKvErr(m_designManager->updateRoutes(fromUtf8(deviceId), designUpdate), rpc::KvErrType::UNSPECIFIED);
    });
}

// Brings the personalities of another design file into the open one. The other file gets no design
// lock, and m_designPath and m_lockFile keep naming the open design, so a later save does not
// write to the imported file.
void KvConfiguratorBackendImpl::importDesign(rpc::KvErr &_return, const std::string &path)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return = noDesignOpenError();
        return;
    }
    auto designFile = projmgmt::openDesignFile(QFileInfo(fromUtf8(path)), *m_environment);
    if (designFile.isFailure()) {
        _return = toKvErr(designFile.error(), rpc::KvErrType::UNSPECIFIED);
        return;
    }
    _return = guarded("importDesign", [&] {
        // A second manager is built just for reading the other file. It lives until the lambda
        // returns, so it is still there while the collected data is imported, and it is destroyed
        // whether the import succeeds or throws.
        const auto other = m_designManagerFactory->createDesignManager(std::move(designFile.value()));
        std::vector<config_hw::KvImportDeviceData> devices;
        for (const QString &id : other->getDeviceIds())
            devices.push_back(config_hw::KvPersonalityImporter::importData(*other, id));
        // The data of all devices is collected first and imported in one call; an exception while
        // reading the other design leaves the open one untouched.
        return toKvErr(m_designManager->importPersonalities(devices), rpc::KvErrType::UNSPECIFIED);
    });
}

// This call returns a list of items and no error record, so it does without guarded. A failure
// that concerns the whole run becomes a FAILED item under the "General" heading, and items are
// added to those already in the report.
void KvConfiguratorBackendImpl::migratePersonalities(rpc::KvPersonalityUpdateReport &_return, const bool reportOnly)
{
    Lock lock(m_mutex);
    const QString general = tr("General");
    if (!m_designManager) {
        _return.items.push_back(updateItem(general, fromUtf8(noDesignOpenError().message),
                                           migration::KvPersonalityUpdateStatus::FAILED));
        return;
    }
    if (!m_migrationManager) {
        _return.items.push_back(
            updateItem(general, tr("Migration is not supported"), migration::KvPersonalityUpdateStatus::FAILED));
        return;
    }
    try {
        // The second argument is the design to change: null when only a report is wanted,
        // otherwise the same design that is being examined.
        for (const auto &record : m_migrationManager->migratePersonalities(
                 *m_designManager, reportOnly ? nullptr : m_designManager.get())) {
            _return.items.push_back(updateItem(record.owner, record.message, record.status));
        }
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &exception) {
        _return.items.push_back(updateItem(general, QString::fromUtf8(exception.what()),
                                           migration::KvPersonalityUpdateStatus::FAILED));
    }
}

void KvConfiguratorBackendImpl::setAliases(rpc::KvErr &_return, const std::string &location,
                                           const std::string &deviceId, const std::vector<std::string> &aliases)
{
    Lock lock(m_mutex);
    if (!m_designManager) {
        _return = noDesignOpenError();
        return;
    }
    const QStringList texts = fromUtf8List(aliases);
    // The texts are checked before the model sees them. An empty answer means that all may be
    // stored; otherwise the whole list is turned down with the reason, and the aliases stored so
    // far remain.
    const QString refused = KvXmlCharacters::refusal(texts);
    if (!refused.isEmpty()) {
        _return = errorRecord(tr("The aliases of %1 were not stored: %2").arg(fromUtf8(location), refused));
        return;
    }
    _return = guarded("setAliases", onDevice(*m_designManager, deviceId), [&] {
        m_designManager->setAliases(fromUtf8(deviceId), fromUtf8(location), texts);
        return successRecord();
    });
}

void KvConfiguratorBackendImpl::getAliases(std::vector<std::string> &_return, const std::string &location,
                                           const std::string &deviceId)
{
    Lock lock(m_mutex);
    if (!m_designManager)
        return;
    guardedRead("getAliases", onDevice(*m_designManager, deviceId), _return, [&](std::vector<std::string> &out) {
        // guardedRead starts from a copy of the caller's list, so without this the aliases would
        // be added behind the old entries. Only the copy is cleared: if the model throws, the
        // caller still has its list.
        out.clear();
        for (const QString &alias : m_designManager->getAliases(fromUtf8(deviceId), fromUtf8(location)))
            out.push_back(toUtf8(alias));
    });
}

} // namespace orvia::config_toolkit::ipc::impl
