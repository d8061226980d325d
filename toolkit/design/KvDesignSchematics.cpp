/*
 * Assembles what a view needs to draw a device. The drawing and style sets are taken from the
 * generator as it gives them, while the shape states depend on one flat set of names that
 * resourcesInUse() collects from the personality locations and the routes.
 */
#include "toolkit/design/KvDesignSchematics.h"

#include "toolkit/schematic/IKvSchematicGenerator.h"
#include "toolkit/schematic/KvSchematicData.h"

namespace orvia::config_toolkit::config_hw {

namespace {

void addNames(std::unordered_set<std::string> &names, const std::set<QString> &texts)
{
    for (const QString &text : texts)
        names.insert(text.toStdString());
}

} // namespace

std::shared_ptr<schematic::KvSchematicData>
KvDesignSchematics::generate(const schematic::IKvSchematicGenerator *generator, int diagramType,
                             const QStringList &personalityLocations, const Routes &routes)
{
    if (!generator)
        return nullptr;
    // An empty Routes function counts as no routes, because calling it would throw
    // std::bad_function_call.
    const std::vector<KvDesignRoute> used
        = diagramType == analogDiagram && routes ? routes() : std::vector<KvDesignRoute>();
    auto data = std::make_shared<schematic::KvSchematicData>();
    data->drawing = generator->schematic();
    data->styleSets = generator->styleSets();
    data->shapeStates = generator->componentStates(resourcesInUse(personalityLocations, used));
    return data;
}

std::unordered_set<std::string> KvDesignSchematics::resourcesInUse(const QStringList &personalityLocations,
                                                                   const std::vector<KvDesignRoute> &routes)
{
    std::unordered_set<std::string> names;
    for (const QString &location : personalityLocations)
        names.insert(location.toLower().toStdString());
    // Locked and unlocked resources end up in the same set, so the states cannot tell them apart.
    // Route texts keep their case, unlike the locations above.
    for (const KvDesignRoute &route : routes) {
        addNames(names, route.lockedWires);
        addNames(names, route.lockedSwitches);
        addNames(names, route.unlockedWires);
        addNames(names, route.unlockedSwitches);
        addNames(names, route.terminals);
    }
    return names;
}

} // namespace orvia::config_toolkit::config_hw
