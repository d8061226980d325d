#include "toolkit/schematic/KvSchematicRenderer.h"

#include "base/KvSettingsStore.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include "tests/toolkit/schematic/KvSchematicTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace orvia::config_toolkit::schematic;

namespace {

// A drawing built shape by shape, each shown in the uniform style set given with it.
class PictureBuilder
{
public:
    PictureBuilder &add(std::unique_ptr<KvShape> shape, const KvShapeStyle &style)
    {
        const std::string name = std::to_string(data.styleSets.size());
        const KvShapeStyleSet set = KvShapeStyleSet::uniform(style);
        data.styleSets.emplace_back(name, set.styleNormal, set.styleSelected, set.styleError, set.styleSelectable);
        data.shapeStates[shape->id] = name;
        shapes.push_back(std::move(shape));
        return *this;
    }
    PictureBuilder &text(const std::string &id, const std::string &text, KvPoint at, double fontSize,
                         double boxLength, const char *color, int horizontal = KvShapeText::CENTER,
                         int orientation = KvShapeText::LEFT_RIGHT)
    {
        return add(std::make_unique<KvShapeText>(id, "", 0, "", at, text, horizontal, KvShapeText::MIDDLE,
                                                 orientation, fontSize, boxLength),
                   KvShapeStyle(color, penNone()));
    }
    PictureBuilder &box(const std::string &id, double x, double y, double width, double height, const char *fill)
    {
        return add(std::make_unique<KvShapePolygon>(
                       id, "", 0, "",
                       std::vector<KvPoint> { { x, y }, { x + width, y }, { x + width, y + height }, { x, y + height } }),
                   KvShapeStyle(fill, penNone()));
    }
    PictureBuilder &line(const std::string &id, std::vector<KvPoint> points, double width)
    {
        return add(std::make_unique<KvShapePolyline>(id, "", 0, "", std::move(points)),
                   KvShapeStyle("", KvShapePen("0x000000", width)));
    }
    const KvSchematicData &build()
    {
        data.drawing = KvSchematicDrawing({}, {}, std::move(shapes));
        return data;
    }

private:
    KvSchematicData data;
    std::vector<std::unique_ptr<KvShape>> shapes;
};

// The box, in pixels, of the pixels darker than the threshold in every channel; empty when there are none.
QRect darkPixels(const QImage &image, int threshold)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < threshold && c.green() < threshold && c.blue() < threshold)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

} // namespace

// A label drawn before a filled frame it lies on stays above the frame in the picture.
TEST(KvSchematicRenderer, TextsStayAboveFilledFrames)
{
    PictureBuilder picture;
    picture.text("0", "ch1 only", { 100, 50 }, 20, -1, "0x000000").box("1", 0, 0, 200, 100, "0x72ED72");
    const QImage image = KvSchematicRenderer(picture.build()).render();
    EXPECT_FALSE(darkPixels(image, 80).isEmpty());
}

// Letters too faint on what lies under them are drawn black or white instead; letters that read well keep their
// colour.
TEST(KvSchematicRenderer, FaintLettersTakeAColourThatReads)
{
    const struct
    {
        const char *background;
        const char *letters;
        bool darkened;
    } cases[] = {
        { "0xD3D3D3", "0x808080", true },
        { "0xFFA500", "0x808080", true },
        { "0x72ED72", "0x808080", true },
        { "0xFFFFFF", "0x808080", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.background);
        PictureBuilder picture;
        picture.box("0", 0, 0, 200, 100, c.background).text("1", "GND", { 100, 50 }, 30, -1, c.letters);
        const QImage image = KvSchematicRenderer(picture.build()).render();
        // Grey letters are never darker than 0x70; black ones are.
        EXPECT_EQ(!darkPixels(image.copy(30, 30, 180, 80), 0x40).isEmpty(), c.darkened);
    }
}

// A name too long for its box shrinks only to a legible size; below that it is broken after an underscore.
TEST(KvSchematicRenderer, LongLabelsKeepALegibleSize)
{
    PictureBuilder picture;
    picture.box("0", 0, 0, 40, 90, "0xFFFFFF")
        .text("1", "VDDA_SENSE", { 20, 45 }, 28, 90, "0x000000", KvShapeText::CENTER, KvShapeText::BOTTOM_UP);
    KvSchematicRenderer renderer(picture.build());
    const QRectF label = renderer.textBoxes().at("1");
    // Two lines of at least fourteen pixels across the upward text, within the box along it.
    EXPECT_GE(label.width(), 2 * 14);
    EXPECT_LE(label.height(), 90);
    const QRect ink = darkPixels(renderer.render(), 80);
    EXPECT_GE(ink.width(), 20);
}

// A title without a box of its own shrinks until it runs over no other text.
TEST(KvSchematicRenderer, TitleShrinksClearOfOtherTexts)
{
    PictureBuilder picture;
    picture.box("0", 0, 0, 610, 400, "0xFFFFFF")
        .text("1", "MP0.1", { 20, 190 }, 30, -1, "0x808080", KvShapeText::LEFT)
        .text("2", "MP1.6", { 590, 190 }, 30, -1, "0x808080", KvShapeText::RIGHT)
        .text("3", "TVK52M-MOD20 (MOD20)", { 305, 200 }, 48, -1, "0x000000");
    const auto boxes = KvSchematicRenderer(picture.build()).textBoxes();
    const QRectF title = boxes.at("3");
    EXPECT_FALSE(title.intersects(boxes.at("1")));
    EXPECT_FALSE(title.intersects(boxes.at("2")));
    EXPECT_GT(title.height(), 14);
    // The labels keep their size.
    EXPECT_GT(boxes.at("1").height(), 30);
}

// The picture ends where the letters of a text end, not where its box would.
TEST(KvSchematicRenderer, ExtentEndsWithTheLetters)
{
    PictureBuilder picture;
    picture.text("0", "tvk52", { 630, 0 }, 10, 200, "0x000000", KvShapeText::CENTER, KvShapeText::BOTTOM_UP);
    const QRectF extent = KvSchematicRenderer::extent(picture.build().drawing);
    EXPECT_LE(extent.height(), 0.6 * 10 * 5);
    EXPECT_NEAR(extent.center().y(), 0, 1e-9);
}

// A picture over the pixel bound is refused before any pixel is made; the bound comes from the settings.
TEST(KvSchematicRenderer, APictureOverThePixelBoundIsRefused)
{
    const auto lineTo = [](double x, double y) {
        std::vector<std::unique_ptr<KvShape>> shapes;
        shapes.push_back(
            std::make_unique<KvShapePolyline>("0", "", 0, "", std::vector<KvPoint> { { 0, 0 }, { x, y } }));
        KvSchematicData data;
        data.drawing = KvSchematicDrawing({}, {}, std::move(shapes));
        return data;
    };
    const QString key = QString::fromLatin1(KvSchematicRenderer::maxPixelsSetting);
    const struct
    {
        double x, y, scale;
        const char *setting; // null: unset
        const char *refusal; // null: painted
    } cases[] = {
        { 1000000, 10, 1, nullptr,
          "The picture of the drawing would be 1000040 by 50 pixels, more than the 25000000 allowed (the setting "
          "\"KvSchematicRenderer/maxPixels\")." },
        { 12000, 12000, 2, nullptr,
          "The picture of the drawing would be 24080 by 24080 pixels, more than the 25000000 allowed (the setting "
          "\"KvSchematicRenderer/maxPixels\")." },
        { 3000, 3000, 1, nullptr, nullptr },
        // Qt's raster engine paints nothing past 32,767 pixels along a side.
        { 40000, 10, 1, nullptr,
          "The picture of the drawing would be 40040 by 50 pixels, more than the 32767 a side may have." },
        { 10, 16364, 2, nullptr,
          "The picture of the drawing would be 100 by 32808 pixels, more than the 32767 a side may have." },
        { 10, 32727, 1, nullptr, nullptr },
        { 100, 100, 1, "10000",
          "The picture of the drawing would be 140 by 140 pixels, more than the 10000 allowed (the setting "
          "\"KvSchematicRenderer/maxPixels\")." },
        { 60, 60, 1, "10000", nullptr },
        { 100, 100, 1, "none", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + (c.setting ? c.setting : "unset"));
        if (c.setting)
            orvia::config_toolkit::openSettingsStore()->setValue(key, QString::fromLatin1(c.setting));
        else
            orvia::config_toolkit::openSettingsStore()->remove(key);
        const KvSchematicData data = lineTo(c.x, c.y);
        KvSchematicRenderer renderer(data);
        renderer.setScale(c.scale);
        const auto size = renderer.checkSize();
        if (c.refusal) {
            EXPECT_EQ(size.message().toStdString(), c.refusal);
            EXPECT_TRUE(renderer.render().isNull());
        } else {
            EXPECT_TRUE(size.isSuccess()) << size.message().toStdString();
            EXPECT_EQ(renderer.render().width(), int(c.x + 2 * KvSchematicRenderer::margin));
        }
    }
    orvia::config_toolkit::openSettingsStore()->remove(key);
}

// Lines of every width down to a hair, curves, a filled shape and texts in all three directions, all at fractions
// of a pixel and crossing the seams of bands of a few rows: the PNG file made band by band holds exactly the pixels
// of the picture painted whole, at every scale and for pictures of odd sizes.
TEST(KvSchematicRenderer, BandsHoldThePixelsOfOnePaint)
{
    // Four copies of the block one above the other, so that even at half a pixel per unit the picture is taller
    // than a band of a hundred rows and the rows painted around it.
    const auto block = [](PictureBuilder &picture, int copy, double dy) {
        const auto id = [copy](int shape) { return std::to_string(copy * 20 + shape); };
        picture.line(id(0), { { 0.2, 0.3 + dy }, { 150.7, 97.2 + dy } }, 0)
            .line(id(1), { { 0.5, 96.1 + dy }, { 151.3, 1.7 + dy } }, 0.3)
            .line(id(2), { { 2, 10.25 + dy }, { 150, 13.6 + dy } }, 1)
            .line(id(3), { { 3.3, 20 + dy }, { 5.1, 95.5 + dy }, { 140.2, 93.9 + dy } }, 1.7)
            .add(std::make_unique<KvShapeEllipse>(id(4), "", 0, "", KvPoint { 40.3, 50.6 + dy }, 31.2),
                 KvShapeStyle("0xFFA500", KvShapePen("0x0000FF", 0.6)))
            .add(std::make_unique<KvShapeArc>(id(5), "", 0, "", 90.1, 20.2 + dy, 50.5, 70.3, 15, 250),
                 KvShapeStyle("", KvShapePen("0xFF0000", 2.2)))
            .add(std::make_unique<KvShapePolygon>(
                     id(6), "", 0, "",
                     std::vector<KvPoint> { { 100.1, 60.2 + dy }, { 153.4, 98.8 + dy }, { 96.6, 99.1 + dy } }),
                 KvShapeStyle("0x72ED72", KvShapePen("0x000000", 0.2)))
            .text(id(7), "Band seams across letters", { 75.3, 30.6 + dy }, 9.5, -1, "0x000000")
            .text(id(8), "VDDA_SENSE", { 12.7, 55.2 + dy }, 7, -1, "0x000000", KvShapeText::CENTER,
                  KvShapeText::BOTTOM_UP)
            .text(id(9), "zedo[0].shield", { 128.2, 62.9 + dy }, 8.3, -1, "0x202020", KvShapeText::LEFT,
                  KvShapeText::TOP_DOWN)
            .text(id(10), "two\nlines", { 60.6, 80.1 + dy }, 11, -1, "0x808080");
    };
    const QString bound = QString::fromLatin1(KvSchematicRenderer::maxPixelsSetting);
    orvia::config_toolkit::openSettingsStore()->setValue(bound, 25000000);
    for (const double shift : { 0.0, 0.37 }) {
        PictureBuilder picture;
        for (int copy = 0; copy < 4; ++copy)
            block(picture, copy, copy * 160 + shift);
        const KvSchematicData &data = picture.build();
        for (const double scale : { 0.5, 1.0, 1.37, 2.0, 3.01, 5.0 }) {
            KvSchematicRenderer renderer(data);
            renderer.setScale(scale);
            SCOPED_TRACE("shifted by " + std::to_string(shift) + " at " + std::to_string(scale));
            orvia::test::expectBandsPaintAsOne(renderer, { 7, 100 });
        }
    }
    orvia::config_toolkit::openSettingsStore()->remove(bound);
}

// Lines a pixel wide or less that cross the whole picture at many angles, a zigzag down it, a tall ellipse and arc
// and a polygon with long slanted edges outlined a hair wide, thick lines and fills, and texts over them: the PNG
// file made band by band holds exactly the pixels of the picture painted whole, in bands whose seams cut every long
// line many times.
TEST(KvSchematicRenderer, BandsHoldTheLongLinesOfOnePaint)
{
    PictureBuilder picture;
    int next = 0;
    const auto id = [&next] { return std::to_string(next++); };
    const double widths[] = { 0, 0.3, 0.8, 1, 1.6, 2.7 };
    for (int i = 0; i < 24; ++i) {
        // From near the top left corner to points along the bottom and up the right side.
        const KvPoint end = i < 12 ? KvPoint { 17.3 + i * 49.7, 1199.1 } : KvPoint { 611.9, 85.2 + (i - 12) * 93.9 };
        picture.line(id(), { { 3.7 + i * 0.93, 5.3 + i * 0.41 }, end }, widths[i % 6]);
    }
    std::vector<KvPoint> zigzag;
    for (int i = 0; i <= 12; ++i)
        zigzag.push_back({ i % 2 ? 590.6 : 21.2, 11.1 + i * 98.7 });
    picture.line(id(), zigzag, 0)
        .add(std::make_unique<KvShapeEllipse>(id(), "", 0, "", KvPoint { 40.3, 30.6 }, 510.2, 1160.7),
             KvShapeStyle("0xFFA500", KvShapePen("0x0000FF", 0.4)))
        .add(std::make_unique<KvShapeArc>(id(), "", 0, "", 90.1, 60.2, 430.5, 1100.3, 15, 290),
             KvShapeStyle("", KvShapePen("0xFF0000", 0)))
        .add(std::make_unique<KvShapePolygon>(
                 id(), "", 0, "", std::vector<KvPoint> { { 300.1, 20.2 }, { 580.4, 1180.8 }, { 120.6, 750.1 } }),
             KvShapeStyle("0x72ED72", KvShapePen("0x000000", 0.3)))
        .add(std::make_unique<KvShapeArc>(id(), "", 0, "", 150.1, 200.2, 300.5, 850.3, 100, 200),
             KvShapeStyle("", KvShapePen("0x202020", 3.1)));
    // Letters of every size, some far taller than the rows painted around a band.
    const int orientations[] = { KvShapeText::LEFT_RIGHT, KvShapeText::BOTTOM_UP, KvShapeText::TOP_DOWN };
    for (int i = 0; i < 12; ++i)
        picture.text(id(), "Long lines under letters", { 300.3, 50.7 + i * 98.3 }, 9.5 + i * i * 0.6, -1, "0x000000",
                     KvShapeText::CENTER, orientations[i % 3]);
    const KvSchematicData &data = picture.build();
    for (const double scale : { 0.5, 1.0, 1.37, 2.0 }) {
        KvSchematicRenderer renderer(data);
        renderer.setScale(scale);
        SCOPED_TRACE("at " + std::to_string(scale));
        orvia::test::expectBandsPaintAsOne(renderer, { 0, 97, 500 });
    }
}
