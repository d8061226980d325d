#pragma once

#include <QByteArray>
#include <QRgb>

#include <memory>
#include <vector>

namespace orvia::config_toolkit::schematic {

// Encodes a picture as a PNG file (8-bit RGB, no interlacing) one row at a time, so that a large picture is never
// held whole. Each row goes through the "Up" filter (the difference to the row above, which turns what repeats from
// row to row into zeros) and into one zlib stream at its fastest level, fully flushed every few rows; the
// compressed bytes leave in chunks as they come.
class KvPngEncoder
{
public:
    KvPngEncoder(int width, int height);
    ~KvPngEncoder();
    KvPngEncoder(const KvPngEncoder &) = delete;
    KvPngEncoder &operator=(const KvPngEncoder &) = delete;

    // Adds the picture's next row: `width` pixels as 0xffRRGGBB; the alpha byte is not written.
    void addRow(const QRgb *pixels);
    // The file's bytes once the last row is in; empty when the rows added are not the height or zlib failed.
    QByteArray finish();

private:
    struct Deflater;

    // Compresses what the stream was given with zlib's `flush` mode; Z_FINISH ends the stream.
    bool deflateInput(int flush);
    void appendChunk(const char *type, const char *data, int size);

    const int m_width;
    const int m_height;
    int m_rows = 0;
    bool m_failed = false;
    std::vector<unsigned char> m_previous;
    std::vector<unsigned char> m_current;
    std::vector<unsigned char> m_filtered;
    const int m_rowsPerFlush;
    std::vector<unsigned char> m_compressed;
    std::unique_ptr<Deflater> m_deflater;
    QByteArray m_file;
};

} // namespace orvia::config_toolkit::schematic
