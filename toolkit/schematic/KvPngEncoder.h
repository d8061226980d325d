#pragma once

#include <QByteArray>
#include <QRgb>

#include <vector>

namespace orvia::config_toolkit::schematic {

// Encodes a picture as a PNG file (8-bit RGB, no interlacing) one row at a time, so that a large picture is never
// held whole. A drawing is mostly runs of one colour: each row goes through the "Up" filter (the difference to the
// row above, which turns what repeats from row to row into zeros) and its runs are compressed as repeats of the
// byte before, found a machine word at a time. This costs a few passes over the bytes where a general compressor
// searches for matches, and the pixels stay exactly as painted; the file is somewhat larger than a full search
// would make it.
class KvPngEncoder
{
public:
    KvPngEncoder(int width, int height);

    // Adds the picture's next row: `width` pixels as 0xffRRGGBB; the alpha byte is not written.
    void addRow(const QRgb *pixels);
    // The file's bytes once the last row is in; empty when the rows added are not the height.
    QByteArray finish();

private:
    void compress(const unsigned char *data, std::size_t size);
    void writeBits(quint64 bits, int count);
    void writeRun(std::size_t length);
    void appendChunk(const char *type, const QByteArray &data);

    const int m_width;
    const int m_height;
    int m_rows = 0;
    bool m_failed = false;
    std::vector<unsigned char> m_previous;
    std::vector<unsigned char> m_filtered;
    // The compressed stream: the bits not yet whole bytes, the last byte compressed (-1 before the first), and the
    // checksum of what was compressed.
    quint64 m_bits = 0;
    int m_bitCount = 0;
    int m_last = -1;
    quint32 m_adler = 1;
    QByteArray m_compressed;
    QByteArray m_file;
};

} // namespace orvia::config_toolkit::schematic
