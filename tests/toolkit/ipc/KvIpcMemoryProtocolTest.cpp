#include "toolkit/ipc/KvIpcMemoryProtocol.h"

#include "tests/toolkit/ipc/KvIpcRecordCases.h"
#include "tests/toolkit/ipc/KvIpcTestSupport.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thrift/transport/TTransportException.h>
#include <utility>

using namespace orvia::test;
using apache::thrift::protocol::TProtocol;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;
using orvia::config::ipc::KvIpcMemoryProtocol;

namespace {

// The length prefix of a string, as each encoding writes it: four bytes big-endian, or a varint.
std::string lengthPrefix(Encoding encoding, uint32_t length)
{
    std::string bytes;
    if (encoding == Encoding::Binary) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((length >> shift) & 0xff);
        return bytes;
    }
    while (length >= 0x80) {
        bytes += static_cast<char>((length & 0x7f) | 0x80);
        length >>= 7;
    }
    bytes += static_cast<char>(length);
    return bytes;
}

// The start of a structure whose field announces `count` elements or bytes, and nothing of them.
std::string announcing(Encoding encoding, int16_t id, TType type, TType element, uint32_t count)
{
    KvIpcMemoryProtocol out(encoding);
    TProtocol &p = *out.protocol();
    p.writeStructBegin("Corrupt");
    p.writeFieldBegin("field", type, id);
    if (type == apache::thrift::protocol::T_LIST)
        p.writeListBegin(element, count);
    else if (type == apache::thrift::protocol::T_MAP)
        p.writeMapBegin(apache::thrift::protocol::T_I32, element, count);
    std::string bytes = out.bytes();
    if (type == apache::thrift::protocol::T_STRING)
        bytes += lengthPrefix(encoding, count);
    return bytes;
}

void expectSizeLimit(const std::function<void()> &read)
{
    try {
        read();
        ADD_FAILURE() << "no size-limit exception";
    } catch (const TProtocolException &e) {
        EXPECT_EQ(e.getType(), TProtocolException::SIZE_LIMIT);
    }
}

struct SizeCase
{
    const char *what;
    int16_t id;
    TType type;
    TType element;
    // Reads the bytes into a record that holds data in the field, and checks what is left in it.
    std::function<void(KvIpcMemoryProtocol &)> readAndCheck;
};

} // namespace

// A corrupt buffer may announce any size; reading must fail on it before allocating for it.
TEST(KvIpcMemoryProtocol, AnnouncedSizesAreBoundedByTheInput)
{
    const SizeCase cases[] = {
        { "list of strings", 2, apache::thrift::protocol::T_LIST, apache::thrift::protocol::T_STRING,
          [](KvIpcMemoryProtocol &in) {
              ipc::KvDcDevice device = KvRecordCase<ipc::KvDcDevice>::sample();
              expectSizeLimit([&] { device.read(in.protocol()); });
              EXPECT_TRUE(device.cores.empty());
          } },
        { "list of records", 5, apache::thrift::protocol::T_LIST, apache::thrift::protocol::T_STRUCT,
          [](KvIpcMemoryProtocol &in) {
              ipc::KvPersonality personality = KvRecordCase<ipc::KvPersonality>::sample();
              expectSizeLimit([&] { personality.read(in.protocol()); });
              EXPECT_TRUE(personality.parameters.empty());
          } },
        { "map", 2, apache::thrift::protocol::T_MAP, apache::thrift::protocol::T_STRING,
          [](KvIpcMemoryProtocol &in) {
              ipc::KvFixup fixup = KvRecordCase<ipc::KvFixup>::sample();
              expectSizeLimit([&] { fixup.read(in.protocol()); });
              EXPECT_TRUE(fixup.fixupData.empty());
          } },
        { "string", 2, apache::thrift::protocol::T_STRING, apache::thrift::protocol::T_STOP,
          [](KvIpcMemoryProtocol &in) {
              ipc::KvErr error = KvRecordCase<ipc::KvErr>::sample();
              expectSizeLimit([&] { error.read(in.protocol()); });
              EXPECT_EQ(error.message, KvRecordCase<ipc::KvErr>::sample().message);
          } },
    };
    const uint32_t announced[] = { 0x7fffffff, 0x10000000, 64 };

    for (const Encoding encoding : { Encoding::Binary, Encoding::Compact }) {
        SCOPED_TRACE(encodingName(encoding));
        for (const SizeCase &c : cases) {
            SCOPED_TRACE(c.what);
            for (const uint32_t count : announced) {
                SCOPED_TRACE(count);
                const std::string bytes = announcing(encoding, c.id, c.type, c.element, count);
                ASSERT_LT(bytes.size(), 64u);
                KvIpcMemoryProtocol in(encoding, bytes);
                c.readAndCheck(in);
            }
        }
    }
}

// The limits follow the input: an input that does hold what it announces reads in full.
TEST(KvIpcMemoryProtocol, InputsHoldingWhatTheyAnnounceRead)
{
    ipc::KvDcDevice device;
    device.cores.assign(5000, "c");
    device.mpn.assign(100000, 'm');
    for (const Encoding encoding : { Encoding::Binary, Encoding::Compact }) {
        SCOPED_TRACE(encodingName(encoding));
        ipc::KvDcDevice decoded;
        readRecord(writeRecord(device, encoding), decoded, encoding);
        EXPECT_TRUE(decoded == device);
    }
}

namespace {

// Levels of containers nested in one another, each announcing `count` elements and holding only the start of
// the first, which opens the next level; what the innermost level announces never comes.
std::string nestedAnnouncing(Encoding encoding, const std::function<void(TProtocol &, uint32_t)> &openLevel, int levels,
                             uint32_t count)
{
    KvIpcMemoryProtocol out(encoding);
    for (int level = 0; level < levels; ++level)
        openLevel(*out.protocol(), count);
    return out.bytes();
}

} // namespace

// Each nested list may announce up to the whole input again; together they may announce no more than the input
// holds, or a small buffer makes every level allocate for its full length.
TEST(KvIpcMemoryProtocol, NestedContainersShareOneBudget)
{
    using namespace apache::thrift::protocol;
    const struct
    {
        const char *what;
        int levels;
        std::function<void(TProtocol &, uint32_t)> openLevel;
        std::function<void(KvIpcMemoryProtocol &)> read;
    } cases[] = {
        { "location tree", 60,
          [](TProtocol &p, uint32_t count) {
              p.writeStructBegin("KvLocationInfo");
              p.writeFieldBegin("children", T_LIST, 3);
              p.writeListBegin(T_STRUCT, count);
          },
          [](KvIpcMemoryProtocol &in) {
              ipc::KvLocationInfo info;
              info.read(in.protocol());
          } },
        { "personality parameters and their choices", 1,
          [](TProtocol &p, uint32_t count) {
              p.writeStructBegin("KvPersonality");
              p.writeFieldBegin("parameters", T_LIST, 5);
              p.writeListBegin(T_STRUCT, count);
              p.writeStructBegin("KvParam");
              p.writeFieldBegin("choices", T_LIST, 11);
              p.writeListBegin(T_STRUCT, count);
          },
          [](KvIpcMemoryProtocol &in) {
              ipc::KvPersonality personality;
              personality.read(in.protocol());
          } },
    };
    for (const Encoding encoding : { Encoding::Binary, Encoding::Compact }) {
        SCOPED_TRACE(encodingName(encoding));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            // The count of one level alone fits in the input; the levels together announce far more.
            const std::string probe = nestedAnnouncing(encoding, c.openLevel, c.levels, 0);
            const uint32_t count = static_cast<uint32_t>(probe.size()) - 1;
            const std::string bytes = nestedAnnouncing(encoding, c.openLevel, c.levels, count);
            ASSERT_GE(bytes.size(), count);
            KvIpcMemoryProtocol in(encoding, bytes);
            expectSizeLimit([&] { c.read(in); });
        }
    }
}

// The tightest real inputs, where every element takes one or two bytes, still read: the budget never refuses
// what a buffer really holds.
TEST(KvIpcMemoryProtocol, DenseAndDeepInputsRead)
{
    ipc::KvDcDevice device;
    device.cores.assign(100000, std::string());
    ipc::KvNotice notice;
    notice.ownerPath.assign(1000, std::string());
    notice.fixups.resize(200);
    for (auto &fixup : notice.fixups) {
        for (int key = 0; key < 50; ++key)
            fixup.fixupData[ipc::KvFixupDataKey::type(key)] = std::string();
    }
    ipc::KvLocationInfo tree;
    ipc::KvLocationInfo *level = &tree;
    for (int depth = 1; depth < 60; ++depth) {
        level->children.resize(20);
        level->children[0].id = "node";
        level = &level->children[0];
    }
    for (const Encoding encoding : { Encoding::Binary, Encoding::Compact }) {
        SCOPED_TRACE(encodingName(encoding));
        ipc::KvDcDevice decodedDevice;
        readRecord(writeRecord(device, encoding), decodedDevice, encoding);
        EXPECT_TRUE(decodedDevice == device);
        ipc::KvNotice decodedNotice;
        readRecord(writeRecord(notice, encoding), decodedNotice, encoding);
        EXPECT_TRUE(decodedNotice == notice);
        ipc::KvLocationInfo decodedTree;
        readRecord(writeRecord(tree, encoding), decodedTree, encoding);
        EXPECT_TRUE(decodedTree == tree);
    }
}

// Every read of an empty input ends at the end of the input (a sanitiser run also sees that no read pointer moves
// off an empty buffer).
TEST(KvIpcMemoryProtocol, EmptyInputFailsCleanly)
{
    std::string name;
    apache::thrift::protocol::TMessageType type;
    int32_t seqid = 0;
    int8_t byte = 0;
    const std::pair<const char *, std::function<void(TProtocol &)>> reads[] = {
        { "record", [](TProtocol &in) { ipc::KvErr().read(&in); } },
        { "message", [&](TProtocol &in) { in.readMessageBegin(name, type, seqid); } },
        { "byte", [&](TProtocol &in) { in.readByte(byte); } },
    };
    for (const Encoding encoding : { Encoding::Binary, Encoding::Compact }) {
        ipc::KvErr error;
        EXPECT_THROW(readRecord(std::string(), error, encoding), apache::thrift::TException);
        for (const auto &[what, read] : reads) {
            SCOPED_TRACE(std::string(encodingName(encoding)) + " " + what);
            KvIpcMemoryProtocol in(encoding, std::string());
            try {
                read(*in.protocol());
                ADD_FAILURE() << "the read did not end";
            } catch (const apache::thrift::transport::TTransportException &e) {
                EXPECT_EQ(e.getType(), apache::thrift::transport::TTransportException::END_OF_FILE);
            }
        }
    }
}

// A binary header's type byte must name a type before it is taken as one: a byte beyond the type enumeration is
// refused as invalid data, even where nothing of that type follows (an empty list, set or map).
TEST(KvIpcMemoryProtocol, BinaryHeadersWithUnknownTypesAreInvalidData)
{
    using namespace std::string_literals;
    struct HeaderCase
    {
        const char *what;
        std::string bytes;
        std::function<void(TProtocol &)> read;
    };
    std::string name;
    TType type;
    TType other;
    uint32_t size = 0;
    int16_t id = 0;
    int32_t seqid = 0;
    apache::thrift::protocol::TMessageType messageType;
    const HeaderCase cases[] = {
        { "field", "\x41\x00\x01"s, [&](TProtocol &in) { in.readFieldBegin(name, type, id); } },
        { "negative field type", "\xf3\x00\x01"s, [&](TProtocol &in) { in.readFieldBegin(name, type, id); } },
        { "empty list", "\x41\x00\x00\x00\x00"s, [&](TProtocol &in) { in.readListBegin(type, size); } },
        { "empty set", "\x80\x00\x00\x00\x00"s, [&](TProtocol &in) { in.readSetBegin(type, size); } },
        { "empty map key", "\x41\x0b\x00\x00\x00\x00"s, [&](TProtocol &in) { in.readMapBegin(type, other, size); } },
        { "empty map value", "\x0b\x41\x00\x00\x00\x00"s,
          [&](TProtocol &in) { in.readMapBegin(type, other, size); } },
        { "versioned message", "\x80\x01\x00\x41\x00\x00\x00\x00\x00\x00\x00\x01"s,
          [&](TProtocol &in) { in.readMessageBegin(name, messageType, seqid); } },
        { "unversioned message", "\x00\x00\x00\x00\x41\x00\x00\x00\x01"s,
          [&](TProtocol &in) { in.readMessageBegin(name, messageType, seqid); } },
        // The same through a record: a device whose core list is empty but of no known type.
        { "record's empty list", "\x0f\x00\x02\x41\x00\x00\x00\x00\x00"s,
          [](TProtocol &in) { ipc::KvDcDevice().read(&in); } },
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.what);
        KvIpcMemoryProtocol in(Encoding::Binary, c.bytes);
        try {
            c.read(*in.protocol());
            ADD_FAILURE() << "no invalid-data exception";
        } catch (const TProtocolException &e) {
            EXPECT_EQ(e.getType(), TProtocolException::INVALID_DATA);
        }
    }
    // A known type in the same headers still reads.
    KvIpcMemoryProtocol known(Encoding::Binary, "\x0f\x00\x02\x0b\x00\x00\x00\x00\x00"s);
    ipc::KvDcDevice device;
    EXPECT_EQ(device.read(known.protocol()), 9u);
    EXPECT_TRUE(device.__isset.cores);
}
