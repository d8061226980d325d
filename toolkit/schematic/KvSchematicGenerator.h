#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/schematic/IKvSchematicGenerator.h"
#include "toolkit/schematic/KvBlockInfo.h"
#include "toolkit/schematic/KvSymbolTable.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace orvia::config_toolkit::schematic {

// A block diagram (analog or clocks) read from its shape file, with its style table; shapes of components and
// wires whose resources are in use show their "used" looks.
class KvSchematicGenerator : public IKvSchematicGenerator
{
public:
    explicit KvSchematicGenerator(const KvSchematicDrawing &drawing);
    ~KvSchematicGenerator() override;

    const KvSchematicDrawing &schematic() const override;
    std::vector<KvNamedStyleSet> styleSets() const override;
    std::unordered_map<std::string, std::string>
    componentStates(const std::unordered_set<std::string> &inUse) const override;

private:
    void markUsed(std::unordered_map<std::string, std::string> &states, const std::string &id) const;

    KvSchematicDrawing drawing;
    std::map<KvShapeStyleSet, KvNamedStyleSet> styleTable;
    // The drawing never changes, so each shape's set names are looked up once: every shape's "unused" name, and
    // the "used" name of each shape that has one.
    std::unordered_map<std::string, std::string> unusedStates;
    std::unordered_map<std::string, std::string> usedNames;
};

// Lower-case drawn instance name to lower-case resource name: blocks through the symbol table, pins through the
// pin-name function, switches to themselves; later kinds replace earlier ones.
std::unordered_map<std::string, std::string> buildResourceNameMap(const std::function<std::string(int, int)> &pinName,
                                                                  const KvBlockInfo &blockInfo,
                                                                  const KvSymbolTable &symbols);

// Reads the diagram's three files and builds its generator, or returns the first reader's error.
KvResultOrError<std::unique_ptr<IKvSchematicGenerator>>
makeSchematicGenerator(const QString &shapeFile, const QString &blockInfoFile, const QString &symbolTableFile,
                       std::function<std::string(int, int)> pinName, std::function<bool(std::string)> filter);

} // namespace orvia::config_toolkit::schematic
