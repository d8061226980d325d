#include "toolkit/schematic/KvPngEncoder.h"

#include <QtEndian>

#include <algorithm>
#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace orvia::config_toolkit::schematic {

namespace {

constexpr int pngBytesPerPixel = 3;
constexpr unsigned char pngFilterUp = 2;
// The compressed rows leave in chunks of this size (the last one smaller).
constexpr std::size_t pngChunkBytes = 1 << 18;
// The filtered bytes compressed between two full flushes, at the most (or one row where a row is larger). zlib moves
// its 64 KiB window once it has read 262 bytes less than that, and then renumbers every entry of its match tables,
// which costs more than compressing a drawing's runs; a full flush with all input taken starts the window over, so
// that it never moves. Each flush ends a block on a byte with an empty block and starts the next with code tables
// of its own: a picture at the pixel bound comes out about a quarter larger, the example drawings about 4 % smaller.
constexpr std::size_t flushBytes = 64000;

void appendBigEndian32(QByteArray &bytes, quint32 value)
{
    char big[4];
    qToBigEndian(value, big);
    bytes.append(big, 4);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void zeroUpperVectorHalves()
{
    _mm256_zeroupper();
}
#endif

// Qt's AVX2 fills, which paint the spans of a picture, return with the upper halves of the vector registers in use,
// and SSE code (zlib's, and the row filter's) then runs two to three times slower on some processors until other
// code clears them: a picture painted band by band between its rows took longer to compress than to paint. So each
// row is filtered and compressed with the registers cleared.
void clearWideVectorState()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpperVectorHalves();
#endif
}

} // namespace

// One zlib stream for the whole picture, ended whatever becomes of the encoder.
struct KvPngEncoder::Deflater
{
    Deflater()
    {
        // The fastest level, matching runs only: a drawing is runs of one colour, and after the "Up" filter a row
        // that repeats the one above is zeros. On the example drawings the default strategy makes files about a
        // tenth smaller in the same time, but a large picture of few shapes comes out more than twice as large.
        ready = deflateInit2(&stream, 1, Z_DEFLATED, MAX_WBITS, 8, Z_RLE) == Z_OK;
    }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    z_stream stream {};
    bool ready = false;
};

KvPngEncoder::KvPngEncoder(int width, int height)
    : m_width(width)
    , m_height(height)
    // A byte to spare past the colour bytes: addRow() writes each pixel's three bytes as four.
    , m_previous(std::size_t(qMax(width, 0)) * pngBytesPerPixel + 1, 0)
    , m_current(m_previous.size())
    , m_filtered(m_previous.size())
    , m_rowsPerFlush(int(std::max<std::size_t>(1, flushBytes / m_filtered.size())))
    , m_compressed(pngChunkBytes)
    , m_deflater(std::make_unique<Deflater>())
{
    m_failed = width <= 0 || height <= 0 || !m_deflater->ready;
    m_filtered[0] = pngFilterUp;
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    m_file.append(signature, 8);
    QByteArray header;
    appendBigEndian32(header, quint32(width));
    appendBigEndian32(header, quint32(height));
    header.append(char(8)); // bits per sample
    header.append(char(2)); // colour type: RGB
    header.append(char(0)); // deflate
    header.append(char(0)); // adaptive filtering, one filter per row
    header.append(char(0)); // no interlacing
    appendChunk("IHDR", header.constData(), header.size());
    m_deflater->stream.next_out = m_compressed.data();
    m_deflater->stream.avail_out = uInt(m_compressed.size());
}

KvPngEncoder::~KvPngEncoder() = default;

void KvPngEncoder::addRow(const QRgb *pixels)
{
    if (m_failed || m_rows >= m_height) {
        m_failed = true;
        return;
    }
    clearWideVectorState();
    // The row's colour bytes, each pixel's three written as four whose last the next pixel overwrites; then their
    // difference to the row above, which the compiler turns into vector code.
    const int width = m_width;
    unsigned char *const rgb = m_current.data();
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = pixels[x];
        qToLittleEndian(quint32(qRed(pixel)) | quint32(qGreen(pixel)) << 8 | quint32(qBlue(pixel)) << 16,
                        rgb + std::size_t(x) * pngBytesPerPixel);
    }
    const unsigned char *current = m_current.data();
    const unsigned char *above = m_previous.data();
    unsigned char *out = m_filtered.data() + 1;
    for (std::size_t i = 0, n = m_filtered.size() - 1; i < n; ++i)
        out[i] = uchar(current[i] - above[i]);
    m_previous.swap(m_current);
    ++m_rows;
    m_deflater->stream.next_in = m_filtered.data();
    m_deflater->stream.avail_in = uInt(m_filtered.size());
    const bool flush = m_rows % m_rowsPerFlush == 0 && m_rows < m_height;
    m_failed = !deflateInput(flush ? Z_FULL_FLUSH : Z_NO_FLUSH);
}

bool KvPngEncoder::deflateInput(int flush)
{
    const bool finishing = flush == Z_FINISH;
    z_stream &stream = m_deflater->stream;
    for (;;) {
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR)
            return false;
        const bool full = stream.avail_out == 0;
        if (full || result == Z_STREAM_END) {
            appendChunk("IDAT", reinterpret_cast<const char *>(m_compressed.data()),
                        int(m_compressed.size() - stream.avail_out));
            stream.next_out = m_compressed.data();
            stream.avail_out = uInt(m_compressed.size());
        }
        if (result == Z_STREAM_END)
            return true;
        // With room left for output, zlib has taken all the input (and, unless flushing, holds back what it may still
        // match).
        if (!full)
            return !finishing && stream.avail_in == 0;
    }
}

QByteArray KvPngEncoder::finish()
{
    if (m_failed || m_rows != m_height || !deflateInput(Z_FINISH))
        return QByteArray();
    m_failed = true; // the stream has ended: no more rows
    appendChunk("IEND", nullptr, 0);
    return m_file;
}

void KvPngEncoder::appendChunk(const char *type, const char *data, int size)
{
    appendBigEndian32(m_file, quint32(size));
    m_file.append(type, 4);
    m_file.append(data, size);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    // zlib takes a null buffer for a request of the initial value, so an empty chunk adds nothing.
    if (size > 0)
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(size));
    appendBigEndian32(m_file, quint32(crc));
}

} // namespace orvia::config_toolkit::schematic
