/*
 * Keeps a drawing's shapes, components and wires by id and gives the shapes their style sets. The
 * constructor turns the shape list into an order of ids and a map that owns the shapes; later
 * lookups and removals work on these two. The preset styles are built once and shared as constant
 * objects between shapes. Naming comes after styling: nameStyleSets() numbers the sets attached at
 * that moment, and styleSetName() finds just those.
 */
#include "toolkit/schematic/KvSchematicDrawing.h"

#include "toolkit/schematic/KvSchematicStyles.h"

#include <algorithm>
#include <unordered_set>

namespace orvia::config_toolkit::schematic {

const char *const stateUsed = "used";
const char *const stateUnused = "unused";
const char *const stateParsedMotif = "parsed motif";

namespace {

KvShapeStyle style(const char *brush, const char *pen, double width)
{
    return KvShapeStyle(brush, KvShapePen(pen, width));
}

// Removes, for each listed id, the first item that has it; one pass however long the list.
template<typename Item, typename IdOf>
void removeFirstOccurrences(std::vector<Item> &items, const std::vector<std::string> &ids, IdOf idOf)
{
    if (ids.empty())
        return;
    // An id takes away as many items as it is listed times: ids a, a on items a, b, a, a leave b,
    // a. Ids that match nothing are ignored.
    std::unordered_map<std::string, int> pending;
    for (const std::string &id : ids)
        ++pending[id];
    // The counts are captured by reference, so any copies the algorithm makes of the predicate
    // still share them.
    auto kept = std::remove_if(items.begin(), items.end(), [&](const Item &item) {
        const auto found = pending.find(idOf(item));
        if (found == pending.end() || found->second == 0)
            return false;
        --found->second;
        return true;
    });
    items.erase(kept, items.end());
}

KvUsageStyleSets usageSets(const KvShapeStyleSet &used, const KvShapeStyleSet &unused)
{
    return KvUsageStyleSets { std::make_shared<const KvShapeStyleSet>(used),
                              std::make_shared<const KvShapeStyleSet>(unused) };
}

// Copies the ids, so a caller may pass the drawing's own components or wires, which the removal
// then changes.
template<typename Item> std::vector<std::string> idsOf(const std::vector<Item> &list)
{
    std::vector<std::string> ids;
    ids.reserve(list.size());
    for (const Item &item : list)
        ids.push_back(item.id);
    return ids;
}

} // namespace

KvSchematicDrawing::KvSchematicDrawing(std::vector<KvSchematicComponent> components,
                                       std::vector<KvSchematicWire> wires,
                                       std::vector<std::unique_ptr<KvShape>> shapeList)
    : components(std::move(components))
    , wires(std::move(wires))
{
    shapeOrder.reserve(shapeList.size());
    shapes.reserve(shapeList.size());
    for (auto &shape : shapeList) {
        shapeOrder.push_back(shape->id);
        // Copied before the move, because the assignment's right side is evaluated first and would
        // empty the pointer before the id was read. A repeated id is listed twice in shapeOrder,
        // while the later shape replaces the earlier one in the map.
        const std::string id = shape->id;
        shapes[id] = std::shared_ptr<KvShape>(std::move(shape));
    }
}

// The drawing keeps ownership of the shape. An unknown id gives null, which the callers here test
// for.
KvShape *KvSchematicDrawing::shape(const std::string &id) const
{
    const auto found = shapes.find(id);
    return found == shapes.end() ? nullptr : found->second.get();
}

// Components and wires that name a removed shape keep its id, and later lookups of it give null.
// The argument must not be shapeOrder itself, which the first step shortens.
void KvSchematicDrawing::removeShapes(const std::vector<std::string> &ids)
{
    removeFirstOccurrences(shapeOrder, ids, [](const std::string &id) -> const std::string & { return id; });
    for (const std::string &id : ids)
        shapes.erase(id);
}

void KvSchematicDrawing::removeComponents(const std::vector<KvSchematicComponent> &list)
{
    removeFirstOccurrences(components, idsOf(list),
                           [](const KvSchematicComponent &c) -> const std::string & { return c.id; });
}

void KvSchematicDrawing::removeWires(const std::vector<KvSchematicWire> &list)
{
    removeFirstOccurrences(wires, idsOf(list), [](const KvSchematicWire &w) -> const std::string & { return w.id; });
}

void KvSchematicDrawing::setShapeStyleSet(const std::string &shapeId, const std::string &state,
                                          const KvShapeStyleSet &set)
{
    if (KvShape *found = shape(shapeId))
        found->setStyleSet(state, set);
}

void KvSchematicDrawing::setShapeStyleSets(const std::string &shapeId, const KvUsageStyleSets &sets)
{
    if (KvShape *found = shape(shapeId)) {
        found->setStyleSet(stateUsed, sets.used);
        found->setStyleSet(stateUnused, sets.unused);
    }
}

// Used and unused differ in the normal style alone, a green fill against a white one; selected,
// error and selectable look the same in both.
void KvSchematicDrawing::applyComponentShapeStyles(const std::string &shapeId)
{
    static const KvUsageStyleSets sets = [] {
        const KvShapeStyle selected = style("0x3399FF", "0x000000", 1);
        const KvShapeStyle error = style("0xFF3232", "0x808080", 1);
        const KvShapeStyle selectable = style("0xFFFFFF", "0x3333FF", 1);
        return usageSets(KvShapeStyleSet(style("0x72ED72", "0x808080", 1), selected, error, selectable),
                         KvShapeStyleSet(style("0xFFFFFF", "0x808080", 1), selected, error, selectable));
    }();
    setShapeStyleSets(shapeId, sets);
}

// Unused text is grey until it is selected or selectable, then black; used text is black
// throughout.
void KvSchematicDrawing::applyComponentTextStyles(const std::string &shapeId)
{
    static const KvUsageStyleSets sets = [] {
        const KvShapeStyle black = style("0x000000", "", 0);
        const KvShapeStyle grey = style("0x808080", "", 0);
        return usageSets(KvShapeStyleSet::uniform(black), KvShapeStyleSet(grey, black, grey, black));
    }();
    setShapeStyleSets(shapeId, sets);
}

namespace {

// The pen width w is all that sets a bus (2) apart from a single net (1).
KvUsageStyleSets wireSets(double w)
{
    const KvShapeStyle selected = style("0x000000", "0x3333FF", w);
    const KvShapeStyle error = style("0x72ED72", "0xFF3232", w);
    return usageSets(KvShapeStyleSet(style("0x000000", "0x339933", w), selected, error, selected),
                     KvShapeStyleSet(style("0xFFFFFF", "0x808080", w), selected, error, selected));
}

} // namespace

void KvSchematicDrawing::applyWireStyles(const std::string &shapeId, bool isBus)
{
    static const KvUsageStyleSets net = wireSets(1);
    static const KvUsageStyleSets bus = wireSets(2);
    setShapeStyleSets(shapeId, isBus ? bus : net);
}

void KvSchematicDrawing::applySolderDotStyles(const std::string &shapeId)
{
    static const KvUsageStyleSets sets = [] {
        const KvShapeStyle selected = style("0x3333FF", "0x3333FF", 1);
        const KvShapeStyle error = style("0xFF3232", "0xFF3232", 1);
        const KvShapeStyle green = style("0x339933", "0x339933", 1);
        const KvShapeStyle grey = style("0x808080", "0x808080", 1);
        return usageSets(KvShapeStyleSet(green, selected, error, green), KvShapeStyleSet(grey, selected, error, grey));
    }();
    setShapeStyleSets(shapeId, sets);
}

// Three passes whose order matters, as later ones replace earlier styles: every shape gets its
// parsed motif set, or green without one, for both states; then come the shapes of components with
// resources, then wires and their dots. Shapes of a component without resources keep the look of
// the first pass unless a wire names them too.
void KvSchematicDrawing::applyUsageStyles()
{
    static const std::shared_ptr<const KvShapeStyleSet> green
        = std::make_shared<const KvShapeStyleSet>(KvShapeStyleSet::uniform(KvShapeStyle(colorGreen(), penGrey())));
    // Every listed shape once, without looking each id up.
    for (const auto &entry : shapes) {
        KvShape *found = entry.second.get();
        if (!found)
            continue;
        std::shared_ptr<const KvShapeStyleSet> set = found->sharedStyleSet(stateParsedMotif);
        if (!set || *set == emptyStyleSet())
            set = green;
        found->setStyleSet(stateUsed, set);
        // The call above gets a copy of the pointer; moving it there would leave nothing for this
        // one.
        found->setStyleSet(stateUnused, std::move(set));
    }
    for (const KvSchematicComponent &component : components) {
        if (component.resources.empty())
            continue;
        for (const std::string &id : component.shapeIds) {
            // An id without a shape goes to the else branch, where the lookup fails again and
            // nothing changes.
            const KvShape *found = shape(id);
            if (found && found->type() == SHAPE_TEXT)
                applyComponentTextStyles(id);
            else
                applyComponentShapeStyles(id);
        }
    }
    for (const KvSchematicWire &wire : wires) {
        applyWireStyles(wire.shapeId, wire.isBus);
        for (const std::string &dot : wire.dotShapeIds)
            applySolderDotStyles(dot);
    }
}

std::map<KvShapeStyleSet, KvNamedStyleSet> nameStyleSets(const KvSchematicDrawing &drawing)
{
    std::map<KvShapeStyleSet, KvNamedStyleSet> table;
    // Shapes share their sets, so each shared set is compared into the table once.
    std::unordered_set<const KvShapeStyleSet *> seen;
    for (const std::string &id : drawing.shapeOrder) {
        const KvShape *shape = drawing.shape(id);
        if (!shape)
            continue;
        for (const KvStateStyleSet &state : shape->stateStyles) {
            if (seen.insert(state.set.get()).second)
                table.emplace(*state.set, KvNamedStyleSet());
        }
    }
    // Numbered once the table is complete, in the order of the sets: three distinct sets are named
    // "0", "1" and "2" whatever order the shapes come in. A further set can shift the names after
    // it, so names from two tables do not mix.
    int number = 0;
    for (auto &entry : table)
        entry.second = KvNamedStyleSet(std::to_string(number++), entry.first);
    return table;
}

// Gives an empty name when the shape's set is not in the table, for instance because it was
// attached after the table was built.
std::string styleSetName(const std::map<KvShapeStyleSet, KvNamedStyleSet> &table, const KvShape &shape,
                         const std::string &state)
{
    const auto found = table.find(shape.styleSet(state));
    return found == table.end() ? std::string() : found->second.name;
}

} // namespace orvia::config_toolkit::schematic
