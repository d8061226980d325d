/*
 * Takes out of a drawing the parts whose resources the given filter matches. Components go first
 * by their resource lists, then components and shapes by their tags, and finally the solder dots
 * that no longer mark a junction. Tags are lower-cased, split and resolved to resource names
 * before the filter sees them. An item without a resolvable resource is kept, so plain text in a
 * tag does not remove anything.
 */
#include "toolkit/schematic/KvDrawingFilter.h"

#include "base/KvStringUtils.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <cmath>
#include <map>

namespace orvia::config_toolkit::schematic {

namespace {

constexpr double pointTolerance = 0.1;

bool startsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// With the 0.1 tolerance, (10, 5) and (10.05, 5.02) count as the same point. For (10, 5) and
// (10.05, 6) the x values count as equal, so y decides and the first is less.
bool pointLessWithTolerance(const KvPoint &a, const KvPoint &b)
{
    if (std::abs(a.x - b.x) < pointTolerance) {
        if (std::abs(a.y - b.y) < pointTolerance)
            return false;
        return a.y < b.y;
    }
    return a.x < b.x;
}

// Empty items are skipped: "w:a, , wl:b" split at ", " gives "w:a" and "wl:b". The separator must
// not be empty, because the search would then never move forward.
std::vector<std::string> splitTags(const std::string &text, const std::string &separator)
{
    std::vector<std::string> items;
    size_t start = 0;
    // start may equal the size after a trailing separator; the search then finds nothing and the
    // loop ends without adding an item.
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            items.push_back(text.substr(start, stop - start));
        if (end == std::string::npos)
            break;
        start = end + separator.size();
    }
    return items;
}

// One item without a known prefix disqualifies the whole list, so ordinary text that happens to
// contain a "w:" item is not read as tags.
bool isResourceTagList(const std::vector<std::string> &items)
{
    if (items.empty())
        return false;
    for (const std::string &item : items) {
        if (!startsWith(item, "w:") && !startsWith(item, "wl:"))
            return false;
    }
    return true;
}

// Tags are lower-cased before the lookup, so the keys of resourceNames must be lower-case for "w:"
// items to be found.
KvDrawingFilter::KvDrawingFilter(std::function<bool(std::string)> filter,
                                 std::unordered_map<std::string, std::string> resourceNames)
    : filter(std::move(filter))
    , resourceNames(std::move(resourceNames))
{
}

void filterDrawing(KvSchematicDrawing &drawing, std::function<bool(std::string)> filter,
                   std::unordered_map<std::string, std::string> resourceNames)
{
    KvDrawingFilter(std::move(filter), std::move(resourceNames)).apply(drawing);
}

// The dots come last because removing wires takes dots away and can leave too few at a junction.
void KvDrawingFilter::apply(KvSchematicDrawing &drawing) const
{
    removeFilteredComponents(drawing);
    removeTaggedItems(drawing);
    removeLonelySolderDots(drawing);
}

// A "w:" item goes through the instance map, whereas a "wl:" item carries the resource name
// itself. An empty result means that the item could not be resolved.
std::string KvDrawingFilter::resolveTag(const std::string &item) const
{
    if (startsWith(item, "w:")) {
        const auto found = resourceNames.find(item.substr(2));
        return found == resourceNames.end() ? std::string() : found->second;
    }
    if (startsWith(item, "wl:"))
        return item.substr(3);
    return std::string();
}

std::vector<std::string> KvDrawingFilter::tagResources(const std::string &tags) const
{
    std::vector<std::string> names;
    if (tags.empty())
        return names;
    const std::vector<std::string> items = splitTags(lowerCased(tags), ", ");
    if (!isResourceTagList(items))
        return names;
    for (const std::string &item : items) {
        std::string name = resolveTag(item);
        // Unresolved items are dropped and the rest decide: "w:x, wl:abc" with an unknown x gives
        // just "abc".
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

bool KvDrawingFilter::isFilteredByTags(const std::string &tags) const
{
    const std::vector<std::string> names = tagResources(tags);
    // Without this test an item with no resource names would count as fully filtered and
    // disappear.
    if (names.empty())
        return false;
    bool all = true;
    for (const std::string &name : names)
        all = filter(name) && all;
    // One resource that the filter does not match is enough to keep the item. The filter stands
    // first in the && and is therefore called for every name.
    return all;
}

// Removals are gathered and made in one pass each: removing first occurrences gives the same drawing in any order.
void KvDrawingFilter::removeFilteredComponents(KvSchematicDrawing &drawing) const
{
    std::vector<KvSchematicComponent> removed;
    std::vector<std::string> shapeIds;
    for (const KvSchematicComponent &component : drawing.components) {
        // A component without resources has nothing to judge it by, and would otherwise pass as
        // fully filtered.
        if (component.resources.empty())
            continue;
        bool all = true;
        for (const std::string &resource : component.resources)
            all = filter(resource) && all;
        if (all) {
            shapeIds.insert(shapeIds.end(), component.shapeIds.begin(), component.shapeIds.end());
            // Only collected here, since removing a component now would change the list that the
            // loop is walking.
            removed.push_back(component);
        }
    }
    drawing.removeShapes(shapeIds);
    drawing.removeComponents(removed);
}

// Works in two rounds: tagged components with their shapes, then the remaining shapes by their own
// tags, where a wire's polyline also pulls in the wire and its dots.
void KvDrawingFilter::removeTaggedItems(KvSchematicDrawing &drawing) const
{
    std::vector<KvSchematicComponent> removed;
    std::vector<std::string> componentShapes;
    for (const KvSchematicComponent &component : drawing.components) {
        if (isFilteredByTags(component.tags)) {
            componentShapes.insert(componentShapes.end(), component.shapeIds.begin(), component.shapeIds.end());
            removed.push_back(component);
        }
    }
    drawing.removeShapes(componentShapes);
    drawing.removeComponents(removed);

    // The wires stay in place until all removals are gathered, so pointers to them hold through the loop.
    std::unordered_map<std::string, const KvSchematicWire *> wiresByShape;
    wiresByShape.reserve(drawing.wires.size());
    for (const KvSchematicWire &wire : drawing.wires)
        wiresByShape.emplace(wire.shapeId, &wire);
    std::vector<std::string> ids;
    std::vector<KvSchematicWire> removedWires;
    for (const std::string &id : drawing.shapeOrder) {
        const KvShape *shape = drawing.shape(id);
        if (!shape || !isFilteredByTags(shape->tags))
            continue;
        ids.push_back(id);
        const auto wire = wiresByShape.find(id);
        if (wire != wiresByShape.end()) {
            const KvSchematicWire &found = *wire->second;
            // A copy is kept because the pointer leads into drawing.wires, which removeWires
            // changes.
            removedWires.push_back(found);
            ids.push_back(found.shapeId);
            ids.insert(ids.end(), found.dotShapeIds.begin(), found.dotShapeIds.end());
        }
    }
    drawing.removeWires(removedWires);
    drawing.removeShapes(ids);
}

// Groups the dots of all wires by their centre and removes every group with fewer than three. If
// two wires still have a dot at (40, 20), both dots go; with a third one there, all three stay.
// Ellipses that no wire lists as a dot are not considered.
void KvDrawingFilter::removeLonelySolderDots(KvSchematicDrawing &drawing)
{
    // The tolerant comparison makes centres that differ only by slight rounding share one key.
    std::map<KvPoint, std::vector<std::string>, bool (*)(const KvPoint &, const KvPoint &)> groups(
        pointLessWithTolerance);
    for (const KvSchematicWire &wire : drawing.wires) {
        for (const std::string &id : wire.dotShapeIds) {
            const KvShape *shape = drawing.shape(id);
            if (!shape || shape->type() != SHAPE_ELLIPSE)
                continue;
            const auto &dot = static_cast<const KvShapeEllipse &>(*shape);
            // The centre is compared and not the corner, so dots of different sizes on one spot
            // still meet: x 38 with width 4 and x 37 with width 6 both give 40.
            groups[{ dot.x + dot.width / 2, dot.y + dot.height / 2 }].push_back(id);
        }
    }
    std::vector<std::string> lonely;
    for (const auto &group : groups) {
        if (group.second.size() < 3)
            lonely.insert(lonely.end(), group.second.begin(), group.second.end());
    }
    drawing.removeShapes(lonely);
}

} // namespace orvia::config_toolkit::schematic
