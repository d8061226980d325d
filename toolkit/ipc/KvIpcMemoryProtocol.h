#pragma once

#include <memory>
#include <string>
#include <thrift/protocol/TProtocol.h>

namespace apache::thrift::transport {
class TMemoryBuffer;
}

namespace orvia::config::ipc {

// A Thrift protocol over an in-memory buffer: records are written to bytes with one and read back with another.
//
// A protocol made for reading is bounded by the bytes it was given. Every string, list element and map entry
// takes at least one byte on the wire in both encodings, so the protocol's string and container size limits and
// its maximum message size are set to the input's length: a corrupt or hostile buffer that announces a larger
// size fails with a protocol or transport exception before anything is allocated for that size. Containers
// nested in containers share one budget: all the elements and entries announced by every list, set and map
// read through the protocol together may not exceed the input's length, so a buffer cannot announce its whole
// length again at each nesting level. Past the budget a read fails with a size-limit protocol exception.
// Nesting is bounded by the protocol's recursion limit (64 unless changed on the protocol).
class KvIpcMemoryProtocol
{
public:
    enum class Encoding { Binary, Compact };

    // An empty buffer to write records to.
    explicit KvIpcMemoryProtocol(Encoding encoding);
    // A copy of bytes to read records from.
    KvIpcMemoryProtocol(Encoding encoding, const std::string &bytes);
    ~KvIpcMemoryProtocol();

    KvIpcMemoryProtocol(const KvIpcMemoryProtocol &) = delete;
    KvIpcMemoryProtocol &operator=(const KvIpcMemoryProtocol &) = delete;

    apache::thrift::protocol::TProtocol *protocol() const { return m_protocol.get(); }

    // The bytes written and not yet read.
    std::string bytes() const;

private:
    std::shared_ptr<apache::thrift::transport::TMemoryBuffer> m_buffer;
    std::shared_ptr<apache::thrift::protocol::TProtocol> m_protocol;
};

} // namespace orvia::config::ipc
