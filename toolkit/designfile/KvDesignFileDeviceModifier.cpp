/*
 * Reads and edits the design of one device through the configurator service that the file manager
 * hands out. Reads go through query(), which shows a failure and lets the caller return an empty
 * result; writes go through change(), which turns a failure into a KvErr. The undoable methods do
 * not write themselves: they push a command on the manager's undo stack, most of them after
 * reading the old state. The apply methods do the writing, and those for personalities, parameters
 * and aliases return a change set that emitChanges() turns into signals.
 */
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"

#include "toolkit/design/IKvBackendServer.h"
#include "toolkit/designfile/KvDesignFileManager.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"
#include "toolkit/designfile/KvDesignNoticeConversion.h"
#include "toolkit/designfile/KvFixupUndoCommand.h"
#include "toolkit/designfile/KvPersonalitySnapshot.h"
#include "toolkit/designfile/KvResetUndoCommand.h"
#include "toolkit/designfile/KvRouteUndoCommand.h"
#include "toolkit/designfile/KvUpdateAliasesUndoCommand.h"
#include "toolkit/designfile/KvUpdateLocationUndoCommand.h"
#include "toolkit/ipc/ConfiguratorBackend.h"

#include <QApplication>
#include <QCollator>
#include <QMimeData>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <new>

namespace orvia::config_toolkit {

namespace rpc = ::orvia::config::ipc;

namespace {

// Text goes to the service as UTF-8: toStdString() and fromStdString() both use that encoding, so
// this function and modifierText() undo each other for valid text.
std::string modifierUtf8(const QString &text)
{
    return text.toStdString();
}

QString modifierText(const std::string &text)
{
    return QString::fromStdString(text);
}

// A missing key reads as an empty text, so callers cannot tell it from a value stored as empty.
QString modifierFixupText(const rpc::KvFixup &fixup, rpc::KvFixupDataKey::type key)
{
    const auto found = fixup.fixupData.find(key);
    return found == fixup.fixupData.end() ? QString() : modifierText(found->second);
}

// The run of digits, or of other characters, that starts at index.
QString modifierRun(const QString &text, int index)
{
    // The index must lie inside the text. The loop then takes at least the character at the index,
    // so a caller that advances by the run's length always moves on. In "1.10" the runs from 0, 1
    // and 2 are "1", "." and "10".
    const bool digits = text.at(index).isDigit();
    int end = index;
    while (end < text.size() && text.at(end).isDigit() == digits)
        ++end;
    return text.mid(index, end - index);
}

// The last digit is kept whatever it is: "007" becomes "7", and "000" becomes "0" rather than an
// empty text.
QString modifierWithoutLeadingZeros(const QString &digits)
{
    int first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

// Texts compared so that a run of digits counts by its number ("1.9" before "1.10", "9" before "10") and the rest
// by the collator. The collator's own numeric mode is not relied on: not every collation backend offers it.
int modifierNumericCompare(const QCollator &collator, const QString &a, const QString &b)
{
    // Each position stands at the start of a run, and both texts advance by a whole run in every
    // round, so numbers are compared with numbers at the same place.
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        const QString left = modifierRun(a, i);
        const QString right = modifierRun(b, j);
        i += left.size();
        j += right.size();
        int order = 0;
        // The comparison by number needs digits on both sides; a number against other characters
        // is left to the collator.
        if (left.at(0).isDigit() && right.at(0).isDigit()) {
            const QString leftNumber = modifierWithoutLeadingZeros(left);
            const QString rightNumber = modifierWithoutLeadingZeros(right);
            // Without leading zeros the longer number is the larger one, and numbers of equal
            // length order as text. Nothing is converted to an integer, so a long run of digits
            // cannot overflow: "10" against "9" gives 2 - 1 = 1.
            order = leftNumber.size() != rightNumber.size() ? leftNumber.size() - rightNumber.size()
                                                            : leftNumber.compare(rightNumber);
        } else {
            order = collator.compare(left, right);
        }
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    // All paired runs were equal, so the text with characters left over is the greater: "1.2"
    // against "1.2.1" gives 0 - 1 = -1. Texts that differ in leading zeros alone, such as "1.02"
    // and "1.2", give 0.
    return (i < a.size()) - (j < b.size());
}

// Keeps the order of the templates, so the caller sorts or filters them before.
std::vector<rpc::KvParamChoice> modifierChoices(const std::vector<rpc::KvPersonalityTemplate> &templates)
{
    std::vector<rpc::KvParamChoice> choices;
    choices.reserve(templates.size());
    for (const auto &entry : templates) {
        rpc::KvParamChoice choice;
        choice.id = entry.id;
        // The form of arg() with two arguments fills both places in one pass, so a display name
        // that itself contains "%2" is not filled with the version.
        choice.displayName = modifierUtf8(
            QStringLiteral("%1-%2").arg(modifierText(entry.displayName), modifierText(entry.version)));
        choice.visible = true;
        choices.push_back(std::move(choice));
    }
    return choices;
}

// Gives change() an outcome of the service's own type for the cases where the service returned
// none: no backend, or an exception.
rpc::KvErr modifierFailure(const QString &message)
{
    rpc::KvErr error;
    error.success = false;
    error.message = modifierUtf8(message);
    return error;
}

// A mux arm's value is listed under the mux id, "#MUX#" and the arm index.
bool isMuxArmId(const std::string &parameterId)
{
    return parameterId.find("#MUX#") != std::string::npos;
}

// Success alone does not tell that a personality is there: the Thrift __isset flag does. Without
// that test a default-constructed personality would be read as a real one.
bool modifierHasPersonality(const rpc::KvPersonalityResult &result)
{
    return result.error.success && result.__isset.personality;
}

} // namespace

// The manager may be null as far as the guarded queries go: backend() and isDesignOpen() test for
// it and the queries come back empty. The methods that push an undo command use it untested and
// need one.
KvDesignFileDeviceModifier::KvDesignFileDeviceModifier(KvDesignFileManager *manager, rpc::KvDcDevice device)
    : m_manager(manager)
    , m_device(std::move(device))
{
}

KvDesignFileDeviceModifier::~KvDesignFileDeviceModifier() = default;

QString KvDesignFileDeviceModifier::lockReasonText(const KvLockReasons &reasons, int kind)
{
    const auto found = reasons.find(kind);
    if (found == reasons.end())
        return QString();
    QStringList texts = found->second;
    // One reason can be listed twice for a kind, as when locationLockReasons() takes the same text
    // from the personality and from the location. The duplicates are dropped from a copy, so the
    // caller's map stays as it was.
    texts.removeDuplicates();
    return texts.join(QStringLiteral("\n\n"));
}

// ---- Service access ----

rpc::ConfiguratorBackendIf *KvDesignFileDeviceModifier::backend() const
{
    return m_manager ? m_manager->backend() : nullptr;
}

bool KvDesignFileDeviceModifier::isDesignOpen() const
{
    // A manager without a file name counts as having no design open, and the methods guarded by
    // this then answer empty without asking the service.
    return m_manager && !m_manager->fileName().isEmpty();
}

void KvDesignFileDeviceModifier::showError(const QString &text, const QString &informativeText)
{
    // Without a manager or a prompts object the message is dropped, so code that must know of a
    // failure relies on return values and not on this.
    if (auto *prompts = m_manager ? m_manager->designPrompts() : nullptr)
        prompts->showError(text, informativeText, QString());
}

// Runs one read against the service. False means that there was no service, which is not reported,
// or that the call threw, which is. The variable that the call was filling may be half filled by
// then, so callers return a fresh empty value instead of it.
bool KvDesignFileDeviceModifier::query(const std::function<void(rpc::ConfiguratorBackendIf &)> &call)
{
    auto *service = backend();
    if (!service)
        return false;
    // Every failure, not only the service's own exception type, stays here: an unknown device must not end the
    // slot that asked.
    try {
        call(*service);
        return true;
    } catch (const std::bad_alloc &) {
        // std::bad_alloc derives from std::exception, so this handler has to stand before the
        // general one, which would otherwise turn it into an error message.
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &failure) {
        showError(QString::fromUtf8(failure.what()));
        return false;
    }
}

// Runs one write against the service. Unlike query() it shows nothing: a missing service, an
// exception and a refusal that the service reports all come back as a KvErr without success, and
// the caller decides what to show. applyParameter() may hand the text on, and relockRoutes() first
// checks whether the failure matters.
rpc::KvErr KvDesignFileDeviceModifier::change(
    const std::function<void(rpc::ConfiguratorBackendIf &, rpc::KvErr &)> &call)
{
    auto *service = backend();
    if (!service)
        return modifierFailure(tr("No design file is open"));
    try {
        rpc::KvErr outcome;
        call(*service, outcome);
        return outcome;
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &failure) {
        return modifierFailure(QString::fromUtf8(failure.what()));
    }
}

bool KvDesignFileDeviceModifier::undoCanFollow() const
{
    return !m_manager || m_manager->undoCanFollow();
}

// ---- Personalities and parameters ----

rpc::KvPersonalityResult KvDesignFileDeviceModifier::personality(const QString &location)
{
    // Fetches the personality for callers that need its parameters or a snapshot of it. Those that
    // look at its presence, template id or lock reason use getPersonalityInfo instead.
    rpc::KvPersonalityResult result;
    if (!query([&](rpc::ConfiguratorBackendIf &service) {
            service.getPersonality(result, modifierUtf8(location), m_device.id);
        }))
        return rpc::KvPersonalityResult();
    return result;
}

std::vector<rpc::KvParam> KvDesignFileDeviceModifier::parameters(const QString &location)
{
    // An empty list does not tell why it is empty: no open design, no location, no personality
    // there and a failed call look the same.
    if (!isDesignOpen() || location.isEmpty())
        return {};
    auto result = personality(location);
    return modifierHasPersonality(result) ? std::move(result.personality.parameters) : std::vector<rpc::KvParam>();
}

QString KvDesignFileDeviceModifier::personalityTemplateId(const QString &location)
{
    if (!isDesignOpen())
        return QString();
    rpc::KvPersonalityResult result;
    if (!query([&](rpc::ConfiguratorBackendIf &service) {
            service.getPersonalityInfo(result, modifierUtf8(location), m_device.id);
        }))
        return QString();
    return modifierHasPersonality(result) ? modifierText(result.personality.templateData.id) : QString();
}

bool KvDesignFileDeviceModifier::hasPersonality(const QString &location)
{
    if (location.isEmpty())
        return false;
    rpc::KvPersonalityResult result;
    // The call's success is tested first, so a result left over from a failed call is not looked
    // at.
    return query([&](rpc::ConfiguratorBackendIf &service) {
        service.getPersonalityInfo(result, modifierUtf8(location), m_device.id);
    }) && modifierHasPersonality(result);
}

std::vector<rpc::KvPersonalityTemplate> KvDesignFileDeviceModifier::personalityTemplates(const QString &location)
{
    // Asks the service anew on each call; isConfigurable() is the one that remembers its answer.
    std::vector<rpc::KvPersonalityTemplate> templates;
    if (!query([&](rpc::ConfiguratorBackendIf &service) {
            service.getPersonalityTemplates(templates, modifierUtf8(location), m_device.id);
        }))
        return {};
    return templates;
}

bool KvDesignFileDeviceModifier::isConfigurable(const QString &location)
{
    if (!isDesignOpen())
        return false;
    // The answer is remembered by location, so asking again costs no service call. The test for an
    // open design stands before the lookup: a closed design answers false even for a location
    // remembered as configurable.
    const std::string key = modifierUtf8(location);
    const auto cached = m_templateCache.find(key);
    if (cached != m_templateCache.end())
        return cached->second;
    const bool configurable = !personalityTemplates(location).empty();
    m_templateCache.emplace(key, configurable);
    return configurable;
}

std::vector<rpc::KvParamChoice> KvDesignFileDeviceModifier::personalityChoices(const QString &location)
{
    const QCollator collator;
    // Keyed by display name, so the result comes out in byte order of the names.
    std::map<std::string, rpc::KvPersonalityTemplate> newest;
    // Keeps one entry for each display name, the newest version. When 1.9 is held and 1.10 comes,
    // the comparison reaches "10" against "9" and gives 1, so 1.10 replaces it; plain text order
    // would have kept 1.9. Of two equal versions the one listed first stays.
    for (auto &entry : personalityTemplates(location)) {
        auto found = newest.find(entry.displayName);
        if (found == newest.end())
            newest.emplace(entry.displayName, std::move(entry));
        else if (modifierNumericCompare(collator, modifierText(entry.version), modifierText(found->second.version)) > 0)
            found->second = std::move(entry);
    }
    std::vector<rpc::KvPersonalityTemplate> chosen;
    chosen.reserve(newest.size());
    // The entries can be moved out because the map is not used again; its order, by display name,
    // carries over to the choices.
    for (auto &[name, entry] : newest)
        chosen.push_back(std::move(entry));
    return modifierChoices(chosen);
}

std::vector<rpc::KvParamChoice> KvDesignFileDeviceModifier::allPersonalityChoices(const QString &location)
{
    const QCollator collator;
    auto templates = personalityTemplates(location);
    // Unlike personalityChoices() this keeps each version. Names ascend and versions descend, so
    // "1.10" is listed before "1.9" under the same name. The sort is stable: entries that compare
    // equal in both stay in the service's order.
    std::stable_sort(templates.begin(), templates.end(),
                     [&](const rpc::KvPersonalityTemplate &a, const rpc::KvPersonalityTemplate &b) {
                         const int byName = modifierNumericCompare(collator, modifierText(a.displayName),
                                                                    modifierText(b.displayName));
                         if (byName != 0)
                             return byName < 0;
                         // The sign is turned round here: a version that compares greater goes
                         // first.
                         return modifierNumericCompare(collator, modifierText(a.version), modifierText(b.version)) > 0;
                     });
    return modifierChoices(templates);
}

QMimeData *KvDesignFileDeviceModifier::mimeData(const QString &location)
{
    // The lock reason is left out of data handed to others; currentState() asks for it, since undo
    // has to put it back. The caller owns the returned object.
    return personalityData(location, false);
}

QMimeData *KvDesignFileDeviceModifier::personalityData(const QString &location, bool withLockReason)
{
    if (hasPersonality(location)) {
        // An edit still typed in the focused editor is committed before the personality is read.
        if (QWidget *focused = QApplication::focusWidget()) {
            // An editor that commits when it loses focus writes its value during this call; the
            // focus then goes straight back to the same widget.
            focused->clearFocus();
            focused->setFocus(Qt::OtherFocusReason);
        }
        // Read after the focus change and not before, since the commit may just have changed one
        // of the parameters.
        const auto result = personality(location);
        if (modifierHasPersonality(result))
            return KvPersonalitySnapshot::fromPersonality(&result.personality, withLockReason);
    }
    // Reached when the location holds no personality and also when the second read failed; both
    // give the snapshot made from a null personality.
    return KvPersonalitySnapshot::fromPersonality(nullptr, withLockReason);
}

KvPersonalityState KvDesignFileDeviceModifier::currentState(const QString &location)
{
    // The snapshot is used here as a carrier from the service's personality to a
    // KvPersonalityState; the unique_ptr frees it at the end.
    const std::unique_ptr<QMimeData> data(personalityData(location, true));
    KvPersonalityState state = KvPersonalitySnapshot::personalityStateFromMimeData(data.get());
    // Locked routes are read separately, and only where a personality is: applyPersonalityState()
    // locks routes again only for a state with a template id, so for an empty location they would
    // serve nothing.
    if (!state.templateId.empty())
        state.lockedRoutes = lockedRoutesAt(location);
    return state;
}

void KvDesignFileDeviceModifier::pushLocationUpdate(const QString &title, UndoRedoCallback onUndoRedo,
                                                    const QString &location, const QString &displayName,
                                                    const KvPersonalityState &newState,
                                                    const KvPersonalityState &oldState)
{
    // The undo stack takes ownership of the command and runs its redo() inside push(). The old
    // state must therefore be read before this call; callers pass it in by value of that moment.
    m_manager->undoStack()->push(new KvUpdateLocationUndoCommand(this, title, std::move(onUndoRedo), location,
                                                                 displayName, newState, oldState));
}

void KvDesignFileDeviceModifier::enablePersonality(UndoRedoCallback onUndoRedo, const QString &location,
                                                   const QString &displayName, const QString &templateId)
{
    QString id = templateId;
    // Without a given template the number of choices decides: none is an error, a single one is
    // taken without a question, and several are put to the user. Where there are several but no
    // prompts object, the id stays empty as if the user had cancelled.
    if (id.isEmpty()) {
        const auto choices = personalityChoices(location);
        if (choices.empty())
            showError(tr("Error enabling '%1'.").arg(displayName), tr("No personality templates available."));
        else if (choices.size() == 1)
            id = modifierText(choices.front().id);
        else if (auto *prompts = m_manager->designPrompts())
            id = prompts->chooseFromList(
                tr("'%1' supports multiple personalities. Select the one that should be enabled here.")
                    .arg(displayName),
                choices);
    }
    // An empty id stands for no template, a cancelled choice or no one to ask. Nothing is pushed,
    // so the undo stack gains no step for an enable that did not happen.
    if (id.isEmpty()) {
        // The view redraws the location it had already shown as enabled.
        KvDesignChangeSet changes;
        changes.deviceId = m_device.id;
        changes.locations.insert(location);
        // Nothing in the design changed; the signal is sent for the sake of the redraw alone.
        emitChanges(changes);
        return;
    }
    // The template id is all that is filled in here: no parameter values and no locked routes are
    // passed along with it.
    KvPersonalityState newState;
    newState.templateId = modifierUtf8(id);
    // Undo puts back what the location held, not an empty location.
    pushLocationUpdate(QObject::tr("'%1' Enabled").arg(displayName), std::move(onUndoRedo), location, displayName,
                       newState, currentState(location));
}

void KvDesignFileDeviceModifier::disablePersonality(UndoRedoCallback onUndoRedo, const QString &location,
                                                    const QString &displayName)
{
    // A default-constructed state has an empty template id, which applyPersonalityState() takes as
    // the order to disable. The current state goes along as the old one, so undo brings back
    // parameters and locked routes too.
    pushLocationUpdate(QObject::tr("'%1' Disabled").arg(displayName), std::move(onUndoRedo), location, displayName,
                       KvPersonalityState(), currentState(location));
}

void KvDesignFileDeviceModifier::changePersonality(UndoRedoCallback onUndoRedo, const QString &location,
                                                   const QString &displayName, const QString &templateId)
{
    const KvPersonalityState oldState = currentState(location);
    // The copy keeps the rest of the old state, such as owning core and lock reason. Parameters
    // and locked routes were recorded under the old template, so they are cleared below; oldState
    // still has them for undo.
    KvPersonalityState newState = oldState;
    newState.templateId = modifierUtf8(templateId);
    newState.params.clear();
    newState.lockedRoutes.clear();
    pushLocationUpdate(QObject::tr("'%1' Personality Changed").arg(displayName), std::move(onUndoRedo), location,
                       displayName, newState, oldState);
}

void KvDesignFileDeviceModifier::setParameter(UndoRedoCallback onUndoRedo, const QString &location,
                                              const QString &locationDisplayName, const QString &paramId,
                                              const QString &paramDisplayName, const QString &value)
{
    const std::string id = modifierUtf8(paramId);
    // Stays empty when the location lists no such parameter.
    std::string oldValue;
    for (const auto &param : parameters(location)) {
        if (param.id == id) {
            oldValue = param.value;
            break;
        }
    }
    const std::string newValue = modifierUtf8(value);
    // Setting the value already held pushes no command, so an editor that commits an unchanged
    // text adds no undo step.
    if (newValue == oldValue)
        return;

    // What both directions share. The two fixups differ in PARAM_VALUE and description: for a
    // change from 9600 to 115200 the redo fixup carries 115200 and the undo fixup 9600.
    std::map<rpc::KvFixupDataKey::type, std::string> data {
        { rpc::KvFixupDataKey::DEVICE_ID, m_device.id },
        { rpc::KvFixupDataKey::LOCATION, modifierUtf8(location) },
        { rpc::KvFixupDataKey::LOCATION_DISPLAY_NAME, modifierUtf8(locationDisplayName) },
        { rpc::KvFixupDataKey::PARAM_ID, id },
        { rpc::KvFixupDataKey::PARAM_DISPLAY_NAME, modifierUtf8(paramDisplayName) },
    };
    rpc::KvFixup redoFixup;
    redoFixup.action = rpc::KvFixupAction::PARAMETER_VALUE;
    // Copied here and moved into the undo fixup below; the copy has to come first, as the move
    // leaves the map without dependable contents.
    redoFixup.fixupData = data;
    redoFixup.fixupData[rpc::KvFixupDataKey::PARAM_VALUE] = newValue;
    redoFixup.description = "Redo";
    rpc::KvFixup undoFixup;
    undoFixup.action = rpc::KvFixupAction::PARAMETER_VALUE;
    undoFixup.fixupData = std::move(data);
    undoFixup.fixupData[rpc::KvFixupDataKey::PARAM_VALUE] = oldValue;
    undoFixup.description = "Undo";

    // This command is given the manager rather than this modifier, so the fixups name the device
    // themselves under DEVICE_ID.
    m_manager->undoStack()->push(new KvFixupUndoCommand(m_manager, QObject::tr("'%1' Changed").arg(paramDisplayName),
                                                        std::move(onUndoRedo), std::move(redoFixup),
                                                        std::move(undoFixup)));
}

void KvDesignFileDeviceModifier::resetParameters(UndoRedoCallback onUndoRedo, const QString &location,
                                                 const QString &displayName)
{
    // No old state is read here, unlike for the location updates; the command gets this modifier
    // to work with.
    m_manager->undoStack()->push(new KvResetUndoCommand(this, tr("Reset '%1' Parameters").arg(displayName),
                                                        std::move(onUndoRedo), location, displayName));
}

// ---- Direct changes ----

void KvDesignFileDeviceModifier::addBracketLocations(KvDesignChangeSet &changes, const std::set<std::string> &before,
                                                     const std::set<std::string> &after)
{
    std::vector<std::string> differing;
    // Finds the locations that came into use or went out of it: {A, B} before and {B, C} after
    // give A and C. The algorithm needs sorted input, which std::set provides.
    std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                  std::back_inserter(differing));
    for (const auto &location : differing)
        changes.locations.insert(modifierText(location));
}

KvDesignChangeSet KvDesignFileDeviceModifier::applyPersonalityState(const std::string &location,
                                                                    const std::string &displayName,
                                                                    const KvPersonalityState &state)
{
    KvDesignChangeSet changes;
    changes.deviceId = m_device.id;
    // Taken before the write and compared with a second reading after it, because a change at one
    // location can bring others into use or free them.
    const auto before = usedLocations();
    rpc::KvErr outcome;
    // The template id decides the direction: with one the personality is set, and without one the
    // location is disabled.
    if (!state.templateId.empty()) {
        outcome = change([&](rpc::ConfiguratorBackendIf &service, rpc::KvErr &error) {
            rpc::KvPersonalityResult result;
            service.setPersonality(result, location, state.owningCore, state.lockReason, state.templateId,
                                   state.params, m_device.id);
            // setPersonality reports through its result rather than through a KvErr, so the error
            // is copied out for change() to return.
            error = result.error;
        });
    } else {
        outcome = change([&](rpc::ConfiguratorBackendIf &service, rpc::KvErr &error) {
            service.disablePersonality(error, location, m_device.id);
        });
    }
    // Locks are put back after the personality is set, and not at all when that was refused. They
    // also come before the second reading of the used locations, so whatever they alter there is
    // counted in.
    if (outcome.success && !state.templateId.empty())
        relockRoutes(modifierText(location), state.lockedRoutes);
    // Added on a refusal as well, so that locationChanged() goes out and a view can read again
    // what the location really holds.
    changes.locations.insert(modifierText(location));
    addBracketLocations(changes, before, usedLocations());
    if (!outcome.success) {
        // The returned change set looks alike for success and refusal; this count is what tells
        // them apart, rising by one for each refused write.
        ++m_refusedWrites;
        showError(tr("Error updating personality.\n%1").arg(modifierText(displayName)), modifierText(outcome.message));
    }
    return changes;
}

KvDesignChangeSet KvDesignFileDeviceModifier::applyParameter(const std::string &location,
                                                             const std::string &locationDisplayName,
                                                             const std::string &paramId,
                                                             const std::string &paramDisplayName,
                                                             const std::string &value, Refusal *refusal)
{
    KvDesignChangeSet changes;
    changes.deviceId = m_device.id;
    const auto before = usedLocations();
    const rpc::KvErr outcome = change([&](rpc::ConfiguratorBackendIf &service, rpc::KvErr &error) {
        service.setParameter(error, location, paramId, value, m_device.id);
    });
    // The location itself is not added as such: it is listed only if the parameter changed whether
    // it is in use.
    addBracketLocations(changes, before, usedLocations());
    // Added on a refusal too, so that listeners hear of the parameter and can go back to the value
    // the design kept.
    changes.paramIds.insert(modifierText(paramId));
    if (outcome.success)
        return changes;
    ++m_refusedWrites;
    Refusal refused {
        tr("Error setting parameter.\n[%1, %2]").arg(modifierText(locationDisplayName), modifierText(paramDisplayName)),
        modifierText(outcome.message)
    };
    // A caller that passes a refusal gets the texts and no message is shown, so it can report them
    // in its own way. Without one the message is shown here, as for the calls from applyFixup().
    if (refusal)
        *refusal = std::move(refused);
    else
        showError(refused.text, refused.reason);
    return changes;
}

KvDesignChangeSet KvDesignFileDeviceModifier::applyFixup(const rpc::KvFixup &fixup)
{
    // DEVICE_ID is not read here: the write goes to this modifier's own device, so whoever applies
    // a fixup picks the right modifier first.
    const std::string location = modifierUtf8(modifierFixupText(fixup, rpc::KvFixupDataKey::LOCATION));
    const std::string displayName
        = modifierUtf8(modifierFixupText(fixup, rpc::KvFixupDataKey::LOCATION_DISPLAY_NAME));
    switch (fixup.action) {
    case rpc::KvFixupAction::ENABLE_BLOCK: {
        KvPersonalityState state;
        state.templateId = modifierUtf8(modifierFixupText(fixup, rpc::KvFixupDataKey::TEMPLATE_ID));
        return applyPersonalityState(location, displayName, state);
    }
    case rpc::KvFixupAction::DISABLE_BLOCK:
        // The empty state is the order to disable, as in disablePersonality().
        return applyPersonalityState(location, displayName, KvPersonalityState());
    case rpc::KvFixupAction::PARAMETER_VALUE:
        return applyParameter(location, displayName,
                              modifierUtf8(modifierFixupText(fixup, rpc::KvFixupDataKey::PARAM_ID)),
                              modifierUtf8(modifierFixupText(fixup, rpc::KvFixupDataKey::PARAM_DISPLAY_NAME)),
                              modifierUtf8(modifierFixupText(fixup, rpc::KvFixupDataKey::PARAM_VALUE)));
    default:
        // Other actions write nothing. The empty change set names no device either, and
        // emitChanges() sends no signal for it.
        return KvDesignChangeSet();
    }
}

void KvDesignFileDeviceModifier::emitChanges(const KvDesignChangeSet &changes)
{
    // The two signals are independent, with the location signal first; a change set that names
    // nothing sends neither. This one does not say which locations changed, so a listener has to
    // read again what it shows.
    if (!changes.locations.empty())
        emit locationChanged();
    if (!changes.paramIds.empty())
        emit paramValueChanged(changes.paramIds);
}

// ---- Locations ----

std::vector<rpc::KvLocationInfo> KvDesignFileDeviceModifier::locations()
{
    // These are the top-level locations; deeper ones hang in their children, which findLocation()
    // and findLocations() walk through.
    std::vector<rpc::KvLocationInfo> result;
    if (!isDesignOpen()
        || !query([&](rpc::ConfiguratorBackendIf &service) { service.getLocations(result, m_device.id); }))
        return {};
    return result;
}

rpc::KvLocationInfo KvDesignFileDeviceModifier::findLocation(const std::string &id)
{
    if (!isDesignOpen())
        return rpc::KvLocationInfo();
    const auto top = locations();
    // The top level is searched first because the walk below tests children alone and would miss
    // an id that stands at the top.
    for (const auto &info : top) {
        if (info.id == id)
            return info;
    }
    std::deque<rpc::KvLocationInfo> queue(top.begin(), top.end());
    while (!queue.empty()) {
        // Moved out of the queue before pop_front() destroys the element, since its children are
        // still needed below.
        const rpc::KvLocationInfo info = std::move(queue.front());
        queue.pop_front();
        for (const auto &child : info.children) {
            if (child.id == id)
                return child;
        }
        // Children go to the back of the queue, so the walk goes level by level, and of two equal
        // ids the one nearer the top is found.
        queue.insert(queue.end(), info.children.begin(), info.children.end());
    }
    // An empty id tells the caller that nothing was found, which lockReasons() tests for.
    return rpc::KvLocationInfo();
}

KvLockReasons KvDesignFileDeviceModifier::locationLockReasons(const rpc::KvLocationInfo &info)
{
    KvLockReasons reasons;
    if (!isDesignOpen())
        return reasons;
    rpc::KvPersonalityResult result;
    if (query([&](rpc::ConfiguratorBackendIf &service) { service.getPersonalityInfo(result, info.id, m_device.id); })
        && modifierHasPersonality(result) && !result.personality.lockReason.empty()) {
        const QString reason = modifierText(result.personality.lockReason);
        // A locked personality both freezes its contents and bars enabling, so its reason is
        // entered under both kinds. The location's own reason, added below, bars enabling alone.
        reasons[ReadOnlyContents].append(reason);
        reasons[CannotEnable].append(reason);
    }
    if (!info.lockReason.empty())
        reasons[CannotEnable].append(modifierText(info.lockReason));
    return reasons;
}

KvLockReasons KvDesignFileDeviceModifier::lockReasons(const QString &location)
{
    if (!isDesignOpen())
        return {};
    // A location that is not found gives no reasons and so looks the same as one that is not
    // locked.
    const auto found = findLocation(modifierUtf8(location));
    return found.id.empty() ? KvLockReasons() : locationLockReasons(found);
}

void KvDesignFileDeviceModifier::findLocations(const QString &text, std::vector<rpc::KvLocationInfo> &out,
                                               bool checkLocks)
{
    if (!isDesignOpen())
        return;
    const auto top = locations();
    std::deque<rpc::KvLocationInfo> queue(top.begin(), top.end());
    QStringList refusals;
    while (!queue.empty()) {
        const rpc::KvLocationInfo info = std::move(queue.front());
        queue.pop_front();
        // Asks the service once for each location in the tree, children included, so the cost
        // grows with the whole device and not with the number of matches.
        const auto templates = personalityTemplates(modifierText(info.id));
        // A part of the template id is enough, in either case: the text "uart" matches an id such
        // as "HAL_UART_1.0".
        const bool candidate = std::any_of(templates.begin(), templates.end(), [&](const auto &entry) {
            return modifierText(entry.id).contains(text, Qt::CaseInsensitive);
        });
        if (candidate) {
            if (!checkLocks) {
                out.push_back(info);
            } else {
                const KvLockReasons reasons = locationLockReasons(info);
                const QString readOnly = lockReasonText(reasons, ReadOnlyContents);
                const QString cannotEnable = lockReasonText(reasons, CannotEnable);
                // Read-only contents rule a location out whether or not it is in use. A bar on
                // enabling matters only while it holds no personality: one that is already enabled
                // can still be configured and is accepted.
                if (!readOnly.isEmpty())
                    refusals.append(readOnly);
                else if (cannotEnable.isEmpty() || hasPersonality(modifierText(info.id)))
                    out.push_back(info);
                else
                    refusals.append(cannotEnable);
            }
        }
        // Children are queued whether or not their parent matched, so a match deep under an
        // unrelated location is still found.
        queue.insert(queue.end(), info.children.begin(), info.children.end());
    }
    // Shown only if no location was accepted. The list is not cleared on entry, so locations that
    // the caller already had in it keep the message away as well. Several locations often share a
    // reason, which is then shown once.
    if (out.empty() && !refusals.isEmpty()) {
        refusals.removeDuplicates();
        showError(tr("The only resources found to configure have read-only contents or cannot be enabled."),
                  refusals.join(QStringLiteral("\n\n")));
    }
}

std::set<std::string> KvDesignFileDeviceModifier::usedLocations()
{
    std::set<std::string> used;
    // A failed call gives an empty set. Compared with a full one in addBracketLocations(), each
    // location of the full set then counts as changed.
    if (!query([&](rpc::ConfiguratorBackendIf &service) { service.getUsedLocations(used, m_device.id); }))
        return {};
    return used;
}

std::vector<rpc::KvHwResourceCategory> KvDesignFileDeviceModifier::hwResourceCategories()
{
    std::vector<rpc::KvHwResourceCategory> categories;
    if (!query([&](rpc::ConfiguratorBackendIf &service) { service.getHwResourceCategories(categories, m_device.id); }))
        return {};
    return categories;
}

QStringList KvDesignFileDeviceModifier::aliases(const QString &location)
{
    std::vector<std::string> texts;
    if (!isDesignOpen() || !query([&](rpc::ConfiguratorBackendIf &service) {
            service.getAliases(texts, modifierUtf8(location), m_device.id);
        }))
        return {};
    QStringList result;
    for (const auto &text : texts)
        result.append(modifierText(text));
    return result;
}

rpc::KvRouteResult KvDesignFileDeviceModifier::routes()
{
    rpc::KvRouteResult result;
    if (!query([&](rpc::ConfiguratorBackendIf &service) { service.getRoutes(result, m_device.id); }))
        return rpc::KvRouteResult();
    return result;
}

// ---- Notices and drops ----

std::vector<KvNotice> KvDesignFileDeviceModifier::deviceNotices()
{
    if (!m_manager)
        return {};
    const KvNoticesByOwner grouped = groupNoticesByOwner(m_manager->notices());
    // The groups are keyed by device and then by location, with an empty key where a notice names
    // none. Notices of the whole design come first, then those of this device that name no
    // location. value() gives an empty list for a missing key.
    std::vector<KvNotice> result = grouped.value(QString()).value(QString());
    const auto own = grouped.value(deviceId()).value(QString());
    result.insert(result.end(), own.begin(), own.end());
    return result;
}

std::vector<KvNotice> KvDesignFileDeviceModifier::locationNotices(const QString &text)
{
    if (!isDesignOpen())
        return {};
    const KvNoticesByLocation own = groupNoticesByOwner(m_manager->notices()).value(deviceId());
    std::vector<rpc::KvLocationInfo> found;
    // Locks are not checked, so notices of locked locations are included and findLocations() shows
    // no message of its own.
    findLocations(text, found, false);
    std::vector<KvNotice> result;
    // The notices come out in the order of the location tree, not in the order in which the
    // manager lists them.
    for (const auto &info : found) {
        const auto notices = own.value(modifierText(info.id));
        result.insert(result.end(), notices.begin(), notices.end());
    }
    return result;
}

bool KvDesignFileDeviceModifier::canDropPersonality(const QMimeData *data, const QString &location)
{
    // The remembered answer is asked first, so a location known to take no personality is refused
    // without reading the data or asking the service.
    if (!isConfigurable(location))
        return false;
    const std::string id = modifierUtf8(KvPersonalitySnapshot::templateIdFromMimeData(data));
    // Data that cannot be read is refused here already, whatever its format names.
    if (id.empty() || !KvPersonalitySnapshot::readState(data))
        return false;
    const auto templates = personalityTemplates(location);
    // The id has to match exactly here, unlike the search by part of an id in findLocations().
    return std::any_of(templates.begin(), templates.end(), [&](const auto &entry) { return entry.id == id; });
}

void KvDesignFileDeviceModifier::dropPersonality(UndoRedoCallback onUndoRedo, const QString &title,
                                                 const QString &location, const QString &displayName,
                                                 const QMimeData *data)
{
    // Dropped data comes from anywhere: data that cannot be read must not clear the target.
    auto dropped = KvPersonalitySnapshot::readState(data);
    if (!dropped)
        return;
    // A copy is not locked by the reason of its original.
    dropped->lockReason.clear();
    // Nor does it take its original's pins: a pin is wired to one mux arm, so the copy would take them away.
    for (auto value = dropped->params.begin(); value != dropped->params.end();)
        value = isMuxArmId(value->first) ? dropped->params.erase(value) : std::next(value);
    // What is left of the dropped state replaces the target's, and the target's current state is
    // what undo puts back. The template is not compared with those of the location here;
    // canDropPersonality() does that.
    pushLocationUpdate(title, std::move(onUndoRedo), location, displayName, *dropped, currentState(location));
}

// ---- Remaining queries ----

QString KvDesignFileDeviceModifier::codePreview(const QString &location)
{
    std::string text;
    if (!isDesignOpen() || location.isEmpty() || !query([&](rpc::ConfiguratorBackendIf &service) {
            service.getCodePreview(text, modifierUtf8(location), m_device.id);
        }))
        return QString();
    return modifierText(text);
}

QString KvDesignFileDeviceModifier::defaultIdentifier(const QString &location)
{
    std::string text;
    if (!isDesignOpen() || !query([&](rpc::ConfiguratorBackendIf &service) {
            // The device id comes before the location here, while getCodePreview and most other
            // calls take it last. Both are strings, so the compiler would not notice them swapped.
            service.getDefaultIdentifier(text, m_device.id, modifierUtf8(location));
        }))
        return QString();
    return modifierText(text);
}

QString KvDesignFileDeviceModifier::schematicJson(int diagramType)
{
    std::string text;
    if (!isDesignOpen() || !query([&](rpc::ConfiguratorBackendIf &service) {
            service.getSchematicJson(text, diagramType, m_device.id);
        }))
        return QString();
    return modifierText(text);
}

QString KvDesignFileDeviceModifier::schematicStylesJson(int diagramType)
{
    std::string text;
    if (!isDesignOpen() || !query([&](rpc::ConfiguratorBackendIf &service) {
            service.getSchematicStylesJson(text, diagramType, m_device.id);
        }))
        return QString();
    return modifierText(text);
}

QHash<QString, QString> KvDesignFileDeviceModifier::schematicNames(int diagramType)
{
    std::map<std::string, std::string> names;
    QHash<QString, QString> result;
    // No test for an open design here, unlike the two JSON queries above; whether there is an
    // answer depends on the service alone.
    if (!query([&](rpc::ConfiguratorBackendIf &service) {
            service.getSchematicNames(names, diagramType, m_device.id);
        }))
        return result;
    for (const auto &[key, value] : names)
        result.insert(modifierText(key), modifierText(value));
    return result;
}

std::vector<std::string> KvDesignFileDeviceModifier::queryNames(bool flag, int8_t number, const std::string &text)
{
    std::vector<std::string> names;
    if (!isDesignOpen() || !query([&](rpc::ConfiguratorBackendIf &service) {
            service.queryNames(names, flag, number, text, m_device.id);
        }))
        return {};
    // Returned as the service's own UTF-8 strings, without the conversion to QString that the
    // neighbouring queries make.
    return names;
}

// ---- Routes and aliases ----

bool KvDesignFileDeviceModifier::updateRoute(UndoRedoCallback onUndoRedo, const rpc::KvRouteUpdate &update,
                                             bool showErrors)
{
    // The present state of the route has to be read before the push below, which already runs the
    // change; afterwards the values for undo would be gone.
    const rpc::KvRouteResult current = routes();
    const auto found = std::find_if(current.routes.begin(), current.routes.end(),
                                    [&](const rpc::KvRoute &route) { return route.id == update.id; });
    const rpc::KvRoute route = found == current.routes.end() ? rpc::KvRoute() : *found;
    // The reverse names alias, locks and dynamic switches even where they are empty. The __set_
    // calls mark a Thrift field as given, and an optional field without that mark is not sent, so
    // undo could not clear a lock or alias that was absent before.
    rpc::KvRouteUpdate reverse;
    reverse.__set_id(route.id);
    reverse.__set_routeAlias(route.routeAlias);
    reverse.__set_locked(route.locked);
    reverse.__set_lockedDynamicSwitches(route.lockedDynamicSwitches);

    auto command = std::make_unique<KvRouteUndoCommand>(this, std::move(onUndoRedo), update, reverse);
    // release() gives the command to the stack, so the pointer for asking its result is taken
    // beforehand.
    KvRouteUndoCommand *pushed = command.get();
    m_manager->undoStack()->push(command.release());
    // The push ran the change; the command keeps its outcome while it is on the stack.
    const KvError outcome = pushed->result();
    if (outcome.isFailure() && showErrors)
        showError(tr("Error updating route."), outcome.message());
    // The outcome is returned whether or not it was shown, so a caller that passes showErrors as
    // false can still act on it.
    return outcome.isSuccess();
}

rpc::KvErr KvDesignFileDeviceModifier::applyRouteUpdate(const rpc::KvRouteUpdate &update)
{
    // Shows no message and does not count in m_refusedWrites: the outcome goes back to the caller,
    // and relockRoutes() for one does not treat each failure as real.
    return change([&](rpc::ConfiguratorBackendIf &service, rpc::KvErr &error) {
        service.updateRoutes(error, update, m_device.id);
    });
}

std::vector<rpc::KvRouteUpdate> KvDesignFileDeviceModifier::lockedRoutesAt(const QString &location)
{
    // An empty location is answered without fetching the routes.
    return location.isEmpty() ? std::vector<rpc::KvRouteUpdate>() : lockedRoutesIn(routes(), location);
}

std::vector<rpc::KvRouteUpdate> KvDesignFileDeviceModifier::lockedRoutesIn(const rpc::KvRouteResult &routes,
                                                                           const QString &location)
{
    std::vector<rpc::KvRouteUpdate> locked;
    if (location.isEmpty())
        return locked;
    const std::string at = modifierUtf8(location);
    // The dot keeps neighbours apart: for the location "A.1" the terminals "A.1" and "A.1.tx"
    // reach it, while "A.10" does not, as its first four characters are not "A.1.".
    const std::string inside = at + '.';
    const auto reaches = [&](const std::string &terminal) {
        return terminal == at || terminal.compare(0, inside.size(), inside) == 0;
    };
    for (const rpc::KvRoute &route : routes.routes) {
        // Any one of the three kinds of lock, on switches, wires or dynamic switches, makes a
        // route count as locked.
        const bool isLocked = !route.locked.switches.empty() || !route.locked.wires.empty()
            || !route.lockedDynamicSwitches.empty();
        // Reserved routes are left out even when locked, and one terminal at the location or
        // inside it is enough for the route to belong there.
        if (route.reserved || !isLocked || std::none_of(route.terminals.begin(), route.terminals.end(), reaches))
            continue;
        // Holds the id and the locks but no alias, so locking the route again does not mark the
        // alias as a field to change.
        rpc::KvRouteUpdate update;
        update.__set_id(route.id);
        update.__set_locked(route.locked);
        if (!route.lockedDynamicSwitches.empty())
            update.__set_lockedDynamicSwitches(route.lockedDynamicSwitches);
        locked.push_back(std::move(update));
    }
    return locked;
}

std::vector<KvPinTake> KvDesignFileDeviceModifier::pinTakes()
{
    IKvBackendServer *server = m_manager ? m_manager->backendServer() : nullptr;
    // This asks the backend server object rather than the service interface, so it does not pass
    // through query() and an exception would reach the caller.
    return server && isDesignOpen() ? server->pinTakes(deviceId()) : std::vector<KvPinTake>();
}

std::shared_ptr<const config_hw::KvDesignEditRecords> KvDesignFileDeviceModifier::editRecords()
{
    IKvBackendServer *server = m_manager ? m_manager->backendServer() : nullptr;
    // Null when there is no server or no open design.
    return server && isDesignOpen() ? server->editRecords(deviceId()) : nullptr;
}

void KvDesignFileDeviceModifier::restoreEditRecords(const std::shared_ptr<const config_hw::KvDesignEditRecords> &records)
{
    // The condition covers both tests before the server is fetched; without a manager, an open
    // design or a server nothing is restored.
    if (IKvBackendServer *server = m_manager && isDesignOpen() ? m_manager->backendServer() : nullptr)
        server->restoreEditRecords(deviceId(), records);
}

void KvDesignFileDeviceModifier::relockRoutes(const QString &location,
                                              const std::vector<rpc::KvRouteUpdate> &lockedRoutes)
{
    std::map<std::string, std::string> failures;
    // All locks are written before any failure is judged, since one update may fail on routing and
    // its lock be there all the same.
    for (const rpc::KvRouteUpdate &update : lockedRoutes) {
        const rpc::KvErr outcome = applyRouteUpdate(update);
        if (!outcome.success)
            failures[update.id] = outcome.message;
    }
    if (failures.empty())
        return;
    // The service keeps a lock before it routes the design again, and that routing fails in a design with errors
    // although the lock is kept: only a lock that did not come back is reported.
    const std::vector<rpc::KvRouteUpdate> now = lockedRoutesAt(location);
    for (const rpc::KvRouteUpdate &wanted : lockedRoutes) {
        const auto failed = failures.find(wanted.id);
        if (failed == failures.end())
            continue;
        // A lock counts as back when a route with the same id is locked with the same switches;
        // wires and dynamic switches are not compared.
        const bool back = std::any_of(now.begin(), now.end(), [&](const rpc::KvRouteUpdate &locked) {
            return locked.id == wanted.id && locked.locked.switches == wanted.locked.switches;
        });
        if (!back)
            showError(tr("Error updating route."), modifierText(failed->second));
    }
}

void KvDesignFileDeviceModifier::setAliases(UndoRedoCallback onUndoRedo, const QString &location,
                                            const QString &displayName, const QStringList &aliases)
{
    // Read before the push, which runs the change at once. The this-> is needed because the
    // parameter of the same name hides the method.
    QStringList old = this->aliases(location);
    m_manager->undoStack()->push(new KvUpdateAliasesUndoCommand(this, std::move(onUndoRedo), location, displayName,
                                                                aliases, std::move(old)));
}

KvDesignChangeSet KvDesignFileDeviceModifier::applyAliases(const std::string &location,
                                                           const std::string &displayName,
                                                           const QStringList &aliases)
{
    KvDesignChangeSet changes;
    changes.deviceId = m_device.id;
    // As in applyPersonalityState(), the used locations are compared before and after, since other
    // locations may be affected too.
    const auto before = usedLocations();
    std::vector<std::string> texts;
    texts.reserve(aliases.size());
    for (const QString &alias : aliases)
        texts.push_back(modifierUtf8(alias));
    const rpc::KvErr outcome = change([&](rpc::ConfiguratorBackendIf &service, rpc::KvErr &error) {
        // The device id stands between the location and the texts in this call, not at the end.
        service.setAliases(error, location, m_device.id, texts);
    });
    // Added on a refusal too, so that listeners read the location again and show the aliases the
    // design kept.
    changes.locations.insert(modifierText(location));
    addBracketLocations(changes, before, usedLocations());
    if (!outcome.success) {
        ++m_refusedWrites;
        showError(tr("Error setting aliases.\n%1").arg(modifierText(displayName)), modifierText(outcome.message));
    }
    return changes;
}

} // namespace orvia::config_toolkit

#include "moc_KvDesignFileDeviceModifier.cpp"
