/*
 * Pins down the exact text of the JSON written for a drawing and for its style sets. Most tests
 * build shapes in memory, wrap them with the helpers and compare the whole output string, so key
 * order, number form and null handling are all part of the contract. Tooltips are checked through
 * a helper that cuts one value out of the text. The last test takes Qt's own JSON writer as the
 * reference and requires the same bytes from both.
 */
#include "toolkit/schematic/KvSchematicJson.h"
#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace orvia::config_toolkit::schematic;

namespace {

// Takes the shapes by value because they are held by unique_ptr: callers must move their list in,
// and the drawing owns the shapes afterwards. The style sets stay at their default.
KvSchematicData dataOf(std::vector<std::unique_ptr<KvShape>> shapes, std::vector<KvSchematicComponent> components = {},
                       std::vector<KvSchematicWire> wires = {})
{
    KvSchematicData data;
    data.drawing = KvSchematicDrawing(std::move(components), std::move(wires), std::move(shapes));
    return data;
}

std::unique_ptr<KvShape> textShape(const std::string &id, const std::string &tooltip)
{
    return std::make_unique<KvShapeText>(id, tooltip, 0, "", KvPoint { 0, 0 }, "t", 0, 0, 0, 10, -1);
}

// Puts one text shape per tooltip into a single component, in order, and returns the component's
// joined tooltip as it stands in the JSON. The value is read up to the next quote, so the inputs
// must not contain quotes.
std::string tooltipOf(const std::vector<const char *> &tooltips)
{
    std::vector<std::unique_ptr<KvShape>> shapes;
    KvSchematicComponent component;
    component.id = "c";
    for (size_t i = 0; i < tooltips.size(); ++i) {
        shapes.push_back(textShape(std::to_string(i), tooltips[i]));
        component.shapeIds.push_back(std::to_string(i));
    }
    const std::string json = schematicToJson(dataOf(std::move(shapes), { component }));
    // The key with its colon and opening quote is 11 characters long, so start lands on the first
    // character of the value. "components" is sorted before "shapes", so the first match is the
    // component's own tooltip.
    const auto start = json.find("\"tooltip\":\"") + 11;
    return json.substr(start, json.find('"', start) - start);
}

} // namespace

TEST(KvSchematicJson, EllipseFromCentreIsWrittenWithSortedKeys)
{
    std::vector<std::unique_ptr<KvShape>> shapes;
    // The shape is given by centre and radius but written as a bounding box: x is 10 - 15 = -5, y
    // is 20 - 15 = 5, and both sides are 2 * 15 = 30.
    shapes.push_back(std::make_unique<KvShapeEllipse>("0", "", 0, "", KvPoint { 10, 20 }, 15));
    EXPECT_EQ(schematicToJson(dataOf(std::move(shapes))),
              R"({"components":[],"shapes":[{"height":30,"id":"0","shapeType":"ellipse","width":30,"x":-5,"y":5}],"wires":[]})");
}

TEST(KvSchematicJson, EmptyDrawingAndNoStyleSets)
{
    const KvSchematicData empty;
    EXPECT_EQ(schematicToJson(empty), R"({"components":[],"shapes":[],"wires":[]})");
    EXPECT_EQ(schematicStylesToJson(empty), "[]");
}

// Shapes keep the order they were added in, whatever their ids, while the keys inside each are
// sorted. Whole numbers lose their decimal point (120.0 becomes 120), and an infinite width
// becomes null because JSON has no form for it. Empty tooltips are left out.
TEST(KvSchematicJson, EveryShapeKindAndNumberForm)
{
    std::vector<std::unique_ptr<KvShape>> shapes;
    shapes.push_back(std::make_unique<KvShapeArc>("a", "", 0, "", 120.0, 12.5, 1, 2, 90, -45));
    shapes.push_back(std::make_unique<KvShapePolygon>("p", "", 0, "", std::vector<KvPoint> { { 1, 2 }, { 3, 4.25 } }));
    shapes.push_back(std::make_unique<KvShapePolyline>("l", "", 0, "", std::vector<KvPoint> { { -35, 0 } }));
    shapes.push_back(std::make_unique<KvShapeText>("t", "", 0, "", KvPoint { 1, 2 }, "a\"b", 1, 2, 5, 12, -1));
    shapes.push_back(std::make_unique<KvShapeImage>("i", "", 0, "", "x.png", 0, 0, std::numeric_limits<double>::infinity(), 4));
    EXPECT_EQ(schematicToJson(dataOf(std::move(shapes))),
              R"({"components":[],"shapes":[)"
              R"({"height":2,"id":"a","shapeType":"arc","spanAngle":-45,"startAngle":90,"width":1,"x":120,"y":12.5},)"
              R"({"id":"p","points":[{"x":1,"y":2},{"x":3,"y":4.25}],"shapeType":"polygon"},)"
              R"({"id":"l","points":[{"x":-35,"y":0}],"shapeType":"polyline"},)"
              R"({"fontSize":12,"horizontalAlignment":"CENTER","id":"t","orientation":"","shapeType":"text","text":"a\"b","verticalAlignment":"BOTTOM","x":1,"y":2},)"
              R"({"height":4,"id":"i","path":"x.png","shapeType":"image","width":null,"x":0,"y":0}],"wires":[]})");
}

TEST(KvSchematicJson, ComponentTooltipJoinsDistinctLines)
{
    // A repeated tooltip is dropped only while it equals all the text joined so far. In the first
    // case the text is "first" when the second "first" arrives, so it is skipped. In the next two
    // the text is already "first<br>second", which equals neither "second" nor "first", so the
    // repeat is added. Blank tooltips are skipped without leaving a separator, and a line break
    // inside a tooltip also turns into <br>.
    const struct { std::vector<const char *> tooltips; const char *expected; } cases[] = {
        { { "first", "first", "second" }, "first<br>second" },
        { { "first", "second", "second" }, "first<br>second<br>second" },
        { { "first", "second", "first" }, "first<br>second<br>first" },
        { { "  ", "first" }, "first" },
        { { "two\nlines", "x" }, "two<br>lines<br>x" },
        { {}, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(tooltipOf(c.tooltips), c.expected);
    }
}

TEST(KvSchematicJson, ComponentsAndWires)
{
    // A shape id without a shape is still written in shapeID, and it adds nothing to the tooltip.
    // The component's "tags" value does not appear in the output, and its true flag shows up as
    // the type "switch".
    KvSchematicComponent component { "5", { "missing" }, { "ioss[0].port[3].pin[2]" }, "tags", true };
    KvSchematicWire wire { "9", "d[7:0]", true, "7", {} };
    EXPECT_EQ(schematicToJson(dataOf({}, { component }, { wire })),
              R"({"components":[{"componentType":"switch","id":"5","resource":["ioss[0].port[3].pin[2]"],"shapeID":["missing"],"tooltip":""}],)"
              R"("shapes":[],"wires":[{"effectiveName":"d[7:0]","id":"9","shapeID":["7"]}]})");
}

TEST(KvSchematicJson, StylesAsObjectsOrNull)
{
    KvSchematicData data;
    // The styles are passed in the order normal, selected, error, selectable, but written in key
    // order. emptyStyle() becomes an empty object, whereas a style whose colours are empty keeps
    // its keys with null values. A pen without a colour is null even when it has a width, here 2.
    data.styleSets.emplace_back("0", emptyStyle(), KvShapeStyle("", penBlack()), KvShapeStyle("", KvShapePen("", 2)),
                                KvShapeStyle("0x72ED72", KvShapePen("0x808080", 1.5)));
    EXPECT_EQ(schematicStylesToJson(data),
              R"([{"id":"0","styleError":{"brush":null,"pen":null},"styleNormal":{},)"
              R"("styleSelectable":{"brush":{"color":"0x72ED72"},"pen":{"color":"0x808080","width":1.5}},)"
              R"("styleSelected":{"brush":null,"pen":{"color":"0x000000","width":1}}}])");
}

TEST(KvSchematicJson, NonAsciiTextIsUtf8Once)
{
    std::vector<std::unique_ptr<KvShape>> shapes;
    shapes.push_back(std::make_unique<KvShapeText>("0", "", 0, "", KvPoint {}, "µA – ü", 0, 0, 0, 10, -1));
    const std::string json = schematicToJson(dataOf(std::move(shapes)));
    EXPECT_NE(json.find("\"text\":\"µA – ü\""), std::string::npos) << json;
}

// Builds the same drawing twice, as shapes and as Qt JSON objects, and compares the two texts byte
// for byte. Each number travels as the x of a one-point polyline and each text as the path of an
// image.
TEST(KvSchematicJson, NumbersAndTextsAsQtWritesThem)
{
    // Whole numbers from 2^53 up to 2^64 and past it take the forms Qt chooses for them: digits padded with zeros
    // below 2^64, the shorter form above.
    const double numbers[] = { 0, -0.0, 120, -35, 12.5, 0.1, 1.0 / 3, 1e20, -1e300, 4.9e-324, 9007199254740993.0,
                               std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                               9007199254740991.0, 9007199254740994.0, 123456789012345678.0, 4611686018427387904.0,
                               -4611686018427387904.0, 9223372036854775808.0, -9223372036854775808.0, 1e19, -1e19,
                               18446744073709549568.0, 18446744073709551616.0, 2e19, 36893488147419103232.0, 9.9e19,
                               99999999999999983616.0, 1e21, 1.7976931348623157e308 };
    // Covers the characters JSON must escape (quote, backslash, control characters) and some it
    // may leave alone, such as the non-ASCII letters and the markup signs.
    const std::string texts[] = { "plain", "q\"uote", "back\\slash", "tab\tnew\nline\r", std::string("\x01\x1f", 2),
                                  "µA – ü", "<br>&" };
    QJsonArray expected;
    std::vector<std::unique_ptr<KvShape>> shapes;
    // Runs on through both loops, so the 30 numbers get ids 0 to 29 and the texts start at 30. The
    // shape takes id++ first, which is why the expected object uses id - 1; swapping the two
    // statements would shift the ids.
    int id = 0;
    for (double n : numbers) {
        shapes.push_back(std::make_unique<KvShapePolyline>(std::to_string(id++), "", 0, "", std::vector<KvPoint> { { n, 0 } }));
        expected.append(QJsonObject { { QStringLiteral("id"), QString::number(id - 1) },
                                      { QStringLiteral("points"), QJsonArray { QJsonObject { { QStringLiteral("x"), n }, { QStringLiteral("y"), 0 } } } },
                                      { QStringLiteral("shapeType"), QStringLiteral("polyline") } });
    }
    for (const std::string &t : texts) {
        shapes.push_back(std::make_unique<KvShapeImage>(std::to_string(id++), "", 0, "", t, 0, 0, 0, 0));
        expected.append(QJsonObject { { QStringLiteral("height"), 0 }, { QStringLiteral("id"), QString::number(id - 1) },
                                      { QStringLiteral("path"), QString::fromStdString(t) },
                                      { QStringLiteral("shapeType"), QStringLiteral("image") }, { QStringLiteral("width"), 0 },
                                      { QStringLiteral("x"), 0 }, { QStringLiteral("y"), 0 } });
    }
    // QJsonObject sorts its keys itself, so the order in which they are listed here and above has
    // no effect on the expected text.
    const QJsonObject root { { QStringLiteral("components"), QJsonArray() }, { QStringLiteral("shapes"), expected },
                             { QStringLiteral("wires"), QJsonArray() } };
    EXPECT_EQ(schematicToJson(dataOf(std::move(shapes))), QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString());
}
