#pragma once

#include "toolkit/schematic/KvSchematicComponent.h"
#include "toolkit/schematic/KvShape.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::schematic {

// The shared "used" and "unused" sets of one fixed usage scheme.
struct KvUsageStyleSets
{
    std::shared_ptr<const KvShapeStyleSet> used;
    std::shared_ptr<const KvShapeStyleSet> unused;
};

// A drawing: components, wires and the shapes in drawing order (first drawn first). Copies share the shapes.
class KvSchematicDrawing
{
public:
    KvSchematicDrawing() = default;
    // Takes the three lists over; a shape whose id is already stored replaces it and its id is listed twice.
    KvSchematicDrawing(std::vector<KvSchematicComponent> components, std::vector<KvSchematicWire> wires,
                       std::vector<std::unique_ptr<KvShape>> shapes);

    KvShape *shape(const std::string &id) const;

    // Used by the shape-file reader's filter: the first occurrence of each id, the first item of each id.
    void removeShapes(const std::vector<std::string> &ids);
    void removeComponents(const std::vector<KvSchematicComponent> &list);
    void removeWires(const std::vector<KvSchematicWire> &list);

    // Gives every shape its "used" and "unused" sets: the file's colours (green where it gave none), and fixed
    // schemes for the shapes of components with resources, for wires and for solder dots.
    void applyUsageStyles();
    void setShapeStyleSet(const std::string &shapeId, const std::string &state, const KvShapeStyleSet &set);
    void setShapeStyleSets(const std::string &shapeId, const KvUsageStyleSets &sets);
    void applyComponentShapeStyles(const std::string &shapeId);
    void applyComponentTextStyles(const std::string &shapeId);
    void applyWireStyles(const std::string &shapeId, bool isBus);
    void applySolderDotStyles(const std::string &shapeId);

    std::vector<KvSchematicComponent> components;
    std::vector<KvSchematicWire> wires;
    std::unordered_map<std::string, std::shared_ptr<KvShape>> shapes;
    std::vector<std::string> shapeOrder;
};

// The distinct style sets of all shapes and states, in the style-set ordering, named "0", "1", ... in that order.
std::map<KvShapeStyleSet, KvNamedStyleSet> nameStyleSets(const KvSchematicDrawing &drawing);

// The name of the set a shape shows in a state, or "" when the table lacks it.
std::string styleSetName(const std::map<KvShapeStyleSet, KvNamedStyleSet> &table, const KvShape &shape,
                         const std::string &state);

// The state names of the drawings.
extern const char *const stateUsed;
extern const char *const stateUnused;
extern const char *const stateParsedMotif;

} // namespace orvia::config_toolkit::schematic
