// libFuzzer entry over the reads of IPC data: the first byte chooses the encoding and the reader (see
// KvIpcFuzzReaders.h), the rest is read. A Thrift exception is the reader refusing the input; any other exception,
// crash, hang, sanitiser report or allocation beyond the input's size is a finding.
#include "tests/toolkit/ipc/fuzz/KvIpcFuzzReaders.h"

#include "tests/common/KvFuzzSupport.h"

#include <thrift/Thrift.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    orvia::test::KvFuzzProcess::instance();
    if (size == 0)
        return 0;
    const auto &readers = orvia::test::ipcFuzzReaders();
    const orvia::test::KvIpcFuzzReader &reader = readers[(data[0] >> 1) % readers.size()];
    const auto encoding = (data[0] & 1) ? orvia::test::KvIpcEncoding::Compact : orvia::test::KvIpcEncoding::Binary;
    try {
        reader.read(encoding, std::string(reinterpret_cast<const char *>(data) + 1, size - 1));
    } catch (const apache::thrift::TException &) {
    }
    return 0;
}
