/*
 * Supplies the data and the loop that let one generic test body run over the IPC records.
 * forEachRecord hands a default-constructed record of each listed type to a callable, which uses
 * the argument's type to look up KvRecordCase<Record> and its sample(), defaultText and layout.
 * These three must stay in step with the record: a new field needs a value in the sample, a place
 * in the default text and an entry in the layout. Larger samples are built from smaller ones, so
 * editing a nested sample also changes the records that contain it.
 */
#pragma once

// Per record: a sample with every field away from its default (optional fields set through their setters), the
// printed form of a default-constructed record, and the wire layout of the sample: each field as id:wire type,
// with the element types of lists <e> and maps <k,v>.

#include "tests/toolkit/ipc/KvIpcTestSupport.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <gtest/gtest.h>

namespace orvia::test {

namespace ipc = orvia::config::ipc;

// Declared but not defined, so a listed record without its own specialisation fails to compile
// instead of going untested. The order of the specialisations matters: a case must come after
// those whose sample() it calls, since until then the nested case is an incomplete type.
template<typename Record> struct KvRecordCase;

template<> struct KvRecordCase<ipc::KvErr>
{
    static ipc::KvErr sample()
    {
        ipc::KvErr r;
        // Plain assignment stores the values without touching the __isset flags. That is enough
        // for fields that are not optional, because they are printed and written whatever their
        // flags say.
        r.success = true;
        r.message = "The design file is locked";
        r.type = ipc::KvErrType::FILE_LOCKED;
        return r;
    }
    static constexpr const char *defaultText = "KvErr(success=0, message=, type=UNSPECIFIED)";
    // The numbers after the colons are Thrift's TType values: 2 is bool, 4 double, 8 i32, 11
    // string, 12 struct, 13 map and 15 list. Enumerations travel as i32, which is why type appears
    // as 3:8.
    static constexpr const char *layout = "1:2 2:11 3:8";
};

template<> struct KvRecordCase<ipc::KvVersion>
{
    static ipc::KvVersion sample()
    {
        ipc::KvVersion r;
        r.majorVersion = 2;
        r.minorVersion = 7;
        // The components are signed 32-bit numbers, so -1 must print as -1 and come back as -1
        // from both encodings.
        r.patchVersion = -1;
        r.buildVersion = 1483;
        return r;
    }
    static constexpr const char *defaultText
        = "KvVersion(majorVersion=0, minorVersion=0, patchVersion=0, buildVersion=0)";
    static constexpr const char *layout = "1:8 2:8 3:8 4:8";
};

template<> struct KvRecordCase<ipc::KvDcDevice>
{
    static ipc::KvDcDevice sample()
    {
        ipc::KvDcDevice r;
        r.mpn = "KV52-0042";
        r.cores = { "cm0p", "cm4" };
        r.id = "KV52-0042[0]";
        // The literal is split because a hexadecimal escape takes in as many hex digits as follow:
        // joined up, \xb5C would be read as one escape too large for a char. The two bytes are the
        // UTF-8 form of the micro sign, so the name also checks text outside ASCII.
        r.displayName = "KV52 \xc2\xb5"
                        "C";
        return r;
    }
    static constexpr const char *defaultText = "KvDcDevice(mpn=, cores=[], id=, displayName=)";
    static constexpr const char *layout = "1:11 2:15<11> 3:11 4:11";
};

template<> struct KvRecordCase<ipc::KvHwResourceCategory>
{
    // The diagram type is set to its default value: a set optional field travels even then.
    static ipc::KvHwResourceCategory sample()
    {
        ipc::KvHwResourceCategory r;
        r.displayName = "Analog";
        r.__set_diagramType(ipc::KvDiagramType::ANALOG);
        return r;
    }
    // The <null> reports a clear flag, not a missing value: the member still holds its default,
    // the same ANALOG that the sample sets.
    static constexpr const char *defaultText = "KvHwResourceCategory(displayName=, diagramType=<null>)";
    static constexpr const char *layout = "1:11 2:8";
};

template<> struct KvRecordCase<ipc::KvLocationInfo>
{
    // Builds a node whose texts derive from its id, so a node that ends up in the wrong place
    // shows in the printed tree. The category gets a name but no diagram type, and children and
    // lockReason stay empty.
    static ipc::KvLocationInfo node(const std::string &id)
    {
        ipc::KvLocationInfo r;
        r.id = id;
        r.displayName = "Name of " + id;
        r.displayPath = "Blocks/" + id;
        r.category.displayName = "Sensing";
        return r;
    }
    static ipc::KvLocationInfo sample()
    {
        ipc::KvLocationInfo child = node("zedo[0].zedo[0]");
        // The grandchild goes in before the child is pushed below, since push_back stores a copy
        // and later edits to the local would not reach the tree.
        child.children.push_back(node("zedo[0].zedo[0].pin[3]"));
        ipc::KvLocationInfo r = node("zedo[0]");
        r.children.push_back(child);
        // Replaces the category that node() made, so the root has a diagram type while its
        // descendants have none. One sample thus covers the nested optional field both set and
        // unset.
        r.category = KvRecordCase<ipc::KvHwResourceCategory>::sample();
        r.lockReason = "Used by the kit";
        return r;
    }
    static constexpr const char *defaultText = "KvLocationInfo(id=, displayName=, children=[], displayPath=, "
                                               "category=KvHwResourceCategory(displayName=, diagramType=<null>), "
                                               "lockReason=)";
    // Field 3 is a list of the same record type. The layout names its element type, 12, but does
    // not descend, so the text is the same for a tree of any depth.
    static constexpr const char *layout = "1:11 2:11 3:15<12> 4:11 5:12 6:11";
};

template<> struct KvRecordCase<ipc::KvHwReference>
{
    // 7 is no KvHwReferenceType: unlisted values travel unchanged.
    static ipc::KvHwReference sample()
    {
        ipc::KvHwReference r;
        r.id = "kit-52";
        r.name = "Evaluation kit";
        r.hwType = static_cast<ipc::KvHwReferenceType::type>(7);
        return r;
    }
    static constexpr const char *defaultText = "KvHwReference(id=, name=, hwType=PLATFORM)";
    static constexpr const char *layout = "1:11 2:11 3:8";
};

template<> struct KvRecordCase<ipc::KvPersonalityTemplate>
{
    static ipc::KvPersonalityTemplate sample()
    {
        ipc::KvPersonalityTemplate r;
        r.id = "tvk52zedo";
        r.displayName = "Zedo";
        r.version = "1.0";
        r.displayPath = "Sensing/Zedo";
        return r;
    }
    static constexpr const char *defaultText = "KvPersonalityTemplate(id=, displayName=, version=, displayPath=)";
    static constexpr const char *layout = "1:11 2:11 3:11 4:11";
};

template<> struct KvRecordCase<ipc::KvParamChoice>
{
    static ipc::KvParamChoice sample()
    {
        ipc::KvParamChoice r;
        r.id = "fast";
        r.displayName = "Fast";
        r.visible = true;
        // The setter is needed here: a plain assignment would leave the flag clear, the field
        // would print as <null>, and 4:8 would disappear from the layout.
        r.__set_guidance(ipc::KvChoiceGuidance::CONSTRAINED);
        return r;
    }
    static constexpr const char *defaultText = "KvParamChoice(id=, displayName=, visible=0, guidance=<null>)";
    static constexpr const char *layout = "1:11 2:11 3:2 4:8";
};

template<> struct KvRecordCase<ipc::KvParamRange>
{
    static ipc::KvParamRange sample()
    {
        ipc::KvParamRange r;
        // Neither -0.1 nor 1e-5 has an exact binary form, so their printed texts show the full 17
        // digits. 1e20 needs more digits than that and switches to exponent form, 1e+20.
        r.minimum = -0.1;
        r.maximum = 1e20;
        r.increment = 1e-5;
        return r;
    }
    static constexpr const char *defaultText = "KvParamRange(minimum=0, maximum=0, increment=0)";
    static constexpr const char *layout = "1:4 2:4 3:4";
};

template<> struct KvRecordCase<ipc::KvCustomToolInfo>
{
    static ipc::KvCustomToolInfo sample()
    {
        ipc::KvCustomToolInfo r;
        r.path = "/opt/tools/tuner";
        r.modal = true;
        // The second argument contains a space and must stay a single list element.
        r.cmdArgs = { "--design", "a b.orvia" };
        return r;
    }
    static constexpr const char *defaultText = "KvCustomToolInfo(path=, modal=0, cmdArgs=[])";
    static constexpr const char *layout = "1:11 2:2 3:15<11>";
};

template<> struct KvRecordCase<ipc::KvParam>
{
    static ipc::KvParam sample()
    {
        ipc::KvParam r;
        r.id = "SensorCount";
        r.displayName = "Sensor count";
        r.group = "General";
        r.desc = "Number of sensors";
        // The value is text even for a NUMERIC parameter, hence the string type in 5:11.
        r.value = "4";
        r.visible = true;
        r.editable = true;
        r.inSummary = true;
        r.type = ipc::KvParamType::NUMERIC;
        r.__set_range(KvRecordCase<ipc::KvParamRange>::sample());
        // The default choice beside the filled one shows that optional flags belong to the single
        // element: the first prints guidance=CONSTRAINED, the second guidance=<null>.
        r.choices = { KvRecordCase<ipc::KvParamChoice>::sample(), ipc::KvParamChoice() };
        r.__set_customTool(KvRecordCase<ipc::KvCustomToolInfo>::sample());
        r.__set_multiSelect(true);
        // Set to false on purpose of presence: the flag alone makes it travel as 14:2 and print as
        // 0, where an unset field would be left out and print as <null>.
        r.__set_emptyAllowed(false);
        r.__set_linkText("More");
        return r;
    }
    static constexpr const char *defaultText
        = "KvParam(id=, displayName=, group=, desc=, value=, visible=0, editable=0, inSummary=0, type=BOOLEAN, "
          "range=<null>, choices=[], customTool=<null>, multiSelect=<null>, emptyAllowed=<null>, linkText=<null>)";
    // Fields 10 and 12 to 15 are optional and appear because the sample sets them. Field 11, the
    // choices, is not optional and is written even when the list is empty.
    static constexpr const char *layout = "1:11 2:11 3:11 4:11 5:11 6:2 7:2 8:2 9:8 10:12 11:15<12> 12:12 13:2 "
                                          "14:2 15:11";
};

template<> struct KvRecordCase<ipc::KvPersonality>
{
    static ipc::KvPersonality sample()
    {
        ipc::KvPersonality r;
        r.id = "zedo[0].zedo[0]:tvk52zedo";
        r.locationId = "zedo[0].zedo[0]";
        r.owningCore = "cm4";
        r.templateData = KvRecordCase<ipc::KvPersonalityTemplate>::sample();
        // The first parameter carries a range, which makes this sample three records deep:
        // personality, parameter, range. The depth-limit test wraps it in a result and relies on a
        // total of four.
        r.parameters = { KvRecordCase<ipc::KvParam>::sample(), ipc::KvParam() };
        r.defaultName = "Zedo";
        r.identifierName = "Zedo_0";
        r.lockReason = "Kit";
        return r;
    }
    static constexpr const char *defaultText
        = "KvPersonality(id=, locationId=, owningCore=, templateData=KvPersonalityTemplate(id=, displayName=, "
          "version=, displayPath=), parameters=[], defaultName=, identifierName=, lockReason=)";
    static constexpr const char *layout = "1:11 2:11 3:11 4:12 5:15<12> 6:11 7:11 8:11";
};

template<> struct KvRecordCase<ipc::KvPersonalityResult>
{
    static ipc::KvPersonalityResult sample()
    {
        ipc::KvPersonalityResult r;
        r.error = KvRecordCase<ipc::KvErr>::sample();
        r.__set_personality(KvRecordCase<ipc::KvPersonality>::sample());
        return r;
    }
    static constexpr const char *defaultText
        = "KvPersonalityResult(error=KvErr(success=0, message=, type=UNSPECIFIED), personality=<null>)";
    static constexpr const char *layout = "1:12 2:12";
};

template<> struct KvRecordCase<ipc::KvTypedValue>
{
    static ipc::KvTypedValue sample()
    {
        ipc::KvTypedValue r;
        r.value = "42";
        r.type = "int";
        return r;
    }
    static constexpr const char *defaultText = "KvTypedValue(value=, type=)";
    static constexpr const char *layout = "1:11 2:11";
};

template<> struct KvRecordCase<ipc::KvFixup>
{
    // Key 6 is no KvFixupDataKey.
    static ipc::KvFixup sample()
    {
        ipc::KvFixup r;
        r.action = ipc::KvFixupAction::PARAMETER_VALUE;
        // Inserted against key order. The map sorts by numeric key, so PARAM_ID still comes first
        // when the record is printed or written.
        r.fixupData[static_cast<ipc::KvFixupDataKey::type>(6)] = "y";
        r.fixupData[ipc::KvFixupDataKey::PARAM_ID] = "x";
        r.description = "Set the value";
        return r;
    }
    static constexpr const char *defaultText = "KvFixup(action=ENABLE_BLOCK, fixupData={}, description=)";
    // 13<8,11> is a map from i32 to string. The sample must hold at least one entry for this to
    // work in both encodings, because the compact one writes an empty map as a single zero byte
    // without its key and value types.
    static constexpr const char *layout = "1:8 2:13<8,11> 3:11";
};

template<> struct KvRecordCase<ipc::KvNotice>
{
    static ipc::KvNotice sample()
    {
        ipc::KvNotice r;
        r.ownerPath = { "KV52-0042[0]", "zedo[0]" };
        r.severity = ipc::KvNoticeSeverity::WARNING;
        r.message = "Pin is not routed";
        // The two fixups must differ: the equality test swaps them and expects the notices to
        // become unequal.
        r.fixups = { KvRecordCase<ipc::KvFixup>::sample(), ipc::KvFixup() };
        r.isRootCause = true;
        r.ownerPathDisplay = "KV52-0042[0]/zedo[0]";
        return r;
    }
    static constexpr const char *defaultText
        = "KvNotice(ownerPath=[], severity=ERROR, message=, fixups=[], isRootCause=0, ownerPathDisplay=)";
    static constexpr const char *layout = "1:15<11> 2:8 3:11 4:15<12> 5:2 6:11";
};

template<> struct KvRecordCase<ipc::KvRangeConstraint>
{
    static ipc::KvRangeConstraint sample()
    {
        ipc::KvRangeConstraint r;
        r.minimum = 0.1;
        r.maximum = 2.5;
        return r;
    }
    static constexpr const char *defaultText = "KvRangeConstraint(minimum=0, maximum=0)";
    static constexpr const char *layout = "1:4 2:4";
};

template<> struct KvRecordCase<ipc::KvConstraint>
{
    static ipc::KvConstraint sample()
    {
        ipc::KvConstraint r;
        r.paramName = "periClkFreq";
        r.targetLocationId = "zedo[0]";
        r.failureMessage = "Out of range";
        r.type = ipc::KvConstraintType::RANGE;
        r.__set_constraintRange(KvRecordCase<ipc::KvRangeConstraint>::sample());
        // Filled although the type is RANGE. The record does not tie its fields to the type, so
        // both the range and the list travel.
        r.constraintEnum = { "a" };
        return r;
    }
    static constexpr const char *defaultText = "KvConstraint(paramName=, targetLocationId=, failureMessage=, "
                                               "type=UNRESTRICTED, constraintRange=<null>, constraintEnum=[])";
    static constexpr const char *layout = "1:11 2:11 3:11 4:8 5:12 6:15<11>";
};

template<> struct KvRecordCase<ipc::KvPersonalityUpdateItem>
{
    static ipc::KvPersonalityUpdateItem sample()
    {
        ipc::KvPersonalityUpdateItem r;
        r.displayName = "Zedo";
        r.message = "Updated to 2.0";
        r.status = ipc::KvPersonalityUpdateStatus::PARTIAL;
        return r;
    }
    static constexpr const char *defaultText = "KvPersonalityUpdateItem(displayName=, message=, status=PREVIEW)";
    static constexpr const char *layout = "1:11 2:11 3:8";
};

template<> struct KvRecordCase<ipc::KvPersonalityUpdateReport>
{
    static ipc::KvPersonalityUpdateReport sample()
    {
        ipc::KvPersonalityUpdateReport r;
        ipc::KvPersonalityUpdateItem failed;
        // The texts of this item stay empty. Fields that are not optional are written even so, and
        // both list elements carry the same three fields.
        failed.status = ipc::KvPersonalityUpdateStatus::FAILED;
        r.items = { KvRecordCase<ipc::KvPersonalityUpdateItem>::sample(), failed };
        return r;
    }
    static constexpr const char *defaultText = "KvPersonalityUpdateReport(items=[])";
    static constexpr const char *layout = "1:15<12>";
};

template<> struct KvRecordCase<ipc::KvRouteResources>
{
    static ipc::KvRouteResources sample()
    {
        ipc::KvRouteResources r;
        r.switches = { "sw1", "sw2" };
        r.wires = { "w1" };
        return r;
    }
    static constexpr const char *defaultText = "KvRouteResources(switches=[], wires=[])";
    static constexpr const char *layout = "1:15<11> 2:15<11>";
};

template<> struct KvRecordCase<ipc::KvDynamicSwitchInfo>
{
    static ipc::KvDynamicSwitchInfo sample()
    {
        ipc::KvDynamicSwitchInfo r;
        r.switchAlias = "first";
        r.id = "dsw[2]";
        return r;
    }
    static constexpr const char *defaultText = "KvDynamicSwitchInfo(switchAlias=, id=)";
    static constexpr const char *layout = "1:11 2:11";
};

template<> struct KvRecordCase<ipc::KvDynamicSwitchGroupInfo>
{
    static ipc::KvDynamicSwitchGroupInfo sample()
    {
        ipc::KvDynamicSwitchGroupInfo r;
        r.groupAlias = "group";
        r.switches = { KvRecordCase<ipc::KvDynamicSwitchInfo>::sample() };
        return r;
    }
    static constexpr const char *defaultText = "KvDynamicSwitchGroupInfo(groupAlias=, switches=[])";
    static constexpr const char *layout = "1:11 2:15<12>";
};

template<> struct KvRecordCase<ipc::KvRoute>
{
    static ipc::KvRoute sample()
    {
        ipc::KvRoute r;
        r.id = "route1";
        r.displayName = "Route 1";
        r.routeAlias = "alias";
        r.terminals = { "p0[1]", "zedo[0].sense[2]" };
        r.locked = KvRecordCase<ipc::KvRouteResources>::sample();
        // With just the wires filled, this differs from locked above. Both fields are structs and
        // read as 12 in the layout, so a mix-up of the two shows in the values, not there.
        r.unlocked.wires = { "w9" };
        r.lockedDynamicSwitches = { KvRecordCase<ipc::KvDynamicSwitchGroupInfo>::sample() };
        r.reserved = true;
        r.reservedReason = "Debug";
        return r;
    }
    static constexpr const char *defaultText
        = "KvRoute(id=, displayName=, routeAlias=, terminals=[], locked=KvRouteResources(switches=[], wires=[]), "
          "unlocked=KvRouteResources(switches=[], wires=[]), lockedDynamicSwitches=[], reserved=0, "
          "reservedReason=)";
    static constexpr const char *layout = "1:11 2:11 3:11 4:15<11> 5:12 6:12 7:15<12> 8:2 9:11";
};

template<> struct KvRecordCase<ipc::KvRouteResult>
{
    static ipc::KvRouteResult sample()
    {
        ipc::KvRouteResult r;
        r.routes = { KvRecordCase<ipc::KvRoute>::sample(), ipc::KvRoute() };
        // The error is field 2 here but field 1 in KvPersonalityResult, so the two layouts cannot
        // be copied from one another.
        r.error = KvRecordCase<ipc::KvErr>::sample();
        return r;
    }
    static constexpr const char *defaultText
        = "KvRouteResult(routes=[], error=KvErr(success=0, message=, type=UNSPECIFIED))";
    static constexpr const char *layout = "1:15<12> 2:12";
};

template<> struct KvRecordCase<ipc::KvRouteUpdate>
{
    static ipc::KvRouteUpdate sample()
    {
        ipc::KvRouteUpdate r;
        r.id = "route1";
        r.__set_routeAlias("alias");
        r.__set_locked(KvRecordCase<ipc::KvRouteResources>::sample());
        // The flag lets an update tell a list that is left out from one that is sent empty.
        r.__set_lockedDynamicSwitches({ KvRecordCase<ipc::KvDynamicSwitchGroupInfo>::sample() });
        return r;
    }
    static constexpr const char *defaultText
        = "KvRouteUpdate(id=, routeAlias=<null>, locked=<null>, lockedDynamicSwitches=<null>)";
    static constexpr const char *layout = "1:11 2:11 3:12 4:15<12>";
};

// Runs the check for one record. The trace lasts until this function returns, which is why each
// record gets its own call: a failure inside check names the record at fault, and the name is gone
// before the next one starts.
template<typename Record, typename Check> void checkRecord(Check &check)
{
    SCOPED_TRACE(recordName<Record>());
    // The argument serves as a type tag: callers take it as auto and recover the record type with
    // decltype.
    check(Record());
}

// The record types are given explicitly and Check is deduced. The comma fold runs the checks from
// left to right, in the order of the type list.
template<typename... Records, typename Check> void checkRecords(Check &check)
{
    (checkRecord<Records>(check), ...);
}

// Calls check(Record()) for each of the 26 records, traced with the record's name.
template<typename Check> void forEachRecord(Check check)
{
    // A record missing from this list is skipped without a compile error, even if it has a
    // KvRecordCase. The callable is taken by value and passed on by reference, so one copy of it
    // serves the whole run.
    checkRecords<ipc::KvErr, ipc::KvVersion, ipc::KvDcDevice, ipc::KvHwResourceCategory, ipc::KvLocationInfo,
                 ipc::KvHwReference, ipc::KvPersonalityTemplate, ipc::KvPersonality, ipc::KvPersonalityResult,
                 ipc::KvParam, ipc::KvParamChoice, ipc::KvParamRange, ipc::KvCustomToolInfo, ipc::KvTypedValue,
                 ipc::KvNotice, ipc::KvFixup, ipc::KvConstraint, ipc::KvRangeConstraint, ipc::KvPersonalityUpdateItem,
                 ipc::KvPersonalityUpdateReport, ipc::KvRoute, ipc::KvRouteResources, ipc::KvDynamicSwitchGroupInfo,
                 ipc::KvDynamicSwitchInfo, ipc::KvRouteResult, ipc::KvRouteUpdate>(check);
}

} // namespace orvia::test
