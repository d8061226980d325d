/*
 * Writes small XML drawings to temporary files, reads them with readShapeFile and checks the
 * resulting shapes, components, wires, styles and error texts. One id counter runs through a
 * drawing in document order and serves instances, shapes, components and wires alike, so an
 * element added to a test's XML shifts every later id that the test expects. Z-orders, tooltips
 * and usage styles depend on the enclosing instance, and a completed drawing is then moved so that
 * its smallest recorded point becomes the origin. Expected coordinates are therefore those after
 * the move, unless the file is cut short or records no point.
 */
#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeFileReader.h"

#include "KvSchematicTestSupport.h"
#include "tests/common/KvTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::schematic;
using orvia::test::shapeAs;

namespace {

using Map = std::unordered_map<std::string, std::string>;

// The keys of resources and tooltips are instance names in lower case. The default filter answers
// false for every resource, which keeps them all in the drawing.
KvResultOrError<KvSchematicDrawing> read(const QByteArray &xml, const Map &resources = {}, const Map &tooltips = {},
                                         std::function<bool(const std::string &)> filter
                                         = [](const std::string &) { return false; })
{
    // The folder and the file are deleted on return, when the result is already built. The path
    // differs on each run, so a test that expects the path in a message has to make its own
    // folder.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diagram.vis"));
    orvia::test::writeFile(path, xml);
    return readShapeFile(path, resources, tooltips, filter);
}

// The extra text follows the tag name directly, so it must begin with a space, as in "
// zorder=\"2.5\"".
QByteArray rect(double x, double y, const char *extra = "")
{
    return QByteArray("<Rectangle") + extra + "><Location x=\"" + QByteArray::number(x) + "\" y=\""
        + QByteArray::number(y) + "\"/><Size width=\"10\" height=\"10\"/></Rectangle>";
}

} // namespace

TEST(KvShapeFileReader, IdsZOrdersAndComponents)
{
    // The rectangles at y 10 tell apart the shapes of the outer and the inner instance, and the
    // last rectangle, outside both, belongs to no component. Of the wire's two points only the
    // first asks for a dot: "True" counts in spite of its capital, "no" does not.
    const QByteArray xml = "<Drawing>"
                           "<Instance name=\"ADC_0\" zorder=\"5\">"
                           + rect(10, 10) + rect(20, 10) + rect(30, 10)
                           + "<Instance name=\"Inner\">" + rect(40, 10) + "</Instance>"
                           "</Instance>"
                           "<Wire effectiveName=\"D[7:0]\" zorder=\"1\">"
                           "<Point x=\"10\" y=\"40\" solderDot=\"True\"/><Point x=\"50\" y=\"40\" solderDot=\"no\"/></Wire>"
                           + rect(5, 5, " zorder=\"2.5\"") + "</Drawing>";
    const auto result = read(xml, { { "adc_0", "zedo[0]" } });
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    const KvSchematicDrawing &d = result.value();
    // Ids: outer instance 0, rectangles 1-3, inner instance 4, its rectangle 5, inner component 6, outer
    // component 7, wire line 8, its dot 9, wire record 10, last rectangle 11.
    ASSERT_EQ(d.components.size(), 2u);
    // An instance takes one id when it opens and its component another when it closes. The inner
    // instance closes first, so its component comes first in the list and has the lower id.
    EXPECT_EQ(d.components[0].id, "6");
    EXPECT_EQ(d.components[0].shapeIds, (std::vector<std::string> { "5" }));
    // The resource map has no entry for "inner", and the inner component does not inherit the
    // outer one's resource.
    EXPECT_TRUE(d.components[0].resources.empty());
    EXPECT_EQ(d.components[1].id, "7");
    EXPECT_EQ(d.components[1].shapeIds, (std::vector<std::string> { "1", "2", "3" }));
    // The file says ADC_0 and the map adc_0: the name is put in lower case before the lookup.
    EXPECT_EQ(d.components[1].resources, (std::vector<std::string> { "zedo[0]" }));
    ASSERT_EQ(d.wires.size(), 1u);
    // The wire record has an id of its own, distinct from that of the line that draws it.
    EXPECT_EQ(d.wires[0].id, "10");
    EXPECT_EQ(d.wires[0].shapeId, "8");
    // The record holds the name in lower case, while the tooltip of the wire's line, checked
    // below, keeps the file's spelling.
    EXPECT_EQ(d.wires[0].effectiveName, "d[7:0]");
    EXPECT_TRUE(d.wires[0].isBus);
    // The record still names dot 9 although the shape itself is dropped, so code that follows
    // dotShapeIds must expect ids without a shape.
    EXPECT_EQ(d.wires[0].dotShapeIds, (std::unordered_set<std::string> { "9" }));

    // Children of an instance start at its z-order and rise by 0.01 each: 5, 5.01, 5.02. These
    // comparisons are exact, so a different way of adding up the steps can fail them through
    // rounding alone.
    EXPECT_EQ(d.shape("1")->zOrder, 5);
    EXPECT_EQ(d.shape("2")->zOrder, 5.01);
    EXPECT_EQ(d.shape("3")->zOrder, 5.02);
    // The zorder of 2.5 written on the rectangle itself does not become its z-order.
    EXPECT_EQ(d.shape("11")->zOrder, 0);
    // A lone solder dot does not mark a junction and is gone.
    EXPECT_EQ(d.shape("9"), nullptr);
    // With no entry in the tooltip map, a shape shows the lower-case name of its innermost
    // instance.
    EXPECT_EQ(d.shape("1")->tooltip, "adc_0");
    EXPECT_EQ(d.shape("5")->tooltip, "inner");
    EXPECT_EQ(d.shape("8")->tooltip, "D[7:0]");
    // Sorted by z-order: the rectangle of z-order 0 first, the inner instance's shape (5.03) last.
    EXPECT_EQ(d.shapeOrder.front(), "11");
    // The inner instance has no zorder of its own and is the fourth child of the outer one: 5 + 3
    // * 0.01 = 5.03.
    EXPECT_EQ(d.shape("5")->zOrder, 5.03);
    EXPECT_EQ(d.shapeOrder.back(), "5");
    // The smallest recorded point (5, 5) is the origin now.
    const auto &moved = shapeAs<KvShapePolygon>(d, "11");
    EXPECT_EQ(moved.points[0].x, 0);
    EXPECT_EQ(moved.points[0].y, 0);
}

TEST(KvShapeFileReader, BusNames)
{
    // A bus needs a range with a colon and a name in front of it. A single index such as [7] is
    // one wire, text after the range does no harm, and a bare [1:0] has no name.
    const struct { const char *name; bool bus; } cases[] = {
        { "D[7:0]", true }, { "Bus[7]", false }, { "x_a[10:2]_y", true }, { "[1:0]", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One point is enough for the wire to be recorded.
        const auto result = read(QByteArray("<D><Wire effectiveName=\"") + c.name + "\"><Point x=\"1\" y=\"1\"/></Wire></D>");
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.value().wires.at(0).isBus, c.bus);
    }
}

TEST(KvShapeFileReader, GroupsLinesSolderDotsTextsAndTooltips)
{
    // The first line's solderDot has no effect, since it sits on a Line and not on a Wire: no dot
    // is made and no id is used for one.
    const QByteArray xml = "<D><Instance name=\"Blk\" zorder=\"1\">"
                           "<GroupedShape><Line><Point1 x=\"0\" y=\"0\"/><Point2 x=\"1\" y=\"1\" solderDot=\"TRUE\"/></Line>"
                           "<Line><Point1 x=\"0\" y=\"0\"/><Point2 x=\"2\" y=\"2\"/></Line></GroupedShape>"
                           "<Annotation><Location x=\"0\" y=\"0\"/><Text>no font</Text></Annotation>"
                           "<Annotation><Location x=\"3\" y=\"3\"/><Text>label</Text><Font value=\"Arial, 12pt\"/>"
                           "<ShapeTags>wl:x</ShapeTags></Annotation>"
                           "</Instance></D>";
    const auto result = read(xml, {}, { { "blk", "Block tip" } });
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    const KvSchematicDrawing &d = result.value();
    // Instance 0, line 1, line 2, the font-less annotation's unused id 3, text 4, component 5.
    EXPECT_EQ(d.shapeOrder.size(), 3u);
    // Lines inside an instance are plain shapes, even when they are grouped.
    EXPECT_TRUE(d.wires.empty());
    EXPECT_EQ(d.components.at(0).id, "5");
    // Id 3 is missing here as well: the annotation without a font uses up an id but yields no
    // shape for the component to list.
    EXPECT_EQ(d.components.at(0).shapeIds, (std::vector<std::string> { "1", "2", "4" }));
    // An entry in the tooltip map, found by the lower-case name, replaces the instance name as the
    // tooltip.
    EXPECT_EQ(d.shape("1")->tooltip, "Block tip");
    // The instance has zorder 1, yet its grouped line goes to -1 and so sorts before shapes at 0
    // or above.
    EXPECT_EQ(d.shape("1")->zOrder, -1);
    // The size is taken from the "12pt" part of the font value, and the tags are passed on as
    // written.
    const auto &text = shapeAs<KvShapeText>(d, "4");
    EXPECT_EQ(text.text, "label");
    EXPECT_EQ(text.tags, "wl:x");
    EXPECT_EQ(text.fontSize, 12);
}

TEST(KvShapeFileReader, ColoursAndUsageStyles)
{
    // A SolidBrush colours the Fill or the Outline that precedes it. After Fill, 51,153,255
    // becomes the brush 0x3399ff; after Outline, 1,2,3 becomes the pen colour 0x010203. The
    // resource given to instance "a" makes its shapes those of a component, whose used and unused
    // styles come from fixed colours instead of the file's.
    const QByteArray xml = "<D><Instance name=\"a\">"
                           "<Rectangle><Location x=\"0\" y=\"0\"/><Size width=\"1\" height=\"1\"/>"
                           "<Fill/><SolidBrush color=\"51,153,255\"/></Rectangle>"
                           "<Annotation><Location x=\"0\" y=\"0\"/><Text>t</Text><Font value=\"x\"/></Annotation></Instance>"
                           "<Rectangle><Location x=\"0\" y=\"0\"/><Outline weight=\"2\"/><SolidBrush color=\"1,2,3\"/>"
                           "<SolidBrush color=\"4,5,6\"/></Rectangle>"
                           "<Rectangle><Location x=\"0\" y=\"0\"/></Rectangle>"
                           "<Wire effectiveName=\"b[1:0]\"><Point x=\"0\" y=\"0\" solderDot=\"true\"/></Wire></D>";
    const auto result = read(xml, { { "a", "blk[0]" } });
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    const KvSchematicDrawing &d = result.value();
    // Instance 0, rectangle 1, text 2, component 3, rectangles 4 and 5, wire line 6.
    ASSERT_EQ(d.shapeOrder.size(), 5u);
    // The parsed colours stay under their own state.
    EXPECT_EQ(d.shape("1")->styleSet("parsed motif").styleNormal.brushColor, "0x3399ff");
    // A component's rectangle: green used, white unused; its text black used, grey unused.
    EXPECT_EQ(d.shape("1")->styleSet("used").styleNormal, KvShapeStyle("0x72ED72", penGrey()));
    EXPECT_EQ(d.shape("1")->styleSet("unused").styleNormal, KvShapeStyle("0xFFFFFF", penGrey()));
    // Text in a component takes fill styles of its own, so it does not turn green or white with
    // the rectangle behind it.
    EXPECT_EQ(d.shape("2")->styleSet("used").styleNormal, blackFillStyle());
    EXPECT_EQ(d.shape("2")->styleSet("unused").styleNormal, greyFillStyle());
    // Outline and weight only: the file's pen in both states, the second colour had no target.
    EXPECT_EQ(d.shape("4")->styleSet("unused"), KvShapeStyleSet::uniform(KvShapeStyle("", KvShapePen("0x010203", 2))));
    // No colours at all: green.
    EXPECT_EQ(d.shape("5")->styleSet("used"), KvShapeStyleSet::uniform(KvShapeStyle("0x72ED72", penGrey())));
    // A bus and its dot.
    EXPECT_EQ(d.shape("6")->styleSet("used").styleSelected.pen.width, 2);
    // The range in b[1:0] makes this wire a bus, and its pen is 2 wide here as in the selected
    // style above.
    EXPECT_EQ(d.shape("6")->styleSet("unused").styleNormal, KvShapeStyle("0xFFFFFF", KvShapePen("0x808080", 2)));
}

TEST(KvShapeFileReader, EmptyTruncatedAndBrokenFiles)
{
    // An empty file gives an empty drawing and not an error, although it is no well-formed XML
    // document.
    const auto empty = read("");
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_TRUE(empty.value().shapeOrder.empty());
    EXPECT_TRUE(empty.value().components.empty());

    // A truncated file keeps what was completed, unmoved.
    const auto cut = read("<D>" + rect(5, 5) + "<Instance name=\"x\">" + rect(7, 7));
    ASSERT_TRUE(cut.isSuccess());
    EXPECT_EQ(cut.value().shapeOrder.size(), 2u);
    // The component is only made at the closing Instance tag, which never comes. The rectangle
    // inside it was complete and is kept.
    EXPECT_TRUE(cut.value().components.empty());
    // Had the move to the origin taken place, this would be 0.
    EXPECT_EQ(shapeAs<KvShapePolygon>(cut.value(), "0").points[0].x, 5);

    // Text where the root element should be is a syntax error, unlike input that merely ends too
    // early, and it fails the whole read.
    const auto broken = read("this is not xml");
    EXPECT_EQ(broken.code, -1);
    EXPECT_TRUE(broken.message().startsWith(QStringLiteral("Error encountered during parsing: ")));

    // A file that cannot be opened fails before parsing starts, so its message lacks the parsing
    // prefix.
    EXPECT_EQ(readShapeFile(QStringLiteral("/nonexistent/a.vis"), {}, {}, {}).message(),
              QStringLiteral("Could not open file: /nonexistent/a.vis"));
}

TEST(KvShapeFileReader, ShapeWithoutPointIsAParseError)
{
    for (const char *element : { "Rectangle", "Ellipse", "Arc" }) {
        SCOPED_TRACE(element);
        const auto result = read(QByteArray("<D>\n<") + element + "><Size width=\"1\" height=\"1\"/></" + element + ">\n</D>");
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.message(), QStringLiteral("Error encountered during parsing: %1 without a point at line 2")
                                        .arg(QString::fromUtf8(element)));
    }
    // The annotation is given a font because one without a font makes no shape.
    const auto text = read("<D><Annotation><Text>t</Text><Font value=\"x\"/></Annotation></D>");
    EXPECT_EQ(text.message(), QStringLiteral("Error encountered during parsing: Annotation without a point at line 1"));
}

TEST(KvShapeFileReader, DrawingWithoutRecordedPointIsNotMoved)
{
    // An arc alone records no point for the origin, so the drawing stays where it is. The expected
    // x is 10 - 50 = -40, the location less the width, while y remains 10; a move would have
    // brought x to 0.
    const auto result = read("<D><Arc><Location x=\"10\" y=\"10\"/><Size width=\"50\" height=\"50\"/>"
                             "<Angles start=\"0\" sweep=\"90\"/></Arc></D>");
    ASSERT_TRUE(result.isSuccess());
    const auto &arc = shapeAs<KvShapeArc>(result.value(), "0");
    EXPECT_NEAR(arc.x, -40, 1e-9);
    EXPECT_NEAR(arc.y, 10, 1e-9);
}

TEST(KvShapeFileReader, SolderDotsWhereThreeWiresMeet)
{
    QByteArray xml = "<D>";
    // The ends differ by up to 0.1 in x and still count as one junction, so every wire keeps its
    // dot. Each wire uses three ids, for line, dot and record, which makes the first dot 1.
    for (const char *end : { "20", "20.05", "19.95" })
        xml += QByteArray("<Wire effectiveName=\"n\" zorder=\"3\"><Point x=\"0\" y=\"0\"/><Point x=\"") + end
            + "\" y=\"20\" solderDot=\"true\"/></Wire>";
    const auto result = read(xml + "</D>");
    ASSERT_TRUE(result.isSuccess());
    const KvSchematicDrawing &d = result.value();
    ASSERT_EQ(d.wires.size(), 3u);
    const std::string dotId = *d.wires[0].dotShapeIds.begin();
    EXPECT_EQ(dotId, "1");
    const auto &dot = shapeAs<KvShapeEllipse>(d, dotId);
    // The dot is 3 wide and centred on the wire's end, hence its left edge at 20 - 1.5 = 18.5. The
    // wires start at 0, so the move to the origin changes nothing.
    EXPECT_EQ(dot.x, 20 - 1.5);
    EXPECT_EQ(dot.y, 20 - 1.5);
    EXPECT_EQ(dot.width, 3);
    // A dot lies one above its wire, 3 + 1, so that it is drawn over the lines.
    EXPECT_EQ(dot.zOrder, 4);
    // Three lines and three dots: dots that coincide are not merged.
    EXPECT_EQ(d.shapeOrder.size(), 6u);
}

// A number that does not parse reads as 0, and so does one that parses to a value that is not finite: the
// drawing and its JSON hold only numbers a client can draw.
TEST(KvShapeFileReader, NumbersThatAreNotFiniteReadAsZero)
{
    // 1e400 is well formed but exceeds the range of a double, so it has to be caught as well as
    // the spelled-out nan and inf.
    for (const char *number : { "nan", "NaN", "inf", "-inf", "1e400", "-1e400", "x" }) {
        SCOPED_TRACE(number);
        const QByteArray n(number);
        // This line takes id 0, which makes the shapes under test 1, 2 and 3. Its point at 0,0
        // keeps the move to the origin from shifting anything.
        const QByteArray xml = "<D><Line><Point x=\"0\" y=\"0\"/></Line>"
                               "<Rectangle><Location x=\"" + n + "\" y=\"" + n + "\"/><Size width=\"" + n
            + "\" height=\"" + n + "\"/><Outline weight=\"" + n + "\"/><SolidBrush color=\"1,2,3\"/></Rectangle>"
              "<Arc><Location x=\"0\" y=\"0\"/><Size width=\"" + n + "\" height=\"" + n + "\"/><Angles start=\"" + n
            + "\" sweep=\"" + n + "\"/></Arc>"
              "<Annotation><Location x=\"0\" y=\"0\"/><Size width=\"" + n + "\" height=\"" + n
            + "\"/><Text>t</Text><Font value=\"Arial, " + n + "pt\"/><TextAlignment value=\"Right\"/></Annotation></D>";
        const auto result = read(xml);
        ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
        const KvSchematicDrawing &d = result.value();
        // With location and size both read as 0, all corners of the rectangle fall on one point.
        for (const KvPoint &p : shapeAs<KvShapePolygon>(d, "1").points) {
            EXPECT_EQ(p.x, 0);
            EXPECT_EQ(p.y, 0);
        }
        EXPECT_EQ(d.shape("1")->styleSet("parsed motif").styleNormal.pen, KvShapePen("0x010203", 0));
        const auto &arc = shapeAs<KvShapeArc>(d, "2");
        EXPECT_EQ(arc.startAngle, 0);
        EXPECT_EQ(arc.spanAngle, 0);
        EXPECT_EQ(arc.width, 0);
        const auto &text = shapeAs<KvShapeText>(d, "3");
        EXPECT_EQ(text.x, 0);
        EXPECT_EQ(text.boxLength, 0);
        // Either value is accepted: what matters is that the size is finite, not which of the two
        // a bad number gives.
        EXPECT_TRUE(text.fontSize == 0 || text.fontSize == 10) << text.fontSize;
    }
}

// Pen weights that do not parse to a finite number are weight 0, so such shapes share the style set of weight 0
// instead of one the style table cannot order.
TEST(KvShapeFileReader, WeightThatIsNotANumberTakesTheSetOfWeightZero)
{
    // The lines differ only in weight and colour, so nothing else can make their style sets
    // differ.
    const auto line = [](const char *weight, const char *color) {
        return QByteArray("<Line><Point x=\"0\" y=\"0\"/><Outline weight=\"") + weight
            + "\"/><SolidBrush color=\"" + color + "\"/></Line>";
    };
    const auto result = read("<D>" + line("nan", "1,2,3") + line("0", "1,2,3") + line("2", "4,5,6") + line("-nan", "1,2,3")
                             + "</D>");
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    const KvSchematicDrawing &d = result.value();
    // NaN compares false with every number, which breaks the strict ordering that a sorted table
    // relies on. Read as 0, the weight finds the entry that already exists.
    const auto zero = d.shape("1")->sharedStyleSet("unused");
    EXPECT_EQ(d.shape("0")->sharedStyleSet("unused"), zero);
    EXPECT_EQ(d.shape("3")->sharedStyleSet("unused"), zero);
    // Two sets for four lines: weight 0 with colour 1,2,3 three times, and weight 2 with colour
    // 4,5,6 once.
    EXPECT_EQ(nameStyleSets(d).size(), 2u);
}

// Coordinates whose sum, or whose move to the drawing's origin, would overflow fail the drawing with an error
// that names the file; the largest values that still add up are drawn.
TEST(KvShapeFileReader, CoordinatesThatOverflowFailTheDrawing)
{
    // The largest double is about 1.8e308, so this value fits but twice it does not. Location plus
    // size gives 3.4e308 and overflows, while -1.7e308 + 1.7e308 gives 0 and is drawn. For the two
    // distant points the overflow only comes with the move, as 1.7e308 - (-1.7e308).
    const QByteArray most = "1.7e308";
    const struct
    {
        const char *name;
        QByteArray body;
        // Null means that the drawing must be read without an error.
        const char *error;
    } cases[] = {
        { "rectangle corner past the largest number",
          "<Rectangle><Location x=\"" + most + "\" y=\"0\"/><Size width=\"" + most + "\" height=\"1\"/></Rectangle>",
          "The coordinates of Rectangle at line 1 are too large to draw." },
        { "text anchor past the largest number",
          "<Annotation><Location x=\"0\" y=\"" + most + "\"/><Size width=\"1\" height=\"" + most
              + "\"/><Text>t</Text><Font value=\"Arial, 8pt\"/><TextAlignment value=\"Bottom\"/></Annotation>",
          "The coordinates of Annotation at line 1 are too large to draw." },
        { "text anchor at the other end of its box",
          "<Annotation><Location x=\"0\" y=\"-" + most + "\"/><Size width=\"1\" height=\"" + most
              + "\"/><Text>t</Text><Font value=\"Arial, 8pt\"/><TextAlignment value=\"Bottom\"/></Annotation>",
          nullptr },
        { "ellipse far to the right alone", "<Ellipse><Location x=\"" + most + "\" y=\"0\"/></Ellipse>", nullptr },
        { "points too far apart to move", "<Line><Point x=\"-" + most + "\" y=\"0\"/><Point x=\"" + most
              + "\" y=\"0\"/></Line>",
          "The coordinates lie too far apart to move the drawing to its origin." },
    };
    // The folder is made here and not by read(), because the expected messages contain the path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.vis"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        orvia::test::writeFile(path, "<D>" + c.body + "</D>");
        const auto result = readShapeFile(path, {}, {}, {});
        if (!c.error) {
            EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
            continue;
        }
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.message(),
                  QStringLiteral("Error encountered during parsing: %1: %2").arg(path, QString::fromUtf8(c.error)));
    }
}
