// libFuzzer entry: every input is a design file opened as a design is opened; one that loads is written back to
// text and validated against the schema of its version. Any crash, hang, sanitiser report or exception that leaves
// the reader is a finding.
#include "toolkit/projmgmt/KvDesignFile.h"

#include "tests/common/KvFuzzSupport.h"
#include "tests/toolkit/projmgmt/KvDesignFileTestSupport.h"

#include <cstddef>
#include <cstdint>

using namespace orvia::config_toolkit::projmgmt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    orvia::test::KvFuzzProcess &process = orvia::test::KvFuzzProcess::instance();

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
