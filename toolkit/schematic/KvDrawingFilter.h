#pragma once

#include "toolkit/schematic/KvSchematicDrawing.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::schematic {

// Removes from a freshly read drawing what the device lacks: components whose resources are all filtered,
// components and shapes whose tags ("w:<instance>", "wl:<resource>") name only filtered resources (a wire's
// polyline takes its wire and dots along), and solder dots where fewer than three meet.
class KvDrawingFilter
{
public:
    KvDrawingFilter(std::function<bool(std::string)> filter,
                    std::unordered_map<std::string, std::string> resourceNames);

    void apply(KvSchematicDrawing &drawing) const;
    std::vector<std::string> tagResources(const std::string &tags) const;
    bool isFilteredByTags(const std::string &tags) const;

private:
    std::string resolveTag(const std::string &item) const;
    void removeFilteredComponents(KvSchematicDrawing &drawing) const;
    void removeTaggedItems(KvSchematicDrawing &drawing) const;
    static void removeLonelySolderDots(KvSchematicDrawing &drawing);

    std::function<bool(std::string)> filter;
    std::unordered_map<std::string, std::string> resourceNames;
};

void filterDrawing(KvSchematicDrawing &drawing, std::function<bool(std::string)> filter,
                   std::unordered_map<std::string, std::string> resourceNames);
bool isResourceTagList(const std::vector<std::string> &items);
std::vector<std::string> splitTags(const std::string &text, const std::string &separator);
// Points within 0.1 of each other in both axes count as one; otherwise by x, then by y.
bool pointLessWithTolerance(const KvPoint &a, const KvPoint &b);

} // namespace orvia::config_toolkit::schematic
