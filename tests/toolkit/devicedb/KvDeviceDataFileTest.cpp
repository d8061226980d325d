/*
 * Tests the loading of device data files, which come either plain or protected. Plain bytes are
 * returned as they are; content that starts with the marker is combined with a key over its first
 * bytes and then unpacked with gzip. The tests build protected input with protectDeviceData() or
 * scramble a gzip stream by hand, then load it from memory and compare content, code and message.
 * The last test reads an example file with the default key.
 */
#include "toolkit/devicedb/KvDeviceDataFile.h"

#include "KvDeviceDbTestSupport.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"

#include <QBuffer>

#include <algorithm>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace orvia::config_toolkit::devicedb;

namespace {

// The buffer stands in for a file and must be opened before loading, as a closed QIODevice cannot
// be read.
orvia::config_toolkit::KvResultOrError<QByteArray> load(const QByteArray &bytes, const QByteArray &key)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return loadDeviceDataFile(buffer, key);
}

QByteArray gzipped(const QByteArray &plain)
{
    QByteArray out;
    EXPECT_TRUE(gzipBytes(plain, out, 6));
    return out;
}

// Shorter than the gzip payloads it is used on, so only their first 19 bytes are scrambled and the
// rest stays as gzip wrote it.
const QByteArray kKey("test-key-0123456789");

// A gzip stream of that many zero bytes, made piece by piece so that the zeros never sit in memory whole.
QByteArray gzippedZeros(qint64 count)
{
    z_stream stream {};
    // A window value of 31 is 15, the largest window, plus 16, which makes zlib write a gzip
    // header and trailer instead of its own format.
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char buffer[65536];
    // Works in whole pieces of 1 MiB, so the count is rounded up: 1.5 MiB gives 2 MiB. The count
    // must be positive, because the stream is finished only inside the loop.
    for (qint64 done = 0; done < count; done += zeros.size()) {
        const bool last = done + zeros.size() >= count;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(zeros.size());
        // A full output buffer may mean that deflate has more to write, so it is called again
        // until space is left over. By then the input piece has been consumed as well.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

TEST(KvDeviceDataFile, PlainFormsComeBackUnchanged)
{
    // Without the marker nothing is interpreted: a byte order mark is kept, a gzip stream comes
    // back still packed, and an empty file is a success.
    const QByteArray cases[] = {
        QByteArray("VEXO"),
        QByteArray("\xEF\xBB\xBF<Pins xml_version=\"1\"/>"),
        gzipped("<a/>"),
        QByteArray(),
    };
    for (const QByteArray &bytes : cases) {
        const auto result = load(bytes, kKey);
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.value(), bytes);
    }
}

TEST(KvDeviceDataFile, ProtectedFormsDecodeOrFail)
{
    const QByteArray plain("<IpBlocks xml_version=\"1\"/>\n");
    const auto protectedBytes = protectDeviceData(plain, kKey);
    ASSERT_TRUE(protectedBytes.isSuccess());
    EXPECT_TRUE(protectedBytes.value().startsWith(deviceDataFileMarker()));
    EXPECT_EQ(load(protectedBytes.value(), kKey).value(), plain);
    // Extra bytes after the gzip member are dropped.
    EXPECT_EQ(load(protectedBytes.value() + "trailing", kKey).value(), plain);
    // Only the marker: empty content.
    EXPECT_TRUE(load(deviceDataFileMarker(), kKey).value().isEmpty());

    // The gzip trailer ends with the content's checksum, then its length: either one lying fails the whole file.
    QByteArray lyingLength = protectedBytes.value();
    // The length fills the last four bytes, lowest byte first, so this makes the stated length one
    // too large. Eight bytes from the end the checksum begins.
    lyingLength[lyingLength.size() - 4] = char(lyingLength[lyingLength.size() - 4] + 1);
    QByteArray lyingChecksum = protectedBytes.value();
    lyingChecksum[lyingChecksum.size() - 8] = char(lyingChecksum[lyingChecksum.size() - 8] ^ 0x01);
    // A wrong key, a stream cut within its trailer, bytes that are not gzip and the two false
    // trailers give the same code and message, so a caller cannot tell them apart.
    const QByteArray failures[] = {
        protectDeviceData(plain, QByteArray("another key")).value(),
        protectedBytes.value().left(protectedBytes.value().size() - 6),
        deviceDataFileMarker() + "xyz",
        lyingLength,
        lyingChecksum,
    };
    for (const QByteArray &bytes : failures) {
        const auto result = load(bytes, kKey);
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.message(), QStringLiteral("File failed to decompress."));
    }
}

TEST(KvDeviceDataFile, ShortPayloadIsScrambledWhole)
{
    // A payload shorter than the key: every byte is combined with the key.
    const QByteArray key(64, 'k');
    QByteArray payload = gzipped("x");
    // Keeps the test meaningful, and keeps key[i] in range in the loop below. One packed byte
    // takes about 20 bytes, well under the 64 of the key.
    ASSERT_LT(payload.size(), key.size());
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(payload[i] ^ key[i]);
    EXPECT_EQ(load(deviceDataFileMarker() + payload, key).value(), QByteArray("x"));
}

TEST(KvDeviceDataFile, GzipRoundTripsAtEveryLevel)
{
    QByteArray plain;
    for (int i = 0; i < 100000; ++i)
        plain.append(char('a' + i % 23));
    // Level -1 is zlib's default and 9 its highest. Levels above 9 must be accepted too, and the
    // comparison of 9 with 12 below shows that they act as 9.
    for (int level = -1; level <= 12; ++level) {
        SCOPED_TRACE(level);
        QByteArray packed;
        ASSERT_TRUE(gzipBytes(plain, packed, level));
        QByteArray unpacked;
        ASSERT_TRUE(gunzipBytes(packed, unpacked));
        EXPECT_EQ(unpacked, plain);
    }
    QByteArray nine;
    QByteArray twelve;
    gzipBytes(plain, nine, 9);
    gzipBytes(plain, twelve, 12);
    EXPECT_EQ(nine, twelve);
    QByteArray empty;
    // Empty input counts as success with empty output, which fits a file that holds only the
    // marker.
    EXPECT_TRUE(gunzipBytes(QByteArray(), empty));
    EXPECT_TRUE(empty.isEmpty());
}

// A protected file that inflates beyond the cap fails with a clear message instead of exhausting memory.
TEST(KvDeviceDataFile, InflationIsCapped)
{
    // Read from the current settings, so the test follows the configured cap. The stream unpacks
    // to at least 1 MiB more than that.
    const qint64 limit = KvDeviceDbLimits::current().maxInflatedSize;
    const QByteArray payload = gzippedZeros(limit + 1024 * 1024);
    ASSERT_LT(payload.size(), 1024 * 1024);
    QByteArray scrambled = payload;
    // Scrambles by hand just the part covered by the key; min() keeps the index within both
    // arrays.
    for (int i = 0; i < std::min(kKey.size(), scrambled.size()); ++i)
        scrambled[i] = char(scrambled[i] ^ kKey[i]);
    const auto result = load(deviceDataFileMarker() + scrambled, kKey);
    // The cap has its own code, so a file that is too large can be told from a damaged one, which
    // gives -1.
    EXPECT_EQ(result.code, kLimitExceededCode);
    EXPECT_EQ(result.message(),
              QStringLiteral("File is larger than %1 bytes when decompressed, the limit set by the setting "
                             "\"KvDeviceDatabase/maxInflatedSize\".")
                  .arg(limit));
}

TEST(KvDeviceDataFile, ExampleProtectedFileHoldsItsSource)
{
    QFile file(orvia::test::exampleDiePath(QStringLiteral("wexel/ipblocks.kvdata")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // No key is passed, so this also checks that the default key fits the example file. The result
    // must equal the source byte for byte.
    const auto content = loadDeviceDataFile(file);
    ASSERT_TRUE(content.isSuccess()) << content.message().toStdString();
    EXPECT_EQ(content.value(), orvia::test::readFile(orvia::test::dataPath(QStringLiteral("ipblocks_source.xml"))));
    EXPECT_FALSE(deviceDataFileKey().isEmpty());
}
