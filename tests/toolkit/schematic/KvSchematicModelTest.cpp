/*
 * Exercises the value types behind a schematic drawing: how styles compare and sort, how shapes
 * work out and move their geometry, and how a drawing stores its shapes. Shapes are built by hand
 * and moved into a KvSchematicDrawing, which is then queried by id or passed to nameStyleSets for
 * a sorted table of numbered styles. The tests share no state, so their order does not matter.
 */
#include "toolkit/schematic/KvSchematicDrawing.h"
#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit::schematic;

namespace {

KvShapeStyleSet uniformSet(const std::string &brush, const std::string &pen, double width)
{
    return KvShapeStyleSet::uniform(KvShapeStyle(brush, KvShapePen(pen, width)));
}

std::unique_ptr<KvShape> ellipse(const std::string &id, const KvShapeStyleSet &set)
{
    // The state name plays no part in the sorting tests: nameStyleSets must pick up the set
    // whatever state it is stored under.
    auto shape = std::make_unique<KvShapeEllipse>(id, "", 0, "", KvPoint { 0, 0 }, 1);
    shape->setStyleSet("unused", set);
    return shape;
}

} // namespace

TEST(KvSchematicModel, ThreeStyleSetCopiesNormalAsSelectable)
{
    const KvShapeStyle normal("0x000000", penGrey());
    const KvShapeStyleSet set(normal, blackFillStyle(), errorStyle());
    EXPECT_EQ(set.styleSelectable, normal);
    EXPECT_EQ(set.styleError, errorStyle());
}

TEST(KvSchematicModel, MissingStateGivesEmptySet)
{
    KvShapeEllipse shape("0", "", 0, "", KvPoint { 10, 20 }, 15);
    const KvShapeStyleSet &set = shape.styleSet("used");
    EXPECT_EQ(set.styleNormal.brushColor, "");
    EXPECT_EQ(set.styleNormal.pen.color, "");
    EXPECT_EQ(set.styleNormal.pen.width, 0);
    EXPECT_EQ(set, emptyStyleSet());
    // The constructor takes a centre and a radius but the shape stores its bounding box: 10 - 15 =
    // -5, 20 - 15 = 5, and each side is 2 * 15 = 30.
    EXPECT_EQ(shape.x, -5);
    EXPECT_EQ(shape.y, 5);
    EXPECT_EQ(shape.width, 30);
    EXPECT_EQ(shape.height, 30);
}

TEST(KvSchematicModel, PenWidthsEqualWithinRelativeTolerance)
{
    // The cut-off lies between a relative difference of 1e-13 and one of 1e-11. There is no
    // absolute slack, so even 1e-300 differs from 0.
    const struct { double a, b; bool equal; } cases[] = {
        { 1, 1 + 1e-13, true }, { 1, 1 + 1e-11, false }, { 0, 0, true }, { 0, 1e-300, false }, { 2, 2, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(KvShapePen("0x000000", c.a) == KvShapePen("0x000000", c.b), c.equal);
    }
}

TEST(KvSchematicModel, StyleSetsSortErrorFirstThenByPenThenBrushBytes)
{
    // The error style decides before the normal one.
    const KvShapeStyleSet errorFirst(KvShapeStyle("0xFFFFFF", penGrey()), emptyStyle(), KvShapeStyle("0x000000", penGrey()));
    // The normal colours run against the error colours here, so a comparison that began with the
    // normal style would give the opposite answer.
    const KvShapeStyleSet errorLater(KvShapeStyle("0x000000", penGrey()), emptyStyle(), KvShapeStyle("0x111111", penGrey()));
    EXPECT_TRUE(errorFirst < errorLater);
    // Pen width before brush colour.
    EXPECT_TRUE(uniformSet("0xFFFFFF", "0x000000", 1) < uniformSet("0x000000", "0x000000", 2));

    const char *ordered[] = { "0x000000", "0x72ED72", "0xD3D3D3", "0xFF3232", "0xFFA500", "0xFFFF00", "0xFFFFFF" };
    std::vector<std::unique_ptr<KvShape>> shapes;
    // Shapes go in from the highest colour to the lowest, so names that come out ascending prove
    // sorting rather than insertion order.
    for (int i = 6; i >= 0; --i)
        shapes.push_back(ellipse(std::to_string(i), uniformSet(ordered[i], "0x808080", 1)));
    shapes.push_back(ellipse("7", uniformSet("0xD3D3D3", "0x808080", 1)));
    const KvSchematicDrawing drawing({}, {}, std::move(shapes));
    const auto table = nameStyleSets(drawing);
    // Eight shapes give seven entries, because shape 7 repeats the set of shape 2.
    ASSERT_EQ(table.size(), 7u);
    int index = 0;
    for (const auto &entry : table) {
        EXPECT_EQ(entry.second.name, std::to_string(index));
        EXPECT_EQ(entry.first.styleNormal.brushColor, ordered[index]);
        ++index;
    }
}

TEST(KvSchematicModel, EmptyDrawingHasEmptyStyleTable)
{
    EXPECT_TRUE(nameStyleSets(KvSchematicDrawing()).empty());
}

TEST(KvSchematicModel, LaterShapeWithSameIdReplacesAndIsListedTwice)
{
    std::vector<std::unique_ptr<KvShape>> shapes;
    shapes.push_back(ellipse("a", emptyStyleSet()));
    shapes.push_back(std::make_unique<KvShapeText>("a", "", 0, "", KvPoint {}, "x", 0, 0, 0, 10, -1));
    const KvSchematicDrawing drawing({}, {}, std::move(shapes));
    EXPECT_EQ(drawing.shapeOrder, (std::vector<std::string> { "a", "a" }));
    ASSERT_NE(drawing.shape("a"), nullptr);
    EXPECT_EQ(drawing.shape("a")->type(), SHAPE_TEXT);
    EXPECT_EQ(drawing.shape("b"), nullptr);

    // Copying a drawing does not clone its shapes: both copies return the same pointer.
    const KvSchematicDrawing copy = drawing;
    EXPECT_EQ(copy.shape("a"), drawing.shape("a"));
}

TEST(KvSchematicModel, TranslateMovesPointsAndRectanglesNotAngles)
{
    // Both points move by (5, -5), so { 10, 20 } becomes { 15, 15 }.
    KvShapePolygon polygon("0", "", 0, "", { { 0, 0 }, { 10, 20 } });
    polygon.translate(5, -5);
    EXPECT_EQ(polygon.points[0].x, 5);
    EXPECT_EQ(polygon.points[0].y, -5);
    EXPECT_EQ(polygon.points[1].x, 15);
    EXPECT_EQ(polygon.points[1].y, 15);
    EXPECT_EQ(polygon.type(), SHAPE_POLYGON);

    KvShapeArc arc("1", "", 0, "", 1, 2, 3, 4, 30, 60);
    arc.translate(5, -5);
    EXPECT_EQ(arc.x, 6);
    EXPECT_EQ(arc.y, -3);
    EXPECT_EQ(arc.startAngle, 30);
    EXPECT_EQ(arc.spanAngle, 60);
}
