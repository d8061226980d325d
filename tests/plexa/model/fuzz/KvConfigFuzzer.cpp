// libFuzzer entry: every input is a file opened as a command-line generate run would open it, a configuration or,
// built with KV_FUZZ_FILE_NAME naming a ".h" file, an obsolete header to migrate. A configuration that loads is
// written back to text. Any crash, hang, sanitiser report or exception that leaves the reader is a finding.
#include "base/KvUserPrompts.h"
#include "plexa/generation/KvPlexaGenerators.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "resources/KvResources.h"
#include "tests/common/KvFuzzSupport.h"

#include <cstddef>
#include <cstdint>

using namespace orvia::plexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool started = [] {
        orvia::test::KvFuzzProcess::instance();
        orvia::config_toolkit::initPlexaResources();
        KvPlexaGenerators::install();
        // As a generate run: questions are answered and messages logged, no dialog waits.
        orvia::config_toolkit::KvUserPrompts::setHeadless(true);
        return true;
    }();
    (void)started;

    const QString path = orvia::test::KvFuzzProcess::instance().writeInput(QStringLiteral(KV_FUZZ_FILE_NAME), data, size);
    if (path.isEmpty())
        return 0;
    KvConfiguration configuration { 2, 0 };
    KvConfigManager manager { &configuration };
    manager.setCommandLineConfig(true);
    manager.setGenerateMode(true);
    if (manager.openFile(path).isSuccess())
        manager.toXml();
    return 0;
}
