/*
 * Checks the path from a design's block and pin data to the colours its schematic shows. Block,
 * pin and switch entries are first resolved into a map from lower-cased names to resource names. A
 * generator built over a styled drawing then picks, for a given set of resources in use, the style
 * set of each shape. The last test runs the whole path from files on disk, adding one file at a
 * time so that each missing input is reported in turn. The helpers build small inputs whose odd
 * entries each exercise one rule.
 */
#include "toolkit/schematic/KvSchematicGenerator.h"
#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include "tests/common/KvTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::schematic;

namespace {

// Written in mixed case on purpose: the expected map holds "ioss[0].port[3].pin[2]", so the
// lower-casing has to happen in the map builder and not in this callback.
std::string pinName(int port, int pin)
{
    return "IOSS[0].PORT[" + std::to_string(port) + "].PIN[" + std::to_string(pin) + "]";
}

// "Missing" points at sar 7, for which symbols() has no line, so it must drop out of the map.
// "Both" is a block and a pin at once, and the pin's name must win. "SwBlock" has a symbol for sar
// 1, yet as a switch it must map to its own lower-cased name.
KvBlockInfo blockInfo()
{
    KvBlockInfo info;
    info.blockEntries = { { "ADC_0", { "sar", 0 } }, { "Missing", { "sar", 7 } }, { "Both", { "sar", 0 } },
                          { "SwBlock", { "sar", 1 } } };
    info.pinEntries = { { "Pin_A", { 3, 2 } }, { "Both", { 1, 0 } } };
    info.switches = { "SwBlock" };
    return info;
}

KvSymbolTable symbols()
{
    KvSymbolTable table;
    table.addLine("sar 0 SAR[0].Core[0]");
    table.addLine("sar 1 sar[0].core[1]");
    return table;
}

// One component with a rectangle and a text, one wire with a dot, one loose shape; styles as the reader gives.
KvSchematicDrawing drawing()
{
    // Shapes 0 and 1 belong to component "5", 2 and 3 are the wire's line and dot, and 4 has no
    // owner. The id "gone" names no shape and must be tolerated without adding a state.
    std::vector<std::unique_ptr<KvShape>> shapes;
    shapes.push_back(std::make_unique<KvShapePolygon>("0", "", 0, "", std::vector<KvPoint> { { 0, 0 } }));
    shapes.push_back(std::make_unique<KvShapeText>("1", "", 0, "", KvPoint {}, "t", 0, 0, 0, 10, -1));
    shapes.push_back(std::make_unique<KvShapePolyline>("2", "", 0, "", std::vector<KvPoint> { { 0, 0 } }));
    shapes.push_back(std::make_unique<KvShapeEllipse>("3", "", 0, "", KvPoint {}, 1.5));
    shapes.push_back(std::make_unique<KvShapePolyline>("4", "", 0, "", std::vector<KvPoint> { { 0, 0 } }));
    KvSchematicDrawing result({ { "5", { "0", "1", "gone" }, { "Blk[0]" }, "", false } },
                              { { "6", "net_a", false, "2", { "3" } } }, std::move(shapes));
    // Style sets exist only after this call; a drawing that skips it yields none, as
    // ShapesWithoutStylesMapToNoName shows.
    result.applyUsageStyles();
    return result;
}

// Joins the two halves of the lookup: componentStates gives a shape id the name of a set, and
// styleSets holds the colours under that name. The result is "brush/pen", so a text without a pen
// colour ends in a slash, and "?" means that the state names no known set. An unknown shape id
// throws from at().
std::string stateColour(const KvSchematicGenerator &generator, const std::string &id,
                        const std::unordered_set<std::string> &inUse)
{
    const auto states = generator.componentStates(inUse);
    for (const KvNamedStyleSet &set : generator.styleSets()) {
        if (set.name == states.at(id))
            return set.styleNormal.brushColor + "/" + set.styleNormal.pen.color;
    }
    return "?";
}

} // namespace

TEST(KvSchematicGenerator, ResourceNamesFromBlocksPinsAndSwitches)
{
    const auto names = buildResourceNameMap(pinName, blockInfo(), symbols());
    EXPECT_EQ(names, (std::unordered_map<std::string, std::string> {
                         { "adc_0", "sar[0].core[0]" },
                         { "pin_a", "ioss[0].port[3].pin[2]" },
                         { "both", "ioss[0].port[1].pin[0]" },
                         { "swblock", "swblock" },
                     }));
}

TEST(KvSchematicGenerator, StatesFollowResourcesInUse)
{
    // Set names are their positions in the list, and there is one state for each of the five
    // shapes.
    const KvSchematicGenerator generator(drawing());
    const auto sets = generator.styleSets();
    for (size_t i = 0; i < sets.size(); ++i)
        EXPECT_EQ(sets[i].name, std::to_string(i));
    EXPECT_EQ(generator.componentStates({}).size(), 5u);

    // The component's "Blk[0]" is matched in lower case, but the names in use are taken as given:
    // "blk[0]" lights up shapes 0 and 1, while "Blk[0]" changes nothing. The loose shape keeps its
    // colours in all four cases.
    const struct { std::unordered_set<std::string> inUse; const char *rect, *text, *wire, *dot, *loose; } cases[] = {
        { {}, "0xFFFFFF/0x808080", "0x808080/", "0xFFFFFF/0x808080", "0x808080/0x808080", "0x72ED72/0x808080" },
        { { "blk[0]" }, "0x72ED72/0x808080", "0x000000/", "0xFFFFFF/0x808080", "0x808080/0x808080", "0x72ED72/0x808080" },
        { { "Blk[0]" }, "0xFFFFFF/0x808080", "0x808080/", "0xFFFFFF/0x808080", "0x808080/0x808080", "0x72ED72/0x808080" },
        { { "net_a" }, "0xFFFFFF/0x808080", "0x808080/", "0x000000/0x339933", "0x339933/0x339933", "0x72ED72/0x808080" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inUse.empty() ? "" : *c.inUse.begin());
        EXPECT_EQ(stateColour(generator, "0", c.inUse), c.rect);
        EXPECT_EQ(stateColour(generator, "1", c.inUse), c.text);
        EXPECT_EQ(stateColour(generator, "2", c.inUse), c.wire);
        EXPECT_EQ(stateColour(generator, "3", c.inUse), c.dot);
        EXPECT_EQ(stateColour(generator, "4", c.inUse), c.loose);
    }
}

TEST(KvSchematicGenerator, ShapesWithoutStylesMapToNoName)
{
    std::vector<std::unique_ptr<KvShape>> shapes;
    shapes.push_back(std::make_unique<KvShapeEllipse>("0", "", 0, "", KvPoint {}, 1));
    const KvSchematicGenerator generator(KvSchematicDrawing({}, {}, std::move(shapes)));
    EXPECT_TRUE(generator.styleSets().empty());
    // The shape still has an entry, with an empty name, so a lookup by id does not fail.
    EXPECT_EQ(generator.componentStates({}).at("0"), "");
}

TEST(KvSchematicGenerator, ReaderErrorsInOrder)
{
    QTemporaryDir dir;
    const QString vis = dir.filePath(QStringLiteral("d.vis"));
    const QString sem = dir.filePath(QStringLiteral("d.sem"));
    const QString ip = dir.filePath(QStringLiteral("d.ip"));
    // Answering false for each name keeps all blocks; true would remove the named one.
    const auto filter = [](std::string) { return false; };

    auto result = makeSchematicGenerator(vis, sem, ip, pinName, filter);
    EXPECT_EQ(result.message(), QStringLiteral("Could not open file: ") + sem);
    orvia::test::writeFile(sem, "<BlockInfo><Instance name=\"A\"><Parameter name=\"FFBType\"><Value>sar</Value>"
                                "</Parameter><Parameter name=\"Index\"><Value>0</Value></Parameter></Instance></BlockInfo>");
    result = makeSchematicGenerator(vis, sem, ip, pinName, filter);
    EXPECT_EQ(result.message(), QStringLiteral("Cannot open file. ") + ip);
    orvia::test::writeFile(ip, "sar 0 sar[0]\n");
    result = makeSchematicGenerator(vis, sem, ip, pinName, filter);
    EXPECT_EQ(result.message(), QStringLiteral("Could not open file: ") + vis);
    // Instance "a" finds block "A" through the lower-cased map key. Its type sar and index 0 then
    // select the line "sar 0 sar[0]", which gives the component the resource "sar[0]".
    orvia::test::writeFile(vis, "<D><Instance name=\"a\"><Rectangle><Location x=\"1\" y=\"2\"/></Rectangle></Instance></D>");
    result = makeSchematicGenerator(vis, sem, ip, pinName, filter);
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    const KvSchematicDrawing &made = result.value()->schematic();
    ASSERT_EQ(made.components.size(), 1u);
    EXPECT_EQ(made.components[0].resources, (std::vector<std::string> { "sar[0]" }));
    // The filter that says the device lacks the block removes it.
    result = makeSchematicGenerator(vis, sem, ip, pinName, [](std::string name) { return name == "sar[0]"; });
    ASSERT_TRUE(result.isSuccess());
    EXPECT_TRUE(result.value()->schematic().components.empty());
}
