#include "toolkit/schematic/KvSchematicRenderer.h"

#include "shell/KvSettingsStore.h"
#include "toolkit/schematic/KvShapeKinds.h"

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
