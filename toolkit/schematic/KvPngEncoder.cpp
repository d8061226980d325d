#include "toolkit/schematic/KvPngEncoder.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <zlib.h>

namespace orvia::config_toolkit::schematic {

namespace {

constexpr int pngBytesPerPixel = 3;
constexpr unsigned char pngFilterUp = 2;
constexpr std::size_t pngLongestRepeat = 258;

QByteArray pngBigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A code of the fixed Huffman table: its bits in the order they are written (first bit lowest) and their number.
struct PngCode
{
    quint32 bits;
    int count;
};

PngCode pngReversed(quint32 code, int count)
{
    quint32 reversed = 0;
    for (int i = 0; i < count; ++i)
        reversed |= ((code >> i) & 1u) << (count - 1 - i);
    return { reversed, count };
}

// The fixed Huffman code of a literal byte or of a length symbol (256 to 287).
PngCode pngSymbolCode(int symbol)
{
    if (symbol < 144)
        return pngReversed(quint32(0x30 + symbol), 8);
    if (symbol < 256)
        return pngReversed(quint32(0x190 + symbol - 144), 9);
    if (symbol < 280)
        return pngReversed(quint32(symbol - 256), 7);
    return pngReversed(quint32(0xc0 + symbol - 280), 8);
}

// Everything written for a repeat of the byte before, of 3 to 258 bytes: the length's symbol and extra bits, then
// the distance 1 (code 0 of five bits, no extra bits).
struct PngRepeatCodes
{
    std::array<PngCode, pngLongestRepeat + 1> codes {};

    PngRepeatCodes()
    {
        static const int base[] = { 3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
        static const int extra[]
            = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
        for (std::size_t length = 3; length <= pngLongestRepeat; ++length) {
            int index = 28;
            while (base[index] > int(length))
                --index;
            const PngCode symbol = pngSymbolCode(257 + index);
            const quint32 extraBits = quint32(int(length) - base[index]);
            const int count = symbol.count + extra[index] + 5;
            codes[length] = { symbol.bits | (extraBits << symbol.count), count };
        }
    }
};

const PngRepeatCodes &pngRepeatCodes()
{
    static const PngRepeatCodes table;
    return table;
}

// How many bytes from `at` on equal `value`, compared a machine word at a time.
std::size_t pngRunLength(const unsigned char *at, const unsigned char *end, unsigned char value)
{
    const unsigned char *p = at;
    quint64 pattern = value;
    pattern |= pattern << 8;
    pattern |= pattern << 16;
    pattern |= pattern << 32;
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        if (word != pattern)
            break;
        p += 8;
    }
    while (p < end && *p == value)
        ++p;
    return std::size_t(p - at);
}

} // namespace

KvPngEncoder::KvPngEncoder(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_previous(std::size_t(qMax(width, 0)) * pngBytesPerPixel, 0)
    , m_filtered(m_previous.size() + 1)
{
    m_failed = width <= 0 || height <= 0;
    m_filtered[0] = pngFilterUp;
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    m_file.append(signature, 8);
    QByteArray header = pngBigEndian32(quint32(width)) + pngBigEndian32(quint32(height));
    header.append(char(8)); // bits per sample
    header.append(char(2)); // colour type: RGB
    header.append(char(0)); // deflate
    header.append(char(0)); // adaptive filtering, one filter per row
    header.append(char(0)); // no interlacing
    appendChunk("IHDR", header);
    // The zlib header (deflate, 32 KiB window, fastest), then one final block with the fixed Huffman codes.
    m_compressed.append(char(0x78));
    m_compressed.append(char(0x01));
    writeBits(1, 1);
    writeBits(1, 2);
}

void KvPngEncoder::addRow(const QRgb *pixels)
{
    if (m_failed || m_rows >= m_height) {
        m_failed = true;
        return;
    }
    unsigned char *out = m_filtered.data() + 1;
    unsigned char *above = m_previous.data();
    for (int x = 0; x < m_width; ++x, out += pngBytesPerPixel, above += pngBytesPerPixel) {
        const unsigned char rgb[pngBytesPerPixel]
            = { uchar(qRed(pixels[x])), uchar(qGreen(pixels[x])), uchar(qBlue(pixels[x])) };
        for (int c = 0; c < pngBytesPerPixel; ++c) {
            out[c] = uchar(rgb[c] - above[c]);
            above[c] = rgb[c];
        }
    }
    ++m_rows;
    compress(m_filtered.data(), m_filtered.size());
}

void KvPngEncoder::writeBits(quint64 bits, int count)
{
    m_bits |= bits << m_bitCount;
    m_bitCount += count;
    while (m_bitCount >= 8) {
        m_compressed.append(char(m_bits & 0xff));
        m_bits >>= 8;
        m_bitCount -= 8;
    }
}

void KvPngEncoder::writeRun(std::size_t length)
{
    const PngRepeatCodes &repeats = pngRepeatCodes();
    while (length >= 3) {
        // Never leave one or two bytes that a repeat cannot take, unless the run ends there.
        std::size_t part = std::min(length, pngLongestRepeat);
        if (length > part && length - part < 3)
            part = length - 3;
        const PngCode &code = repeats.codes[part];
        writeBits(code.bits, code.count);
        length -= part;
    }
    for (; length > 0; --length) {
        const PngCode code = pngSymbolCode(m_last);
        writeBits(code.bits, code.count);
    }
}

void KvPngEncoder::compress(const unsigned char *data, std::size_t size)
{
    m_adler = quint32(adler32_z(m_adler, data, size));
    const unsigned char *const end = data + size;
    for (const unsigned char *at = data; at < end;) {
        if (*at == m_last) {
            const std::size_t run = pngRunLength(at, end, *at);
            writeRun(run);
            at += run;
            continue;
        }
        const PngCode code = pngSymbolCode(*at);
        writeBits(code.bits, code.count);
        m_last = *at++;
    }
}

QByteArray KvPngEncoder::finish()
{
    if (m_failed || m_rows != m_height)
        return QByteArray();
    const PngCode endOfBlock = pngSymbolCode(256);
    writeBits(endOfBlock.bits, endOfBlock.count);
    if (m_bitCount > 0)
        writeBits(0, 8 - m_bitCount);
    m_compressed += pngBigEndian32(m_adler);
    // The compressed rows in chunks of at most a mebibyte.
    constexpr int chunkBytes = 1 << 20;
    for (int at = 0; at < m_compressed.size(); at += chunkBytes)
        appendChunk("IDAT", m_compressed.mid(at, chunkBytes));
    m_compressed.clear();
    appendChunk("IEND", QByteArray());
    return m_file;
}

void KvPngEncoder::appendChunk(const char *type, const QByteArray &data)
{
    m_file += pngBigEndian32(quint32(data.size()));
    m_file.append(type, 4);
    m_file += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    m_file += pngBigEndian32(quint32(crc));
}

} // namespace orvia::config_toolkit::schematic
