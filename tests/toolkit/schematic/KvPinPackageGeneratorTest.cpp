/*
 * Checks the drawings of pin packages for coordinates, labels, colours, tooltips and refusals.
 * Most tests describe a few pins in a TestPackage, pass it through the factory and look shapes up
 * in the resulting drawing by their text or component. The helpers rest on the order of a
 * component's shapes, with the pad first and a label second. Expected numbers are in drawing
 * units, with y growing downwards.
 */
#include "toolkit/schematic/KvPinPackageGeneratorFactory.h"
#include "toolkit/schematic/KvPinPackageGeneratorGrid.h"
#include "toolkit/schematic/KvPinPackageGeneratorLBWA1UZ1GC.h"
#include "toolkit/schematic/KvPinPackageGeneratorPerimeter.h"

#include "KvSchematicTestSupport.h"
#include "tests/toolkit/devicedb/KvDeviceDbTestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace orvia::config_toolkit::schematic;
using orvia::test::portPinName;
using orvia::test::shapeAs;
using orvia::test::TestPackage;
using Layout = orvia::test::KvHwPinPackage::LayoutType;

namespace {

std::unique_ptr<KvPinPackageSchematicGenerator> generate(TestPackage &package, const char *device = "DEV")
{
    return makePinPackageGenerator(device, package.package(), portPinName, [](int) { return std::string(); });
}

// The text shapes of a drawing, by their text.
std::map<std::string, const KvShapeText *> textsOf(const KvSchematicDrawing &drawing)
{
    // emplace keeps the first shape when a text occurs twice, and at() on the result throws when a
    // text does not occur, which fails the test. The map points at the drawing's shapes and copies
    // none.
    std::map<std::string, const KvShapeText *> texts;
    for (const std::string &id : drawing.shapeOrder) {
        if (const auto *text = dynamic_cast<const KvShapeText *>(drawing.shape(id)))
            texts.emplace(text->text, text);
    }
    return texts;
}

struct Box
{
    double x, y, width, height;
};

// An ellipse carries its own box, and the other shapes passed here get the smallest box round
// their points. The cast to a reference throws std::bad_cast for a shape of another kind, such as
// a text.
Box boxOf(const KvShape &shape)
{
    if (const auto *e = dynamic_cast<const KvShapeEllipse *>(&shape))
        return { e->x, e->y, e->width, e->height };
    const auto &points = dynamic_cast<const KvShapePolyline &>(shape).points;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const KvPoint &p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

// The first shape of the component whose label (second shape) reads the text.
Box pinBox(const KvSchematicDrawing &drawing, const std::string &label)
{
    for (const KvSchematicComponent &component : drawing.components) {
        // What the second shape reads depends on the layout: the pin's name in a grid, such as
        // P0.1, and its number on a perimeter, such as 1. The first match wins, and each component
        // looked at must have two shapes at least.
        if (shapeAs<KvShapeText>(drawing, component.shapeIds[1]).text == label)
            return boxOf(*drawing.shape(component.shapeIds[0]));
    }
    throw std::runtime_error("no pin " + label);
}

void expectBox(const Box &box, double x, double y, double width, double height)
{
    EXPECT_DOUBLE_EQ(box.x, x);
    EXPECT_DOUBLE_EQ(box.y, y);
    EXPECT_DOUBLE_EQ(box.width, width);
    EXPECT_DOUBLE_EQ(box.height, height);
}

void expectAnchor(const KvShapeText *text, double x, double y)
{
    ASSERT_NE(text, nullptr);
    EXPECT_DOUBLE_EQ(text->x, x);
    EXPECT_DOUBLE_EQ(text->y, y);
}

// The normal brush colour a shape shows for the in-use set.
std::string normalBrush(const IKvSchematicGenerator &generator, const std::string &shapeId,
                        const std::unordered_set<std::string> &inUse)
{
    // A colour takes two steps: the states give the name of a style set for the shape, and that
    // name is looked up in the style sets. The two texts in angle brackets tell a shape without a
    // state from a name without a set.
    const auto states = generator.componentStates(inUse);
    const auto state = states.find(shapeId);
    if (state == states.end())
        return "<none>";
    for (const KvNamedStyleSet &set : generator.styleSets()) {
        if (set.name == state->second)
            return set.styleNormal.brushColor;
    }
    return "<unnamed>";
}

// The default counts are the ones the ring generator accepts, 58 + 38 + 16 + 12 + 12 = 136 pins; D
// holds the corner pins. Ports are filled eight pins at a time, so the 59th pin, B1, is counted as
// 58 and lands on port 7, pin 2.
TestPackage ringPackage(int a = 58, int b = 38, int c = 16, int e = 12, int d = 12)
{
    TestPackage package("LBWA1UZ1GC", Layout::SPECIAL_CASE, 0, 0);
    const std::pair<const char *, int> rings[] = { { "A", a }, { "B", b }, { "C", c }, { "E", e }, { "D", d } };
    int port = 0;
    for (const auto &ring : rings) {
        for (int i = 1; i <= ring.second; ++i) {
            const QString position = QString::fromUtf8(ring.first) + QString::number(i);
            package.pin(position, position, 5, port / 8, port % 8);
            ++port;
        }
    }
    return package;
}

} // namespace

TEST(KvPinPackageGenerator, SignalConnectionTextForms)
{
    const orvia::config_toolkit::korpa_arch::KvHwSignalConnection connection { "ioss", 0, "port", 3, -1 };
    EXPECT_EQ(connection.toString(), QStringLiteral("ioss[0].port[3]"));
    EXPECT_EQ(connection.toStringWithIndex(), QStringLiteral("ioss[0].port[3]"));
    auto indexed = connection;
    // The index was -1 until here, which means none, and both forms read the same; with 2,
    // toStringWithIndex() adds ":2".
    indexed.connectionIndex = 2;
    EXPECT_EQ(indexed.toStringWithIndex(), QStringLiteral("ioss[0].port[3]:2"));
}

TEST(KvPinPackageGenerator, GridGeometry)
{
    // Two columns and three rows. Of the four pins, the one at "A" has no column number and gets
    // no component, while AI1, whose row the grid does not have, is still drawn; hence the three
    // components below.
    TestPackage package("BGA6", Layout::GRID, 2, 3);
    package.pin("B2", "P0.1", 5, 0, 1).pin("C1", "VDDA_SENSE_X", 0).pin("A", "SKIPPED").pin("AI1", "ROWLESS");
    const auto generator = generate(package);
    ASSERT_TRUE(generator);
    const auto &made = *generator; // named: typeid(*generator) would be an evaluated call
    EXPECT_EQ(typeid(made), typeid(KvPinPackageGeneratorGrid));
    const KvSchematicDrawing &drawing = generator->schematic();
    EXPECT_EQ(drawing.shapeOrder.front(), "0");
    // The outline starts at y 60, below the column numbers, and measures 100 for each column or
    // row plus 20: 2 * 100 + 20 = 220 by 3 * 100 + 20 = 320.
    expectBox(boxOf(*drawing.shape("0")), 0, 60, 220, 320);
    const auto texts = textsOf(drawing);
    expectAnchor(texts.at("DEV (BGA6)"), 110, 400);
    expectAnchor(texts.at("A"), 240, 120);
    expectAnchor(texts.at("B"), 240, 220);
    expectAnchor(texts.at("C"), 240, 320);
    // Columns count from the right: column c of n is centred at 60 + 100 * (n - c), so column 1 of
    // 2 is at 160 and column 2 at 60.
    expectAnchor(texts.at("1"), 160, 40);
    expectAnchor(texts.at("2"), 60, 40);
    EXPECT_EQ(texts.count("D"), 0u);

    // Legend frame: 690 wide around x 110, from y 470.
    const KvSchematicComponent &first = drawing.components.front();
    // Ids are handed out in the order of making, and the legend's frame is the last shape made
    // before the first pin.
    const int frameId = std::stoi(first.shapeIds[0]) - 1;
    expectBox(boxOf(*drawing.shape(std::to_string(frameId))), 110 - 345, 470, 690, 110);

    ASSERT_EQ(drawing.components.size(), 3u);
    EXPECT_TRUE(drawing.wires.empty());
    expectBox(pinBox(drawing, "P0.1"), 20, 180, 80, 80);
    const KvShapeText *split = texts.at("VDDA_\nSENSE_\nX");
    EXPECT_DOUBLE_EQ(split->fontSize, 15);
    EXPECT_DOUBLE_EQ(split->boxLength, 80);
    // A two-letter row code that is not a row lies above the first row.
    expectBox(pinBox(drawing, "ROWLESS"), 160 - 40, 20 - 40, 80, 80);
    EXPECT_EQ(first.resources, (std::vector<std::string> { "ioss[0].port[0].pin[1]" }));
    EXPECT_EQ(std::stoi(first.id), std::stoi(first.shapeIds[1]) + 1);
}

TEST(KvPinPackageGenerator, GridLabelSizes)
{
    // n is a number of characters; even 100000 of them give a size above zero.
    const struct { int n; double size; } cases[] = { { 5, 22 }, { 6, 20 }, { 10, 12 }, { 12, 10 }, { 100000, 0.1 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_DOUBLE_EQ(KvPinPackageGeneratorGrid::ballLabelFontSize(c.n), c.size);
    }
    TestPackage package("BGA", Layout::GRID, 1, 1);
    package.pin("A1", "ABCDEFGHIJ").pin("B1", "ABCDEFGHIJK");
    const auto generator = generate(package);
    const auto texts = textsOf(generator->schematic());
    EXPECT_DOUBLE_EQ(texts.at("ABCDEFGHIJ")->fontSize, 12);
    EXPECT_DOUBLE_EQ(texts.at("ABCDEFGHIJK")->fontSize, 10);
}

TEST(KvPinPackageGenerator, PerimeterOuterAndInner)
{
    for (const Layout layout : { Layout::PERIMETER_4_SIDE_OUTER, Layout::PERIMETER_4_SIDE_INNER }) {
        const bool inner = layout == Layout::PERIMETER_4_SIDE_INNER;
        SCOPED_TRACE(inner);
        TestPackage package("QFN16", layout, 4, 4);
        for (int i = 1; i <= 16; ++i)
            package.pin(QString::number(i), QStringLiteral("N%1").arg(i));
        package.pin(QStringLiteral("x"), QStringLiteral("NAN"));
        const auto generator = generate(package);
        ASSERT_TRUE(generator);
        const auto &made = *generator;
        EXPECT_EQ(typeid(made), typeid(KvPinPackageGeneratorPerimeter));
        const KvSchematicDrawing &drawing = generator->schematic();
        const auto texts = textsOf(drawing);
        expectAnchor(texts.at("DEV (QFN16)"), 480, 480);
        // The pads lie between 20 and 940 in both directions. The inner layout's outline goes
        // round them, 20 + 920 = 940; the outer layout's runs along their inner edges, from 100 to
        // 100 + 760 = 860, so that the pads stand outside it.
        const double d = inner ? 20 : 100;
        const double size = inner ? 920 : 760;
        const KvShape *outline = nullptr;
        const KvShapeEllipse *marker = nullptr;
        for (const std::string &id : drawing.shapeOrder) {
            const KvShape *shape = drawing.shape(id);
            // The outline is known by its width and the marker by its diameter of 20, so neither
            // depends on an id; the legend's circles are 30 across and are not taken for the
            // marker.
            if (!outline && shape->type() == SHAPE_POLYGON && boxOf(*shape).width == size)
                outline = shape;
            if (auto *e = dynamic_cast<const KvShapeEllipse *>(shape); e && e->width == 20)
                marker = e;
        }
        ASSERT_NE(outline, nullptr);
        expectBox(boxOf(*outline), d, d, size, size);
        ASSERT_NE(marker, nullptr);
        EXPECT_DOUBLE_EQ(marker->x + 10, d + 50);
        expectBox(boxOf(*drawing.shape(drawing.shapeOrder.front())), 480 - 345 + 35 - 15, (inner ? 980 : 1060) + 27.5 - 15, 30, 30);

        // Numbers run down the left side, along the bottom to the right, up the right side and
        // back along the top, four to a side and 70 apart: pin 4 is at 350 + 3 * 70 = 560. A
        // position that is no number is placed where pin 0 would be, one step before pin 1, at 350
        // - 70 = 280.
        const struct { const char *pin; double x, y, w, h; } places[] = {
            { "1", 20, 350, 80, 50 },  { "4", 20, 560, 80, 50 },  { "5", 350, 860, 50, 80 }, { "8", 560, 860, 50, 80 },
            { "9", 860, 560, 80, 50 }, { "12", 860, 350, 80, 50 }, { "13", 560, 20, 50, 80 }, { "16", 350, 20, 50, 80 },
            { "x", 20, 280, 80, 50 },
        };
        for (const auto &p : places) {
            SCOPED_TRACE(p.pin);
            expectBox(pinBox(drawing, p.pin), p.x, p.y, p.w, p.h);
        }
        EXPECT_EQ(texts.at("5")->orientation, KvShapeText::BOTTOM_UP);
        EXPECT_EQ(texts.at("N5")->orientation, KvShapeText::BOTTOM_UP);
        EXPECT_EQ(texts.at("N1")->orientation, KvShapeText::LEFT_RIGHT);
        // The name starts 20 beyond the pad's right edge at 100, level with the middle of the pad,
        // 350 + 25.
        expectAnchor(texts.at("N1"), 120, 375);
        EXPECT_EQ(drawing.components.size(), 17u);
        EXPECT_EQ(drawing.components.front().shapeIds.size(), 3u);
    }
}

TEST(KvPinPackageGenerator, RingModule)
{
    // Z1 names no ring and the other added pin has no position; both are left out, and the 136
    // pins of the rings remain.
    TestPackage package = ringPackage();
    package.pin("Z1", "IGNORED").pin("", "EMPTY");
    const auto generator = generate(package, "MOD");
    ASSERT_TRUE(generator);
    const auto &made = *generator;
    EXPECT_EQ(typeid(made), typeid(KvPinPackageGeneratorLBWA1UZ1GC));
    const KvSchematicDrawing &drawing = generator->schematic();
    EXPECT_EQ(drawing.components.size(), 136u);
    expectBox(boxOf(*drawing.shape("0")), 0, 0, 1120, 1160);
    expectAnchor(textsOf(drawing).at("MOD (LBWA1UZ1GC)"), 560, 1180);

    // Places are centres: D1 at (1040, 1055) with a pad of 40 by 90 has its box from (1020, 1010).
    // Neighbours are 60 apart, as A1 from D1. Numbers need not follow each other along a ring: E10
    // stands beside E1.
    const struct { const char *pin; double cx, cy, w, h; } places[] = {
        { "D1", 1040, 1055, 40, 90 },  // ring A's first corner
        { "A1", 980, 1055, 40, 90 },   { "D2", 80, 1055, 40, 90 },  { "A23", 105, 970, 90, 40 },
        { "D3", 80, 105, 40, 90 },     { "D4", 1040, 105, 40, 90 },
        { "E1", 710, 635, 40, 90 },    { "E10", 650, 635, 40, 90 }, { "E3", 410, 635, 40, 90 }, { "E4", 410, 525, 40, 90 },
        { "C15", 350, 635, 40, 90 },   { "C16", 350, 525, 40, 90 }, { "C8", 770, 525, 40, 90 }, { "C9", 770, 635, 40, 90 },
    };
    for (const auto &p : places) {
        SCOPED_TRACE(p.pin);
        expectBox(pinBox(drawing, p.pin), p.cx - p.w / 2, p.cy - p.h / 2, p.w, p.h);
    }
    EXPECT_DOUBLE_EQ(KvPinPackageGeneratorLBWA1UZ1GC::ringLabelFontSize(9), 30);
    EXPECT_NEAR(KvPinPackageGeneratorLBWA1UZ1GC::ringLabelFontSize(10), 27.99, 1e-9);
    EXPECT_NEAR(KvPinPackageGeneratorLBWA1UZ1GC::ringLabelFontSize(12), 24.21, 1e-9);
    EXPECT_NEAR(KvPinPackageGeneratorLBWA1UZ1GC::ringLabelFontSize(20), 12.29, 1e-9);
}

TEST(KvPinPackageGenerator, RingModuleRefusesWrongPinCounts)
{
    // Each case is one pin off in either ring A or the corners, with the other rings at the counts
    // the generator accepts, so the message can only be about the changed count.
    const struct { int a, d; const char *error; } cases[] = {
        { 57, 12, "The ring has fewer pins than expected." },
        { 59, 12, "The ring has more pins than expected." },
        { 58, 11, "The ring has fewer corner pins than expected." },
        { 58, 13, "There are more corner pins than expected." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        TestPackage package = ringPackage(c.a, 38, 16, 12, c.d);
        // The generator is called directly because its exception does not come out of the factory,
        // where the same package gives only a null pointer.
        KvPinPackageGeneratorLBWA1UZ1GC generator;
        try {
            generator.initialise("MOD", package.package(), portPinName, {});
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        EXPECT_FALSE(generate(package));
    }
}

// Counts and numbers from the pins file are bounded before any coordinate is computed from them, and so are the
// shapes of a drawing: a hostile package ends with a message naming it and the limit, not with gigabytes of
// shapes or an integer overflow.
TEST(KvPinPackageGenerator, PackagesBeyondTheLimitsAreRefused)
{
    orvia::config_toolkit::devicedb::KvDeviceDbLimits limits;
    limits.maxPackageExtent = 40;
    const orvia::test::ScopedDeviceDbLimits scoped(limits);
    // A case without an error text must be drawn. The limit holds for a number whatever its sign,
    // so 40 and -40 pass and 41 and -41 do not; 2147483647 is the largest 32-bit int, where adding
    // one would overflow. In a grid position the number after the letters may carry a sign: A-40
    // names column -40.
    const struct
    {
        Layout layout;
        int x, y;
        const char *position;
        const char *error;
    } cases[] = {
        { Layout::GRID, 40, 40, "A40", nullptr },
        { Layout::GRID, -40, 1, "A1", nullptr },
        { Layout::GRID, 41, 1, "A1",
          "The package 'PKG' has 41 columns; a drawing takes at most 40, the limit set by the setting "
          "\"KvDeviceDatabase/maxPackageExtent\"." },
        { Layout::GRID, -41, 1, "A1",
          "The package 'PKG' has -41 columns; a drawing takes at most 40, the limit set by the setting "
          "\"KvDeviceDatabase/maxPackageExtent\"." },
        { Layout::GRID, 2147483647, 1, "A1",
          "The package 'PKG' has 2147483647 columns; a drawing takes at most 40, the limit set by the setting "
          "\"KvDeviceDatabase/maxPackageExtent\"." },
        { Layout::GRID, 1, 41, "A1",
          "The package 'PKG' has 41 rows; a drawing takes at most 40, the limit set by the setting "
          "\"KvDeviceDatabase/maxPackageExtent\"." },
        { Layout::GRID, 5, 5, "A-40", nullptr },
        { Layout::GRID, 5, 5, "A41",
          "The pin position 'A41' of the package 'PKG' names column 41; a drawing takes at most 40, the limit set by "
          "the setting \"KvDeviceDatabase/maxPackageExtent\"." },
        { Layout::GRID, 5, 5, "AB-41",
          "The pin position 'AB-41' of the package 'PKG' names column -41; a drawing takes at most 40, the limit set "
          "by the setting \"KvDeviceDatabase/maxPackageExtent\"." },
        { Layout::GRID, 5, 5, "A2147483647",
          "The pin position 'A2147483647' of the package 'PKG' names column 2147483647; a drawing takes at most "
          "40, the limit set by the setting \"KvDeviceDatabase/maxPackageExtent\"." },
        { Layout::PERIMETER_4_SIDE_OUTER, 40, 40, "40", nullptr },
        { Layout::PERIMETER_4_SIDE_INNER, 41, 1, "1",
          "The package 'PKG' has 41 pins along a side; a drawing takes at most 40, the limit set by the setting "
          "\"KvDeviceDatabase/maxPackageExtent\"." },
        { Layout::PERIMETER_2_SIDE_OUTER, 1, -41, "1",
          "The package 'PKG' has -41 pins along a side; a drawing takes at most 40, the limit set by the setting "
          "\"KvDeviceDatabase/maxPackageExtent\"." },
        { Layout::PERIMETER_4_SIDE_OUTER, 10, 10, "2147483647",
          "The pin position '2147483647' of the package 'PKG' names pin 2147483647; a drawing takes at most 40, the "
          "limit set by the setting \"KvDeviceDatabase/maxPackageExtent\"." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        SCOPED_TRACE(c.x);
        TestPackage package("PKG", c.layout, c.x, c.y);
        package.pin(QString::fromUtf8(c.position), QStringLiteral("P0.0"), 5, 0, 0);
        QString failure;
        const auto generator
            = makePinPackageGenerator("DEV", package.package(), portPinName, [](int) { return std::string(); }, &failure);
        EXPECT_EQ(failure, QString::fromUtf8(c.error ? c.error : ""));
        EXPECT_EQ(bool(generator), !c.error);
    }
    // The last column of the largest grid is the first from the left.
    TestPackage largest("PKG", Layout::GRID, 40, 1);
    largest.pin("A40", "P0.0");
    expectBox(pinBox(generate(largest)->schematic(), "P0.0"), 20, 80, 80, 80);

    // The extent limit of 40 stays set in the same object, so the 40 columns still pass it and the
    // refusal comes from the number of shapes. The package has no pins: what is drawn for the
    // empty grid is already too much.
    limits.maxDrawingShapes = 30;
    const orvia::test::ScopedDeviceDbLimits fewShapes(limits);
    TestPackage wide("PKG", Layout::GRID, 40, 1);
    QString failure;
    EXPECT_FALSE(makePinPackageGenerator("DEV", wide.package(), portPinName, {}, &failure));
    EXPECT_EQ(failure,
              QStringLiteral("The drawing of the package 'PKG' has more than 30 shapes, components and wires, the "
                             "limit set by the setting \"KvDeviceDatabase/maxDrawingShapes\"."));
}

TEST(KvPinPackageGenerator, FactoryChoosesLayoutByTypeAndName)
{
    // The layout is a plain number so that values outside the known ones can be tried: -1, 6 and
    // 100 fall back to the perimeter. The module's own generator needs both layout 5 and the exact
    // name; in lower case the name gives a perimeter, and under layout 4 a grid.
    const struct { int layout; const char *name; const std::type_info &type; } cases[] = {
        { 5, "LBWA1UZ1GC", typeid(KvPinPackageGeneratorLBWA1UZ1GC) },
        { 5, "lbwa1uz1gc", typeid(KvPinPackageGeneratorPerimeter) },
        { 4, "LBWA1UZ1GC", typeid(KvPinPackageGeneratorGrid) },
        { -1, "X", typeid(KvPinPackageGeneratorPerimeter) },
        { 6, "X", typeid(KvPinPackageGeneratorPerimeter) },
        { 100, "X", typeid(KvPinPackageGeneratorPerimeter) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        TestPackage package(c.name, Layout(c.layout), 1, 1);
        if (c.layout == 5 && std::string(c.name) == "LBWA1UZ1GC")
            package = ringPackage();
        const auto generator = generate(package);
        ASSERT_TRUE(generator);
        const auto &made = *generator;
        EXPECT_EQ(typeid(made), c.type);
    }
    // A pin with a port and no pin-resource function fails the drawing quietly.
    TestPackage ported("QFN", Layout::PERIMETER_4_SIDE_OUTER, 1, 1);
    ported.pin("1", "P0.0", 5, 0, 0);
    EXPECT_FALSE(makePinPackageGenerator("DEV", ported.package(), {}, {}));
}

TEST(KvPinPackageGenerator, LegendEntriesAndFrame)
{
    // Assigned, Error and GPIO are listed in each case, the rest only for pad types that occur.
    // Three entries share a row and a row is 55 high: four entries take two rows, 110, and seven
    // take three, 165.
    const struct { std::vector<int> padTypes; std::vector<const char *> labels; double frameHeight; } cases[] = {
        { { 5, 6, -1 }, { "No Connect", "Assigned", "Error", "GPIO" }, 110 },
        { { 9 }, { "Assigned", "Error", "GPIO" }, 55 },
        { { 0, 1, 2, 3, 4, 5, -1 }, { "No Connect", "Assigned", "Power", "Error", "Dedicated", "SenseIO", "GPIO" }, 165 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.labels.size());
        TestPackage package("P", Layout::PERIMETER_2_SIDE_OUTER, 0, 8);
        int number = 1;
        for (int type : c.padTypes)
            package.pin(QString::number(number++), QStringLiteral("N"), type);
        const auto generator = generate(package);
        const KvSchematicDrawing &drawing = generator->schematic();
        std::vector<std::string> labels;
        size_t index = 0;
        // The legend is made first, each entry a circle followed by its label, and then the frame.
        // The loop reads pairs until it meets a shape that is no ellipse, which leaves index at
        // the frame for the check of its height.
        for (; index + 1 < drawing.shapeOrder.size(); index += 2) {
            const auto *circle = dynamic_cast<const KvShapeEllipse *>(drawing.shape(drawing.shapeOrder[index]));
            if (!circle)
                break;
            labels.push_back(shapeAs<KvShapeText>(drawing, drawing.shapeOrder[index + 1]).text);
        }
        EXPECT_EQ(labels, std::vector<std::string>(c.labels.begin(), c.labels.end()));
        EXPECT_DOUBLE_EQ(boxOf(*drawing.shape(drawing.shapeOrder[index])).height, c.frameHeight);
    }
}

TEST(KvPinPackageGenerator, PinColoursTooltipsAndStates)
{
    TestPackage package("P", Layout::PERIMETER_2_SIDE_OUTER, 0, 4);
    package.pin("1", "SENSE", 4, 3, 2).function("ioss", 0, "port", 3, 2).function("csd", 1, "sense", 0);
    package.pin("2", "VDD", 0).pin("3", "NC", -1).pin("4", "XRES", 2);
    const auto generator = generate(package);
    const KvSchematicDrawing &drawing = generator->schematic();
    std::vector<std::string> pads;
    for (const KvSchematicComponent &component : drawing.components)
        pads.push_back(component.shapeIds[0]);
    // A tooltip is the name and then a line for each function, each ended by a line break; a
    // connection index shows as ":2" and is left out where none was given.
    EXPECT_EQ(drawing.shape(pads[0])->tooltip, "SENSE\nioss[0].port[3]:2\ncsd[1].sense[0]\n");
    EXPECT_EQ(drawing.shape(pads[1])->tooltip, "VDD\n");

    const std::string resource = portPinName(3, 2);
    // Only the first pin has a port, so only its colour can change. The third set holds the same
    // name in capitals and leaves the pad yellow, since resource names are compared with regard to
    // case.
    const struct { std::unordered_set<std::string> inUse; std::vector<const char *> colours; } cases[] = {
        { {}, { "0xFFFF00", "0xD3D3D3", "0x000000", "0xFFA500" } },
        { { resource }, { "0x72ED72", "0xD3D3D3", "0x000000", "0xFFA500" } },
        { { "IOSS[0].PORT[3].PIN[2]" }, { "0xFFFF00", "0xD3D3D3", "0x000000", "0xFFA500" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inUse.size());
        for (size_t i = 0; i < pads.size(); ++i)
            EXPECT_EQ(normalBrush(*generator, pads[i], c.inUse), c.colours[i]) << i;
    }
    // Every shape has an "unused" name; the pin's label turns black with it.
    const auto states = generator->componentStates({ resource });
    EXPECT_EQ(states.size(), drawing.shapeOrder.size());
    EXPECT_EQ(normalBrush(*generator, drawing.components[0].shapeIds[1], { resource }), "0x000000");
    EXPECT_EQ(normalBrush(*generator, drawing.components[0].shapeIds[1], {}), "0x808080");
}

// A counter shared by generators would make the ids depend on what had been drawn before, and the
// same package would then give different drawings.
TEST(KvPinPackageGenerator, IdsAreCountedPerGenerator)
{
    TestPackage package("P", Layout::GRID, 1, 1);
    package.pin("A1", "X");
    const auto first = generate(package);
    const auto second = generate(package);
    EXPECT_EQ(first->schematic().shapeOrder, second->schematic().shapeOrder);
    EXPECT_EQ(first->schematic().shapeOrder.front(), "0");
}
