/*
 * Collects the notices of a whole design into one stored list: first those of each device's
 * validator, then the results of checks that look across devices and personalities, such as shared
 * names, constraints, library versions and the expected device set. getNotices() runs all of this
 * only while the dirty flag is set, and each check appends to the same list. A change signalled by
 * an evaluator, or a call to reset(), empties the list and the constraint index together and sets
 * the flag, so each is rebuilt when next asked for.
 */
#include "toolkit/design/KvDesignValidator.h"

#include "toolkit/design/IKvLockedResourcesManager.h"
#include "toolkit/design/KvDesignDeviceValidator.h"
#include "toolkit/design/KvLockedResourcesDevice.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvConstraintBase.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamChoice.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityNames.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"
#include "toolkit/projmgmt/KvLibraryVersionChecks.h"

#include <QDebug>
#include <QMap>
#include <QSet>

#include <map>
#include <set>

namespace orvia::config_toolkit::validation {

using fitter::fitlib::KvFitChipLocation;
using parameters::KvParam;
using personalities::KvFixupRecord;
using personalities::KvPersonality;

namespace {

const int designSeverityWarning = 1;
// A library given as one explicit folder is the user's own choice: its version is not checked.
const int explicitLibraryFolder = 3;

// Paths come from the one function that shapes every notice owner's path, so all notices of the design agree.
QStringList designWidePath()
{
    return personalities::makeNoticeOwnerPath(QString(), QString(), QString());
}

// Decides how a suggested value is shown and also guards the cast to KvParamChoice in
// checkConstraint(), so a kind may be added here only if its parameters are of that class.
bool isChoiceParameter(const KvParam &param)
{
    const int kind = param.kind();
    return kind == parameters::KvParamKind::Choice || kind == parameters::KvParamKind::Signal
        || kind == parameters::KvParamKind::Block;
}

// Built on the first call and shared from then on, rather than during static initialisation.
const QString &libraryLineSeparator()
{
    static const QString text = QStringLiteral("\n");
    return text;
}

const QString &libraryListSeparator()
{
    static const QString text = QStringLiteral(", ");
    return text;
}

} // namespace

KvDesignValidator::KvDesignValidator(std::vector<KvDesignValidatorDevice> devices,
                                     content::IKvLocalPathUtils *pathUtils, LockedResourceNotices lockedResourceNotices)
    : m_devices(std::move(devices))
    , m_pathUtils(pathUtils)
    , m_lockedResourceNotices(std::move(lockedResourceNotices))
{
    // The handler captures the position in m_devices, so the vector must keep its order and size
    // after construction. Passing this as the context object ends the connection when the
    // validator is destroyed.
    for (std::size_t index = 0; index < m_devices.size(); ++index) {
        if (m_devices[index].evaluator)
            connect(m_devices[index].evaluator, &personalities::IKvPersonalityEvaluator::markedDirty, this,
                    [this, index] { resetDevice(index); });
    }
}

// Wraps the manager in a callback and delegates to the other constructor. The callback holds its
// own copy of the locked devices but only a plain pointer to the manager, which must therefore
// outlive its use here. Without a manager the callback stays empty and getNotices() skips that
// step.
KvDesignValidator::KvDesignValidator(std::vector<KvDesignValidatorDevice> devices,
                                     content::IKvLocalPathUtils *pathUtils,
                                     config_hw::IKvLockedResourcesManager *lockedResources,
                                     std::vector<config_hw::KvLockedResourcesDevice> lockedDevices)
    : KvDesignValidator(std::move(devices), pathUtils,
                        lockedResources
                            ? LockedResourceNotices([lockedResources, lockedDevices = std::move(lockedDevices)](
                                                        std::vector<KvDesignNotice> &notices) {
                                  lockedResources->addNotices(notices, lockedDevices);
                              })
                            : LockedResourceNotices())
{
}

KvDesignValidator::~KvDesignValidator() = default;

// Hands out a reference to the stored list, not a copy. The next reset empties that list, so a
// caller that needs the notices for longer must copy them.
const std::vector<KvDesignNotice> &KvDesignValidator::getNotices()
{
    if (!m_dirty)
        return m_results;
    // The device validators copy the evaluators' stored notices, so those must be current first.
    for (const KvDesignValidatorDevice &device : m_devices) {
        if (device.evaluator)
            device.evaluator->evaluateAll();
    }
    for (const KvDesignValidatorDevice &device : m_devices) {
        if (!device.validator)
            continue;
        // Appending relies on m_results being empty at this point, which holds because both
        // functions that set the dirty flag also clear the list.
        const std::vector<KvDesignNotice> &notices = device.validator->getNotices();
        m_results.insert(m_results.end(), notices.begin(), notices.end());
    }
    checkUniqueNames(m_results);
    checkConstraints(m_results);
    checkDeviceSupportLibrary(m_results);
    checkDeviceSet(m_results);
    checkLibraryVersions(m_results);
    if (m_lockedResourceNotices)
        m_lockedResourceNotices(m_results);
    // Comes after the last source, the locked resource callback included, so that it sees the
    // complete list.
    removeDuplicates(m_results);
    // Cleared only at the end: a markedDirty handled during evaluateAll() above sets the flag
    // again and would otherwise leave the finished list marked as stale.
    m_dirty = false;
    return m_results;
}

// Drops the results of every device validator as well as the combined ones. The evaluators are not
// touched, since getNotices() runs them again anyway.
void KvDesignValidator::reset()
{
    m_results.clear();
    m_constraintIndex.clear();
    m_dirty = true;
    for (const KvDesignValidatorDevice &device : m_devices) {
        if (device.validator)
            device.validator->reset();
    }
}

// Handles a change in one device. The combined list and the constraint index go completely,
// because checks across devices may depend on the changed one, but unaffected device validators
// keep their results. If devices 0 and 1 have evaluators and device 2 has none, a change in device
// 0 resets validators 0 and 2 and leaves 1 alone.
void KvDesignValidator::resetDevice(std::size_t index)
{
    m_results.clear();
    m_constraintIndex.clear();
    m_dirty = true;
    for (std::size_t other = 0; other < m_devices.size(); ++other) {
        const KvDesignValidatorDevice &device = m_devices[other];
        // A device without an evaluator has no markedDirty connection, so its validator is
        // refreshed along with a change in any other device.
        if (device.validator && (other == index || !device.evaluator))
            device.validator->reset();
    }
}

// Looks constraints up by the device and location they apply to, not by the personality that
// imposes them. The index is filled on the first call after a reset and covers all devices at
// once; a pair that nothing constrains gives an empty list.
KvConstraintList KvDesignValidator::getConstraints(const QString &deviceId, const QString &location)
{
    if (m_constraintIndex.isEmpty()) {
        for (const KvDesignValidatorDevice &device : m_devices) {
            forEachPersonality(device, [this](KvPersonality &personality) {
                for (const auto &constraint : personality.connections())
                    m_constraintIndex[constraint->deviceId()][constraint->location()].push_back(constraint);
            });
        }
    }
    // Inserting the missing entries keeps the index non-empty, so a design without constraints is indexed once.
    return m_constraintIndex[deviceId][location];
}

// Used when the notices are next built. A list that is already stored does not change, so call
// this before getNotices() or follow it with reset().
void KvDesignValidator::setExpectedDevices(const QStringList &devices)
{
    m_expectedDevices = devices;
}

// Devices without data cannot match, so a returned device has its deviceData set;
// checkConstraint() dereferences it on that ground. An unknown id gives null.
const KvDesignValidatorDevice *KvDesignValidator::deviceById(const QString &id) const
{
    for (const KvDesignValidatorDevice &device : m_devices) {
        if (device.deviceData && device.deviceData->id == id)
            return &device;
    }
    return nullptr;
}

// Passes over devices without personalities, so callers that only visit need no test of their own.
void KvDesignValidator::forEachPersonality(const KvDesignValidatorDevice &device,
                                           const std::function<void(KvPersonality &)> &visit)
{
    if (!device.personalities)
        return;
    device.personalities->forEachPersonality([&](KvPersonality *personality) {
        visit(*personality);
        return true;
    });
}

// Works in two passes, because a name is known to be shared only after all devices have been read.
// Each location using a shared name gets its own warning: "LED" at two locations gives two
// notices, each leading to its own place.
void KvDesignValidator::checkUniqueNames(std::vector<KvDesignNotice> &notices)
{
    // Name -> location text -> who uses the name there. Ordered, so each name's warnings come in location order
    // and the names themselves in a stable order.
    std::map<QString, std::map<QString, NameEntry>> names;
    for (const KvDesignValidatorDevice &device : m_devices) {
        if (!device.deviceData || !device.personalities)
            continue;
        devicedb::KvDesignDeviceData &data = *device.deviceData;
        // Without a location tree the raw location text serves as the display name.
        const auto displayOf = [&](const QString &location) {
            return data.locationRoot ? devicedb::locationDisplayName(*data.locationRoot, location) : location;
        };
        // Aliases may name any location the design holds, placed or not, in the location tree or not (a pin of a
        // port): the alias table itself says where they are, in location text order.
        for (const auto &[location, aliases] : device.personalities->aliasMap()) {
            for (const QString &alias : aliases)
                names[alias][location] = NameEntry { location, displayOf(location), data.id, data.mpn, QString() };
        }
        // A personality whose location has an alias was entered through the alias table above. Its
        // identifier name counts only when there is no alias, otherwise one block would occupy two
        // names.
        forEachPersonality(device, [&](KvPersonality &personality) {
            if (!device.personalities->aliases(personality.locationId()).isEmpty())
                return;
            names[personality.identifierName()][personality.locationId()]
                = NameEntry { personality.locationId(), displayOf(personality.locationId()), data.id, data.mpn,
                              personality.locationDisplayName() };
        });
    }
    for (const auto &[name, entries] : names) {
        if (entries.size() < 2)
            continue;
        for (const auto &[location, entry] : entries) {
            // Entries from the alias table carry no personality display name, so their owner is
            // shown by location instead.
            notices.push_back(makeNotice(
                designSeverityWarning,
                tr("The name '%1' for location '%2', is not unique.").arg(name, entry.locationDisplay),
                personalities::makeNoticeOwnerPath(entry.deviceId, entry.location, QString()),
                personalities::formatOwnerDisplay(
                    entry.mpn, entry.personalityDisplay.isEmpty() ? entry.locationDisplay : entry.personalityDisplay,
                    QString())));
        }
    }
}

// Goes through the parameters rather than asking each personality for its connections, because the
// notice has to name the parameter that imposes the constraint.
void KvDesignValidator::checkConstraints(std::vector<KvDesignNotice> &notices)
{
    for (const KvDesignValidatorDevice &device : m_devices) {
        forEachPersonality(device, [&](KvPersonality &personality) {
            for (const KvParam *param : personality.params()) {
                for (const auto &constraint : param->connections()) {
                    if (constraint)
                        checkConstraint(personality, *param, *constraint, {}, notices);
                }
            }
        });
    }
}

// Tests one constraint against its target in stages: the target device must be known, the
// constraint must carry a severity and its location must parse. Then either the block is not
// enabled, and enabling it is offered, or its current values are tested. At most one notice
// results, and extraFixups are attached to it in both cases.
void KvDesignValidator::checkConstraint(const KvPersonality &source, const KvParam &sourceParam,
                                        const KvConstraintBase &constraint, const QList<KvFixupRecord> &extraFixups,
                                        std::vector<KvDesignNotice> &notices)
{
    const KvDesignValidatorDevice *target = deviceById(constraint.deviceId());
    // A target that cannot be examined is written to the debug log only; the user gets no notice.
    if (!target || !target->evaluator) {
        qDebug().noquote() << QStringLiteral("Invalid device id from constraint ") + constraint.deviceId();
        return;
    }
    // A constraint without a severity is not reported, even if it is unmet.
    if (!constraint.severity())
        return;
    const int severity = *constraint.severity();
    const QString location = constraint.location();
    // The parse serves only as a test of the form; the lookups below go on using the text.
    if (KvFitChipLocation::parse(location).isFailure()) {
        qDebug().noquote() << QStringLiteral("Invalid location from constraint ") + location;
        return;
    }
    devicedb::KvDesignDeviceData &data = *target->deviceData;
    const QString locationDisplay
        = data.locationRoot ? devicedb::locationDisplayName(*data.locationRoot, location) : location;
    const QStringList path = personalities::makeNoticeOwnerPath(data.id, location, QString());

    KvPersonality *personality = target->evaluator->personalityById(location);
    if (!personality) {
        notices.push_back(makeNotice(
            severity,
            tr("Block '%1' must be enabled to satisfy constraints imposed by '%2'.")
                .arg(location, source.locationDisplayName()),
            path, personalities::formatOwnerDisplay(data.mpn, locationDisplay, QString()),
            KvDesignDeviceValidator::makeEnableBlockFixups(data, location, constraint.paramId()) + extraFixups));
        return;
    }

    // The constraint receives the values of all the target's parameters by id, not just the one it
    // names.
    QMap<QString, QString> values;
    for (const KvParam *param : personality->params())
        values.insert(param->id(), param->value());
    if (constraint.isSatisfied(values))
        return;

    QList<KvFixupRecord> fixups = extraFixups;
    const KvParam *param = personality->param(constraint.paramId());
    // A change of value is offered only if the target has the parameter, it can be edited and the
    // constraint can be satisfied. Otherwise the notice is still added, without this fixup.
    if (param && param->editable() && constraint.isSatisfiable()) {
        const QString suggested = constraint.suggestedValue();
        // The display name is for the fixup's text alone; the fixup itself carries the raw
        // suggested value.
        const QString shown = isChoiceParameter(*param) ? parameters::KvParamChoice::choiceDisplayName(
                                  suggested, static_cast<const parameters::KvParamChoice &>(*param).choices())
                                                        : suggested;
        // Placed at the front so that it comes before the fixups handed in by the caller.
        fixups.push_front(personalities::makeParameterValueFixup(
            data.id, location, locationDisplay, constraint.paramId(), suggested, param->name(),
            tr("Set '%1' on personality '%2' to '%3'.").arg(param->name(), personality->locationDisplayName(), shown)));
    }
    notices.push_back(makeNotice(severity,
                                 tr("Block '%1' does not satisfy constraint imposed by param '%2' on '%3'. %4")
                                     .arg(personality->locationDisplayName(), sourceParam.name(),
                                          source.locationDisplayName(), constraint.reason()),
                                 path, personalities::formatPersonalityOwnerDisplay(data.mpn, *personality, QString()),
                                 fixups));
}

// The failure message of the version check becomes the notice text unchanged; a successful check
// adds nothing. Without path utilities there is no library to ask about, so the check is skipped.
void KvDesignValidator::checkDeviceSupportLibrary(std::vector<KvDesignNotice> &notices)
{
    if (!m_pathUtils || m_pathUtils->locationKind() == explicitLibraryFolder)
        return;
    const KvError checked = projmgmt::checkLibraryVersion(*m_pathUtils);
    if (checked.isFailure())
        notices.push_back(makeNotice(designSeverityWarning, checked.message(), designWidePath(), tr("Library")));
}

// Compares the two sets in both directions. With A and B expected and B and C present, A is
// reported as absent and C as unexpected, while B gives no notice.
void KvDesignValidator::checkDeviceSet(std::vector<KvDesignNotice> &notices)
{
    // Never having set a list differs from setting an empty one: the first turns the check off,
    // the second makes every present device unexpected.
    if (!m_expectedDevices)
        return;
    QStringList present;
    for (const KvDesignValidatorDevice &device : m_devices) {
        // The comparison uses the device's name from the database, or the part number when no
        // database device is attached, so expected entries must be written the same way.
        if (device.deviceData)
            present.push_back(device.deviceData->device ? device.deviceData->device->name : device.deviceData->mpn);
    }
    const auto warn = [&](const QString &device, const QString &message) {
        notices.push_back(
            makeNotice(designSeverityWarning, message, designWidePath(),
                       personalities::formatOwnerDisplay(device, tr("Device set verification"), QString())));
    };
    for (const QString &expected : *m_expectedDevices) {
        // Empty entries in the expected list are ignored.
        if (!expected.isEmpty() && !present.contains(expected))
            warn(expected,
                 tr("The device '%1' is expected to be in the *.orvia file but it is not present. There may be an "
                    "inconsistency between the *.orvia file and the makefile target configuration.")
                     .arg(expected));
    }
    for (const QString &device : present) {
        if (!m_expectedDevices->contains(device))
            warn(device,
                 tr("The device '%1' is present in the *.orvia file but is not expected to be. There may be an "
                    "inconsistency between the *.orvia file and the makefile target configuration.")
                     .arg(device));
    }
}

// Only major versions are compared, so requirements that differ in the minor version alone do not
// conflict. If x needs major 2 of library "hal" and y needs major 3, a single notice lists "HAL 2:
// x" and "HAL 3: y". The ordered maps keep libraries and majors in a stable order.
void KvDesignValidator::checkLibraryVersions(std::vector<KvDesignNotice> &notices)
{
    // Library id -> major version -> the texts "<template>-<version>" of the personalities that need it.
    std::map<QString, std::map<int, std::set<QString>>> required;
    for (const KvDesignValidatorDevice &device : m_devices) {
        forEachPersonality(device, [&](KvPersonality &personality) {
            const personalities::KvPersonalityTemplateInfo &info = *personality.templateData();
            // Users are kept in a set, so several personalities of the same template and version
            // are listed once.
            for (const auto &[library, version] : info.libraryRequirements())
                required[library][version.major].insert(
                    QStringLiteral("%1-%2").arg(info.name(), info.version().toString(true)));
        });
    }
    for (const auto &[library, majors] : required) {
        if (majors.size() < 2)
            continue;
        const QString name = library.toUpper();
        QStringList lines;
        for (const auto &[major, users] : majors) {
            const QStringList texts(users.begin(), users.end());
            lines.push_back(
                QStringLiteral("%1 %2: %3").arg(name, QString::number(major), texts.join(libraryListSeparator())));
        }
        // The conflict belongs to no single device, hence the design-wide path and the empty owner
        // text.
        notices.push_back(makeNotice(
            designSeverityWarning,
            tr("Personalities require multiple major versions of the '%1' library. Update personality selections so "
               "only a single major version is required.\nPersonalities by library:\n%2")
                .arg(name, lines.join(libraryLineSeparator())),
            designWidePath(), QString()));
    }
}

} // namespace orvia::config_toolkit::validation

#include "moc_KvDesignValidator.cpp"
