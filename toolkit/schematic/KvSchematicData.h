#pragma once

#include "toolkit/schematic/KvSchematicDrawing.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::schematic {

// One answer to a diagram request: a copy of the generator's drawing, its named style sets and the set each
// shape is to be shown with.
struct KvSchematicData
{
    KvSchematicDrawing drawing;
    std::vector<KvNamedStyleSet> styleSets;
    std::unordered_map<std::string, std::string> shapeStates;
};

} // namespace orvia::config_toolkit::schematic
