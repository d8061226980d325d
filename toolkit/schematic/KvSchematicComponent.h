#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace orvia::config_toolkit::schematic {

// A drawn object that stands for hardware (a pin, a block instance, a switch) and the shapes that draw it.
struct KvSchematicComponent
{
    std::string id;
    std::vector<std::string> shapeIds;
    std::vector<std::string> resources;
    std::string tags;
    bool isSwitch = false;
};

// A drawn net: its polyline and the solder dots on it.
struct KvSchematicWire
{
    std::string id;
    std::string effectiveName;
    bool isBus = false;
    std::string shapeId;
    std::unordered_set<std::string> dotShapeIds;
};

} // namespace orvia::config_toolkit::schematic
