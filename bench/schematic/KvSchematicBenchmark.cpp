// Block-diagram speed on a generated shape file of 50,000 shapes (10,000 instances of a rectangle and a text,
// 10,000 wires meeting in threes at solder dots, 20,000 loose lines): a bare XML stream pass over it, the full
// read (filter and usage styles included), and one diagram request from a kept generator (component states with
// 10,000 names in use, then both JSON texts). Then the placement of a picture's titles, 2,500 to 20,000 of them on a
// grid where each runs over its neighbours: the time per title must not grow with their number. Last, a picture at
// the pixel bound: one line across a drawing whose picture is 4,980 by 4,980 pixels (24.8 million, under the
// 25 million allowed): painted whole, a whole picture encoded as PNG, and the PNG file made band by band as the
// drawings are written, which must end well within 2 s; the two PNG runs give the file's size as a counter.
#include "toolkit/schematic/KvSchematicGenerator.h"
#include "toolkit/schematic/KvSchematicJson.h"
#include "toolkit/schematic/KvSchematicRenderer.h"
#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeFileReader.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <QGuiApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

using namespace orvia::config_toolkit::schematic;

namespace {

constexpr int instanceCount = 10000;
constexpr int wireCount = 10000;
constexpr int lineCount = 20000;

struct GeneratedDiagram
{
    GeneratedDiagram()
    {
        path = dir.filePath(QStringLiteral("large.vis"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray xml = "<?xml version=\"1.0\"?>\n<Drawing>\n";
        for (int i = 0; i < instanceCount; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray x = QByteArray::number((i % 100) * 120);
            const QByteArray y = QByteArray::number((i / 100) * 80);
            xml += "<Instance name=\"Inst_" + n + "\" zorder=\"2\"><Rectangle><Location x=\"" + x + "\" y=\"" + y
                + "\"/><Size width=\"100\" height=\"50\"/><Outline weight=\"1\"/><SolidBrush color=\"0,0,0\"/>"
                  "<Fill/><SolidBrush color=\"255,255,255\"/></Rectangle><Annotation><Location x=\"" + x + "\" y=\""
                + y + "\"/><Size width=\"100\" height=\"50\"/><Text>Block " + n
                + "</Text><Font value=\"Arial, 10pt\"/><TextAlignment value=\"Center\"/></Annotation>"
                  "<ShapeTags>wl:blk[0].ch[" + n + "]</ShapeTags></Instance>\n";
            resourceNames["inst_" + std::to_string(i)] = "blk[0].ch[" + std::to_string(i) + "]";
        }
        for (int i = 0; i < wireCount; ++i) {
            const QByteArray junction = QByteArray::number((i / 3) * 7);
            xml += "<Wire effectiveName=\"net_" + QByteArray::number(i / 3) + (i % 5 == 0 ? "[3:0]" : "")
                + "\" zorder=\"1\"><Point x=\"" + junction + "\" y=\"-20\" solderDot=\"true\"/><Point x=\""
                + QByteArray::number(i * 3) + "\" y=\"-40\"/><Outline weight=\"1\"/><SolidBrush color=\"0,0,0\"/></Wire>\n";
        }
        for (int i = 0; i < lineCount; ++i)
            xml += "<Line><Point1 x=\"" + QByteArray::number(i) + "\" y=\"-60\"/><Point2 x=\"" + QByteArray::number(i)
                + "\" y=\"-70\"/></Line>\n";
        xml += "</Drawing>\n";
        file.write(xml);
        for (int i = 0; i < 10000; ++i)
            inUse.insert(i % 2 ? "blk[0].ch[" + std::to_string(i) + "]" : "net_" + std::to_string(i));
    }

    QTemporaryDir dir;
    QString path;
    std::unordered_map<std::string, std::string> resourceNames;
    std::unordered_set<std::string> inUse;
};

const GeneratedDiagram &diagram()
{
    static const GeneratedDiagram generated;
    return generated;
}

// Every tenth block is one the device lacks.
bool lacks(const std::string &resource)
{
    return resource.size() > 2 && resource[resource.size() - 2] == '0';
}

void BM_BareXmlPass(benchmark::State &state)
{
    const GeneratedDiagram &d = diagram();
    for (auto _ : state) {
        QFile file(d.path);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        QXmlStreamReader reader(&file);
        int elements = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        benchmark::DoNotOptimize(elements);
    }
}
BENCHMARK(BM_BareXmlPass)->Unit(benchmark::kMillisecond);

void BM_ReadShapeFile(benchmark::State &state)
{
    const GeneratedDiagram &d = diagram();
    for (auto _ : state) {
        auto drawing = readShapeFile(d.path, d.resourceNames, {}, lacks);
        benchmark::DoNotOptimize(drawing.value().shapeOrder.size());
    }
}
BENCHMARK(BM_ReadShapeFile)->Unit(benchmark::kMillisecond);

void BM_DiagramRequest(benchmark::State &state)
{
    const GeneratedDiagram &d = diagram();
    const KvSchematicGenerator generator(readShapeFile(d.path, d.resourceNames, {}, lacks).value());
    for (auto _ : state) {
        KvSchematicData data;
        data.drawing = generator.schematic();
        data.styleSets = generator.styleSets();
        data.shapeStates = generator.componentStates(d.inUse);
        const std::string drawingJson = schematicToJson(data);
        const std::string stylesJson = schematicStylesToJson(data);
        benchmark::DoNotOptimize(drawingJson.size() + stylesJson.size());
    }
}
BENCHMARK(BM_DiagramRequest)->Unit(benchmark::kMillisecond);

// Titles (texts without a box) 200 to a row, 10 units apart, at a font size that runs over the neighbours, so that
// each shrinks step by step down to the legible size.
KvSchematicData titles(int count)
{
    KvSchematicData data;
    const KvShapeStyleSet set = KvShapeStyleSet::uniform(KvShapeStyle("0x000000", penNone()));
    data.styleSets.emplace_back("black", set.styleNormal, set.styleSelected, set.styleError, set.styleSelectable);
    std::vector<std::unique_ptr<KvShape>> shapes;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(i);
        shapes.push_back(std::make_unique<KvShapeText>(
            id, "", 0, "", KvPoint { double(i % 200) * 10, double(i / 200) * 10 }, "T" + id, KvShapeText::LEFT,
            KvShapeText::MIDDLE, KvShapeText::LEFT_RIGHT, 30, -1));
        data.shapeStates[id] = "black";
    }
    data.drawing = KvSchematicDrawing({}, {}, std::move(shapes));
    return data;
}

void BM_TitlePlacement(benchmark::State &state)
{
    const KvSchematicData data = titles(int(state.range(0)));
    const KvSchematicRenderer renderer(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.textBoxes().size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TitlePlacement)->RangeMultiplier(2)->Range(2500, 20000)->Complexity()->Unit(benchmark::kMillisecond);

// A black line from (0,0) to (2450,2450): at two pixels per unit, with the margins, a picture of 4,980 by 4,980.
KvSchematicData lineAcross()
{
    KvSchematicData data;
    const KvShapeStyleSet set = KvShapeStyleSet::uniform(KvShapeStyle("", KvShapePen("0x000000", 1)));
    data.styleSets.emplace_back("black", set.styleNormal, set.styleSelected, set.styleError, set.styleSelectable);
    std::vector<std::unique_ptr<KvShape>> shapes;
    shapes.push_back(
        std::make_unique<KvShapePolyline>("line", "", 0, "", std::vector<KvPoint> { { 0, 0 }, { 2450, 2450 } }));
    data.shapeStates["line"] = "black";
    data.drawing = KvSchematicDrawing({}, {}, std::move(shapes));
    return data;
}

// The line's drawing and its renderer at two pixels per unit.
struct PictureAtPixelBound
{
    PictureAtPixelBound()
        : data(lineAcross())
        , renderer(data)
    {
        renderer.setScale(2);
    }

    const KvSchematicData data;
    KvSchematicRenderer renderer;
};

void BM_PaintAtPixelBound(benchmark::State &state)
{
    const PictureAtPixelBound picture;
    for (auto _ : state)
        benchmark::DoNotOptimize(picture.renderer.render().width());
}
BENCHMARK(BM_PaintAtPixelBound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeAtPixelBound(benchmark::State &state)
{
    const PictureAtPixelBound picture;
    const QImage painted = picture.renderer.render();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = KvSchematicRenderer::png(painted).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeAtPixelBound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawingAtPixelBound(benchmark::State &state)
{
    const PictureAtPixelBound picture;
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = picture.renderer.renderPng().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_DrawingAtPixelBound)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Texts are measured with the platform's fonts; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
