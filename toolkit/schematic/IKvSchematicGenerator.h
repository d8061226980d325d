#pragma once

#include "toolkit/schematic/KvSchematicDrawing.h"

#include <boost/noncopyable.hpp>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvia::config_toolkit::schematic {

// Makes one diagram of a device once and answers, per request, how each shape looks for the resources in use.
class IKvSchematicGenerator : private boost::noncopyable
{
public:
    virtual const KvSchematicDrawing &schematic() const = 0;
    virtual std::vector<KvNamedStyleSet> styleSets() const = 0;
    // Shape id to the name of the style set to show it with.
    virtual std::unordered_map<std::string, std::string>
    componentStates(const std::unordered_set<std::string> &inUse) const = 0;
    virtual ~IKvSchematicGenerator() = default;
};

} // namespace orvia::config_toolkit::schematic
