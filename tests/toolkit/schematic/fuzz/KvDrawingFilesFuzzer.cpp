// libFuzzer entry over the three files a device diagram is made from: the shape file, the block information and
// the symbol table. Each program takes one of them from the input (KV_FUZZ_SHAPE_FILE, KV_FUZZ_BLOCK_INFO or
// KV_FUZZ_SYMBOL_TABLE) and the other two from the example library's analog diagram, makes the generator as the
// device's diagram code does, and answers a request for the diagram with its JSON texts, as the backend does.
// Any crash, hang, sanitiser report or exception that leaves the readers is a finding. Besides the example
// diagrams, the hostile files under fuzz/seeds start the search: numbers that are not finite, coordinates that
// overflow, deep or unclosed nesting, many instances, dots and lines.
#include "toolkit/schematic/IKvSchematicGenerator.h"
#include "toolkit/schematic/KvSchematicData.h"
#include "toolkit/schematic/KvSchematicGenerator.h"
#include "toolkit/schematic/KvSchematicJson.h"

#include "tests/common/KvFuzzSupport.h"

#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

using namespace orvia::config_toolkit::schematic;

namespace {

QString exampleFile(const char *extension)
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/studio/"
                          "schematics/analog.")
        + QLatin1String(extension);
}

std::string pinName(int port, int pin)
{
    return "IOSS[0].PORT[" + std::to_string(port) + "].PIN[" + std::to_string(pin) + "]";
}

// A device that lacks every other block, so that the filter removes some of what the drawing shows.
bool deviceLacks(const std::string &resource)
{
    return resource.size() % 2 == 1;
}

// The diagram as one request sees it: every resource named in the drawing's components taken as used.
void answerRequest(const IKvSchematicGenerator &generator)
{
    KvSchematicData data;
    data.drawing = generator.schematic();
    data.styleSets = generator.styleSets();
    std::unordered_set<std::string> inUse;
    for (const KvSchematicComponent &component : data.drawing.components)
        inUse.insert(component.resources.begin(), component.resources.end());
    data.shapeStates = generator.componentStates(inUse);
    schematicToJson(data);
    schematicStylesToJson(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    orvia::test::KvFuzzProcess &process = orvia::test::KvFuzzProcess::instance();

    QString shapeFile = exampleFile("vis");
    QString blockInfoFile = exampleFile("sem");
    QString symbolTableFile = exampleFile("ip");
#if defined(KV_FUZZ_SHAPE_FILE)
    QString &fuzzed = shapeFile;
#elif defined(KV_FUZZ_BLOCK_INFO)
    QString &fuzzed = blockInfoFile;
#else
    QString &fuzzed = symbolTableFile;
#endif
    fuzzed = process.writeInput(QStringLiteral("fuzz.") + QFileInfo(fuzzed).suffix(), data, size);
    if (fuzzed.isEmpty())
        return 0;
    const auto generator = makeSchematicGenerator(shapeFile, blockInfoFile, symbolTableFile, pinName, deviceLacks);
    if (generator.isSuccess())
        answerRequest(*generator.value());
    return 0;
}
