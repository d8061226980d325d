/*
 * Checks one device of the design and lists what is wrong with it as notices, each with a
 * severity, an owner path, a display text and, where there is a remedy, fix-ups. getNotices runs
 * the stages in a fixed order: placed personalities, the evaluator's own notices, the connections
 * of nets and muxes, then the rules that templates declare. An error in the first stage ends the
 * run there. All stages append to one list, which is cached until reset clears it, and the
 * evaluator's markedDirty signal triggers that reset. Device data, location tree and template
 * manager are shared by the stages, and most helpers accept that parts of them are null.
 */
#include "toolkit/design/KvDesignDeviceValidator.h"

#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/design/KvMuxArmRowName.h"
#include "toolkit/design/KvSharedPinCheck.h"
#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamMuxArm.h"
#include "toolkit/personalities/KvParamSignal.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityDrc.h"
#include "toolkit/personalities/KvPersonalityNames.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

namespace orvia::config_toolkit::validation {

using devicedb::KvLocationNode;
using expressions::KvExprEval;
using fitter::fitlib::KvFitChipLocation;
using parameters::KvParam;
using parameters::KvParamKind;
using parameters::KvParamMux;
using personalities::KvFixupRecord;
using personalities::KvPersonality;
using personalities::KvPersonalityTemplateInfo;

namespace {

// holdsError looks for exactly this value, so a notice of severity 0 found among the personalities
// stops the later stages. Notices pushed with severity 1, such as an available update, leave them
// running.
const int deviceSeverityError = 0;

QString templateText(const KvPersonalityTemplateInfo &info)
{
    return QStringLiteral("%1-%2").arg(info.name(), info.version().toString(true));
}

// "name[index]" of the location's last segment: how a template names a port.
QString lastSegmentText(const KvFitChipLocation &location)
{
    // A location without names has no last segment to build from, so its whole text is used.
    // Otherwise the last name and last index belong together: name PAD with index 0 gives
    // "PAD[0]". The code relies on indices having an entry whenever names has one.
    if (location.names.empty())
        return location.text;
    return QStringLiteral("%1[%2]").arg(location.names.back()).arg(location.indices.back());
}

bool holdsError(const std::vector<KvDesignNotice> &notices)
{
    return std::any_of(notices.begin(), notices.end(),
                       [](const KvDesignNotice &notice) { return notice.severity == deviceSeverityError; });
}

// The mux's own terminals as its template names them; a design context that cannot resolve them gives none.
parameters::KvLocationTextSet muxTerminalsOf(const KvParamMux &mux)
{
    // An empty set means that no terminal can match this mux, so exposingParameter passes over it
    // and goes on with the next parameter.
    if (!mux.designContext())
        return {};
    // Resolving runs against the design context and can throw. Catching it per mux keeps one
    // unresolvable mux from ending the validation of the whole device.
    try {
        return mux.resolvedLocations();
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &) {
        return {};
    }
}

// The cast to a signal is unchecked, so the caller must have tested the kind first, as
// exposingParameter does. A signal without a design context, or whose location does not resolve,
// is at no terminal; otherwise the two locations are compared by their text.
bool signalIsAt(const KvParam &param, const KvFitChipLocation &terminal)
{
    if (!param.designContext())
        return false;
    const auto location = static_cast<const parameters::KvParamSignal &>(param).resolvedLocation();
    return location.isSuccess() && location.value().text == terminal.text;
}

// The first parameter, in declared order, that exposes the terminal: a signal at it, or a mux among whose own
// terminals it is.
KvParam *exposingParameter(const KvPersonality &personality, const KvFitChipLocation &terminal)
{
    for (KvParam *param : personality.params()) {
        if (param->kind() == KvParamKind::Signal && signalIsAt(*param, terminal))
            return param;
        if (param->kind() == KvParamKind::Mux
            && muxTerminalsOf(static_cast<const KvParamMux &>(*param)).count(terminal))
            return param;
    }
    // Null makes checkTerminal report that the personality does not expose the port. A result is
    // therefore either a signal or a mux, and callers need to tell just these two kinds apart.
    return nullptr;
}

const QString &enableTemplateText()
{
    // Translated at the first call and shared from then on. A constant at namespace scope would be
    // translated during start-up, before a translator can be installed; the function delays that
    // to the first use. The other text functions below work the same way.
    static const QString text = KvDesignDeviceValidator::tr("Enable '%1' at '%2'");
    return text;
}

const QString &disconnectText()
{
    static const QString text = KvDesignDeviceValidator::tr("Disconnect: '%1'");
    return text;
}

const QString &hiddenSignalText()
{
    static const QString text
        = KvDesignDeviceValidator::tr("The signal '%1' on '%2' must not have connections when hidden.");
    return text;
}

const QString &connectionListSeparator()
{
    // Joins the parts of a connection value as well as the switches and ports named in the locked
    // route notices, so a translation of it changes all of these texts.
    static const QString text = KvDesignDeviceValidator::tr(", ");
    return text;
}

const QString &portLabelText()
{
    static const QString text = KvDesignDeviceValidator::tr("%1 %2");
    return text;
}

} // namespace

// The evaluator and the personalities may be null, and the stages that need them are then skipped.
// The device data is read without a test and must be there.
KvDesignDeviceValidator::KvDesignDeviceValidator(devicedb::KvDesignDeviceData *deviceData,
                                                 personalities::IKvPersonalityEvaluator *evaluator,
                                                 projmgmt::KvDesignFileElementPersonalities *personalities)
    : m_deviceData(deviceData)
    , m_evaluator(evaluator)
    , m_personalities(personalities)
{
    // A dirty evaluator means that values, visibility and resolved locations may have changed, so
    // the cached notices go with it. Without an evaluator nothing calls reset from here, and the
    // owner has to do so after a change.
    if (m_evaluator)
        connect(m_evaluator, &personalities::IKvPersonalityEvaluator::markedDirty, this,
                &KvDesignDeviceValidator::reset);
}

KvDesignDeviceValidator::~KvDesignDeviceValidator() = default;

// Returns a reference to the cached list itself. Its content is cleared by the next reset, so a
// caller that keeps notices across a change of the design must copy them.
const std::vector<KvDesignNotice> &KvDesignDeviceValidator::getNotices()
{
    if (!m_dirty)
        return m_results;
    // The later stages look up personalities by location and read their templates, so they run
    // just when the first stage found no error. With a personality on a location the device lacks,
    // for example, the user sees that notice and none about nets or rules.
    if (checkPersonalities(m_results)) {
        checkEvaluationNotices(m_results);
        checkConnections(m_results);
        checkDesignRules(m_results);
    }
    // Several stages can report the same thing more than once: a mux with two common terminals and
    // one connected hidden arm yields the same notice at both visits. Removing duplicates at the
    // end lets the checks stay free of such bookkeeping.
    removeDuplicates(m_results);
    m_dirty = false;
    return m_results;
}

void KvDesignDeviceValidator::reset()
{
    // Both steps belong together: getNotices appends to the list, so setting the flag without
    // clearing would leave the old notices in front of the new ones.
    m_results.clear();
    m_dirty = true;
}

QString KvDesignDeviceValidator::deviceId() const
{
    return m_deviceData->id;
}

QString KvDesignDeviceValidator::mpn() const
{
    return m_deviceData->mpn;
}

QString KvDesignDeviceValidator::displayOf(const KvPersonality &personality) const
{
    return personalities::formatPersonalityOwnerDisplay(mpn(), personality, QString());
}

QString KvDesignDeviceValidator::locationDisplay(const QString &location) const
{
    // Without a location tree there are no display names, and the raw location text stands in for
    // them.
    if (!m_deviceData->locationRoot)
        return location;
    return devicedb::locationDisplayName(*m_deviceData->locationRoot, location);
}

// Personalities and resources

bool KvDesignDeviceValidator::checkPersonalities(std::vector<KvDesignNotice> &notices)
{
    if (m_personalities) {
        // Maps a location text to the first personality met there. It lives for a single pass, so
        // that each run judges double use afresh.
        QHash<QString, KvPersonality *> used;
        m_personalities->forEachPersonality([&](KvPersonality *personality) {
            checkPersonality(*personality, used, notices);
            return true;
        });
    }
    // The list was empty when the run began, so an error in it comes from this stage. Without
    // stored personalities there is nothing to object to and the result is true.
    return !holdsError(notices);
}

void KvDesignDeviceValidator::checkPersonality(KvPersonality &personality, QHash<QString, KvPersonality *> &used,
                                               std::vector<KvDesignNotice> &notices)
{
    const QString locationText = personality.locationId();
    const QString locDisplay = locationDisplay(locationText);
    const QString name = personality.locationDisplayName();
    const QStringList path = personality.noticeOwnerPath(deviceId());
    const KvLocationNode *node = m_deviceData->locationRoot
        ? KvLocationNode::find(*m_deviceData->locationRoot, personality.location())
        : nullptr;

    // The existence of the location is tested first because the template checks ask which
    // templates it offers. They also dereference the location tree, which a found node proves to
    // be present. The check for double use below runs in every case.
    if (!node) {
        notices.push_back(
            makeNotice(deviceSeverityError,
                       tr("Personality '%1' uses '%2' which does not exist on the device.").arg(name, locDisplay), path,
                       displayOf(personality),
                       { personalities::makeDisableBlockFixup(deviceId(), locationText, locDisplay, name) }));
    } else if (personality.hasMissingTemplate()) {
        checkMissingTemplate(personality, locDisplay, notices);
    } else {
        checkUpdate(personality, locDisplay, notices);
    }

    // The lookup inserts a null entry for a new location, and the reference lets the same entry be
    // filled. No other insertion into the hash may happen while it is held, since that could move
    // the entry.
    KvPersonality *&first = used[locationText];
    if (!first) {
        first = &personality;
        return;
    }
    // Each further personality is compared with the first and not with its predecessor: A, B and C
    // at one location give the notices A with B and A with C. The two fix-ups name one personality
    // each, so that the user can choose which one to give up.
    notices.push_back(makeNotice(
        deviceSeverityError,
        tr("Hardware resource '%1' is over used by: '%2' and '%3'").arg(locDisplay, first->locationDisplayName(), name),
        path, displayOf(personality),
        { personalities::makeDisableBlockFixup(deviceId(), locationText, locDisplay, first->locationDisplayName()),
          personalities::makeDisableBlockFixup(deviceId(), locationText, locDisplay, name) }));
}

void KvDesignDeviceValidator::checkMissingTemplate(KvPersonality &personality, const QString &locDisplay,
                                                   std::vector<KvDesignNotice> &notices)
{
    // Stays null without a manager or a device. The personality then counts as missing, and the
    // notice offers no more than to disable it, because updateFixups also needs the manager.
    const std::vector<const KvPersonalityTemplateInfo *> *available = nullptr;
    auto *manager = m_deviceData->environment ? m_deviceData->environment->templateManager : nullptr;
    if (manager && m_deviceData->device)
        available = &manager->templatesForLocation(*m_deviceData, *m_deviceData->locationRoot, *m_deviceData->device,
                                                   personality.location());
    // A placeholder that the location nevertheless offers is treated as present.
    if (available && std::find(available->begin(), available->end(), personality.templateData()) != available->end()) {
        checkUpdate(personality, locDisplay, notices);
        return;
    }

    const QString locationText = personality.locationId();
    const QString name = personality.locationDisplayName();
    QList<KvFixupRecord> fixups { personalities::makeDisableBlockFixup(deviceId(), locationText, locDisplay, name) };
    QString message;
    // Tells two causes apart. If the manager knows the template key but the location does not
    // offer it, the placement is at fault and disabling is the one fix-up. If the key is unknown,
    // the template itself is absent, and an entry in the upgrade map can add an update as a second
    // fix-up.
    if (manager && manager->hasTemplate(personality.templateData()->key())) {
        message = tr("Personality '%1' uses '%2' which is not capable of supporting the personality.")
                      .arg(name, locDisplay);
    } else {
        message = tr("The personality '%1', instantiated at '%2', is not available.")
                      .arg(templateText(*personality.templateData()), locDisplay);
        fixups += updateFixups(personality, locDisplay);
    }
    notices.push_back(makeNotice(deviceSeverityError, message, personality.noticeOwnerPath(deviceId()),
                                 displayOf(personality), fixups));
}

void KvDesignDeviceValidator::checkUpdate(KvPersonality &personality, const QString &locDisplay,
                                          std::vector<KvDesignNotice> &notices)
{
    // The presence of a fix-up is itself the test for an update, so a template without an entry in
    // the upgrade map passes silently.
    const QList<KvFixupRecord> fixups = updateFixups(personality, locDisplay);
    if (fixups.isEmpty())
        return;
    notices.push_back(makeNotice(1,
                                 tr("The personality '%1', instantiated at '%2', can be updated.")
                                     .arg(templateText(*personality.templateData()), locDisplay),
                                 personality.noticeOwnerPath(deviceId()), displayOf(personality), fixups));
}

QList<KvFixupRecord> KvDesignDeviceValidator::updateFixups(KvPersonality &personality, const QString &locDisplay)
{
    auto *manager = m_deviceData->environment ? m_deviceData->environment->templateManager : nullptr;
    if (!manager)
        return {};
    // Templates are named by their key (id and version), which is what the update table maps.
    const auto &updates = manager->upgradeMap();
    const auto update = updates.find(personality.templateData()->key());
    if (update == updates.end())
        return {};
    const QString newKey = update->second;
    // The key serves as the label until a template with that key is found among those the location
    // offers; then its name and version replace it. The fix-up is made either way and always
    // carries the key, so the search affects the wording alone.
    QString target = newKey;
    if (m_deviceData->device) {
        for (const KvPersonalityTemplateInfo *info : manager->templatesForLocation(
                 *m_deviceData, *m_deviceData->locationRoot, *m_deviceData->device, personality.location())) {
            if (info->key() == newKey) {
                target = templateText(*info);
                break;
            }
        }
    }
    return { personalities::makeEnableBlockFixup(deviceId(), personality.locationId(), locDisplay, newKey,
                                                 tr("Update '%1' to '%2'").arg(locDisplay, target)) };
}

void KvDesignDeviceValidator::checkEvaluationNotices(std::vector<KvDesignNotice> &notices)
{
    // These notices were made by the evaluator while it worked out the personalities. They go
    // through appendWithRootCause, as those of the design rules do, and not straight onto the
    // list.
    if (!m_evaluator)
        return;
    for (const KvDesignNotice &notice : m_evaluator->notices())
        appendWithRootCause(notices, notice);
}

QList<KvFixupRecord> KvDesignDeviceValidator::makeEnableBlockFixups(devicedb::KvDesignDeviceData &deviceData,
                                                                    const QString &location, const QString &needed)
{
    // Every missing prerequisite gives an empty list and no error: the fix-ups are an extra to a
    // notice that stands without them.
    const auto parsed = KvFitChipLocation::parse(location);
    if (parsed.isFailure())
        return {};
    auto *manager = deviceData.environment ? deviceData.environment->templateManager : nullptr;
    if (!manager || !deviceData.device || !deviceData.locationRoot)
        return {};
    const QString locDisplay = devicedb::locationDisplayName(*deviceData.locationRoot, location);
    QList<KvFixupRecord> fixups;
    for (const KvPersonalityTemplateInfo *info : manager->latestTemplatesForLocation(
             deviceData, *deviceData.locationRoot, *deviceData.device, parsed.value())) {
        // An empty needed port accepts each latest template of the location. Otherwise a template
        // must declare the port, either as a parameter with that id or among the common ports of a
        // mux parameter. For "PAD[0]", a template with a parameter of id "PAD[0]" is offered, and
        // one with neither is left out.
        const bool wanted
            = needed.isEmpty()
            || std::any_of(info->paramTemplates().begin(), info->paramTemplates().end(), [&](const auto &param) {
                   if (param->id() == needed)
                       return true;
                   return param->kind() == KvParamKind::Mux
                       && static_cast<const personalities::KvParamTemplateMux &>(*param).commonPorts().contains(needed);
               });
        if (wanted)
            fixups.push_back(personalities::makeEnableBlockFixup(deviceData.id, location, locDisplay, info->id(),
                                                                 enableTemplateText().arg(info->name(), locDisplay)));
    }
    return fixups;
}

// Connections

void KvDesignDeviceValidator::checkConnections(std::vector<KvDesignNotice> &notices)
{
    // Every terminal is checked against the personality at its block, which the evaluator looks
    // up, so this stage needs both the netlist and the evaluator.
    config_hw::KvDesignNetlist *netlist = m_deviceData->netlist;
    if (!netlist || !m_evaluator)
        return;
    // The count starts anew with each run. The stored first location need not be cleared, because
    // the first failure of the run overwrites it and the log reads it just when the count is above
    // zero.
    m_unparsedFixitLocations = 0;
    checkTerminals(*netlist, notices);
    logUnparsedFixitLocations();
}

// One line for all the blocks whose location did not parse: a design may hold such a port on every net.
void KvDesignDeviceValidator::logUnparsedFixitLocations()
{
    if (m_unparsedFixitLocations == 0)
        return;
    QString line
        = QStringLiteral("Failed to parse location when creating block enable fixits: ") + m_firstUnparsedFixitLocation;
    // The first location is spelled out and the others are counted: with 4 failures the line ends
    // in "(and 3 more)".
    if (m_unparsedFixitLocations > 1)
        line += QStringLiteral(" (and %1 more)").arg(m_unparsedFixitLocations - 1);
    qDebug().noquote() << line;
}

void KvDesignDeviceValidator::checkTerminals(config_hw::KvDesignNetlist &netlist,
                                             std::vector<KvDesignNotice> &notices)
{
    // Nets and muxes in a stable order, so that the same design always lists its notices alike.
    const auto netSet = netlist.netRecords();
    std::vector<projmgmt::KvDesignFileNetData *> nets(netSet.begin(), netSet.end());
    std::sort(nets.begin(), nets.end(), [](const auto *a, const auto *b) { return a->ports < b->ports; });
    // The net is handed on only for net ports, since checkTerminal needs it to compare the other
    // ports of the same net. The visits of mux terminals and arm ports below pass null.
    for (const projmgmt::KvDesignFileNetData *net : nets) {
        for (const KvFitChipLocation &port : net->ports)
            checkTerminal(port, Visit::NetPort, net, notices);
    }
    const auto muxSet = netlist.muxRecords();
    std::vector<projmgmt::KvDesignFileMuxData *> muxes(muxSet.begin(), muxSet.end());
    std::sort(muxes.begin(), muxes.end(), [](const auto *a, const auto *b) { return a->name < b->name; });
    for (const projmgmt::KvDesignFileMuxData *mux : muxes) {
        for (const KvFitChipLocation &terminal : mux->commonLocations)
            checkTerminal(terminal, Visit::MuxTerminal, nullptr, notices);
        for (const auto &[index, arm] : mux->arms) {
            // An arm entry can exist without an arm behind it and then has no ports to check.
            if (!arm)
                continue;
            for (const KvFitChipLocation &port : arm->ports)
                checkTerminal(port, Visit::ArmPort, nullptr, notices);
        }
        addUnkeptRouteNotices(*mux, notices);
    }
    addDroppedRouteNotices(netlist, notices);
    addSharedPinNotices(netlist, notices);
}

void KvDesignDeviceValidator::addUnkeptRouteNotices(const projmgmt::KvDesignFileMuxData &mux,
                                                    std::vector<KvDesignNotice> &notices)
{
    // Without common terminals (the mux's personality is not evaluated) every route is written back as it was read.
    if (mux.commonLocations.empty())
        return;
    // The mux name has the form location, colon, mux id, split at the first colon: "X:m" gives "X"
    // and "m". Further colons stay with the second part, so "X:m:1" gives "X" and "m:1".
    const QString muxLocation = mux.name.section(QLatin1Char(':'), 0, 0);
    const QString muxName = mux.name.section(QLatin1Char(':'), 1);
    KvPersonality *personality = m_evaluator->personalityById(muxLocation);
    // Locked routes are keyed by common terminal and arm index. A route is reported when it is
    // present, names a common terminal, and that terminal is no longer among those of the mux.
    // With common terminals {A}, a route keyed (B, 2) is reported and one keyed (A, 2) is not.
    for (const auto &[key, route] : mux.lockedRoutes) {
        const auto &[common, index] = key;
        if (!route || common.text.isEmpty() || mux.commonLocations.count(common))
            continue;
        // The arm a route was locked for may be gone as well. The notice is still made, with
        // nothing between the brackets where the ports would be.
        const auto arm = mux.arms.find(index);
        QStringList ports;
        if (arm != mux.arms.end() && arm->second) {
            for (const KvFitChipLocation &port : arm->second->ports)
                ports << port.text;
        }
        const QStringList switches(route->switches.begin(), route->switches.end());
        const auto [ownerPath, ownerDisplay] = muxNoticeOwner(personality, muxLocation);
        notices.push_back(makeNotice(
            1,
            tr("The locked route '%1' of arm %2 (%3) of the mux '%4' leads to %5, which the mux no longer offers: "
               "the route is not used, and a save drops it.")
                .arg(switches.join(connectionListSeparator()), QString::number(index),
                     ports.join(connectionListSeparator()), muxName, common.text),
            ownerPath, ownerDisplay));
    }
}

void KvDesignDeviceValidator::addDroppedRouteNotices(const config_hw::KvDesignNetlist &netlist,
                                                     std::vector<KvDesignNotice> &notices)
{
    for (const auto &[key, dropped] : netlist.droppedLockedRoutes()) {
        // The mux key is split at its first colon like the mux name in addUnkeptRouteNotices.
        const QString muxLocation = dropped.muxKey.section(QLatin1Char(':'), 0, 0);
        KvPersonality *personality = m_evaluator->personalityById(muxLocation);
        // A personality that went took its locks with it; an undo that brings it back locks them again.
        if (!personality)
            continue;
        // A pin that has its route locked again, on whichever arm holds it now, has no dropped lock to be told of;
        // a lock that another pin brought to the route's old arm says nothing about this one.
        const config_hw::KvDesignNetlist::MuxPtr mux = netlist.muxesByKey().value(dropped.muxKey);
        const std::optional<int> arm
            = mux ? config_hw::KvDesignNetlist::armWithPorts(*mux, dropped.ports) : std::nullopt;
        // Suppresses the notice if the arm that now holds these ports has a lock to the same
        // common terminal. If the ports moved from arm 1 to arm 3, a lock on (common, 3) counts
        // and one on (common, 1) does not.
        if (arm && mux->lockedRoutes.count({ dropped.common, *arm }))
            continue;
        // The row and the pin the lock was made for: the arm number means nothing to the user, and the arm may
        // hold another row by now.
        const QString muxId = dropped.muxKey.section(QLatin1Char(':'), 1);
        // The row name recorded with the drop is preferred, as the arm may have changed hands
        // since; the name is worked out from the arm number just when none was recorded.
        const QString row
            = dropped.row.isEmpty() ? KvMuxArmRowName::rowName(*personality, muxId, dropped.arm) : dropped.row;
        const QStringList switches(dropped.route->switches.begin(), dropped.route->switches.end());
        const auto [ownerPath, ownerDisplay] = muxNoticeOwner(personality, muxLocation);
        notices.push_back(makeNotice(
            1,
            tr("The locked route '%1' of the row '%2' on %3 (the mux '%4' to %5) was dropped because the row no "
               "longer has that pin: the route is not used, and a save does not keep it.")
                .arg(switches.join(connectionListSeparator()), row, KvMuxArmRowName::pinName(dropped.ports), muxId,
                     dropped.common.text),
            ownerPath, ownerDisplay));
    }
}

void KvDesignDeviceValidator::addSharedPinNotices(const config_hw::KvDesignNetlist &netlist,
                                                  std::vector<KvDesignNotice> &notices)
{
    for (const KvSharedPinCheck::Finding &finding : KvSharedPinCheck::find(netlist, *m_evaluator)) {
        // The finding may come without a personality; muxNoticeOwner then builds the owner from
        // the location.
        const auto [ownerPath, ownerDisplay] = muxNoticeOwner(finding.personality, finding.location);
        notices.push_back(makeNotice(1, finding.message, ownerPath, ownerDisplay));
    }
}

// Gives the owner path and display text for a notice about a mux. When no personality is at hand,
// both are built from the location text alone, so the notice still points at the right block.
std::pair<QStringList, QString> KvDesignDeviceValidator::muxNoticeOwner(KvPersonality *personality,
                                                                        const QString &muxLocation) const
{
    if (personality)
        return { personality->noticeOwnerPath(deviceId()), displayOf(*personality) };
    return { personalities::makeNoticeOwnerPath(deviceId(), muxLocation, QString()),
             personalities::formatOwnerDisplay(mpn(), locationDisplay(muxLocation), QString()) };
}

// Follows a terminal from its block to the parameter behind it and stops at the first obstacle: no
// personality at the parent location, then no parameter exposing the terminal. Past these, the
// kind of parameter and the kind of visit decide the check. The net must be given when the visit
// is a net port.
void KvDesignDeviceValidator::checkTerminal(const KvFitChipLocation &terminal, Visit visit,
                                            const projmgmt::KvDesignFileNetData *net,
                                            std::vector<KvDesignNotice> &notices)
{
    KvPersonality *personality = m_evaluator->personalityById(terminal.parent().text);
    if (!personality) {
        addBlockNotice(terminal, notices);
        return;
    }
    KvParam *param = exposingParameter(*personality, terminal);
    if (!param) {
        addPortNotice(*personality, terminal, notices);
        return;
    }
    // The common terminal of a mux on a net means that the other ports of the net bypass the arms,
    // which addMuxCommonNotices examines. Reached from a mux record, the terminal is in its proper
    // place, and what remains to check is whether hidden arms still hold connections.
    if (param->kind() == KvParamKind::Mux) {
        const auto &mux = static_cast<const KvParamMux &>(*param);
        if (visit == Visit::NetPort)
            addMuxCommonNotices(*personality, terminal, mux, *net, notices);
        else
            addHiddenArmNotices(*personality, mux, notices);
        return;
    }
    // Only signals get this far. A hidden signal on a net or on a mux arm is an error, while one
    // that serves as the common terminal of a mux is accepted.
    if (!param->visible() && visit != Visit::MuxTerminal)
        addHiddenSignalNotice(*personality, *param, notices);
}

void KvDesignDeviceValidator::addBlockNotice(const KvFitChipLocation &terminal, std::vector<KvDesignNotice> &notices)
{
    const KvFitChipLocation block = terminal.parent();
    const KvLocationNode *node
        = m_deviceData->locationRoot ? KvLocationNode::find(*m_deviceData->locationRoot, block) : nullptr;
    // A block that is not in the device's location tree cannot be enabled, so there is nothing to
    // ask of the user and no notice is made.
    if (!node)
        return;
    // A location that does not parse is shown as it is and gets no fix-up; it is logged once for all, below.
    const bool parsed = KvFitChipLocation::parse(block.text).isSuccess();
    // The counter is touched only for a location that does not parse, and the increment after the
    // comparison makes the test true for the first one alone. All later ones are merely counted.
    if (!parsed && m_unparsedFixitLocations++ == 0)
        m_firstUnparsedFixitLocation = block.text;
    notices.push_back(
        makeNotice(deviceSeverityError,
                   tr("Block '%1' must be enabled for '%2' to be connected as part of a net.")
                       .arg(node->displayName, terminal.text),
                   personalities::makeNoticeOwnerPath(deviceId(), block.text, QString()),
                   personalities::formatOwnerDisplay(mpn(), parsed ? locationDisplay(block.text) : block.text,
                                                     QString()),
                   parsed ? makeEnableBlockFixups(*m_deviceData, block.text, lastSegmentText(terminal))
                          : QList<KvFixupRecord>()));
}

void KvDesignDeviceValidator::addPortNotice(KvPersonality &personality, const KvFitChipLocation &terminal,
                                            std::vector<KvDesignNotice> &notices)
{
    const QString blockDisplay = locationDisplay(terminal.parent().text);
    // The message names the port without its index, unlike lastSegmentText: PAD with index 0
    // appears as "PAD".
    const QString port = terminal.names.empty() ? terminal.text : terminal.names.back();
    notices.push_back(makeNotice(deviceSeverityError,
                                 tr("The personality '%1' instantiated at block '%2' does not expose the port %3.")
                                     .arg(personality.templateData()->name(), blockDisplay, port),
                                 personality.noticeOwnerPath(deviceId()),
                                 personalities::formatPersonalityOwnerDisplay(mpn(), personality, blockDisplay)));
}

// Looks at the other ports of a net that holds a common terminal of the mux. Each of them has to
// be the value of one of the arms, otherwise it is wired directly to the common side and gets an
// error. With common terminal C, one arm set to P and a net of C, P and Q, only Q is reported.
void KvDesignDeviceValidator::addMuxCommonNotices(KvPersonality &personality, const KvFitChipLocation &terminal,
                                                  const KvParamMux &mux, const projmgmt::KvDesignFileNetData &net,
                                                  std::vector<KvDesignNotice> &notices)
{
    const parameters::KvLocationTextSet ownTerminals = muxTerminalsOf(mux);
    const QString blockText = terminal.parent().text;
    const QString blockDisplay = locationDisplay(blockText);
    const KvLocationNode *node
        = m_deviceData->locationRoot ? KvLocationNode::find(*m_deviceData->locationRoot, terminal.parent()) : nullptr;
    const QString nodeDisplay = node ? node->displayName : blockDisplay;

    for (const KvFitChipLocation &port : net.ports) {
        if (ownTerminals.count(port))
            continue;
        // Hidden arms count here too, whereas the fix-ups below offer visible arms only. The value
        // is parsed first and compared by the text of the parsed location.
        bool served = false;
        for (const auto &arm : mux.arms()) {
            const auto parsed = KvFitChipLocation::parse(arm->value());
            served = served || (parsed.isSuccess() && parsed.value().text == port.text);
        }
        if (served)
            continue;
        QList<KvFixupRecord> fixups;
        for (const auto &arm : mux.arms()) {
            if (!arm->visible())
                continue;
            // An arm that already has a value stays on offer, and the mark warns that choosing it
            // replaces that connection.
            const QString label = arm->value().isEmpty() ? arm->name() : arm->name() + tr(" [USED]");
            fixups.push_back(personalities::makeParameterValueFixup(deviceId(), blockText, nodeDisplay, arm->armId(),
                                                                    port.text, label,
                                                                    tr("Connect to %1 %2").arg(nodeDisplay, label)));
        }
        notices.push_back(
            makeNotice(deviceSeverityError,
                       tr("The port %1 connects directly to %2 which is configured as a mux common connection")
                           .arg(portLabel(port), portLabel(terminal)),
                       personality.noticeOwnerPath(deviceId()),
                       personalities::formatPersonalityOwnerDisplay(mpn(), personality, blockDisplay), fixups));
    }
}

void KvDesignDeviceValidator::addHiddenSignalNotice(KvPersonality &personality, const KvParam &signal,
                                                    std::vector<KvDesignNotice> &notices)
{
    notices.push_back(hiddenConnectionNotice(personality, signal.name(), signal.id(), signal.value()));
}

void KvDesignDeviceValidator::addHiddenArmNotices(KvPersonality &personality, const KvParamMux &mux,
                                                  std::vector<KvDesignNotice> &notices)
{
    for (const auto &arm : mux.arms()) {
        const QString value = arm->value();
        // Both conditions are needed: a hidden arm without a value connects nothing, and a visible
        // one may hold any connection.
        if (!arm->visible() && !value.isEmpty())
            notices.push_back(hiddenConnectionNotice(personality, arm->name(), arm->armId(), value));
    }
}

// Shared by hidden signals and hidden arms. The connection value is used just for the text of the
// fix-up; the value the fix-up sets is empty, in the place where addMuxCommonNotices passes a
// port, which is what disconnects it.
KvDesignNotice KvDesignDeviceValidator::hiddenConnectionNotice(KvPersonality &personality, const QString &signalName,
                                                               const QString &paramId, const QString &value)
{
    const QString blockText = personality.locationId();
    return makeNotice(
        deviceSeverityError, hiddenSignalText().arg(signalName, personality.locationDisplayName()),
        personalities::makeNoticeOwnerPath(deviceId(), blockText, QString()), displayOf(personality),
        { personalities::makeParameterValueFixup(deviceId(), blockText, locationDisplay(blockText), paramId, QString(),
                                                 signalName, disconnectText().arg(connectionDisplay(value))) });
}

QString KvDesignDeviceValidator::portLabel(const KvFitChipLocation &port) const
{
    if (!m_deviceData->locationRoot)
        return port.text;
    const auto found = KvLocationNode::findWithParent(*m_deviceData->locationRoot, port.parent(), port);
    // Both the block and the port must be found in the tree, since the label is made of the two
    // display names; with either missing the full location text is used.
    if (found.first && found.second)
        return portLabelText().arg(found.first->displayName, found.second->displayName);
    return port.text;
}

QString KvDesignDeviceValidator::connectionDisplay(const QString &value) const
{
    QStringList parts;
    // A value can hold several locations separated by semicolons. With "P;x", where P parses and x
    // does not, the result is the label of P, the separator and then x as written.
    for (const QString &part : value.split(QLatin1Char(';'))) {
        const auto parsed = KvFitChipLocation::parse(part);
        parts.push_back(parsed.isSuccess() ? portLabel(parsed.value()) : part);
    }
    return parts.join(connectionListSeparator());
}

// Design rules

void KvDesignDeviceValidator::checkDesignRules(std::vector<KvDesignNotice> &notices)
{
    // The rules come from the templates of the stored personalities, and their expressions are
    // evaluated through the evaluator, so both are needed.
    if (!m_personalities || !m_evaluator)
        return;
    m_personalities->forEachPersonality([&](KvPersonality *personality) {
        for (const personalities::KvPersonalityDrc &rule : personality->templateData()->drcs())
            checkDesignRule(*personality, rule, notices);
        return true;
    });
}

// A rule describes the fault, not the good state: a condition that holds produces a notice. The
// expressions of the rule are all evaluated in the context chain of the personality that declares
// it, even when the notice is attached to another location.
void KvDesignDeviceValidator::checkDesignRule(KvPersonality &personality, const personalities::KvPersonalityDrc &rule,
                                              std::vector<KvDesignNotice> &notices)
{
    expressions::IKvExprContext *chain = m_evaluator->contextChain(&personality, false);
    if (!chain)
        return;
    const QStringList ownPath = personality.noticeOwnerPath(deviceId());
    // An expression that cannot be evaluated becomes an error of its own, attached to the
    // declaring personality, because the intended owner may not be known yet. The rule ends there.
    const auto failed = [&](const QString &message) {
        appendWithRootCause(notices, makeNotice(deviceSeverityError, message, ownPath, displayOf(personality)));
    };

    const auto condition = KvExprEval::evaluateBool(*chain, rule.condition);
    if (!condition.hasValue())
        return failed(condition.message());
    if (!condition.value())
        return;

    QString target;
    if (!rule.location.isEmpty()) {
        const auto expanded = KvExprEval::evaluateString(*chain, rule.location);
        if (!expanded.hasValue())
            return failed(expanded.message());
        target = expanded.value();
    }

    QStringList path;
    QString display;
    // An empty target means the declaring personality. A named target may have no personality,
    // which leaves the owner null and sends the notice to the bare location in the last branch
    // below.
    KvPersonality *owner = target.isEmpty() ? &personality : m_evaluator->personalityById(target);
    if (owner && !rule.paramId.isEmpty()) {
        path = owner->noticeOwnerPath(deviceId()) << rule.paramId;
        // The parameter may not exist on the owner; the path then still ends in its id, and the
        // display text is built from that id instead of the parameter.
        const KvParam *param = owner->param(rule.paramId);
        display = param ? personalities::formatParamOwnerDisplay(mpn(), *owner, param)
                        : personalities::formatPersonalityOwnerDisplay(mpn(), *owner, rule.paramId);
    } else if (owner) {
        path = owner->noticeOwnerPath(deviceId());
        display = displayOf(*owner);
    } else {
        path = personalities::makeNoticeOwnerPath(deviceId(), target, QString());
        display = personalities::formatOwnerDisplay(mpn(), locationDisplay(target), QString());
    }

    QList<KvFixupRecord> fixups;
    for (const personalities::KvDrcFixIt &fixIt : rule.fixIts) {
        const auto valid = KvExprEval::evaluateBool(*chain, fixIt.valid);
        // A fix-up whose validity, target or value cannot be evaluated is left out without a word,
        // unlike the condition and location above: the notice matters more than one of its
        // remedies.
        if (!valid.hasValue() || !valid.value())
            continue;
        const auto fixTarget = KvExprEval::evaluateString(*chain, fixIt.target);
        const auto fixValue = KvExprEval::evaluateString(*chain, fixIt.value);
        if (!fixTarget.hasValue() || !fixValue.hasValue())
            continue;
        const QString targetText = fixTarget.value();
        const QString value = fixValue.value();
        if (fixIt.action == personalities::KvDrcFixIt::ENABLE_BLOCK) {
            const QString targetDisplay = locationDisplay(targetText);
            const QString description = tr("Enable %1").arg(targetDisplay);
            // With a value, the fix-up enables exactly the template it names. Without one, each
            // latest template of the target location becomes a fix-up of its own, so three
            // templates give three fix-ups that share one description.
            if (!value.isEmpty()) {
                fixups.push_back(
                    personalities::makeEnableBlockFixup(deviceId(), targetText, targetDisplay, value, description));
                continue;
            }
            const auto location = KvFitChipLocation::parse(targetText);
            auto *manager = m_deviceData->environment ? m_deviceData->environment->templateManager : nullptr;
            if (location.isFailure() || !manager || !m_deviceData->device || !m_deviceData->locationRoot)
                continue;
            for (const KvPersonalityTemplateInfo *info : manager->latestTemplatesForLocation(
                     *m_deviceData, *m_deviceData->locationRoot, *m_deviceData->device, location.value()))
                fixups.push_back(personalities::makeEnableBlockFixup(deviceId(), targetText, targetDisplay, info->id(),
                                                                     description));
        } else if (const KvParam *param = personality.param(targetText)) {
            fixups.push_back(personalities::makeParameterValueFixup(
                deviceId(), personality.locationId(), locationDisplay(personality.locationId()), targetText, value,
                param->name(), tr("Set %1 to %2").arg(param->name(), value)));
        }
    }

    const auto message = KvExprEval::evaluateString(*chain, rule.text);
    // If the text of the rule cannot be evaluated, the evaluator's message takes its place and the
    // severity becomes error, whatever the rule declares. Owner and fix-ups are kept, as they have
    // been worked out by then.
    KvDesignNotice notice = message.hasValue()
        ? makeNotice(rule.severity, message.value(), path, display, fixups)
        : makeNotice(deviceSeverityError, message.message(), path, display, fixups);
    appendWithRootCause(notices, std::move(notice));
}

} // namespace orvia::config_toolkit::validation

#include "moc_KvDesignDeviceValidator.cpp"
