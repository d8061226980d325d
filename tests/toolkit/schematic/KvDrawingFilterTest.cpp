/*
 * Checks how a drawing loses the parts whose resources a predicate filters out, and the two pieces
 * this builds on: turning a shape's tags into resource names and comparing points with a
 * tolerance. The predicate answers true for a resource to be filtered. The main test builds a
 * drawing by hand, filters it in place and looks at the components, wires and shapes left.
 */
#include "toolkit/schematic/KvDrawingFilter.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvia::config_toolkit::schematic;

namespace {

std::unique_ptr<KvShape> dot(const std::string &id, double x, double y)
{
    return std::make_unique<KvShapeEllipse>(id, "", 0, "", KvPoint { x, y }, 1.5);
}

// The single point is enough, as these tests look only at the id and the tags.
std::unique_ptr<KvShape> line(const std::string &id, const std::string &tags = "")
{
    return std::make_unique<KvShapePolyline>(id, "", 0, tags, std::vector<KvPoint> { { 0, 0 } });
}

} // namespace

TEST(KvDrawingFilter, TagResources)
{
    const KvDrawingFilter filter([](std::string) { return true; }, { { "adc_0", "zedo[0]" } });
    // A w: name is looked up in the map and a wl: name is taken directly, both in lower case. One
    // part that cannot be resolved empties the whole result, even after a good one, while a blank
    // part between commas is skipped.
    const struct { const char *tags; std::vector<std::string> names; } cases[] = {
        { "W:ADC_0, wl:Blk[0].ch[1]", { "zedo[0]", "blk[0].ch[1]" } },
        { "w:adc_0,w:adc_1", {} },
        { "w:adc_0, label", {} },
        { "w:unknown", {} },
        { "", {} },
        { "w:adc_0, , wl:x", { "zedo[0]", "x" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tags);
        EXPECT_EQ(filter.tagResources(c.tags), c.names);
    }
}

TEST(KvDrawingFilter, RemovesFilteredComponentsTaggedShapesAndLonelyDots)
{
    std::vector<std::unique_ptr<KvShape>> shapes;
    for (const char *id : { "a", "b", "c", "d", "keep" })
        shapes.push_back(line(id));
    shapes.push_back(line("tagged", "wl:gone"));
    shapes.push_back(line("wire1", "wl:gone"));
    shapes.push_back(dot("w1dot", 50, 50));
    for (const char *id : { "wire2", "wire3", "wire4" })
        shapes.push_back(line(id));
    // Three dots within 0.1 stay; the two elsewhere go.
    shapes.push_back(dot("j1", 10, 20));
    shapes.push_back(dot("j2", 10.05, 20.05));
    shapes.push_back(dot("j3", 9.95, 20));
    shapes.push_back(dot("p1", 30, 30));
    shapes.push_back(dot("p2", 30, 30));

    // A component goes only if all its resources are filtered: "half" stays because of "here", and
    // "none" has nothing to filter. "tags" has no resources of its own but goes through its tag,
    // which maps to zedo[0].
    std::vector<KvSchematicComponent> components {
        { "both", { "a" }, { "gone", "gone2" }, "", false },
        { "half", { "b" }, { "gone", "here" }, "", false },
        { "none", { "c" }, {}, "", false },
        { "tags", { "d" }, {}, "w:adc_0", false },
    };
    // Filtering the line of w1 takes the wire and its dot along. The others stay, but p1 and p2
    // are only two dots at one point, too few to keep.
    std::vector<KvSchematicWire> wires {
        { "w1", "", false, "wire1", { "w1dot" } },
        { "w2", "", false, "wire2", { "j1", "p1" } },
        { "w3", "", false, "wire3", { "j2", "p2" } },
        { "w4", "", false, "wire4", { "j3" } },
    };
    KvSchematicDrawing drawing(std::move(components), std::move(wires), std::move(shapes));
    std::vector<std::string> asked;
    filterDrawing(
        drawing,
        [&](std::string name) {
            asked.push_back(name);
            return name != "here";
        },
        { { "adc_0", "zedo[0]" } });

    std::vector<std::string> left;
    for (const auto &c : drawing.components)
        left.push_back(c.id);
    EXPECT_EQ(left, (std::vector<std::string> { "half", "none" }));
    EXPECT_EQ(drawing.wires.size(), 3u);
    const std::set<std::string> order(drawing.shapeOrder.begin(), drawing.shapeOrder.end());
    EXPECT_EQ(order, (std::set<std::string> { "b", "c", "keep", "wire2", "wire3", "wire4", "j1", "j2", "j3" }));
    // The set comparison ignores order and would miss a shape that is still stored but no longer
    // listed; the equal sizes rule that out.
    EXPECT_EQ(drawing.shapes.size(), order.size());
    // Both resources of "half" were asked although the first answer was already false.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "here"), 1);
}

TEST(KvDrawingFilter, EmptyDrawingPassesThrough)
{
    KvSchematicDrawing drawing;
    filterDrawing(drawing, [](std::string) { return true; }, {});
    EXPECT_TRUE(drawing.shapeOrder.empty());
    EXPECT_TRUE(drawing.components.empty());
}

TEST(KvDrawingFilter, PointsGroupWithinTolerance)
{
    // Neither point is less than the other, so they count as the same place.
    EXPECT_FALSE(pointLessWithTolerance({ 10, 20 }, { 10.05, 20.05 }));
    EXPECT_FALSE(pointLessWithTolerance({ 10.05, 20.05 }, { 10, 20 }));
    // With x equal within the tolerance, y decides; in the next check x differs by 0.2 and decides
    // alone, although y is larger.
    EXPECT_TRUE(pointLessWithTolerance({ 10, 20 }, { 10.05, 20.2 }));
    EXPECT_TRUE(pointLessWithTolerance({ 10, 30 }, { 10.2, 20 }));
}
