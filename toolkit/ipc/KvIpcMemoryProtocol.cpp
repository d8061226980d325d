#include "toolkit/ipc/KvIpcMemoryProtocol.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <thrift/TConfiguration.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/protocol/TCompactProtocol.h>
#include <thrift/protocol/TProtocolDecorator.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TBufferTransports.h>
#include <utility>

namespace orvia::config::ipc {

namespace {

using apache::thrift::TConfiguration;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TCompactProtocol;
using apache::thrift::protocol::TProtocol;
using apache::thrift::protocol::TProtocolDecorator;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;
using apache::thrift::transport::TMemoryBuffer;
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

std::shared_ptr<TProtocol> makeProtocol(KvIpcMemoryProtocol::Encoding encoding,
                                        const std::shared_ptr<TMemoryBuffer> &buffer, int32_t sizeLimit)
{
    if (encoding == KvIpcMemoryProtocol::Encoding::Compact)
        return std::make_shared<TCompactProtocol>(buffer, sizeLimit, sizeLimit);
    return std::make_shared<TBinaryProtocol>(buffer, sizeLimit, sizeLimit, false, true);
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
    m_buffer = std::make_shared<TMemoryBuffer>(size, std::make_shared<TConfiguration>(limit));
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
