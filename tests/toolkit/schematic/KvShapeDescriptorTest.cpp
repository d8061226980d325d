/*
 * Follows a KvShapeDescriptor from raw text properties and points to finished shapes and styles.
 * Each test fills a descriptor through addPoint, setColor or its property map, then calls a build
 * method or styleSet and inspects the result. The free functions that parse fonts and alignments
 * and compute arc boxes are checked directly with tables of cases. Building also updates the
 * descriptor's minX and minY for some shapes, so the order of build calls matters where those are
 * checked.
 */
#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvia::config_toolkit::schematic;

namespace {

// The id, owner and order given here come back as id "7", tooltip "owner" and zOrder 3 in the
// built shape.
KvShapeDescriptor descriptor(const char *kind)
{
    return KvShapeDescriptor(QStringLiteral("7"), QStringLiteral("owner"), QString::fromUtf8(kind), 3,
                             QString());
}

} // namespace

TEST(KvShapeDescriptor, ColoursGoToTheFlaggedTarget)
{
    // Three decimal parts become hex, with spaces ignored: 51, 153, 255 gives 0x3399ff. Two parts
    // are too few and store nothing, as does a colour with neither flag set. In "x,,2,3" the empty
    // part is skipped and x reads as 0, leaving 0, 2, 3; with both flags set, the fill takes the
    // colour.
    const struct { const char *color; bool fill, outline; const char *fillColor, *outlineColor; } cases[] = {
        { "255,0,0", true, false, "0xff0000", "" },
        { "51, 153 ,255", false, true, "", "0x3399ff" },
        { "1,2", true, false, "", "" },
        { "1,2,3", false, false, "", "" },
        { "x,,2,3", true, true, "0x000203", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.color);
        KvShapeDescriptor d = descriptor("Rectangle");
        d.hasFill = c.fill;
        d.hasOutline = c.outline;
        d.setColor(QString::fromUtf8(c.color));
        EXPECT_EQ(d.property(QStringLiteral("fillcolor")).toStdString(), c.fillColor);
        EXPECT_EQ(d.property(QStringLiteral("outlinecolor")).toStdString(), c.outlineColor);
        // The flags last for one colour only: setColor clears them even when it stores nothing, so
        // the next colour needs its flag set again.
        EXPECT_FALSE(d.hasFill);
        EXPECT_FALSE(d.hasOutline);
    }
}

TEST(KvShapeDescriptor, StyleFromColoursAndWeight)
{
    // A fill without an outline colour ignores the weight and gets no pen. An outline without a
    // weight draws nothing, so the whole style is empty.
    const struct { const char *fill, *outline, *weight; KvShapeStyle style; } cases[] = {
        { "0x010203", "0x040506", "2", KvShapeStyle("0x010203", KvShapePen("0x040506", 2)) },
        { "0x010203", "", "2", KvShapeStyle("0x010203", penNone()) },
        { "", "0x040506", "1.5", KvShapeStyle("", KvShapePen("0x040506", 1.5)) },
        { "", "0x040506", "", emptyStyle() },
        { "", "", "", emptyStyle() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fill + std::string("/") + c.outline + "/" + c.weight);
        KvShapeDescriptor d = descriptor("Rectangle");
        for (const auto &[key, value] : { std::pair { "fillcolor", c.fill }, std::pair { "outlinecolor", c.outline },
                                          std::pair { "weight", c.weight } }) {
            // An empty string in the table stands for a property that is not set at all, rather
            // than one set to an empty value.
            if (*value)
                d.properties[QString::fromUtf8(key)] = QString::fromUtf8(value);
        }
        EXPECT_EQ(d.styleSet(), KvShapeStyleSet::uniform(c.style));
    }
}

TEST(KvShapeDescriptor, RectangleEllipseAndLine)
{
    KvShapeDescriptor d = descriptor("Rectangle");
    // Only the first point places the rectangle. The second, flagged true, adds a solder dot and
    // must not affect the rectangle's corners or its minX.
    d.addPoint({ 10, 20 }, false);
    d.addPoint({ -5, 1 }, true);
    d.properties[QStringLiteral("width")] = QStringLiteral("30");
    d.properties[QStringLiteral("height")] = QStringLiteral("40");
    const auto rect = d.buildRectangle();
    const auto &points = dynamic_cast<const KvShapePolygon &>(*rect).points;
    ASSERT_EQ(points.size(), 4u);
    // The corners start at the first point and go round by width, then height: 10 + 30 = 40 and 20
    // + 40 = 60.
    const double expected[4][2] = { { 10, 20 }, { 40, 20 }, { 40, 60 }, { 10, 60 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].x, expected[i][0]);
        EXPECT_EQ(points[i].y, expected[i][1]);
    }
    EXPECT_EQ(rect->id, "7");
    EXPECT_EQ(rect->tooltip, "owner");
    EXPECT_EQ(rect->zOrder, 3);
    EXPECT_EQ(d.minX, 10);
    EXPECT_EQ(d.solderDots.size(), 1u);

    const auto line = d.buildLine();
    EXPECT_EQ(line->type(), SHAPE_POLYLINE);
    // Unlike the rectangle, a line takes all points into account, so the second point now lowers
    // minX from 10 to -5.
    EXPECT_EQ(d.minX, -5);
    EXPECT_EQ(d.minY, 1);

    const auto ellipse = d.buildEllipse();
    const auto &e = dynamic_cast<const KvShapeEllipse &>(*ellipse);
    EXPECT_EQ(e.x, 10);
    EXPECT_EQ(e.width, 30);
    EXPECT_EQ(e.height, 40);
}

TEST(KvShapeDescriptor, ShapesThatNeedAPointThrowWithoutOne)
{
    // Text and Font are set so that buildText gets as far as needing a point; without a font it
    // returns null instead of throwing.
    KvShapeDescriptor d = descriptor("Annotation");
    d.properties[QStringLiteral("Text")] = QStringLiteral("t");
    d.properties[QStringLiteral("Font")] = QStringLiteral("Arial");
    // One loop can hold all four builders because their member function pointers have the same
    // type.
    for (auto build : { &KvShapeDescriptor::buildRectangle, &KvShapeDescriptor::buildEllipse,
                        &KvShapeDescriptor::buildArc, &KvShapeDescriptor::buildText }) {
        try {
            (d.*build)();
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range &error) {
            EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
        }
    }
    // A line accepts an empty point list, and minX then keeps its starting value, the largest
    // double.
    EXPECT_EQ(d.buildLine()->type(), SHAPE_POLYLINE);
    EXPECT_EQ(d.minX, std::numeric_limits<double>::max());
}

TEST(KvShapeDescriptor, FontSizesAndAlignments)
{
    // The size comes from the first part ending in pt, so "8pt,12pt" gives 8. With no such part
    // the default is 10, but a part like "bold12pt", whose number cannot be read, gives 0.
    const struct { const char *font; double size; } fonts[] = {
        { "Arial, 12pt", 12 }, { "Arial", 10 }, { "", 10 }, { "Arial,bold12pt", 0 }, { "8pt,12pt", 8 }, { "x, 9.5pt", 9.5 },
    };
    for (const auto &c : fonts) {
        SCOPED_TRACE(c.font);
        EXPECT_EQ(parseFontSize(QString::fromUtf8(c.font)), c.size);
    }
    // Values run 0 for left or top, 1 for centre and 2 for right or bottom. Case is ignored, and a
    // direction the text does not mention falls back to 1.
    const struct { const char *text; int horizontal, vertical; } alignments[] = {
        { "Left", 0, 1 }, { "bottom right", 2, 2 }, { "", 1, 1 }, { "TopCenter", 1, 0 },
    };
    for (const auto &c : alignments) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseHorizontalAlignment(QString::fromUtf8(c.text)), c.horizontal);
        EXPECT_EQ(parseVerticalAlignment(QString::fromUtf8(c.text)), c.vertical);
    }
}

TEST(KvShapeDescriptor, TextAnchoredInItsBox)
{
    // Bottom centre of a 100 by 20 box at the origin is (50, 20), with 100 units along the text.
    // Vertical text reads upward from the point: its anchor is at x 100, halfway up the height at
    // -10, and the length along the text is the height, 20.
    const struct { const char *vertical; double x, y, box; int orientation; } cases[] = {
        { "false", 50, 20, 100, KvShapeText::LEFT_RIGHT },
        { "True", 100, -10, 20, KvShapeText::BOTTOM_UP },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vertical);
        KvShapeDescriptor d = descriptor("Annotation");
        d.addPoint({ 0, 0 }, false);
        d.properties[QStringLiteral("Text")] = QStringLiteral("label");
        d.properties[QStringLiteral("Font")] = QStringLiteral("Arial, 12pt");
        d.properties[QStringLiteral("TextAlignment")] = QStringLiteral("BottomCenter");
        d.properties[QStringLiteral("Vertical")] = QString::fromUtf8(c.vertical);
        d.properties[QStringLiteral("width")] = QStringLiteral("100");
        d.properties[QStringLiteral("height")] = QStringLiteral("20");
        const auto shape = d.buildText();
        const auto &text = dynamic_cast<const KvShapeText &>(*shape);
        EXPECT_EQ(text.x, c.x);
        EXPECT_EQ(text.y, c.y);
        EXPECT_EQ(text.boxLength, c.box);
        EXPECT_EQ(text.orientation, c.orientation);
        EXPECT_EQ(text.fontSize, 12);
        EXPECT_EQ(text.horizontalAlignment, 1);
        EXPECT_EQ(text.verticalAlignment, 2);
    }
    // This descriptor has no point either, so the null result also shows that the font is checked
    // before the point is used.
    KvShapeDescriptor noFont = descriptor("Annotation");
    noFont.properties[QStringLiteral("Text")] = QStringLiteral("label");
    EXPECT_EQ(noFont.buildText(), nullptr);
}

TEST(KvShapeDescriptor, ArcLiesOnItsEllipse)
{
    // The input box encloses only the drawn arc, and the result encloses its whole ellipse. From 0
    // to 90 degrees the arc spans one radius each way, so a 50 by 50 box means radii of 50 and a
    // centre at (10, 60), giving { -40, 10, 100, 100 }. A sweep of -90 from 90 covers the same
    // quarter and must agree.
    const struct { double x, y, w, h, start, sweep; KvRect ellipse; } cases[] = {
        { 10, 10, 50, 50, 0, 90, { -40, 10, 100, 100 } },
        { 0, 0, 100, 50, 0, 180, { 0, 0, 100, 100 } },
        { 10, 10, 50, 50, 90, -90, { -40, 10, 100, 100 } },
        // A collapsed range has no finite ellipse: the arc keeps its drawn box.
        { 1, 2, 3, 4, 30, 0, { 1, 2, 3, 4 } },
        { 1, 2, 3, 4, 0, 360, { 1, 2, 3, 4 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sweep);
        const KvRect r = arcBoundingRect(c.x, c.y, c.w, c.h, c.start, c.sweep);
        // The box comes from floating-point arithmetic on angles, so it is compared with a small
        // tolerance.
        EXPECT_NEAR(r.x, c.ellipse.x, 1e-9);
        EXPECT_NEAR(r.y, c.ellipse.y, 1e-9);
        EXPECT_NEAR(r.width, c.ellipse.width, 1e-9);
        EXPECT_NEAR(r.height, c.ellipse.height, 1e-9);
    }
    KvShapeDescriptor d = descriptor("Arc");
    d.addPoint({ 10, 10 }, false);
    for (const char *key : { "width", "height" })
        d.properties[QString::fromUtf8(key)] = QStringLiteral("50");
    // No start angle is set and the arc behaves as if it were 0, which makes this the first case
    // of the table: x is -40.
    d.properties[QStringLiteral("sweep")] = QStringLiteral("90");
    const auto arc = d.buildArc();
    EXPECT_NEAR(dynamic_cast<const KvShapeArc &>(*arc).x, -40, 1e-9);
    EXPECT_EQ(dynamic_cast<const KvShapeArc &>(*arc).spanAngle, 90);
    // Building an arc leaves minX untouched, unlike a rectangle or a line with points.
    EXPECT_EQ(d.minX, std::numeric_limits<double>::max());
}
