// libFuzzer entry: every input is a personality template read as the template catalogue reads one, checked against
// the template schema first. Any crash, hang, sanitiser report or exception that leaves the reader is a finding.
#include "toolkit/personalities/KvPersonalityFileReader.h"

#include "tests/common/KvFuzzSupport.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "base/KvVersion.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>

using namespace orvia::config_toolkit;

namespace {

// The reader needs only the schema registry of the environment.
struct KvTemplateFuzzEnvironment
{
    KvTemplateFuzzEnvironment() { environment.schemaRegistry = &registry; }
    xml_utils::KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    KvBackendEnvironment environment;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    orvia::test::KvFuzzProcess &process = orvia::test::KvFuzzProcess::instance();
    static KvTemplateFuzzEnvironment templates;

    const QString path = process.writeInput(QStringLiteral("fuzz.kvpersonality"), data, size);
    if (path.isEmpty())
        return 0;
    personalities::readPersonalityFile(QFileInfo(path), templates.environment);
    return 0;
}
