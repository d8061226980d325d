#include "toolkit/schematic/KvPngEncoder.h"

#include <QtEndian>

#include <zlib.h>

namespace orvia::config_toolkit::schematic {

namespace {

constexpr int pngBytesPerPixel = 3;
constexpr unsigned char pngFilterUp = 2;
// The compressed rows leave in chunks of this size (the last one smaller).
constexpr std::size_t pngChunkBytes = 1 << 18;

void appendBigEndian32(QByteArray &bytes, quint32 value)
{
    char big[4];
    qToBigEndian(value, big);
    bytes.append(big, 4);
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
    , m_previous(std::size_t(qMax(width, 0)) * pngBytesPerPixel, 0)
    , m_filtered(m_previous.size() + 1)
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
    m_deflater->stream.next_in = m_filtered.data();
    m_deflater->stream.avail_in = uInt(m_filtered.size());
    m_failed = !deflateInput(false);
}

bool KvPngEncoder::deflateInput(bool finishing)
{
    z_stream &stream = m_deflater->stream;
    for (;;) {
        const int result = deflate(&stream, finishing ? Z_FINISH : Z_NO_FLUSH);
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
        // With room left for output, zlib has taken all the input (and holds back what it may still match).
        if (!full)
            return !finishing && stream.avail_in == 0;
    }
}

QByteArray KvPngEncoder::finish()
{
    if (m_failed || m_rows != m_height || !deflateInput(true))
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
