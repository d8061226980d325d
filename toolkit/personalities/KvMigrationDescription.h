#pragma once

#include "base/KvResultOrError.h"

#include <QHash>
#include <QString>

#include <unordered_map>
#include <utility>
#include <vector>

class QXmlStreamReader;

namespace orvia::config_toolkit::xml_utils {
class KvXmlSchema;
}
namespace orvia::config_toolkit::expressions {
class IKvExprContext;
}

namespace orvia::config_toolkit::migration {

// One template a personality may move to: when (valid), what the user is told, and the new parameter values.
struct KvMigrationDestination
{
    QString id;
    bool defaultMapping = false;
    QString valid;
    QString message;
    // New parameter id -> value, both still unevaluated; the first mapping of an id wins.
    std::unordered_map<QString, QString> parameters;
};

// One migration description file: per source template key, its destinations in file order.
struct KvMigrationDescription
{
    std::unordered_map<QString, std::vector<KvMigrationDestination>> sources;
    std::vector<QString> middlewareTools;
};

// Reads a description, first validating it against the schema when one is given.
KvResultOrError<KvMigrationDescription> readMigrationDescription(const QString &path,
                                                                 const xml_utils::KvXmlSchema *schema);
// Reads the Source element the reader stands on: its id and destinations.
std::pair<QString, std::vector<KvMigrationDestination>> readMigrationSource(QXmlStreamReader &reader);
// The destination's parameter mappings evaluated as texts in the context; the first failure ends the walk.
KvResultOrError<std::unordered_map<QString, QString>>
evaluateParameterMappings(const KvMigrationDestination &destination, expressions::IKvExprContext &context);

} // namespace orvia::config_toolkit::migration
