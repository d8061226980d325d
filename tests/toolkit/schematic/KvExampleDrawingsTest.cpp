// The drawings of the example device library: their JSON against golden files, and their pictures.
#include "base/KvSettingsStore.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/schematic/KvDeviceSchematics.h"
#include "toolkit/schematic/KvSchematicJson.h"
#include "toolkit/schematic/KvSchematicRenderer.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/devicedb/KvDeviceDbTestSupport.h"
#include "tests/toolkit/schematic/KvSchematicTestSupport.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::schematic;

namespace {

// Each entry is a folder name under tvk52 and also the start of the part's golden file names, so a
// new one needs six golden files.
const char *const parts[] = { "TVK52A-32QFN", "TVK52B-24QFN", "TVK52M-MOD20", "TVK52G-25BGA", "TVK52M-LBWA1UZ1GC" };
const std::pair<int, const char *> types[] = { { KvDeviceSchematics::PACKAGE, "package" },
                                               { KvDeviceSchematics::ANALOG, "analog" },
                                               { KvDeviceSchematics::CLOCKS, "clocks" } };

// One set serves parts with different resources: used() looks a component's own resources up in
// it, so names a part does not have match nothing.
const std::unordered_set<std::string> &someInUse()
{
    static const std::unordered_set<std::string> names {
        "ioss[0].port[0].pin[0]", "ioss[0].port[1].pin[2]", "zedo[0]",  "zedo[0].zedo[0]", "zedo[0].zedo[1]",
        "sw_sense0",              "zedo_in0",               "srss[0]",  "tcpwm[0].cnt[0]", "tcpwm[0].cnt[1]",
    };
    return names;
}

QString partFolder(const char *part)
{
    return QString::fromUtf8(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/")
        + QString::fromUtf8(part);
}

// The device and its drawings, opened once per test.
struct ExampleDevice
{
    // GoogleTest's fatal assertions cannot stand in a constructor, so a device that does not open
    // is thrown as an exception, which carries the message into the failure of the running test.
    explicit ExampleDevice(const char *part)
    {
        auto opened = devicedb::KvDcDevice::open(QDir(partFolder(part)), &cache);
        if (opened.isFailure())
            throw std::runtime_error(opened.message().toStdString());
        device = std::move(opened.value());
        schematics = std::make_unique<KvDeviceSchematics>(*device);
    }

    // The order matters for destruction, which runs from the last member to the first: the
    // schematics go before the device they were built from, and the device before the cache it was
    // opened with.
    devicedb::KvDeviceDbCache cache;
    std::unique_ptr<devicedb::KvDcDevice> device;
    std::unique_ptr<KvDeviceSchematics> schematics;
};

// The renderer says where a point in drawing units falls in the image, and floor picks the pixel
// that contains it. The point has to lie inside the picture, as QImage::pixel needs valid
// coordinates.
QRgb pixelAt(const KvSchematicRenderer &renderer, const QImage &image, double x, double y)
{
    const QPointF p = renderer.imagePoint(x, y);
    return image.pixel(int(std::floor(p.x())), int(std::floor(p.y())));
}

// The centre of a shape's box, for a shape that is filled.
bool filledCentre(const KvShape &shape, double &x, double &y)
{
    if (const auto *e = dynamic_cast<const KvShapeEllipse *>(&shape)) {
        x = e->x + e->width / 2;
        y = e->y + e->height / 2;
        return true;
    }
    // Other shapes, text among them, give false and leave x and y as they were; the callers then
    // skip the component or stop the test.
    if (shape.type() != SHAPE_POLYGON)
        return false;
    // The seeds lie far beyond the drawing, so the first point replaces all four. Corners (0, 0),
    // (100, 0), (100, 50) and (0, 50) give the centre (50, 25).
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const KvPoint &p : static_cast<const KvShapePolygon &>(shape).points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    x = (x0 + x1) / 2;
    y = (y0 + y1) / 2;
    return true;
}

bool used(const KvSchematicComponent &component, const std::unordered_set<std::string> &inUse)
{
    for (const std::string &resource : component.resources) {
        if (inUse.count(resource))
            return true;
    }
    return false;
}

} // namespace

TEST(KvExampleDrawings, MatchGoldenJson)
{
    // Setting the variable, even to an empty value, rewrites the golden files before they are
    // compared. The comparison then reads back what was just written, so such a run does not show
    // whether the drawings are right.
    const bool update = qEnvironmentVariableIsSet("KV_UPDATE_GOLDEN");
    for (const char *part : parts) {
        ExampleDevice example(part);
        for (const auto &type : types) {
            SCOPED_TRACE(std::string(part) + " " + type.second);
            const auto data = example.schematics->schematicData(type.first, {});
            ASSERT_TRUE(data);
            const QString base = orvia::test::dataPath(QStringLiteral("golden/%1-%2").arg(QString::fromUtf8(part),
                                                                                          QString::fromUtf8(type.second)));
            const QByteArray drawing = QByteArray::fromStdString(schematicToJson(*data)) + '\n';
            const QByteArray styles = QByteArray::fromStdString(schematicStylesToJson(*data)) + '\n';
            if (update) {
                orvia::test::writeFile(base + QStringLiteral(".json"), drawing);
                orvia::test::writeFile(base + QStringLiteral("-styles.json"), styles);
            }
            EXPECT_EQ(orvia::test::readFile(base + QStringLiteral(".json")), drawing);
            EXPECT_EQ(orvia::test::readFile(base + QStringLiteral("-styles.json")), styles);
        }
    }
}

TEST(KvExampleDrawings, PinsAndBlocksShowTheirColours)
{
    for (const char *part : parts) {
        ExampleDevice example(part);
        for (const auto &type : types) {
            for (const bool withUse : { false, true }) {
                SCOPED_TRACE(std::string(part) + " " + type.second + (withUse ? " used" : ""));
                // One arm is a reference and the other a temporary, so the conditional makes a new
                // set in both cases, and the const reference keeps it alive for the loop body.
                const auto &inUse = withUse ? someInUse() : std::unordered_set<std::string>();
                const auto data = example.schematics->schematicData(type.first, inUse);
                ASSERT_TRUE(data);
                KvSchematicRenderer renderer(*data);
                // A letter painted over a shape's centre would give the text's colour instead of
                // the fill's.
                renderer.setDrawTexts(false);
                const QImage image = renderer.render();
                const QRectF extent = KvSchematicRenderer::extent(data->drawing);
                EXPECT_EQ(image.width(), int(std::ceil(extent.width() + 2 * KvSchematicRenderer::margin)));
                EXPECT_EQ(image.height(), int(std::ceil(extent.height() + 2 * KvSchematicRenderer::margin)));

                const bool package = type.first == KvDeviceSchematics::PACKAGE;
                // Counts the comparisons made, since the loop skips components and would otherwise
                // pass with none looked at.
                int checked = 0;
                for (const KvSchematicComponent &component : data->drawing.components) {
                    // In a package drawing a pin without resources still has an unused colour to
                    // check; in the other drawings a component without resources is passed over.
                    if (component.resources.empty() && !package)
                        continue;
                    const KvShape *shape = data->drawing.shape(component.shapeIds.front());
                    double x = 0, y = 0;
                    if (!shape || !filledCentre(*shape, x, y))
                        continue;
                    // Use comes first. An unused pin takes the colour of its own shape's "unused"
                    // style, as pins of different kinds differ; an unused block is white.
                    const std::string expected = used(component, inUse) ? "0x72ED72"
                        : package ? shape->styleSet("unused").styleNormal.brushColor
                                  : "0xFFFFFF";
                    EXPECT_EQ(QColor(pixelAt(renderer, image, x, y)), schematicColor(expected)) << component.id;
                    ++checked;
                }
                EXPECT_GT(checked, 0);
            }
        }
    }
}

namespace {

// One example drawing, a part's drawing of a type, painted at a scale.
struct ExampleDrawingAtScale
{
    const char *part;
    std::pair<int, const char *> type;
    double scale;
};

std::vector<ExampleDrawingAtScale> exampleDrawingsAtScales()
{
    std::vector<ExampleDrawingAtScale> drawings;
    for (const char *part : parts) {
        for (const auto &type : types) {
            for (const double scale : { 0.5, 1.0, 1.37, 2.0, 3.01, 5.0 })
                drawings.push_back({ part, type, scale });
        }
    }
    return drawings;
}

// GoogleTest takes only letters, digits and underscores in such a name, hence the two
// replacements: TVK52A-32QFN, package and 1.37 become TVK52A_32QFN_package_at_1_37. Two decimals
// are enough to keep the six scales apart.
std::string nameOf(const ExampleDrawingAtScale &drawing)
{
    return QStringLiteral("%1_%2_at_%3")
        .arg(QString::fromLatin1(drawing.part), QString::fromLatin1(drawing.type.second))
        .arg(drawing.scale, 0, 'f', 2)
        .replace(QLatin1Char('-'), QLatin1Char('_'))
        .replace(QLatin1Char('.'), QLatin1Char('_'))
        .toStdString();
}

// GoogleTest finds this by its name and argument type when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const ExampleDrawingAtScale &drawing, std::ostream *out)
{
    *out << nameOf(drawing);
}

class KvExampleDrawingPng : public ::testing::TestWithParam<ExampleDrawingAtScale>
{
};

} // namespace

// Each example drawing's PNG file, painted in the bands the drawings are written with and in smaller bands whose
// seams cross many letters, holds exactly the pixels of the picture painted whole, texts and all, at scales that
// put letters and lines on fractions of a pixel. The largest pictures are over the usual pixel
// bound. A test per drawing and scale, so that the pictures are painted side by side.
TEST_P(KvExampleDrawingPng, PngFileHoldsThePaintedPixels)
{
    const ExampleDrawingAtScale &drawing = GetParam();
    const QString bound = QString::fromLatin1(KvSchematicRenderer::maxPixelsSetting);
    openSettingsStore()->setValue(bound, 100000000);
    ExampleDevice example(drawing.part);
    const auto data = example.schematics->schematicData(drawing.type.first, someInUse());
    ASSERT_TRUE(data);
    KvSchematicRenderer renderer(*data);
    renderer.setScale(drawing.scale);
    orvia::test::expectBandsPaintAsOne(renderer, { 0, 256 });
    openSettingsStore()->remove(bound);
}

// The names must differ within the suite, as GoogleTest refuses duplicates. A full name reads
// KvExampleDrawings/KvExampleDrawingPng.PngFileHoldsThePaintedPixels/TVK52A_32QFN_package_at_0_50.
INSTANTIATE_TEST_SUITE_P(KvExampleDrawings, KvExampleDrawingPng, ::testing::ValuesIn(exampleDrawingsAtScales()),
                         [](const ::testing::TestParamInfo<ExampleDrawingAtScale> &info) {
                             return nameOf(info.param);
                         });

TEST(KvExampleDrawings, BallGridPictureSizeAndLegendSwatches)
{
    ExampleDevice example("TVK52G-25BGA");
    const auto data = example.schematics->schematicData(KvDeviceSchematics::PACKAGE, {});
    KvSchematicRenderer renderer(*data);
    // The 40 added to the width below is the margin on both sides. The height of 838 holds the
    // same 40 and the 780 down to the legend's bottom, which leaves 18 for the column numbers
    // above y 0.
    const QImage image = renderer.render();
    // Legend frame 690 wide (-85 to 605), column numbers above y 40 at font 48, legend bottom at 780.
    EXPECT_EQ(image.size(), QSize(690 + 40, 838));
    // Swatch centres: 35 right of each entry's x (-85 + 230 per column), rows 27.5 and 82.5 below the top at 670.
    const struct { int column, row; const char *colour; } swatches[] = {
        { 0, 0, "0x000000" }, { 1, 0, "0x72ED72" }, { 2, 0, "0xD3D3D3" },
        { 0, 1, "0xFF3232" }, { 1, 1, "0xFFA500" }, { 2, 1, "0xFFFFFF" },
    };
    for (const auto &s : swatches) {
        SCOPED_TRACE(s.colour);
        // The last swatch, column 2 and row 1, has its centre at x -85 + 35 + 460 = 410 and y 670
        // + 27.5 + 55 = 752.5.
        EXPECT_EQ(QColor(pixelAt(renderer, image, -85 + 35 + 230 * s.column, 670 + 27.5 + 55 * s.row)),
                  schematicColor(s.colour));
    }
}

// Each case finds a component of the first part by its resource, makes sure the second part has no
// such component, and compares the pixel at the same drawing point in both pictures.
TEST(KvExampleDrawings, RemovedResourcesLeaveBackground)
{
    ExampleDevice full("TVK52A-32QFN");
    ExampleDevice lacking("TVK52B-24QFN");
    // Where a removed block stood, what lies behind it shows: the used touch block, or the background.
    const struct { int type; const char *component; const char *behind; } cases[] = {
        { KvDeviceSchematics::ANALOG, "zedo[0].zedo[1]", "0x72ED72" },
        { KvDeviceSchematics::ANALOG, "zedo[0].mibo[0]", "0x72ED72" },
        { KvDeviceSchematics::CLOCKS, "tcpwm[0].cnt[0]", "0xFFFFFF" },
        { KvDeviceSchematics::CLOCKS, "tcpwm[0].cnt[1]", "0xFFFFFF" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.component);
        const auto fullData = full.schematics->schematicData(c.type, someInUse());
        const auto lackingData = lacking.schematics->schematicData(c.type, someInUse());
        const KvSchematicComponent *shown = nullptr;
        for (const auto &component : fullData->drawing.components) {
            if (component.resources == std::vector<std::string> { c.component })
                shown = &component;
        }
        ASSERT_NE(shown, nullptr);
        for (const auto &component : lackingData->drawing.components)
            EXPECT_NE(component.resources, shown->resources);
        double x = 0, y = 0;
        ASSERT_TRUE(filledCentre(*fullData->drawing.shape(shown->shapeIds.front()), x, y));
        KvSchematicRenderer fullRenderer(*fullData);
        KvSchematicRenderer lackingRenderer(*lackingData);
        fullRenderer.setDrawTexts(false);
        lackingRenderer.setDrawTexts(false);
        // Only with equal extents does one drawing point fall on the same pixel in both pictures.
        ASSERT_EQ(KvSchematicRenderer::extent(fullData->drawing), KvSchematicRenderer::extent(lackingData->drawing));
        const QColor shownColour(pixelAt(fullRenderer, fullRenderer.render(), x, y));
        // zedo[0].zedo[1] is in use, so both pictures are green at its place and the loop over the
        // resources is what shows that it is gone. zedo[0].mibo[0] is not in use and gives way
        // from white to green, and the two counters, which are in use, from green to white.
        EXPECT_EQ(shownColour, schematicColor(used(*shown, someInUse()) ? "0x72ED72" : "0xFFFFFF"));
        EXPECT_EQ(QColor(pixelAt(lackingRenderer, lackingRenderer.render(), x, y)), schematicColor(c.behind));
    }
}

namespace {

// Kept outside the test because a Qt message handler is a plain function and cannot carry state of
// its own.
QStringList warnings;

void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

} // namespace

// A drawing refused for a limit is reported once, naming the device, the file and the limit, and later requests
// do not read the file again.
TEST(KvExampleDrawings, DrawingBeyondALimitIsReportedOnce)
{
    devicedb::KvDeviceDbLimits limits;
    limits.maxPackageExtent = 2;
    limits.maxElementDepth = 2;
    const orvia::test::ScopedDeviceDbLimits scoped(limits);
    ExampleDevice example("TVK52G-25BGA");
    // Emptied and listened to only after the device is open, so that a warning given on opening
    // does not count.
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    // The second round must add nothing: a refusal that was not remembered would put four entries
    // in the list instead of two.
    for (int request = 0; request < 2; ++request) {
        EXPECT_FALSE(example.schematics->schematicData(KvDeviceSchematics::PACKAGE, {}));
        EXPECT_FALSE(example.schematics->schematicData(KvDeviceSchematics::ANALOG, {}));
    }
    qInstallMessageHandler(previous);
    const QString analog = QString::fromUtf8(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/"
                                                           "tvk52/studio/schematics/analog.sem");
    EXPECT_EQ(warnings,
              QStringList({ QStringLiteral("The device TVK52G-25BGA has no package drawing: The package '25-BGA' has 5 "
                                           "columns; a drawing takes at most 2, the limit set by the setting "
                                           "\"KvDeviceDatabase/maxPackageExtent\"."),
                            QStringLiteral("The device TVK52G-25BGA has no analog drawing: %1: The file nests "
                                           "elements more than 2 deep, the limit set by the setting "
                                           "\"KvDeviceDatabase/maxElementDepth\".")
                                .arg(analog) }));
}
