/*
 * Converts design-model objects into the Thrift records that the backend interface sends, with
 * toUtf8 turning each QString into UTF-8 on the way. A personality pulls in its template and, on
 * request, its parameters; a parameter goes through toIpcParams, which either builds one record in
 * two steps (common fields, then fields by kind) or expands a multiplexer into its arms. Notices
 * pull in their fixups, and routes their switch and wire lists. The functions keep no state
 * between calls, so they may be called in any order; what they rely on is that kind() tells a
 * parameter's real class.
 */
#include "toolkit/design/KvBackendRecords.h"

#include "toolkit/design/KvDesignRoute.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"
#include "toolkit/personalities/KvConstraintChoice.h"
#include "toolkit/personalities/KvConstraintRange.h"
#include "toolkit/personalities/KvDesignNotice.h"
#include "toolkit/personalities/KvFixupRecord.h"
#include "toolkit/personalities/KvParamBlock.h"
#include "toolkit/personalities/KvParamChoice.h"
#include "toolkit/personalities/KvParamCustom.h"
#include "toolkit/personalities/KvParamDoc.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamMuxArm.h"
#include "toolkit/personalities/KvParamRange.h"
#include "toolkit/personalities/KvParamSignal.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <algorithm>
#include <set>

namespace orvia::config_toolkit::ipc::impl {

namespace rpc = ::orvia::config::ipc;
using parameters::KvParam;
using parameters::KvParamKind;

namespace {

// The list keeps the set's ascending QString order and has no duplicates, so equal sets give equal
// lists. An empty set gives an empty list.
std::vector<std::string> toUtf8List(const std::set<QString> &texts)
{
    std::vector<std::string> result;
    result.reserve(texts.size());
    for (const QString &text : texts)
        result.push_back(toUtf8(text));
    return result;
}

// Both arguments have the same type, so swapping switches and wires would still compile.
rpc::KvRouteResources toIpcResources(const std::set<QString> &switches, const std::set<QString> &wires)
{
    rpc::KvRouteResources resources;
    resources.switches = toUtf8List(switches);
    resources.wires = toUtf8List(wires);
    return resources;
}

// Several kinds share a wire type: Signal and Mux both become SIGNAL, and a kind without a case
// goes out as STRING. The Mux case is not reached through toIpcParams, which sends multiplexers to
// muxArmRecords before the common fields are built.
rpc::KvParamType::type paramType(int kind)
{
    switch (kind) {
    case KvParamKind::Bool:
        return rpc::KvParamType::BOOLEAN;
    case KvParamKind::Choice:
        return rpc::KvParamType::CHOICE;
    case KvParamKind::Custom:
        return rpc::KvParamType::CUSTOM_TOOL;
    case KvParamKind::Doc:
        return rpc::KvParamType::DOC;
    case KvParamKind::Mux:
    case KvParamKind::Signal:
        return rpc::KvParamType::SIGNAL;
    case KvParamKind::Range:
        return rpc::KvParamType::NUMERIC;
    case KvParamKind::Block:
        return rpc::KvParamType::BLOCK;
    default:
        return rpc::KvParamType::STRING;
    }
}

std::vector<rpc::KvParamChoice> toIpcParamChoices(const std::vector<parameters::KvParamChoiceEntry> &entries)
{
    std::vector<rpc::KvParamChoice> choices;
    choices.reserve(entries.size());
    for (const auto &entry : entries)
        choices.push_back(toIpcParamChoice(entry));
    return choices;
}

// The fields every kind but a multiplexer shares.
rpc::KvParam commonParamRecord(const KvParam &param)
{
    rpc::KvParam record;
    // Plain fields are assigned, not set: a setter would copy each freshly converted text once more.
    record.id = toUtf8(param.id());
    record.displayName = toUtf8(param.name());
    record.group = toUtf8(param.group());
    record.desc = toUtf8(param.description());
    record.value = toUtf8(param.value());
    // Thrift writes an optional field only when its isset flag is raised, which the setter does
    // and a plain assignment does not. A field assigned directly above must therefore not be
    // optional in the interface.
    record.__set_visible(param.visible());
    record.__set_editable(param.editable());
    record.__set_inSummary(param.inSummary());
    record.__set_type(paramType(param.kind()));
    // Starting values for kinds without these properties; addKindFields replaces them for choices,
    // signals and blocks.
    record.__set_multiSelect(false);
    record.__set_emptyAllowed(false);
    return record;
}

// Completes a record that commonParamRecord has already filled, so it must run second: some cases
// overwrite common values. The static_casts are unchecked and rely on kind() matching the object's
// class. A kind without a case, such as Bool, leaves the record as it is.
void addKindFields(rpc::KvParam &record, const KvParam &param)
{
    switch (param.kind()) {
    case KvParamKind::Choice:
    case KvParamKind::Signal:
    case KvParamKind::Block: {
        // Signals and blocks are read through KvParamChoice as well, so their classes must keep
        // deriving from it. Only a signal is then cast further, to ask whether it can be empty.
        const auto &choice = static_cast<const parameters::KvParamChoice &>(param);
        record.__set_multiSelect(choice.isMultiSelect());
        record.choices = toIpcParamChoices(choice.choices().entries());
        if (param.kind() == KvParamKind::Signal)
            record.__set_emptyAllowed(static_cast<const parameters::KvParamSignal &>(param).canBeEmpty());
        break;
    }
    case KvParamKind::Custom: {
        const auto &custom = static_cast<const parameters::KvParamCustom &>(param);
        rpc::KvCustomToolInfo tool;
        tool.__set_path(toUtf8(custom.path()));
        tool.__set_modal(custom.modal());
        std::vector<std::string> arguments;
        for (const QString &argument : custom.arguments())
            arguments.push_back(toUtf8(argument));
        tool.__set_cmdArgs(arguments);
        record.__set_customTool(tool);
        break;
    }
    case KvParamKind::Doc:
        record.__set_linkText(toUtf8(static_cast<const parameters::KvParamDoc &>(param).linkText()));
        // Replaces the parameter's own editable flag, which commonParamRecord copied, so a Doc
        // record goes out as editable even when the parameter is not.
        record.__set_editable(true);
        break;
    case KvParamKind::Range: {
        const auto &range = static_cast<const parameters::KvParamRange &>(param);
        rpc::KvParamRange limits;
        limits.__set_minimum(range.minimum());
        limits.__set_maximum(range.maximum());
        // The model's resolution is the interface's increment.
        limits.__set_increment(range.resolution());
        record.__set_range(limits);
        break;
    }
    default:
        break;
    }
}

// Gives one SIGNAL record per arm, in the multiplexer's arm order; a multiplexer without arms
// gives an empty list. Most texts and flags come from the arm, while the choices and the editable
// flag come from the multiplexer.
std::vector<rpc::KvParam> muxArmRecords(const parameters::KvParamMux &mux)
{
    // Converted once for all arms. With three arms, records.size() + 1 is 1, 2 and then 3 in the
    // check below, so the first two arms copy the list and the third moves it. The check counts
    // finished records, so each record must be appended only after its choices are set.
    std::vector<rpc::KvParamChoice> choices = toIpcParamChoices(mux.armChoices(true).entries());
    std::vector<rpc::KvParam> records;
    records.reserve(mux.arms().size());
    for (const auto &arm : mux.arms()) {
        rpc::KvParam record;
        record.id = toUtf8(arm->armId());
        record.displayName = toUtf8(arm->name());
        // An arm without a group of its own is shown in the multiplexer's group.
        record.group = toUtf8(arm->group().isEmpty() ? mux.group() : arm->group());
        record.desc = toUtf8(arm->description());
        record.value = toUtf8(arm->value());
        record.__set_visible(arm->visible());
        // Editing is decided for the multiplexer as a whole, not arm by arm.
        record.__set_editable(mux.editable());
        record.__set_inSummary(arm->inSummary());
        record.__set_type(rpc::KvParamType::SIGNAL);
        // Every arm offers the same choices; the last one takes the list itself.
        if (records.size() + 1 < mux.arms().size())
            record.choices = choices;
        else
            record.choices = std::move(choices);
        record.__set_multiSelect(false);
        record.__set_emptyAllowed(arm->canBeEmpty());
        records.push_back(std::move(record));
    }
    return records;
}

// Only 0 and 1 have their own severity; any other number, negative ones included, becomes INFO.
// KvConfigToolRuns::warn stores 1, which goes out as WARNING.
rpc::KvNoticeSeverity::type noticeSeverity(int severity)
{
    switch (severity) {
    case 0:
        return rpc::KvNoticeSeverity::ERROR;
    case 1:
        return rpc::KvNoticeSeverity::WARNING;
    default:
        return rpc::KvNoticeSeverity::INFO;
    }
}

} // namespace

std::string toUtf8(const QString &text)
{
    // Nearly every text the service hands out is ASCII, whose UTF-8 form is its own characters: those are copied
    // straight into the result, without the byte array the general conversion goes through.
    const int size = text.size();
    const QChar *characters = text.constData();
    // Sized up front for one byte per UTF-16 unit, which holds only while each unit is below 0x80.
    // An empty or null text skips the loop and gives an empty string.
    std::string result(static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i) {
        const char16_t unit = characters[i].unicode();
        // The first non-ASCII unit drops the partial result and converts the whole text anew. For
        // "aé" the loop stores 'a', meets 0xE9 at index 1 and returns the general conversion's
        // three bytes.
        if (unit >= 0x80)
            return text.toStdString();
        result[static_cast<std::size_t>(i)] = static_cast<char>(unit);
    }
    return result;
}

// The diagram type stays unset when the profile has none. Otherwise it is cast by number, so the
// profile's values must stay equal to those of the interface's enum.
rpc::KvHwResourceCategory toIpcCategory(const devicedb::KvHwBlockProfile &profile)
{
    rpc::KvHwResourceCategory category;
    category.__set_displayName(toUtf8(profile.displayName));
    if (profile.diagramType)
        category.__set_diagramType(static_cast<rpc::KvDiagramType::type>(*profile.diagramType));
    return category;
}

rpc::KvPersonalityTemplate toIpcPersonalityTemplate(const personalities::KvPersonalityTemplateInfo &templateInfo)
{
    rpc::KvPersonalityTemplate record;
    record.__set_id(toUtf8(templateInfo.key()));
    record.__set_displayName(toUtf8(templateInfo.name()));
    record.__set_version(toUtf8(templateInfo.version().toString(true)));
    record.__set_displayPath(toUtf8(templateInfo.path()));
    return record;
}

// Template data is set only when the personality has some, so a reader must check for its
// presence. Parameters come last and follow the order of paramIds().
rpc::KvPersonality toIpcPersonality(const personalities::KvPersonality &personality, bool withParameters)
{
    rpc::KvPersonality record;
    record.__set_id(toUtf8(personality.id()));
    record.__set_locationId(toUtf8(personality.location().text));
    record.__set_defaultName(toUtf8(personality.defaultName()));
    record.__set_identifierName(toUtf8(personality.identifierName()));
    record.__set_lockReason(toUtf8(personality.lockReason()));
    if (personality.templateData())
        record.__set_templateData(toIpcPersonalityTemplate(*personality.templateData()));
    if (!withParameters)
        return record;
    std::vector<rpc::KvParam> &parameters = record.parameters;
    for (const QString &id : personality.paramIds()) {
        // An id without a parameter is skipped, and a multiplexer adds several records, so the
        // list need not match paramIds() in length. Ids of one Bool and one three-arm multiplexer
        // give 1 + 3 = 4 records.
        if (const KvParam *param = personality.param(id)) {
            for (auto &converted : toIpcParams(*param))
                parameters.push_back(std::move(converted));
        }
    }
    return record;
}

std::vector<rpc::KvParam> toIpcParams(const KvParam &param)
{
    // Must be decided before the common fields: the code below would give a single record under
    // the multiplexer's own id and lose its arms.
    if (param.kind() == KvParamKind::Mux)
        return muxArmRecords(static_cast<const parameters::KvParamMux &>(param));
    std::vector<rpc::KvParam> records;
    records.push_back(commonParamRecord(param));
    addKindFields(records.front(), param);
    return records;
}

// Guidance NONE leaves the field unset instead of sending a value. Whatever is not PREFERRED,
// VALID or NONE is reported as CONSTRAINED.
rpc::KvParamChoice toIpcParamChoice(const parameters::KvParamChoiceEntry &entry)
{
    rpc::KvParamChoice choice;
    choice.__set_id(toUtf8(entry.value));
    choice.__set_displayName(toUtf8(entry.displayText));
    choice.__set_visible(entry.visible);
    switch (entry.guidance) {
    case parameters::KvParamChoiceEntry::PREFERRED:
        choice.__set_guidance(rpc::KvChoiceGuidance::PREFERRED);
        break;
    case parameters::KvParamChoiceEntry::VALID:
        choice.__set_guidance(rpc::KvChoiceGuidance::VALID);
        break;
    case parameters::KvParamChoiceEntry::NONE:
        break;
    default:
        choice.__set_guidance(rpc::KvChoiceGuidance::CONSTRAINED);
        break;
    }
    return choice;
}

rpc::KvConstraint toIpcConstraint(const validation::KvConstraintBase &constraint)
{
    rpc::KvConstraint record;
    record.__set_paramName(toUtf8(constraint.paramId()));
    record.__set_targetLocationId(toUtf8(constraint.location()));
    record.__set_failureMessage(toUtf8(constraint.reason()));
    // The starting type, replaced when one of the casts below succeeds. A constraint of another
    // class stays UNRESTRICTED and carries neither an allowed list nor limits, though its
    // parameter, location and reason are still sent.
    record.__set_type(rpc::KvConstraintType::UNRESTRICTED);
    if (const auto *choice = dynamic_cast<const validation::KvConstraintChoice *>(&constraint)) {
        record.__set_type(rpc::KvConstraintType::CHOICE);
        std::vector<std::string> allowed;
        for (const QString &value : choice->allowedValues())
            allowed.push_back(toUtf8(value));
        record.__set_constraintEnum(allowed);
    } else if (const auto *range = dynamic_cast<const validation::KvConstraintRange *>(&constraint)) {
        record.__set_type(rpc::KvConstraintType::RANGE);
        rpc::KvRangeConstraint limits;
        limits.__set_minimum(range->minimum());
        limits.__set_maximum(range->maximum());
        record.__set_constraintRange(limits);
    }
    return record;
}

// Owners and fixups keep the notice's order, and the display path is copied from the notice, not
// built from the owners.
rpc::KvNotice toIpcNotice(const personalities::KvDesignNotice &notice)
{
    rpc::KvNotice record;
    record.__set_isRootCause(notice.isRootCause);
    record.ownerPath.reserve(static_cast<std::size_t>(notice.ownerPath.size()));
    for (const QString &owner : notice.ownerPath)
        record.ownerPath.push_back(toUtf8(owner));
    record.ownerPathDisplay = toUtf8(notice.ownerPathDisplay);
    record.__set_severity(noticeSeverity(notice.severity));
    record.message = toUtf8(notice.message);
    for (const auto &fixup : notice.fixups)
        record.fixups.push_back(toIpcFixup(fixup));
    return record;
}

// The action and the data keys are translated to service numbers by KvFixupRecord and then cast,
// so its results must match the interface's enum values.
rpc::KvFixup toIpcFixup(const personalities::KvFixupRecord &fixup)
{
    rpc::KvFixup record;
    record.__set_action(
        static_cast<rpc::KvFixupAction::type>(personalities::KvFixupRecord::serviceAction(fixup.action)));
    record.description = toUtf8(fixup.description);
    std::vector<int> keys;
    for (const auto &entry : fixup.data)
        keys.push_back(entry.first);
    // The order matters because emplace keeps the entry already present. If keys 7 and 3 map to
    // the same service key, sorting puts 3 first, its text is stored, and the later emplace for 7
    // changes nothing.
    std::sort(keys.begin(), keys.end());
    std::map<rpc::KvFixupDataKey::type, std::string> data;
    for (int key : keys) {
        const auto serviceKey = static_cast<rpc::KvFixupDataKey::type>(personalities::KvFixupRecord::serviceDataKey(key));
        // at() finds each key, since the keys were gathered from this same map.
        data.emplace(serviceKey, toUtf8(fixup.data.at(key)));
    }
    record.fixupData = std::move(data);
    return record;
}

// Locked and unlocked resources stay in separate groups, each with its own switch and wire lists
// in set order.
rpc::KvRoute toIpcRoute(const config_hw::KvDesignRoute &route)
{
    rpc::KvRoute record;
    record.__set_id(toUtf8(route.id));
    record.__set_displayName(toUtf8(route.displayName));
    record.terminals = toUtf8List(route.terminals);
    record.locked = toIpcResources(route.lockedSwitches, route.lockedWires);
    record.unlocked = toIpcResources(route.unlockedSwitches, route.unlockedWires);
    record.__set_reserved(route.reserved);
    record.__set_reservedReason(toUtf8(route.reservedReason));
    return record;
}

} // namespace orvia::config_toolkit::ipc::impl
