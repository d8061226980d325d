#include "toolkit/schematic/KvPngEncoder.h"

#include "tests/toolkit/schematic/KvSchematicTestSupport.h"
#include "toolkit/schematic/KvSchematicRenderer.h"

#include <QImage>
#include <QtEndian>

#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace orvia::config_toolkit::schematic;

// Pictures whose rows hold every kind of run the compression meets (none, one to three bytes, a whole repeat and
// one or two bytes past it, runs across rows, a one-pixel picture, rows that repeat and rows that do not, rows too
// long to share a flush) come back from a PNG reader pixel for pixel.
TEST(KvPngEncoder, PicturesComeBackPixelForPixel)
{
    const struct
    {
        const char *name;
        int width, height;
        std::function<QRgb(int, int)> pixel;
    } cases[] = {
        { "one pixel", 1, 1, [](int, int) { return qRgb(12, 34, 56); } },
        { "white", 300, 40, [](int, int) { return qRgb(255, 255, 255); } },
        { "noise", 97, 31,
          [](int x, int y) { return qRgb((x * 37 + y * 11) & 255, (x * x + y) & 255, (x ^ y) & 255); } },
        { "runs of 1 to 90 pixels", 4000, 3,
          [](int x, int y) {
              int start = 0;
              for (int length = 1;; ++length, start += length - 1) {
                  if (x < start + length)
                      return length % 2 ? qRgb(0, 0, 0) : qRgb(255, 255 - y, 0);
              }
          } },
        { "a diagonal line", 600, 600, [](int x, int y) { return x == y ? qRgb(0, 0, 0) : qRgb(255, 255, 255); } },
        { "repeats of 258 and past", 87, 3, [](int x, int) { return x < 86 ? qRgb(9, 9, 9) : qRgb(8, 9, 9); } },
        { "rows longer than the bytes between two flushes", 22000, 3,
          [](int x, int y) { return (x + y) % 7 ? qRgb(255, 255, 255) : qRgb(x & 255, y, 0); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x)
                picture.setPixel(x, y, c.pixel(x, y));
        }
        const QImage decoded = orvia::test::decodedPng(KvSchematicRenderer::png(picture));
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded, picture);
    }
}

// A picture given fewer or more rows than it holds gives no file rather than a broken one.
TEST(KvPngEncoder, WrongRowCountGivesNoFile)
{
    const QRgb row[2] = { qRgb(1, 2, 3), qRgb(4, 5, 6) };
    KvPngEncoder tooFew(2, 2);
    tooFew.addRow(row);
    EXPECT_TRUE(tooFew.finish().isEmpty());
    KvPngEncoder tooMany(2, 1);
    tooMany.addRow(row);
    tooMany.addRow(row);
    EXPECT_TRUE(tooMany.finish().isEmpty());
    KvPngEncoder whole(2, 1);
    whole.addRow(row);
    EXPECT_FALSE(orvia::test::decodedPng(whole.finish()).isNull());
}

namespace {

// The data of a PNG file's compressed rows, its IDAT chunks joined, each chunk's checksum checked on the way.
QByteArray pngImageData(const QByteArray &file, int &chunks)
{
    QByteArray joined;
    chunks = 0;
    for (int at = 8; at + 12 <= file.size();) {
        const int length = int(qFromBigEndian<quint32>(file.constData() + at));
        const QByteArray typeAndData = file.mid(at + 4, 4 + length);
        const quint32 crc = qFromBigEndian<quint32>(file.constData() + at + 8 + length);
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef *>(typeAndData.constData()), uInt(typeAndData.size())), crc);
        if (typeAndData.startsWith("IDAT")) {
            joined += typeAndData.mid(4);
            ++chunks;
        }
        at += 12 + length;
    }
    return joined;
}

} // namespace

// The compressed rows are one whole zlib stream (its checksum included) over the filtered rows, flushed several
// times on the way: each row's filter byte "Up" and its bytes less those above, split over several chunks when they
// are large.
TEST(KvPngEncoder, RowsInflateToTheFilteredRows)
{
    const int width = 401;
    const int height = 300;
    KvPngEncoder encoder(width, height);
    QByteArray expected;
    std::vector<QRgb> row(width);
    std::vector<QRgb> above(width, qRgb(0, 0, 0));
    quint32 noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            row[x] = y % 3 ? qRgb(noise >> 24, noise >> 16, noise >> 8) : qRgb(255, 255, 255);
        }
        expected.append(char(2));
        for (int x = 0; x < width; ++x) {
            expected.append(char(qRed(row[x]) - qRed(above[x])));
            expected.append(char(qGreen(row[x]) - qGreen(above[x])));
            expected.append(char(qBlue(row[x]) - qBlue(above[x])));
        }
        encoder.addRow(row.data());
        above = row;
    }
    int chunks = 0;
    const QByteArray compressed = pngImageData(encoder.finish(), chunks);
    EXPECT_GT(chunks, 1);
    QByteArray inflated(expected.size() + 1, '\0');
    uLongf inflatedSize = uLongf(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(inflated.data()), &inflatedSize,
                         reinterpret_cast<const Bytef *>(compressed.constData()), uLong(compressed.size())),
              Z_OK);
    inflated.resize(int(inflatedSize));
    EXPECT_EQ(inflated, expected);
}
