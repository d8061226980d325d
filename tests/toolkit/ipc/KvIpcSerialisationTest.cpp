/*
 * Checks how the records travel over Thrift, in the binary and the compact encoding. Samples are
 * written to an in-memory protocol and read back, while craft() produces inputs that no record
 * would write and wireLayout() lists fields without using the record's own reader. Together the
 * tests fix the wire contract: optional fields travel only when set, unknown or mistyped fields
 * are skipped, missing fields keep their old values, and nesting beyond the protocol's limit fails
 * with a depth-limit exception. A change to field ids or types shows up in the layouts first.
 */
#include "tests/toolkit/ipc/KvIpcRecordCases.h"
#include "tests/toolkit/ipc/KvIpcTestSupport.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"
#include "toolkit/ipc/KvIpcMemoryProtocol.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace orvia::test;
using apache::thrift::TException;
using apache::thrift::protocol::TProtocol;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;
using orvia::config::ipc::KvIpcMemoryProtocol;

namespace {

const Encoding kEncodings[] = { Encoding::Binary, Encoding::Compact };

// Bytes written straight through the protocol, for inputs that no record would write.
std::string craft(Encoding encoding, const std::function<void(TProtocol &)> &write)
{
    KvIpcMemoryProtocol out(encoding);
    // The callback supplies the whole structure, from writeStructBegin to the stop marker and
    // writeStructEnd; nothing is added around it.
    write(*out.protocol());
    return out.bytes();
}

// The fields of the structure at the start of bytes, as "id:wire type", lists with <element type>, maps with
// <key type,value type>.
std::string wireLayout(const std::string &bytes, Encoding encoding)
{
    KvIpcMemoryProtocol reader(encoding, bytes);
    TProtocol &in = *reader.protocol();
    std::string name;
    std::string layout;
    TType type;
    int16_t id;
    // Needed even though the name is not used: the compact encoding stores field ids relative to
    // the previous one and starts counting afresh at each structure.
    in.readStructBegin(name);
    // The stop marker has no body and no matching readFieldEnd, so the type is tested right after
    // each header is read, both for the first field and for the following ones.
    for (in.readFieldBegin(name, type, id); type != apache::thrift::protocol::T_STOP;
         in.readFieldBegin(name, type, id)) {
        // For the KvErr sample the text grows from "1:2" to "1:2 2:11" to "1:2 2:11 3:8".
        layout += (layout.empty() ? "" : " ") + std::to_string(id) + ":" + std::to_string(type);
        uint32_t count = 0;
        if (type == apache::thrift::protocol::T_LIST) {
            TType element;
            in.readListBegin(element, count);
            layout += "<" + std::to_string(element) + ">";
            // Skipping goes by type and passes over nested records whole. Elements left unread
            // would be taken for the next field header.
            for (uint32_t i = 0; i < count; ++i)
                in.skip(element);
            in.readListEnd();
        } else if (type == apache::thrift::protocol::T_MAP) {
            TType key;
            TType value;
            in.readMapBegin(key, value, count);
            layout += "<" + std::to_string(key) + "," + std::to_string(value) + ">";
            for (uint32_t i = 0; i < count; ++i) {
                // Entries are stored as key, value, key, value, so the two must be skipped in
                // turn.
                in.skip(key);
                in.skip(value);
            }
            in.readMapEnd();
        } else {
            in.skip(type);
        }
        in.readFieldEnd();
    }
    in.readStructEnd();
    return layout;
}

} // namespace

TEST(KvIpcRecordWire, RoundTripsOverBothEncodings)
{
    forEachRecord([](auto tag) {
        using Record = decltype(tag);
        const Record sample = KvRecordCase<Record>::sample();
        for (const Encoding encoding : kEncodings) {
            SCOPED_TRACE(encodingName(encoding));
            KvIpcMemoryProtocol out(encoding);
            // The returned count must agree with the bytes that reached the buffer.
            const uint32_t written = sample.write(out.protocol());
            const std::string bytes = out.bytes();
            EXPECT_EQ(written, bytes.size());

            Record decoded;
            KvIpcMemoryProtocol in(encoding, bytes);
            EXPECT_EQ(decoded.read(in.protocol()), bytes.size());
            // On a protocol opened over existing bytes, bytes() gives the unread rest, so an empty
            // result means that read stopped exactly at the end.
            EXPECT_TRUE(in.bytes().empty());
            EXPECT_TRUE(decoded == sample);
            EXPECT_EQ(printed(decoded), printed(sample));
            // Writing the decoded record again must give identical bytes, which also covers field
            // order and the flags of optional fields.
            EXPECT_EQ(writeRecord(decoded, encoding), bytes);
        }
    });
}

TEST(KvIpcRecordWire, WritesFieldIdsAndWireTypes)
{
    forEachRecord([](auto tag) {
        using Record = decltype(tag);
        for (const Encoding encoding : kEncodings) {
            SCOPED_TRACE(encodingName(encoding));
            // One layout serves both encodings because the reader reports Thrift types. The
            // compact encoding has type codes of its own on the wire, which the protocol
            // translates back.
            EXPECT_EQ(wireLayout(writeRecord(KvRecordCase<Record>::sample(), encoding), encoding),
                      KvRecordCase<Record>::layout);
        }
    });
}

// Every cut of a valid input ends before the structure's stop marker.
TEST(KvIpcRecordWire, TruncatedInputFailsWithAThriftException)
{
    forEachRecord([](auto tag) {
        using Record = decltype(tag);
        for (const Encoding encoding : kEncodings) {
            SCOPED_TRACE(encodingName(encoding));
            const std::string bytes = writeRecord(KvRecordCase<Record>::sample(), encoding);
            // Goes from empty input to one byte short of complete. Each cut gets a fresh record,
            // since a failed read may leave one partly filled.
            for (std::size_t length = 0; length < bytes.size(); ++length) {
                Record record;
                EXPECT_THROW(readRecord(bytes.substr(0, length), record, encoding), TException) << length;
            }
        }
    });
}

TEST(KvIpcRecordWire, OptionalFieldsTravelOnlyWhenSet)
{
    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(encodingName(encoding));
        ipc::KvParamChoice choice;
        EXPECT_EQ(wireLayout(writeRecord(choice, encoding), encoding), "1:11 2:11 3:2");
        choice.__set_guidance(ipc::KvChoiceGuidance::PREFERRED);
        EXPECT_EQ(wireLayout(writeRecord(choice, encoding), encoding), "1:11 2:11 3:2 4:8");

        ipc::KvRouteUpdate update;
        update.routeAlias = "unset alias does not travel";
        // id is not optional and is written with its flag off, while routeAlias has a value but no
        // flag and stays out. That leaves 1:11 alone.
        update.__isset.id = false;
        EXPECT_EQ(wireLayout(writeRecord(update, encoding), encoding), "1:11");

        ipc::KvParam param;
        // Id 10 is missing and nothing follows 11, as the optional fields are unset. The empty
        // choices list still travels and keeps its element type in both encodings.
        EXPECT_EQ(wireLayout(writeRecord(param, encoding), encoding),
                  "1:11 2:11 3:11 4:11 5:11 6:2 7:2 8:2 9:8 11:15<12>");
    }
}

TEST(KvIpcRecordWire, ReadSetsTheFlagOfEveryFieldItFills)
{
    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(encodingName(encoding));
        ipc::KvParam param;
        // The sample assigns many of its fields directly, without raising flags, so the flags
        // checked below must come from read().
        readRecord(writeRecord(KvRecordCase<ipc::KvParam>::sample(), encoding), param, encoding);
        const auto &f = param.__isset;
        EXPECT_TRUE(f.id && f.displayName && f.group && f.desc && f.value && f.visible && f.editable && f.inSummary
                    && f.type && f.range && f.choices && f.customTool && f.multiSelect && f.emptyAllowed && f.linkText);

        ipc::KvRouteUpdate update;
        // A default update writes its id as an empty string. The field is present on the wire, so
        // its flag is raised, and the three optional ones stay clear.
        readRecord(writeRecord(ipc::KvRouteUpdate(), encoding), update, encoding);
        EXPECT_TRUE(update.__isset.id);
        EXPECT_FALSE(update.__isset.routeAlias || update.__isset.locked || update.__isset.lockedDynamicSwitches);
    }
}

TEST(KvIpcRecordWire, SkipsUnknownIdsAndMistypedFields)
{
    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(encodingName(encoding));
        // A KvErr in which just the message can be read. Around it stand an unknown id holding
        // nested containers, two known ids with the wrong type, and the ids 0 and -3. The compact
        // encoding stores an id as a step of 1 to 15 from the previous one where it can and in
        // full otherwise, so this order uses both forms: 99, 1, 0 and -3 in full, 2 and 3 as
        // steps.
        const std::string bytes = craft(encoding, [](TProtocol &out) {
            out.writeStructBegin("KvErr");
            out.writeFieldBegin("future", apache::thrift::protocol::T_STRUCT, 99);
            out.writeStructBegin("Future");
            out.writeFieldBegin("names", apache::thrift::protocol::T_LIST, 1);
            out.writeListBegin(apache::thrift::protocol::T_STRING, 1);
            out.writeString("z");
            out.writeListEnd();
            out.writeFieldEnd();
            out.writeFieldBegin("table", apache::thrift::protocol::T_MAP, 2);
            out.writeMapBegin(apache::thrift::protocol::T_I32, apache::thrift::protocol::T_STRING, 1);
            out.writeI32(1);
            out.writeString("a");
            out.writeMapEnd();
            out.writeFieldEnd();
            out.writeFieldStop();
            out.writeStructEnd();
            out.writeFieldEnd();
            // Id 1 is a bool in KvErr. The reader must skip by the type found on the wire, here a
            // string; skipping as a bool would lose its place.
            out.writeFieldBegin("success", apache::thrift::protocol::T_STRING, 1);
            out.writeString("not a bool");
            out.writeFieldEnd();
            out.writeFieldBegin("zero", apache::thrift::protocol::T_I32, 0);
            out.writeI32(5);
            out.writeFieldEnd();
            out.writeFieldBegin("negative", apache::thrift::protocol::T_DOUBLE, -3);
            out.writeDouble(1.5);
            out.writeFieldEnd();
            // Matches in id and type. It comes out right only if the fields before it were skipped
            // to the exact byte.
            out.writeFieldBegin("message", apache::thrift::protocol::T_STRING, 2);
            out.writeString("read");
            out.writeFieldEnd();
            out.writeFieldBegin("type", apache::thrift::protocol::T_LIST, 3);
            out.writeListBegin(apache::thrift::protocol::T_I32, 1);
            out.writeI32(2);
            out.writeListEnd();
            out.writeFieldEnd();
            out.writeFieldStop();
            out.writeStructEnd();
        });

        // Starting from the sample instead of a default record makes kept values visible: success
        // stays true and type stays FILE_LOCKED, with clear flags because nothing was read into
        // them.
        ipc::KvErr error = KvRecordCase<ipc::KvErr>::sample();
        KvIpcMemoryProtocol in(encoding, bytes);
        error.read(in.protocol());
        EXPECT_TRUE(in.bytes().empty());
        EXPECT_EQ(error.message, "read");
        EXPECT_TRUE(error.__isset.message);
        EXPECT_TRUE(error.success);
        EXPECT_FALSE(error.__isset.success);
        EXPECT_EQ(error.type, ipc::KvErrType::FILE_LOCKED);
        EXPECT_FALSE(error.__isset.type);
    }
}

TEST(KvIpcRecordWire, MissingFieldsKeepTheirValuesAndNestedRecordsAreReadInPlace)
{
    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(encodingName(encoding));
        const std::string bytes = craft(encoding, [](TProtocol &out) {
            out.writeStructBegin("KvParam");
            out.writeFieldBegin("displayName", apache::thrift::protocol::T_STRING, 2);
            out.writeString("new");
            out.writeFieldEnd();
            out.writeFieldBegin("range", apache::thrift::protocol::T_STRUCT, 10);
            out.writeStructBegin("KvParamRange");
            out.writeFieldBegin("minimum", apache::thrift::protocol::T_DOUBLE, 1);
            out.writeDouble(7.0);
            out.writeFieldEnd();
            out.writeFieldStop();
            out.writeStructEnd();
            out.writeFieldEnd();
            out.writeFieldStop();
            out.writeStructEnd();
        });

        ipc::KvParam expected = KvRecordCase<ipc::KvParam>::sample();
        ipc::KvParam param = expected;
        // Reading overwrites the fields present in the input and leaves the others. It goes into
        // the existing range instead of replacing it, so minimum changes from -0.1 to 7 while
        // maximum stays at 1e20.
        readRecord(bytes, param, encoding);

        expected.displayName = "new";
        expected.__isset.displayName = true;
        expected.range.minimum = 7.0;
        expected.range.__isset.minimum = true;
        EXPECT_EQ(printed(param), printed(expected));
        // The id still has its value, but it was neither set through a flag nor read, which is
        // what the flag reports.
        EXPECT_FALSE(param.__isset.id);
        EXPECT_TRUE(param.__isset.displayName);
        EXPECT_TRUE(param.range.__isset.minimum);
        EXPECT_FALSE(param.range.__isset.maximum);
        EXPECT_EQ(param.range.maximum, 1e20);
    }
}

TEST(KvIpcRecordWire, ReadListsReplaceTheWholeList)
{
    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(encodingName(encoding));
        // The device starts with the cores cm0p and cm4. Reading an empty list must clear them,
        // and reading { "c" } must leave one element, not three.
        for (const std::vector<std::string> &input : { std::vector<std::string>(), std::vector<std::string> { "c" } }) {
            ipc::KvDcDevice written;
            written.cores = input;
            ipc::KvDcDevice device = KvRecordCase<ipc::KvDcDevice>::sample();
            readRecord(writeRecord(written, encoding), device, encoding);
            EXPECT_EQ(device.cores, input);
        }
    }
}

TEST(KvIpcRecordWire, RepeatedMapKeyKeepsTheLaterValue)
{
    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(encodingName(encoding));
        const std::string bytes = craft(encoding, [](TProtocol &out) {
            out.writeStructBegin("KvFixup");
            out.writeFieldBegin("fixupData", apache::thrift::protocol::T_MAP, 2);
            // The count is the number of entries that follow, three, although they hold two
            // distinct keys.
            out.writeMapBegin(apache::thrift::protocol::T_I32, apache::thrift::protocol::T_STRING, 3);
            // The keys are raw numbers: 2 is PARAM_ID and 0 is LOCATION.
            for (const auto &[key, value] :
                 { std::pair<int32_t, const char *> { 2, "first" }, { 0, "location" }, { 2, "second" } }) {
                out.writeI32(key);
                out.writeString(value);
            }
            out.writeMapEnd();
            out.writeFieldEnd();
            out.writeFieldStop();
            out.writeStructEnd();
        });
        // The sample's map holds PARAM_ID and key 6. Key 6 is gone afterwards, so the map is
        // replaced as a whole, while action and description are not in the input and remain.
        ipc::KvFixup fixup = KvRecordCase<ipc::KvFixup>::sample();
        readRecord(bytes, fixup, encoding);
        EXPECT_EQ(printed(fixup),
                  "KvFixup(action=PARAMETER_VALUE, fixupData={LOCATION: location, PARAM_ID: second}, "
                  "description=Set the value)");
    }
}

TEST(KvIpcRecordWire, UnlistedEnumerationValuesTravelUnchanged)
{
    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(encodingName(encoding));
        ipc::KvNotice notice;
        // The compact encoding folds the sign into the low bit, so -7 is sent as 13, and INT32_MAX
        // on the next line takes the full five bytes.
        notice.severity = static_cast<ipc::KvNoticeSeverity::type>(-7);
        notice.fixups.emplace_back().action = static_cast<ipc::KvFixupAction::type>(INT32_MAX);
        ipc::KvNotice decoded;
        readRecord(writeRecord(notice, encoding), decoded, encoding);
        EXPECT_EQ(static_cast<int32_t>(decoded.severity), -7);
        EXPECT_EQ(static_cast<int32_t>(decoded.fixups.at(0).action), INT32_MAX);
    }
}

namespace {

// A chain of location nodes, each the only child of the one before. Every node nests its category too, so a
// chain of n nodes is n + 1 record levels deep.
ipc::KvLocationInfo locationChain(int nodes)
{
    ipc::KvLocationInfo root;
    // Points into the children list of the node before. Each list receives one element and does
    // not grow again, so the pointer stays valid while the chain is built. With nodes at 1 or less
    // the root is returned alone.
    ipc::KvLocationInfo *node = &root;
    for (int i = 1; i < nodes; ++i)
        node = &node->children.emplace_back();
    return root;
}

// Requires the call to fail with the depth-limit type and Thrift's stock message for it. An
// exception of another kind is not caught here and fails the test by itself.
void expectDepthLimit(const std::function<void()> &call)
{
    try {
        call();
        ADD_FAILURE() << "no depth-limit exception";
    } catch (const TProtocolException &e) {
        EXPECT_EQ(e.getType(), TProtocolException::DEPTH_LIMIT);
        // An exception built from the type alone carries the default text, so the expected wording
        // is not repeated here.
        EXPECT_STREQ(e.what(), TProtocolException(TProtocolException::DEPTH_LIMIT).what());
    }
}

} // namespace

// One row of the depth table. The factories return the base type so that rows with different
// record types fit into one array; record makes a filled copy to write, empty a default one to
// read into, and levels is the nesting depth of the filled one.
struct DepthCase
{
    const char *what;
    uint32_t levels;
    std::function<std::unique_ptr<apache::thrift::TBase>()> record;
    std::function<std::unique_ptr<apache::thrift::TBase>()> empty;
};

// Captures the record by value, so the row stays usable after the argument, often a temporary, is
// gone.
template<typename Record> DepthCase depthCase(const char *what, uint32_t levels, const Record &record)
{
    return { what, levels, [record] { return std::make_unique<Record>(record); },
             [] { return std::make_unique<Record>(); } };
}

TEST(KvIpcRecordWire, DepthLimitOnWriteAndRead)
{
    // Depth counts the outermost record as 1: result, personality, parameter and range make 4. In
    // the trees the category of the innermost node adds one level, so five nodes give 6.
    ipc::KvPersonalityResult result;
    result.__set_personality(KvRecordCase<ipc::KvPersonality>::sample());
    const DepthCase cases[] = {
        depthCase("error", 1, ipc::KvErr()),
        depthCase("result, personality, parameter, range", 4, result),
        depthCase("location tree of five nodes", 6, locationChain(5)),
        depthCase("location tree of forty nodes", 41, locationChain(40)),
    };

    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(encodingName(encoding));
        for (const DepthCase &c : cases) {
            SCOPED_TRACE(c.what);
            // Written under the default limit, which the deepest case, 41 levels, stays within.
            const std::string bytes = writeRecord(*c.record(), encoding);

            KvIpcMemoryProtocol atLimit(encoding);
            // The spelling of this method is Thrift's own and has to be kept.
            atLimit.protocol()->setRecurisionLimit(c.levels);
            EXPECT_NO_THROW(c.record()->write(atLimit.protocol()));
            KvIpcMemoryProtocol belowLimit(encoding);
            // One level less must fail. For the plain error this is 0, which admits no record at
            // all.
            belowLimit.protocol()->setRecurisionLimit(c.levels - 1);
            expectDepthLimit([&] { c.record()->write(belowLimit.protocol()); });

            KvIpcMemoryProtocol readAtLimit(encoding, bytes);
            readAtLimit.protocol()->setRecurisionLimit(c.levels);
            // The target starts out empty, so the depth met here comes from the input alone.
            EXPECT_NO_THROW(c.empty()->read(readAtLimit.protocol()));
            KvIpcMemoryProtocol readBelowLimit(encoding, bytes);
            readBelowLimit.protocol()->setRecurisionLimit(c.levels - 1);
            expectDepthLimit([&] { c.empty()->read(readBelowLimit.protocol()); });
        }
    }
}

TEST(KvIpcRecordWire, DepthLimitStopsAWriteBeforeItWritesAnything)
{
    KvIpcMemoryProtocol out(Encoding::Binary);
    // With a limit of 0 the outermost record is already too deep. The check comes before its first
    // byte, so the output stays empty instead of holding a partial record.
    out.protocol()->setRecurisionLimit(0);
    expectDepthLimit([&] { KvRecordCase<ipc::KvErr>::sample().write(out.protocol()); });
    EXPECT_TRUE(out.bytes().empty());
}

TEST(KvIpcRecordWire, DefaultDepthLimitIsSixtyFour)
{
    // 63 nodes and the innermost category make 64 levels, just within the limit; 64 nodes make 65
    // and fail.
    EXPECT_NO_THROW(writeRecord(locationChain(63), Encoding::Compact));
    expectDepthLimit([] { writeRecord(locationChain(64), Encoding::Compact); });
}
