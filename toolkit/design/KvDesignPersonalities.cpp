/*
 * Reads and changes the personalities, aliases and configurator data that the design file holds,
 * and searches personalities across devices. Alias access goes through element(), which throws for
 * a device that is not held. Parameter and configurator texts are screened before they are stored,
 * so a refusal returns before anything is changed. The static lookups work on the Device list
 * built by devices(), walk it with forEachStored() and turn a match into a record. Setting aliases
 * also informs the evaluator and carries a changed name into the parameters that refer to it.
 */
#include "toolkit/design/KvDesignPersonalities.h"

#include "base/KvXmlCharacters.h"
#include "toolkit/design/IKvDesignManager.h"
#include "toolkit/personalities/IKvGlobalDesignContext.h"
#include "toolkit/design/KvDesignDeviceContext.h"
#include "toolkit/fitter/fitlib/KvFitChip.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFile.h"
#include "toolkit/projmgmt/KvDesignFileElementConfigurators.h"
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace orvia::config_toolkit::config_hw {

using fitter::fitlib::KvFitChipLocation;
using personalities::KvPersonality;

namespace {

// Visits every personality of the devices in order until the visit returns false.
void forEachStored(const std::vector<KvDesignPersonalities::Device> &devices,
                   const std::function<bool(const KvDesignPersonalities::Device &, KvPersonality &)> &visit)
{
    // Declared outside the device loop because a false from the visit ends just the walk within
    // one device; the flag then makes the loop skip the devices that remain.
    bool going = true;
    for (const auto &device : devices) {
        // A device without stored personalities stays in the list with a null pointer and is
        // passed over here.
        if (!going || !device.personalities)
            continue;
        device.personalities->forEachPersonality([&](KvPersonality *personality) {
            going = visit(device, *personality);
            return going;
        });
    }
}

} // namespace

KvDesignPersonalities::KvDesignPersonalities(IKvDesignManager &design, projmgmt::KvDesignFile &file)
    : m_design(design)
    , m_file(file)
{
}

// Yields one entry per context even when the file lacks the device or its block configuration, so
// positions match the contexts. The entries hold raw pointers into the file and the chips and own
// neither, so the list must not outlive them.
std::vector<KvDesignPersonalities::Device>
KvDesignPersonalities::devices(projmgmt::KvDesignFile &file, const std::vector<KvDesignDeviceContext *> &contexts)
{
    std::vector<Device> devices;
    for (KvDesignDeviceContext *context : contexts) {
        const QString id = QString::fromStdString(context->id);
        auto *stored = file.devices() ? file.devices()->device(id) : nullptr;
        devices.push_back({ id, stored ? stored->blockConfig().get() : nullptr,
                            context->chip ? context->chip->root.get() : nullptr });
    }
    return devices;
}

// Turns the two ways a device can be missing, no entry or an entry without block configuration,
// into one exception, so callers can use the reference without a null check.
projmgmt::KvDesignFileElementPersonalities &KvDesignPersonalities::element(const QString &deviceId) const
{
    auto *device = m_file.devices() ? m_file.devices()->device(deviceId) : nullptr;
    if (!device || !device->blockConfig())
        throw std::out_of_range("The design holds no device " + deviceId.toStdString());
    return *device->blockConfig();
}

const std::map<QString, QStringList> &KvDesignPersonalities::aliasMap(const QString &deviceId)
{
    return element(deviceId).aliasMap();
}

const QStringList &KvDesignPersonalities::aliases(const QString &deviceId, const QString &location)
{
    return element(deviceId).aliases(location);
}

// The order matters: the name and aliases are read before the change and again after it, since the
// comparisons below decide who is told. A location without a personality still gets its aliases
// stored.
void KvDesignPersonalities::setAliases(const QString &deviceId, const QString &location, const QStringList &aliases,
                                       personalities::IKvPersonalityEvaluator &evaluator,
                                       IKvGlobalDesignContext &global)
{
    auto &personalities = element(deviceId);
    const auto found = m_design.getPersonality(deviceId, location, false);
    const std::shared_ptr<KvPersonality> personality = found.isSuccess() ? found.value() : nullptr;
    const QString oldName = personality ? personality->identifierName() : QString();
    // Taken as a copy, because the next call replaces the stored list and a reference could then
    // show the new aliases on both sides of the comparison.
    const QStringList oldAliases = personalities.aliases(location);
    personalities.setAliases(location, aliases);
    const QString newName = personality ? personality->identifierName() : QString();
    // An alias of an empty location (a pin) is still a name of the design: the design-wide checks run again.
    if (personality)
        evaluator.notifyPersonalityChanged(personality.get(), true);
    else if (personalities.aliases(location) != oldAliases)
        evaluator.markDirty();
    // Runs after the evaluator has been told. Without a personality both names are empty and
    // nothing is replaced. A change from "A" to "B" rewrites references to "A", while a change
    // from or to an empty name is not treated as a rename, as there would be no usable text to
    // search for or to write.
    if (oldName != newName && !oldName.isEmpty() && !newName.isEmpty())
        global.replaceParameterReferences(oldName, newName);
}

// Checks the device itself instead of calling element(), because here a missing device means an
// empty list and not an exception.
QStringList KvDesignPersonalities::personalityLocations(const QString &deviceId)
{
    QStringList locations;
    auto *device = m_file.devices() ? m_file.devices()->device(deviceId) : nullptr;
    if (!device || !device->blockConfig())
        return locations;
    device->blockConfig()->forEachPersonality([&locations](KvPersonality *personality) {
        locations.append(personality->location().text);
        return true;
    });
    return locations;
}

KvResultOrError<std::shared_ptr<KvPersonality>>
KvDesignPersonalities::personality(const QString &deviceId, const QString &location, bool refresh,
                                   personalities::IKvPersonalityEvaluator &evaluator)
{
    // Parsing comes first, so a text that is not a location throws before a costly evaluation is
    // started; the lookup then uses the parsed text and not the caller's spelling.
    const KvFitChipLocation parsed = KvFitChipLocation::fromString(location);
    if (refresh)
        evaluator.evaluateAll();
    KvPersonality *held = evaluator.personalityById(parsed.text);
    // Nothing held at the location is a successful result with a null pointer, so callers must
    // test the value as well as the error.
    if (!held)
        return std::shared_ptr<KvPersonality>();
    // The file's shared pointer is preferred because it shares ownership. It is returned only if
    // it is the very object the evaluator holds; a different object at the same location does not
    // count.
    std::shared_ptr<KvPersonality> stored = element(deviceId).personalityAt(held->location().text);
    if (stored.get() == held)
        return stored;
    // Held by the evaluator alone: handed out without ownership.
    return std::shared_ptr<KvPersonality>(std::shared_ptr<KvPersonality>(), held);
}

// The value is screened before the personality is looked up, so a refused text touches nothing. An
// empty refusal means that the text is accepted.
KvError KvDesignPersonalities::setParameter(const QString &deviceId, const QString &location,
                                            const QString &paramName, const QString &value)
{
    const QString refused = KvXmlCharacters::refusal(value);
    if (!refused.isEmpty())
        return KvError(-1, tr("The value of parameter '%1' at %2 was not stored: %3").arg(paramName, location, refused));
    const auto found = m_design.getPersonality(deviceId, location, true);
    // A failed lookup and a successful one with a null value both end here, since the lookup can
    // report an absent personality without an error.
    if (found.isFailure() || !found.value())
        return KvError(-1, tr("Unable to find personality for location: %1").arg(location));
    return found.value()->setParamValue(paramName, value);
}

std::map<QString, projmgmt::KvConfiguratorParamEntry>
KvDesignPersonalities::configuratorParams(const QString &configurator) const
{
    return m_file.configurators()->params(configurator);
}

std::map<QString, QString> KvDesignPersonalities::configuratorCustomData(const QString &configurator) const
{
    return m_file.configurators()->customData(configurator);
}

KvError KvDesignPersonalities::setConfiguratorParam(const QString &configurator, const QString &name,
                                                    const QString &value)
{
    // The configurator's name and the parameter's name are screened along with the value, as they
    // are handed over for storing too.
    const QString refused = KvXmlCharacters::refusal(QStringList { configurator, name, value });
    if (!refused.isEmpty()) {
        return KvError(-1, tr("The parameter '%1' of configurator '%2' was not stored: %3")
                               .arg(name, configurator, refused));
    }
    auto *configurators = m_file.configurators();
    const auto &params = configurators->params(configurator);
    const auto found = params.find(name);
    // Copied out before the write, so the type does not depend on the map entry that setParam may
    // replace. A parameter that did not exist yet gets an empty type.
    const QString type = found == params.end() ? QString() : found->second.type;
    configurators->setParam(configurator, name, value, type);
    return KvError::success();
}

KvError KvDesignPersonalities::setConfiguratorCustomData(const QString &configurator, const QString &blockName,
                                                         const QString &text, const QString &extra)
{
    // A block in the file is a name and a text; a third text would be lost while the caller is told it was kept.
    if (!extra.isEmpty())
        return KvError(-1, tr("The custom data block '%1' of configurator '%2' was not stored: a block holds a name "
                              "and one text, and a third text was given.")
                               .arg(blockName, configurator));
    // Reached only with an empty third text, so screening the three remaining texts covers what is
    // about to be stored.
    const QString refused = KvXmlCharacters::refusal(QStringList { configurator, blockName, text });
    if (!refused.isEmpty()) {
        return KvError(-1, tr("The custom data block '%1' of configurator '%2' was not stored: %3")
                               .arg(blockName, configurator, refused));
    }
    m_file.configurators()->setCustomData(configurator, blockName, text);
    return KvError::success();
}

// Keeps the current template selectable even when it is no longer offered. Templates are compared
// by pointer, so an equal template in another object would be added as well. No placed
// personality, or one without template data, leaves the list as it came.
std::vector<const personalities::KvPersonalityTemplateInfo *>
KvDesignPersonalities::withPlacedTemplate(std::vector<const personalities::KvPersonalityTemplateInfo *> offered,
                                          const KvPersonality *placed)
{
    const auto *placedTemplate = placed ? placed->templateData() : nullptr;
    if (placedTemplate && std::find(offered.begin(), offered.end(), placedTemplate) == offered.end())
        offered.push_back(placedTemplate);
    return offered;
}

KvPersonalityRecord KvDesignPersonalities::record(const Device &device, const KvPersonality &personality)
{
    KvPersonalityRecord record;
    record.location = KvFitChipLocation::fromString(personality.location().text);
    record.deviceId = device.id;
    record.identifierName = personality.identifierName();
    const QString &text = record.location.text;
    const QString name = device.chip ? devicedb::locationDisplayName(*device.chip, text) : text;
    const QStringList aliases = device.personalities ? device.personalities->aliases(text) : QStringList();
    // The aliases take the place of the identifier name in the brackets: with aliases "A" and "B"
    // a location shown as "P" becomes "P (A, B)", and without aliases it becomes "P (name)".
    record.displayText = QStringLiteral("%1 (%2)").arg(
        name, aliases.isEmpty() ? record.identifierName : aliases.join(QStringLiteral(", ")));
    return record;
}

std::vector<KvPersonalityRecord> KvDesignPersonalities::findPersonalities(const std::vector<Device> &devices,
                                                                          const QString &pattern)
{
    std::vector<KvPersonalityRecord> found;
    const QRegularExpression expression(pattern);
    // Returning early keeps an invalid pattern from being matched for each personality of the
    // design.
    if (!expression.isValid())
        return found;
    forEachStored(devices, [&](const Device &device, KvPersonality &personality) {
        KvPersonalityRecord match = record(device, personality);
        // The pattern is tested on the kind path, not on the location text or display name. The
        // record must be tested before it is moved into the list.
        if (expression.match(match.location.typePath()).hasMatch())
            found.push_back(std::move(match));
        return true;
    });
    return found;
}

KvResultOrError<KvPersonalityRecord> KvDesignPersonalities::personalityByName(const std::vector<Device> &devices,
                                                                              const QString &name)
{
    // Starts out as the error, so a walk that finds nothing needs no further handling; the first
    // match overwrites it.
    KvResultOrError<KvPersonalityRecord> result(
        KvError(-1, tr("No personality with the name '%1' was found.").arg(name)));
    forEachStored(devices, [&](const Device &device, KvPersonality &personality) {
        if (personality.identifierName() != name)
            return true;
        result = record(device, personality);
        // Ends the walk over the remaining devices too, so when two devices use the same name the
        // earlier device wins.
        return false;
    });
    return result;
}

} // namespace orvia::config_toolkit::config_hw
