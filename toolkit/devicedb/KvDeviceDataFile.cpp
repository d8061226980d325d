/*
 * Converts device data files between their plain and protected forms. Loading reads as many bytes
 * as the marker has: on a mismatch those bytes and the rest are returned unchanged, on a match the
 * start of the payload is unscrambled and the gzip stream inflated under the size limit.
 * Protecting runs the steps the other way round: compress, scramble, put the marker in front. Both
 * directions need the same key, and empty content is stored as an empty payload without any gzip
 * stream.
 */
#include "toolkit/devicedb/KvDeviceDataFile.h"
#include "base/KvSettingsStore.h"

#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSettings>

#include <algorithm>
#include <zlib.h>

namespace orvia::config_toolkit::devicedb {

namespace {

constexpr int kChunkSize = 32768;
constexpr char kBuiltInKey[] = "kv0rv1a-DevDb:scramble#52";

QString trDeviceDataFile(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::devicedb::KvDeviceDataFile", text);
}

// TooLarge is kept apart from Failed so that a load can name the limit and its setting.
enum class InflateOutcome { Complete, Failed, TooLarge };

InflateOutcome inflateGzip(const QByteArray &input, QByteArray &output, qint64 limit)
{
    output.clear();
    if (input.isEmpty())
        return InflateOutcome::Complete;
    z_stream stream {};
    // 31 is zlib's largest window, 15, plus 16, which makes it expect a gzip header and trailer.
    if (inflateInit2(&stream, 31) != Z_OK)
        return InflateOutcome::Failed;
    unsigned char buffer[kChunkSize];
    int status = Z_OK;
    InflateOutcome outcome = InflateOutcome::Failed;
    // The input goes in by chunks, 70000 bytes as 32768, 32768 and 4464. Bytes after the end of
    // the stream are ignored.
    for (int offset = 0; offset < input.size() && status != Z_STREAM_END; offset += kChunkSize) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()) + offset);
        stream.avail_in = uInt(std::min(kChunkSize, input.size() - offset));
        // A full buffer may mean that more output is waiting for the same input, so it is drained
        // before the next chunk. If nothing was left, inflate reports Z_BUF_ERROR, which is
        // harmless and so not among the failures below.
        do {
            stream.next_out = buffer;
            stream.avail_out = kChunkSize;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
                inflateEnd(&stream);
                return InflateOutcome::Failed;
            }
            const int produced = kChunkSize - int(stream.avail_out);
            // Tested before appending, so the output never grows past the limit; content of
            // exactly the limit passes.
            if (qint64(output.size()) + produced > limit) {
                inflateEnd(&stream);
                return InflateOutcome::TooLarge;
            }
            output.append(reinterpret_cast<const char *>(buffer), produced);
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
    }
    // Input that runs out before the stream ends keeps the outcome Failed, which is how a
    // truncated payload is noticed.
    if (status == Z_STREAM_END)
        outcome = InflateOutcome::Complete;
    inflateEnd(&stream);
    return outcome;
}

// XOR undoes itself, so the same call scrambles and restores. Only the bytes that the key covers
// change: with a key of 4 bytes, a payload of 10 keeps its last 6.
void scramble(QByteArray &payload, const QByteArray &key)
{
    const int count = std::min(key.size(), payload.size());
    char *bytes = payload.data();
    for (int i = 0; i < count; ++i)
        bytes[i] = char(key.at(i) ^ bytes[i]);
}

QByteArray configuredKey()
{
    const QByteArray key = openSettingsStore()->value(QStringLiteral("KvDeviceDatabase/dataFileKey")).toString().toUtf8();
    // A key must be non-empty and hold no zero byte, like the built-in one.
    if (key.isEmpty() || key.contains('\0'))
        return QByteArray(kBuiltInKey);
    return key;
}

} // namespace

const QByteArray &deviceDataFileMarker()
{
    static const QByteArray marker("VEXOFORGEDATAFILE");
    return marker;
}

const QByteArray &deviceDataFileKey()
{
    static const QByteArray key = configuredKey();
    return key;
}

KvResultOrError<QByteArray> loadDeviceDataFile(QIODevice &device)
{
    return loadDeviceDataFile(device, deviceDataFileKey());
}

KvResultOrError<QByteArray> loadDeviceDataFile(QIODevice &device, const QByteArray &key)
{
    const QByteArray &marker = deviceDataFileMarker();
    QByteArray head = device.read(marker.size());
    // Content shorter than the marker gives a shorter head, which differs too and counts as plain.
    if (head != marker) {
        head.append(device.readAll());
        return head;
    }
    QByteArray payload = device.readAll();
    // Has to come before inflating, since the scrambled bytes include the gzip header.
    scramble(payload, key);
    QByteArray plain;
    const qint64 limit = KvDeviceDbLimits::current().maxInflatedSize;
    switch (inflateGzip(payload, plain, limit)) {
    case InflateOutcome::Complete:
        return plain;
    case InflateOutcome::TooLarge:
        return KvError(
            kLimitExceededCode,
            KvDeviceDbLimits::refusal(trDeviceDataFile("File is larger than %1 bytes when decompressed").arg(limit),
                                      KvDeviceDbLimits::settingName("maxInflatedSize")));
    case InflateOutcome::Failed:
        break;
    }
    return KvError(trDeviceDataFile("File failed to decompress."));
}

KvResultOrError<QByteArray> protectDeviceData(const QByteArray &plain, const QByteArray &key)
{
    QByteArray payload;
    if (!gzipBytes(plain, payload, 9))
        return KvError(trDeviceDataFile("File failed to compress."));
    scramble(payload, key);
    return deviceDataFileMarker() + payload;
}

// Both kinds of failure give false, and the output may then hold the part inflated before the
// stop.
bool gunzipBytes(QByteArray input, QByteArray &output)
{
    return inflateGzip(input, output, KvDeviceDbLimits::current().maxInflatedSize) == InflateOutcome::Complete;
}

bool gzipBytes(QByteArray input, QByteArray &output, int level)
{
    output.clear();
    if (input.isEmpty())
        return true;
    level = std::clamp(level, -1, 9);
    z_stream stream {};
    if (deflateInit2(&stream, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    unsigned char buffer[kChunkSize];
    int status = Z_OK;
    for (int offset = 0; offset < input.size(); offset += kChunkSize) {
        const int size = std::min(kChunkSize, input.size() - offset);
        // Only the last chunk finishes the stream: 40000 bytes go in as 32768 with Z_NO_FLUSH,
        // then 7232 with Z_FINISH.
        const int flush = offset + size >= input.size() ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(input.data() + offset);
        stream.avail_in = uInt(size);
        do {
            stream.next_out = buffer;
            stream.avail_out = kChunkSize;
            status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                return false;
            }
            output.append(reinterpret_cast<const char *>(buffer), kChunkSize - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return status == Z_STREAM_END;
}

} // namespace orvia::config_toolkit::devicedb
