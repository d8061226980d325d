/*
 * Checks how the Thrift enumerations of the backend interface turn into text. A shared list pairs
 * each enumeration's generated value-to-name table with the numbers and names expected of it,
 * written out by hand, so a renumbered or renamed value shows up as a mismatch. Templates hide
 * each enumeration's type behind plain function pointers, which lets one loop in a test go through
 * them all. The remaining tests cover numbers that have no name, the effect of stream flags, and
 * the integer type that holds the values.
 */
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <thrift/TToString.h>
#include <type_traits>
#include <vector>

namespace ipc = orvia::config::ipc;

namespace {

using Names = std::vector<std::pair<int, std::string>>;

struct EnumerationCase
{
    const char *enumeration;
    // Held by reference, so the table must outlive the case; the generated tables passed in are
    // namespace-scope objects and do.
    const std::map<int, const char *> &table;
    Names names;
    // Prints a number as a value of the enumeration, through the stream printer and through to_string.
    std::string (*print)(int);
    std::string (*toString)(int);
};

// Enumeration is the generated wrapper class, whose nested `type` is the real enum; casting to it
// selects the enum's stream operator instead of the one for int.
template<typename Enumeration> std::string printValue(int value)
{
    std::ostringstream out;
    out << static_cast<typename Enumeration::type>(value);
    return out.str();
}

template<typename Enumeration> std::string valueToString(int value)
{
    return apache::thrift::to_string(static_cast<typename Enumeration::type>(value));
}

template<typename Enumeration>
EnumerationCase makeCase(const char *name, const std::map<int, const char *> &table, Names names)
{
    // Both function pointers have the same type, so swapping them would still compile; their order
    // must follow the fields of EnumerationCase.
    return { name, table, std::move(names), &printValue<Enumeration>, &valueToString<Enumeration> };
}

const std::vector<EnumerationCase> &enumerationCases()
{
    // Built on the first call and then shared by the tests. KvFixupDataKey has no 6: its ten names
    // run from 0 to 10 with that gap, which the unlisted-number checks depend on.
    static const std::vector<EnumerationCase> cases = {
        makeCase<ipc::KvChoiceGuidance>("KvChoiceGuidance", ipc::_KvChoiceGuidance_VALUES_TO_NAMES,
                                        { { 0, "PREFERRED" }, { 1, "VALID" }, { 2, "CONSTRAINED" } }),
        makeCase<ipc::KvDeviceType>("KvDeviceType", ipc::_KvDeviceType_VALUES_TO_NAMES,
                                    { { 0, "MCU" }, { 1, "COMPANION" } }),
        makeCase<ipc::KvErrType>(
            "KvErrType", ipc::_KvErrType_VALUES_TO_NAMES,
            { { 0, "UNSPECIFIED" }, { 1, "FILE_LOCKED" }, { 2, "INVALID_DESIGN_FILE" }, { 3, "ANOTHER_FILE_OPEN" } }),
        makeCase<ipc::KvFixupAction>(
            "KvFixupAction", ipc::_KvFixupAction_VALUES_TO_NAMES,
            { { 0, "ENABLE_BLOCK" }, { 1, "DISABLE_BLOCK" }, { 2, "PARAMETER_VALUE" }, { 3, "REMOVE_HW_REFERENCE" } }),
        makeCase<ipc::KvFixupDataKey>("KvFixupDataKey", ipc::_KvFixupDataKey_VALUES_TO_NAMES,
                                      { { 0, "LOCATION" },
                                        { 1, "LOCATION_DISPLAY_NAME" },
                                        { 2, "PARAM_ID" },
                                        { 3, "PARAM_VALUE" },
                                        { 4, "PARAM_DISPLAY_NAME" },
                                        { 5, "TEMPLATE_ID" },
                                        { 7, "KIT_ID" },
                                        { 8, "PERFORM_MERGE" },
                                        { 9, "HW_REFERENCE_TYPE" },
                                        { 10, "DEVICE_ID" } }),
        makeCase<ipc::KvDiagramType>("KvDiagramType", ipc::_KvDiagramType_VALUES_TO_NAMES,
                                     { { 0, "ANALOG" }, { 1, "PACKAGE" }, { 2, "CLOCKS" }, { 3, "SMARTIO" } }),
        makeCase<ipc::KvHwReferenceType>("KvHwReferenceType", ipc::_KvHwReferenceType_VALUES_TO_NAMES,
                                         { { 0, "PLATFORM" }, { 1, "KIT" } }),
        makeCase<ipc::KvNoticeSeverity>("KvNoticeSeverity", ipc::_KvNoticeSeverity_VALUES_TO_NAMES,
                                        { { 0, "ERROR" }, { 1, "WARNING" }, { 2, "INFO" } }),
        makeCase<ipc::KvPersonalityUpdateStatus>("KvPersonalityUpdateStatus",
                                                 ipc::_KvPersonalityUpdateStatus_VALUES_TO_NAMES,
                                                 { { 0, "PREVIEW" },
                                                   { 1, "NOT_SUPPORTED" },
                                                   { 2, "NO_CHANGE_REQUIRED" },
                                                   { 3, "FAILED" },
                                                   { 4, "PARTIAL" },
                                                   { 5, "COMPLETE" } }),
        makeCase<ipc::KvParamType>("KvParamType", ipc::_KvParamType_VALUES_TO_NAMES,
                                   { { 0, "BOOLEAN" },
                                     { 1, "NUMERIC" },
                                     { 2, "CHOICE" },
                                     { 3, "SIGNAL" },
                                     { 4, "MUX" },
                                     { 5, "CUSTOM_TOOL" },
                                     { 6, "STRING" },
                                     { 7, "DOC" },
                                     { 8, "BLOCK" } }),
        makeCase<ipc::KvConstraintType>("KvConstraintType", ipc::_KvConstraintType_VALUES_TO_NAMES,
                                        { { 0, "UNRESTRICTED" }, { 1, "RANGE" }, { 2, "CHOICE" } }),
    };
    return cases;
}

} // namespace

TEST(KvIpcEnumerations, TablesHoldExactlyTheListedNames)
{
    for (const EnumerationCase &c : enumerationCases()) {
        SCOPED_TRACE(c.enumeration);
        // Equal sizes, plus finding each listed number below, rule out extra entries in the table,
        // provided the list repeats no number.
        ASSERT_EQ(c.table.size(), c.names.size());
        for (const auto &[value, name] : c.names) {
            const auto found = c.table.find(value);
            // Must stop the test on failure, since the next line dereferences the iterator.
            ASSERT_NE(found, c.table.end()) << value;
            EXPECT_EQ(std::string(found->second), name);
        }
    }
}

TEST(KvIpcEnumerations, PrintNamesOrNumbers)
{
    for (const EnumerationCase &c : enumerationCases()) {
        SCOPED_TRACE(c.enumeration);
        for (const auto &[value, name] : c.names) {
            EXPECT_EQ(c.print(value), name);
            EXPECT_EQ(c.toString(value), name);
        }
        // One past the size, not the size itself: KvFixupDataKey lists ten names and 10 is one of
        // them, so 11 is the first number after its end.
        for (const int unlisted : { -1, static_cast<int>(c.names.size()) + 1, INT32_MIN, INT32_MAX }) {
            EXPECT_EQ(c.print(unlisted), std::to_string(unlisted));
            EXPECT_EQ(c.toString(unlisted), std::to_string(unlisted));
        }
    }
    // The loop above misses these two: the gap inside KvFixupDataKey, and the number right after
    // KvErrType's last name, where size plus one gives 5 and skips 4.
    EXPECT_EQ(printValue<ipc::KvFixupDataKey>(6), "6");
    EXPECT_EQ(printValue<ipc::KvErrType>(4), "4");
}

// An unlisted value goes to the stream as an integer and obeys its flags, so 255 under std::hex
// gives "ff", not "255"; a listed value prints its name whatever the base.
TEST(KvIpcEnumerations, UnlistedPrintUsesTheStreamsIntegerFormat)
{
    std::ostringstream out;
    out << std::hex << static_cast<ipc::KvErrType::type>(255) << ' ' << ipc::KvErrType::FILE_LOCKED;
    EXPECT_EQ(out.str(), "ff FILE_LOCKED");
}

// Peers may send numbers this build has no name for, so the enums need a signed 32-bit base; with
// it, casting any int32_t is well defined and loses nothing.
TEST(KvIpcEnumerations, HoldEveryThirtyTwoBitValue)
{
    static_assert(sizeof(ipc::KvErrType::type) == sizeof(int32_t));
    // The size alone would also accept an unsigned base, which could not hold negative numbers.
    static_assert(std::is_same_v<std::underlying_type_t<ipc::KvFixupDataKey::type>, int32_t>);
    ipc::KvErr error;
    error.type = static_cast<ipc::KvErrType::type>(INT32_MIN);
    // Copying the record must carry the unnamed number through unchanged, here the lowest one.
    const ipc::KvErr copy = error;
    EXPECT_EQ(static_cast<int32_t>(copy.type), INT32_MIN);
}
