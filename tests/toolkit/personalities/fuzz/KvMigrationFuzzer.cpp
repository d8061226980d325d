// libFuzzer entry: every input is a personality migration file, read as the migration manager reads the files of
// a personality folder (no schema), then each destination's texts are evaluated as a migration evaluates them,
// against an old personality with a few parameter values. Any crash, hang, sanitiser report or exception that
// leaves the reader is a finding.
#include "toolkit/personalities/KvMigrationDescription.h"

#include "tests/common/KvFuzzSupport.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/personalities/KvMigrationEvalContext.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::migration;

namespace {

// The old personality's values, as collected from its parameters.
std::unordered_map<QString, QString> oldValues()
{
    return { { QStringLiteral("mode"), QStringLiteral("CONTINUOUS") },
             { QStringLiteral("period"), QStringLiteral("1000") },
             { QStringLiteral("enabled"), QStringLiteral("true") } };
}

void evaluateDestination(const KvMigrationDestination &destination)
{
    KvMigrationEvalContext context(oldValues());
    expressions::KvExprEval::evaluateBool(context, destination.valid);
    expressions::KvExprEval::evaluateString(context, destination.message);
    evaluateParameterMappings(destination, context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    orvia::test::KvFuzzProcess &process = orvia::test::KvFuzzProcess::instance();

    const QString path = process.writeInput(QStringLiteral("fuzz.kvmigration"), data, size);
    if (path.isEmpty())
        return 0;
    const auto description = readMigrationDescription(path, nullptr);
    if (description.isFailure())
        return 0;
    for (const auto &source : description.value().sources) {
        for (const KvMigrationDestination &destination : source.second)
            evaluateDestination(destination);
    }
    return 0;
}
