#pragma once

#include "toolkit/ipc/KvIpcMemoryProtocol.h"

#include <sstream>
#include <string>
#include <thrift/TBase.h>

namespace orvia::test {

using Encoding = orvia::config::ipc::KvIpcMemoryProtocol::Encoding;

// Encoding names for test traces and parameterised test names.
inline const char *encodingName(Encoding encoding)
{
    return encoding == Encoding::Binary ? "Binary" : "Compact";
}

inline std::string writeRecord(const apache::thrift::TBase &record, Encoding encoding)
{
    orvia::config::ipc::KvIpcMemoryProtocol out(encoding);
    record.write(out.protocol());
    return out.bytes();
}

// Reads one record from bytes; what is left over stays unread.
inline void readRecord(const std::string &bytes, apache::thrift::TBase &record, Encoding encoding)
{
    orvia::config::ipc::KvIpcMemoryProtocol in(encoding, bytes);
    record.read(in.protocol());
}

template<typename Record> std::string printed(const Record &record)
{
    std::ostringstream out;
    out << record;
    return out.str();
}

// The name a record prints itself with.
template<typename Record> std::string recordName()
{
    const std::string text = printed(Record());
    return text.substr(0, text.find('('));
}

} // namespace orvia::test
