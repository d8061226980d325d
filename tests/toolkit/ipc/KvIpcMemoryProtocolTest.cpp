#include "toolkit/ipc/KvIpcMemoryProtocol.h"

#include "tests/toolkit/ipc/KvIpcRecordCases.h"
#include "tests/toolkit/ipc/KvIpcTestSupport.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <functional>
#include <gtest/gtest.h>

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

TEST(KvIpcMemoryProtocol, EmptyInputFailsCleanly)
{
    for (const Encoding encoding : { Encoding::Binary, Encoding::Compact }) {
        ipc::KvErr error;
        EXPECT_THROW(readRecord(std::string(), error, encoding), apache::thrift::TException);
    }
}
