#pragma once

#include "toolkit/schematic/KvSchematicData.h"

#include <string>

namespace orvia::config_toolkit::schematic {

// The compact JSON text of a drawing: {"components":[...],"shapes":[...],"wires":[...]}, keys sorted.
std::string schematicToJson(const KvSchematicData &data);
// The compact JSON array of the named style sets.
std::string schematicStylesToJson(const KvSchematicData &data);

} // namespace orvia::config_toolkit::schematic
