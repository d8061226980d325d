#include "toolkit/schematic/KvPngEncoder.h"

#include "toolkit/schematic/KvSchematicRenderer.h"

#include <QImage>

#include <functional>
#include <gtest/gtest.h>

using namespace orvia::config_toolkit::schematic;

namespace {

QImage decodedPng(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes, "PNG"))
        return QImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Pictures whose rows hold every kind of run the compression meets (none, one to three bytes, a whole repeat and
// one or two bytes past it, runs across rows, a one-pixel picture, rows that repeat and rows that do not) come
// back from a PNG reader pixel for pixel.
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x)
                picture.setPixel(x, y, c.pixel(x, y));
        }
        const QImage decoded = decodedPng(KvSchematicRenderer::png(picture));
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
    EXPECT_FALSE(decodedPng(whole.finish()).isNull());
}
