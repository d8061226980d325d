#pragma once

#include "toolkit/design/KvDesignRoute.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace orvia::config_toolkit::schematic {
class IKvSchematicGenerator;
struct KvSchematicData;
} // namespace orvia::config_toolkit::schematic

namespace orvia::config_toolkit::config_hw {

// A device's drawing with the state of each shape for the resources the design uses.
class KvDesignSchematics
{
public:
    static constexpr int analogDiagram = 0;
    using Routes = std::function<std::vector<KvDesignRoute>()>;

    // Null without a generator. Resources in use: the personalities' locations, lower-cased, and for the analog
    // diagram alone every terminal, wire and switch of the device's routes (asked for only then).
    static std::shared_ptr<schematic::KvSchematicData> generate(const schematic::IKvSchematicGenerator *generator,
                                                                int diagramType,
                                                                const QStringList &personalityLocations,
                                                                const Routes &routes);
    static std::unordered_set<std::string> resourcesInUse(const QStringList &personalityLocations,
                                                          const std::vector<KvDesignRoute> &routes);
};

} // namespace orvia::config_toolkit::config_hw
