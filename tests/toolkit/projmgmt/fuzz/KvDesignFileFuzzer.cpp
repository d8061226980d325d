// libFuzzer entry: every input is a design file opened as a design is opened; one that loads is written back to
// text and validated against the schema of its version. Any crash, hang, sanitiser report or exception that leaves
// the reader is a finding. The element limits are lowered so that small inputs reach them.
#include "toolkit/projmgmt/KvDesignFile.h"
#include "toolkit/projmgmt/KvDesignFileLimits.h"

#include "tests/common/KvFuzzSupport.h"
#include "tests/toolkit/projmgmt/KvDesignFileTestSupport.h"

#include <cstddef>
#include <cstdint>

using namespace orvia::config_toolkit::projmgmt;

namespace {

void lowerElementLimits()
{
    KvDesignFileLimits limits;
    limits.maxBlocks = limits.maxPersonalities = limits.maxParameters = 32;
    limits.maxNets = limits.maxPorts = limits.maxMuxes = 32;
    KvDesignFileLimits::setCurrent(limits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    orvia::test::KvFuzzProcess &process = orvia::test::KvFuzzProcess::instance();
    static const bool lowered = (lowerElementLimits(), true);
    (void)lowered;

    const QString path = process.writeInput(QStringLiteral("fuzz.orvia"), data, size);
    if (path.isEmpty())
        return 0;
    // A fresh catalogue for each input: the placeholders it makes for a design's personalities live as long as
    // the catalogue.
    orvia::test::DesignEnvironment design;
    auto document = openDesignFile(QFileInfo(path), design.environment);
    if (document.hasValue()) {
        document.value()->saveAs(QFileInfo(process.folder() + QStringLiteral("/saved.orvia")));
        document.value()->validate();
    }
    return 0;
}
