#pragma once

// The readers the IPC fuzz program chooses among. An input's first byte chooses the encoding (its lowest bit:
// 0 Binary, 1 Compact) and the reader (the rest, modulo the number of readers); the rest of the input is what that
// reader is given. Readers: every record read on its own, a call read by the service's dispatch, each reply read
// by the client's receive function of its operation, and the personality data of a drop between locations.

#include "toolkit/designfile/KvPersonalitySnapshot.h"
#include "toolkit/ipc/ConfiguratorBackend.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"
#include "toolkit/ipc/KvIpcMemoryProtocol.h"
#include "toolkit/ipc/KvStringListConversions.h"

#include <QByteArray>
#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace orvia::test {

using KvIpcEncoding = orvia::config::ipc::KvIpcMemoryProtocol::Encoding;

struct KvIpcFuzzReader
{
    std::string name;
    // Reads the bytes; a malformed input ends in a Thrift exception.
    std::function<void(KvIpcEncoding, const std::string &)> read;
};

namespace ipcfuzz {

namespace ipc = orvia::config::ipc;
using Client = ipc::ConfiguratorBackendClient;
using apache::thrift::protocol::TProtocol;

// The processor and the client hold their protocols shared; these stay owned by their memory protocol.
inline std::shared_ptr<TProtocol> borrowed(TProtocol *protocol)
{
    return std::shared_ptr<TProtocol>(std::shared_ptr<TProtocol>(), protocol);
}

// A record read is printed and written again, as a received record is logged and passed on.
template<typename Record> void readRecord(KvIpcEncoding encoding, const std::string &bytes)
{
    ipc::KvIpcMemoryProtocol in(encoding, bytes);
    Record record;
    record.read(in.protocol());
    std::ostringstream printed;
    printed << record;
    ipc::KvIpcMemoryProtocol out(encoding);
    record.write(out.protocol());
}

inline void serveCall(KvIpcEncoding encoding, const std::string &bytes)
{
    ipc::KvIpcMemoryProtocol in(encoding, bytes);
    ipc::KvIpcMemoryProtocol out(encoding);
    ipc::ConfiguratorBackendProcessor processor(std::make_shared<ipc::ConfiguratorBackendNull>());
    processor.process(borrowed(in.protocol()), borrowed(out.protocol()), nullptr);
}

// What the client does with a received value before its caller sees it.
template<typename Value> void useReceived(const Value &)
{
}

inline void useReceived(const std::vector<std::string> &strings)
{
    ipc::toStdStringVector(ipc::toQStringList(strings));
}

using Receive = std::function<void(Client &)>;

template<typename Result> Receive receive(void (Client::*recv)(Result &))
{
    return [recv](Client &client) {
        Result result;
        (client.*recv)(result);
        useReceived(result);
    };
}

template<typename Result> Receive receive(Result (Client::*recv)())
{
    return [recv](Client &client) { (client.*recv)(); };
}

inline std::function<void(KvIpcEncoding, const std::string &)> replyReader(Receive recv)
{
    return [recv](KvIpcEncoding encoding, const std::string &bytes) {
        ipc::KvIpcMemoryProtocol in(encoding, bytes);
        Client client(borrowed(in.protocol()));
        recv(client);
    };
}

// Dropped data names the template in its format and holds the values in its payload; the encoding plays no part.
inline void dropSnapshot(KvIpcEncoding, const std::string &bytes)
{
    QMimeData data;
    data.setData(orvia::config_toolkit::KvPersonalitySnapshot::mimeTypePrefix() + QStringLiteral("timer-1.0"),
                 QByteArray(bytes.data(), int(bytes.size())));
    orvia::config_toolkit::KvPersonalitySnapshot::readState(&data);
}

} // namespace ipcfuzz

// The readers in a fixed order: an input chooses one by its index.
inline const std::vector<KvIpcFuzzReader> &ipcFuzzReaders()
{
    using namespace ipcfuzz;
#define KV_RECORD(Record) { #Record, readRecord<ipc::Record> }
#define KV_REPLY(operation) { "reply " #operation, replyReader(receive(&Client::recv_##operation)) }
    static const std::vector<KvIpcFuzzReader> readers {
        KV_RECORD(KvErr), KV_RECORD(KvVersion), KV_RECORD(KvDcDevice), KV_RECORD(KvHwResourceCategory),
        KV_RECORD(KvLocationInfo), KV_RECORD(KvHwReference), KV_RECORD(KvPersonalityTemplate),
        KV_RECORD(KvParamChoice), KV_RECORD(KvParamRange), KV_RECORD(KvCustomToolInfo), KV_RECORD(KvParam),
        KV_RECORD(KvPersonality), KV_RECORD(KvPersonalityResult), KV_RECORD(KvTypedValue), KV_RECORD(KvFixup),
        KV_RECORD(KvNotice), KV_RECORD(KvRangeConstraint), KV_RECORD(KvConstraint),
        KV_RECORD(KvPersonalityUpdateItem), KV_RECORD(KvPersonalityUpdateReport), KV_RECORD(KvRouteResources),
        KV_RECORD(KvDynamicSwitchInfo), KV_RECORD(KvDynamicSwitchGroupInfo), KV_RECORD(KvRoute),
        KV_RECORD(KvRouteResult), KV_RECORD(KvRouteUpdate),
        { "call", serveCall },
        KV_REPLY(shutdown), KV_REPLY(ping), KV_REPLY(getVersion), KV_REPLY(openDesign), KV_REPLY(createDesign),
        KV_REPLY(saveDesign), KV_REPLY(closeDesign), KV_REPLY(setCodeGenOverride), KV_REPLY(isModified),
        KV_REPLY(getDeviceLibraryHintPath), KV_REPLY(setDeviceLibraryHintPath), KV_REPLY(getHwResourceCategories),
        KV_REPLY(getSupportedDevices), KV_REPLY(getDesignDevices), KV_REPLY(setDesignDevices),
        KV_REPLY(setExpectedDevices), KV_REPLY(verifyExpectedDevices), KV_REPLY(getSchematicJson),
        KV_REPLY(getSchematicStylesJson), KV_REPLY(getSchematicNames), KV_REPLY(queryNames), KV_REPLY(getLocations),
        KV_REPLY(getUsedLocations), KV_REPLY(getPersonalityTemplates), KV_REPLY(getDefaultIdentifier),
        KV_REPLY(setPersonality), KV_REPLY(disablePersonality), KV_REPLY(getPersonality),
        KV_REPLY(getPersonalityInfo), KV_REPLY(setParameter), KV_REPLY(getConstraints),
        KV_REPLY(getConfiguratorParams), KV_REPLY(setConfiguratorCustomData), KV_REPLY(getConfiguratorCustomData),
        KV_REPLY(setConfiguratorParam), KV_REPLY(getAllNotices), KV_REPLY(getCodePreview), KV_REPLY(generateCode),
        KV_REPLY(getGeneratedFilePath), KV_REPLY(getRoutes), KV_REPLY(updateRoutes), KV_REPLY(importDesign),
        KV_REPLY(migratePersonalities), KV_REPLY(setAliases), KV_REPLY(getAliases),
        { "snapshot", dropSnapshot },
    };
#undef KV_REPLY
#undef KV_RECORD
    return readers;
}

// The input that gives a reader the bytes in an encoding.
inline std::string ipcFuzzInput(std::size_t reader, KvIpcEncoding encoding, const std::string &bytes)
{
    const auto selector = static_cast<char>((reader << 1) | (encoding == KvIpcEncoding::Compact ? 1 : 0));
    return selector + bytes;
}

} // namespace orvia::test
