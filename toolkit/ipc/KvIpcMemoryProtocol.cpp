#include "toolkit/ipc/KvIpcMemoryProtocol.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <thrift/TConfiguration.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/protocol/TCompactProtocol.h>
#include <thrift/protocol/TProtocolDecorator.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/protocol/TVirtualProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <utility>

namespace orvia::config::ipc {

namespace {

using apache::thrift::TConfiguration;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TMessageType;
using apache::thrift::protocol::TCompactProtocol;
using apache::thrift::protocol::TProtocol;
using apache::thrift::protocol::TProtocolDecorator;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;
using apache::thrift::protocol::TVirtualProtocol;
using apache::thrift::transport::TMemoryBuffer;
using apache::thrift::transport::TTransport;
using apache::thrift::transport::TTransportException;

// Thrift reads a size limit of 0 as "no limit", so even an empty input allows one.
int32_t limitFor(const std::string &bytes)
{
    const std::size_t cap = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::clamp<std::size_t>(bytes.size(), 1, cap));
}

// Charges the element count of every container a read announces to one budget for the whole input, before the
// record reading it makes room for the elements.
class BudgetedProtocol : public TProtocolDecorator
{
public:
    BudgetedProtocol(std::shared_ptr<TProtocol> protocol, uint64_t budget)
        : TProtocolDecorator(std::move(protocol))
        , m_remaining(budget)
    {
    }

    uint32_t readListBegin_virt(TType &elementType, uint32_t &size) override
    {
        const uint32_t bytes = TProtocolDecorator::readListBegin_virt(elementType, size);
        charge(size);
        return bytes;
    }

    uint32_t readSetBegin_virt(TType &elementType, uint32_t &size) override
    {
        const uint32_t bytes = TProtocolDecorator::readSetBegin_virt(elementType, size);
        charge(size);
        return bytes;
    }

    uint32_t readMapBegin_virt(TType &keyType, TType &valueType, uint32_t &size) override
    {
        const uint32_t bytes = TProtocolDecorator::readMapBegin_virt(keyType, valueType, size);
        charge(size);
        return bytes;
    }

private:
    void charge(uint32_t count)
    {
        if (count > m_remaining)
            throw TProtocolException(TProtocolException::SIZE_LIMIT,
                                     "Containers announce more elements than the input can hold");
        m_remaining -= count;
    }

    uint64_t m_remaining;
};

// The binary encoding as Thrift reads it, except that a type byte in a message, field, list, set or map header
// must name a Thrift type (a message type byte a message type) before it is taken as one: Thrift's own reader
// casts any byte to its type enumeration, and a byte beyond the enumeration's range is undefined behaviour
// before anything checks it. Such an input fails with an invalid-data protocol exception instead.
class CheckedBinaryProtocol : public TVirtualProtocol<CheckedBinaryProtocol, TBinaryProtocol>
{
public:
    CheckedBinaryProtocol(std::shared_ptr<TTransport> transport, int32_t sizeLimit)
        : TVirtualProtocol(std::move(transport))
    {
        setStringSizeLimit(sizeLimit);
        setContainerSizeLimit(sizeLimit);
        setStrict(false, true);
    }

    uint32_t readMessageBegin(std::string &name, TMessageType &messageType, int32_t &seqid)
    {
        uint32_t result = 0;
        int32_t size = 0;
        result += readI32(size);
        int8_t type = 0;
        if (size < 0) {
            if ((size & VERSION_MASK) != VERSION_1)
                throw TProtocolException(TProtocolException::BAD_VERSION, "Bad version identifier");
            type = static_cast<int8_t>(size & 0xff);
            result += readString(name);
        } else {
            // The older layout without a version: the name's length, the name, then the type.
            result += readStringBody(name, size);
            result += readByte(type);
        }
        messageType = checkedMessageType(type);
        result += readI32(seqid);
        return result;
    }

    uint32_t readFieldBegin(std::string &, TType &fieldType, int16_t &fieldId)
    {
        int8_t type = 0;
        uint32_t result = readByte(type);
        fieldType = checkedType(type);
        fieldId = 0;
        if (fieldType != apache::thrift::protocol::T_STOP)
            result += readI16(fieldId);
        return result;
    }

    uint32_t readMapBegin(TType &keyType, TType &valueType, uint32_t &size)
    {
        int8_t key = 0;
        int8_t value = 0;
        uint32_t result = readByte(key);
        result += readByte(value);
        keyType = checkedType(key);
        valueType = checkedType(value);
        result += readSize(size);
        apache::thrift::protocol::TMap map(keyType, valueType, size);
        checkReadBytesAvailable(map);
        return result;
    }

    uint32_t readListBegin(TType &elementType, uint32_t &size)
    {
        const uint32_t result = readElementHeader(elementType, size);
        apache::thrift::protocol::TList list(elementType, size);
        checkReadBytesAvailable(list);
        return result;
    }

    uint32_t readSetBegin(TType &elementType, uint32_t &size)
    {
        const uint32_t result = readElementHeader(elementType, size);
        apache::thrift::protocol::TSet set(elementType, size);
        checkReadBytesAvailable(set);
        return result;
    }

private:
    static TType checkedType(int8_t byte)
    {
        using namespace apache::thrift::protocol;
        switch (byte) {
        case T_STOP: case T_VOID: case T_BOOL: case T_BYTE: case T_DOUBLE: case T_I16: case T_I32: case T_U64:
        case T_I64: case T_STRING: case T_STRUCT: case T_MAP: case T_SET: case T_LIST: case T_UTF8: case T_UTF16:
            return static_cast<TType>(byte);
        default:
            throw TProtocolException(TProtocolException::INVALID_DATA, "Unknown type in a binary header");
        }
    }

    static TMessageType checkedMessageType(int8_t byte)
    {
        using namespace apache::thrift::protocol;
        switch (byte) {
        case T_CALL: case T_REPLY: case T_EXCEPTION: case T_ONEWAY:
            return static_cast<TMessageType>(byte);
        default:
            throw TProtocolException(TProtocolException::INVALID_DATA, "Unknown message type");
        }
    }

    uint32_t readElementHeader(TType &elementType, uint32_t &size)
    {
        int8_t type = 0;
        uint32_t result = readByte(type);
        elementType = checkedType(type);
        result += readSize(size);
        return result;
    }

    uint32_t readSize(uint32_t &size)
    {
        int32_t announced = 0;
        const uint32_t result = readI32(announced);
        if (announced < 0)
            throw TProtocolException(TProtocolException::NEGATIVE_SIZE);
        if (container_limit_ && announced > container_limit_)
            throw TProtocolException(TProtocolException::SIZE_LIMIT);
        size = static_cast<uint32_t>(announced);
        return result;
    }
};

std::shared_ptr<TProtocol> makeProtocol(KvIpcMemoryProtocol::Encoding encoding,
                                        const std::shared_ptr<TMemoryBuffer> &buffer, int32_t sizeLimit)
{
    if (encoding == KvIpcMemoryProtocol::Encoding::Compact)
        return std::make_shared<TCompactProtocol>(buffer, sizeLimit, sizeLimit);
    return std::make_shared<CheckedBinaryProtocol>(buffer, sizeLimit);
}

} // namespace

// Writing allocates only for what the records hold, so a writing protocol has no size limits (0).
KvIpcMemoryProtocol::KvIpcMemoryProtocol(Encoding encoding)
    : m_buffer(std::make_shared<TMemoryBuffer>())
    , m_protocol(makeProtocol(encoding, m_buffer, 0))
{
}

KvIpcMemoryProtocol::KvIpcMemoryProtocol(Encoding encoding, const std::string &bytes)
{
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        throw TTransportException(TTransportException::BAD_ARGS, "Input larger than a memory buffer can hold");
    const auto size = static_cast<uint32_t>(bytes.size());
    const int32_t limit = limitFor(bytes);
    // An empty buffer would have no storage at all, and Thrift's read moves its null read pointer before
    // finding the input ended; a byte of room keeps the pointer valid and the read ends the same way.
    m_buffer = std::make_shared<TMemoryBuffer>(std::max<uint32_t>(size, 1), std::make_shared<TConfiguration>(limit));
    if (size > 0)
        m_buffer->write(reinterpret_cast<const uint8_t *>(bytes.data()), size);
    m_protocol = std::make_shared<BudgetedProtocol>(makeProtocol(encoding, m_buffer, limit), size);
}

KvIpcMemoryProtocol::~KvIpcMemoryProtocol() = default;

std::string KvIpcMemoryProtocol::bytes() const
{
    return m_buffer->getBufferAsString();
}

} // namespace orvia::config::ipc
