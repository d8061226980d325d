// Writes the seeds of the IPC fuzz program into the folder given as its argument: each test record sample in both
// encodings, a call and a reply of every operation with empty arguments and results, and a dropped personality.
// Usage: ipc_records_fuzz_seeds <folder>
#include "tests/toolkit/ipc/KvIpcRecordCases.h"
#include "tests/toolkit/ipc/fuzz/KvIpcFuzzReaders.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QVariant>

#include <cstdio>

using namespace orvia::test;
using apache::thrift::protocol::T_CALL;
using apache::thrift::protocol::T_REPLY;
using apache::thrift::protocol::TMessageType;

namespace {

const KvIpcEncoding kEncodings[] = { KvIpcEncoding::Binary, KvIpcEncoding::Compact };

std::size_t readerIndex(const std::string &name)
{
    const auto &readers = ipcFuzzReaders();
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (readers[i].name == name)
            return i;
    }
    std::fprintf(stderr, "No reader named %s\n", name.c_str());
    std::exit(1);
}

// The seed of the named reader; its file is named after what it holds and the encoding.
bool writeSeed(const QDir &folder, const std::string &reader, const std::string &holds, KvIpcEncoding encoding,
               const std::string &bytes)
{
    QString fileName = QString::fromStdString(holds + "-" + encodingName(encoding));
    fileName.replace(QLatin1Char(' '), QLatin1Char('-'));
    QFile file(folder.filePath(fileName));
    const std::string input = ipcFuzzInput(readerIndex(reader), encoding, bytes);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(input.data(), qint64(input.size())) == qint64(input.size());
}

// A message of an operation whose arguments or result hold no field.
std::string emptyMessage(const std::string &operation, TMessageType type, KvIpcEncoding encoding)
{
    orvia::config::ipc::KvIpcMemoryProtocol out(encoding);
    auto *protocol = out.protocol();
    protocol->writeMessageBegin(operation, type, 1);
    protocol->writeStructBegin("");
    protocol->writeFieldStop();
    protocol->writeStructEnd();
    protocol->writeMessageEnd();
    return out.bytes();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool written = folder.mkpath(QStringLiteral("."));
    for (const KvIpcEncoding encoding : kEncodings) {
        forEachRecord([&](auto tag) {
            using Record = decltype(tag);
            written = written
                && writeSeed(folder, recordName<Record>(), recordName<Record>(), encoding,
                             writeRecord(KvRecordCase<Record>::sample(), encoding));
        });
        for (const KvIpcFuzzReader &reader : ipcFuzzReaders()) {
            const std::string prefix = "reply ";
            if (reader.name.rfind(prefix, 0) != 0)
                continue;
            const std::string operation = reader.name.substr(prefix.size());
            written = written
                && writeSeed(folder, reader.name, reader.name, encoding, emptyMessage(operation, T_REPLY, encoding))
                && writeSeed(folder, "call", "call " + operation, encoding, emptyMessage(operation, T_CALL, encoding));
        }
    }
    QMap<QString, QVariant> values;
    values.insert(orvia::config_toolkit::KvPersonalitySnapshot::ownerCoreKey(), QStringLiteral("CM4"));
    values.insert(QStringLiteral("period"), QStringLiteral("1000"));
    const QByteArray payload = orvia::config_toolkit::KvPersonalitySnapshot::encode(values);
    written = written && writeSeed(folder, "snapshot", "snapshot", KvIpcEncoding::Binary, payload.toStdString());
    return written ? 0 : 1;
}
