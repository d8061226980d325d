/*
 * Turns a drawing into the state names that its shapes show for a given set of resources in use.
 * The constructor works out both possible names of each shape once, and componentStates() then
 * starts from the "unused" names and overwrites those of used components and wires.
 * makeSchematicGenerator() is the way in from files: it reads the block info and symbol table,
 * joins them into a map of resource names, and needs that map before it can read the shape file.
 * Names are matched in lower case throughout.
 */
#include "toolkit/schematic/KvSchematicGenerator.h"

#include "base/KvStringUtils.h"
#include "toolkit/schematic/KvShapeFileReader.h"

namespace orvia::config_toolkit::schematic {

KvSchematicGenerator::KvSchematicGenerator(const KvSchematicDrawing &drawing)
    : drawing(drawing)
    , styleTable(nameStyleSets(drawing))
{
    // The parameter hides the member of the same name, so this-> is what selects the stored copy.
    // An id listed twice just writes the same two names again, and an id without a shape gets no
    // entry in either map.
    unusedStates.reserve(this->drawing.shapeOrder.size());
    for (const std::string &id : this->drawing.shapeOrder) {
        if (const KvShape *shape = this->drawing.shape(id)) {
            unusedStates[id] = styleSetName(styleTable, *shape, stateUnused);
            usedNames[id] = styleSetName(styleTable, *shape, stateUsed);
        }
    }
}

KvSchematicGenerator::~KvSchematicGenerator() = default;

const KvSchematicDrawing &KvSchematicGenerator::schematic() const
{
    return drawing;
}

// The table is walked in its key order, which is also the order of the names, so the set at index
// 2 is the one named "2".
std::vector<KvNamedStyleSet> KvSchematicGenerator::styleSets() const
{
    std::vector<KvNamedStyleSet> sets;
    sets.reserve(styleTable.size());
    for (const auto &entry : styleTable)
        sets.push_back(entry.second);
    return sets;
}

// An id without a "used" name leaves the states untouched, so a component or wire that refers to a
// shape absent from the drawing adds no stray entry.
void KvSchematicGenerator::markUsed(std::unordered_map<std::string, std::string> &states,
                                    const std::string &id) const
{
    const auto found = usedNames.find(id);
    if (found != usedNames.end())
        states[id] = found->second;
}

// The caller must pass lower-case names in inUse, because only the drawing's side is lowered here.
// Marking goes one way, from unused to used, so a shape shared by a used and an unused component
// shows as used whatever their order.
std::unordered_map<std::string, std::string>
KvSchematicGenerator::componentStates(const std::unordered_set<std::string> &inUse) const
{
    std::unordered_map<std::string, std::string> states = unusedStates;
    for (const KvSchematicComponent &component : drawing.components) {
        bool used = false;
        // One resource in use is enough: with resources "OpAmp0" and "Pin3" and only "pin3" in
        // use, all of the component's shapes are marked. A component without resources stays
        // unused.
        for (const std::string &resource : component.resources)
            used = used || inUse.count(lowerCased(resource)) > 0;
        if (!used)
            continue;
        for (const std::string &id : component.shapeIds)
            markUsed(states, id);
    }
    // A wire is matched by its effective name alone, and its solder dots follow it.
    for (const KvSchematicWire &wire : drawing.wires) {
        if (inUse.count(lowerCased(wire.effectiveName)) == 0)
            continue;
        markUsed(states, wire.shapeId);
        for (const std::string &dot : wire.dotShapeIds)
            markUsed(states, dot);
    }
    return states;
}

std::unordered_map<std::string, std::string> buildResourceNameMap(const std::function<std::string(int, int)> &pinName,
                                                                  const KvBlockInfo &blockInfo,
                                                                  const KvSymbolTable &symbols)
{
    std::unordered_map<std::string, std::string> names;
    for (const std::string &instance : blockInfo.blockInstanceNames()) {
        const std::string resource = symbols.lookup(blockInfo.ffbType(instance), blockInfo.index(instance));
        // A block the symbol table doesn't know is left out of the map, whereas a pin without a
        // name function is entered below with an empty name.
        if (!resource.empty())
            names[lowerCased(instance)] = lowerCased(resource);
    }
    for (const std::string &instance : blockInfo.pinInstanceNames())
        names[lowerCased(instance)] = pinName
            ? lowerCased(pinName(blockInfo.portNumber(instance), blockInfo.portIndex(instance)))
            : std::string();
    for (const std::string &instance : blockInfo.switches)
        names[lowerCased(instance)] = lowerCased(instance);
    return names;
}

KvResultOrError<std::unique_ptr<IKvSchematicGenerator>>
makeSchematicGenerator(const QString &shapeFile, const QString &blockInfoFile, const QString &symbolTableFile,
                       std::function<std::string(int, int)> pinName, std::function<bool(std::string)> filter)
{
    const auto blockInfo = readBlockInfoFile(blockInfoFile);
    const auto symbols = readSymbolTableFile(symbolTableFile);
    // Both files have been read by now; if both failed, the block info's error is the one
    // returned.
    if (blockInfo.isFailure())
        return blockInfo.error();
    if (symbols.isFailure())
        return symbols.error();
    const auto resourceNames = buildResourceNameMap(pinName, blockInfo.value(), symbols.value());
    const auto tooltips = blockInfo.value().tooltips;
    std::function<bool(const std::string &)> wrapped;
    // An empty filter must stay unwrapped: the lambda would make it look set, and calling it would
    // throw std::bad_function_call.
    if (filter)
        wrapped = [filter](const std::string &name) { return filter(name); };
    auto drawing = readShapeFile(shapeFile, resourceNames, tooltips, wrapped);
    if (drawing.isFailure())
        return drawing.error();
    return std::unique_ptr<IKvSchematicGenerator>(std::make_unique<KvSchematicGenerator>(drawing.value()));
}

} // namespace orvia::config_toolkit::schematic
