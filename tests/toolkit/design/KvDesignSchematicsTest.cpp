#include "toolkit/design/KvDesignSchematics.h"

#include "toolkit/schematic/IKvSchematicGenerator.h"
#include "toolkit/schematic/KvSchematicData.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;

namespace {

// Marks every resource in use "on".
class SchematicsTestGenerator : public schematic::IKvSchematicGenerator
{
public:
    const schematic::KvSchematicDrawing &schematic() const override { return m_drawing; }
    std::vector<schematic::KvNamedStyleSet> styleSets() const override { return {}; }
    std::unordered_map<std::string, std::string> componentStates(const std::unordered_set<std::string> &inUse) const override
    {
        // One state per name means that the size of shapeStates equals the number of distinct
        // resources in use.
        std::unordered_map<std::string, std::string> states;
        for (const std::string &name : inUse)
            states[name] = "on";
        return states;
    }

private:
    schematic::KvSchematicDrawing m_drawing;
};

std::vector<KvDesignRoute> schematicsTestRoutes()
{
    // One terminal, one locked switch and one unlocked wire make three route resources, so the
    // locked and unlocked sets are both covered.
    KvDesignRoute route;
    route.terminals = { QStringLiteral("a[0].p[0]") };
    route.lockedSwitches = { QStringLiteral("amux0_sw1") };
    route.unlockedWires = { QStringLiteral("amux0_w2") };
    return { route };
}

} // namespace

TEST(KvDesignSchematics, AnalogDiagramAloneShowsRouteResources)
{
    SchematicsTestGenerator generator;
    int routeQueries = 0;
    const auto routes = [&routeQueries] {
        ++routeQueries;
        return schematicsTestRoutes();
    };
    const QStringList locations { QStringLiteral("ZEDO[0]") };

    // The four states are the location, the terminal, the switch and the wire. The location is
    // given as "ZEDO[0]" but is looked up as "zedo[0]", so it is lowered on the way.
    const auto analog = KvDesignSchematics::generate(&generator, 0, locations, routes);
    ASSERT_NE(analog, nullptr);
    EXPECT_EQ(analog->shapeStates.size(), 4u);
    EXPECT_EQ(analog->shapeStates.count("zedo[0]"), 1u);
    EXPECT_EQ(analog->shapeStates.count("amux0_sw1"), 1u);
    EXPECT_EQ(analog->shapeStates.count("a[0].p[0]"), 1u);
    EXPECT_EQ(routeQueries, 1);

    // Diagram 1 gets the location alone, and the unchanged counter shows that the routes were not
    // even requested.
    const auto package = KvDesignSchematics::generate(&generator, 1, locations, routes);
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->shapeStates.size(), 1u);
    EXPECT_EQ(routeQueries, 1);

    // Without a generator there is nothing to draw, and the result is null.
    EXPECT_EQ(KvDesignSchematics::generate(nullptr, 3, locations, routes), nullptr);
}
