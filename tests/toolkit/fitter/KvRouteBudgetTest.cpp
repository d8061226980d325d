#include "KvFitterTestSupport.h"
#include "KvRouteFamilies.h"
#include "KvTangledMuxFamily.h"
#include "toolkit/fitter/router/KvRouter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace orvia::test;
using namespace orvia::config_toolkit::fitter::router;
using orvia::config_toolkit::fitter::fitlib::KvFitChipPort;

// Named apart from the other route tests' helpers, which a unity build compiles beside these.
namespace kv_route_budget_test {

using NamedShape = std::pair<std::string, KvRouteShape>;

// The hard cases of the router kept as one-line shapes (data/routeSetsAtTheBound.tsv).
std::vector<NamedShape> hardCases()
{
    return namedRouteShapes(dataPath(QStringLiteral("routeSetsAtTheBound.tsv")));
}

// The draws at the indexes (in rising order) of the family from the seed, named after it.
template<typename Draw>
void addDraws(std::vector<NamedShape> &shapes, const std::string &family, unsigned seed, std::vector<int> indexes,
              Draw draw)
{
    KvRouteFamilies draws(seed);
    for (int n = 0; !indexes.empty(); ++n) {
        KvRouteShape shape = draw(draws);
        if (n != indexes.front())
            continue;
        indexes.erase(indexes.begin());
        shapes.emplace_back(family + " " + std::to_string(seed) + "/" + std::to_string(n), std::move(shape));
    }
}

} // namespace kv_route_budget_test

using namespace kv_route_budget_test;

// No run spends more than its bound and a hundredth of it (20,000 units at most): every search, the narrowing, the
// encoding of a formula, the solver and a matching of a path are cut off where the run's work reaches its bound, and
// what cannot be cut is not begun where it would pass it. The shapes are those that went furthest past their bound:
// quick searches of the negotiation's first round that no bound cut (a set of touch buses went on to 888,810 units
// under a bound of 100,000), later rounds that went on with quick routes once the bound was spent (small-nets-54,
// 478,000 units past the default bound), a formula encoded once its narrowing had taken the bound, narrowing passes
// begun at its end, calls of the solver priced only once made, and matchings and disjoint paths of the exact search
// looked at to their end.
TEST(KvRouteBudget, NoRunSpendsMoreThanItsBound)
{
    std::vector<NamedShape> shapes = hardCases();
    ASSERT_EQ(shapes.size(), 8u);
    addDraws(shapes, "touch buses", 4243, { 0, 2 }, [](KvRouteFamilies &draws) { return draws.touchBusSet(); });
    addDraws(shapes, "small nets", 9502, { 2, 9 }, [](KvRouteFamilies &draws) { return draws.manySmallNetsSet(); });
    addDraws(shapes, "many locks", 7705, { 0 }, [](KvRouteFamilies &draws) { return draws.manyLocksSet(); });
    addDraws(shapes, "many targets", 31337, { 3 }, [](KvRouteFamilies &draws) { return draws.manyTargetSet(); });
    addDraws(shapes, "fixed chains", 4242, { 0, 6 }, [](KvRouteFamilies &draws) { return draws.longFixedChainSet(); });
    addDraws(shapes, "locked grid", 4246, { 5 }, [](KvRouteFamilies &draws) {
        KvRouteShape shape = draws.selectingGridOf(KvRouteFamilies::GridSize::Medium, false);
        draws.lockOnRandomRoutes(shape, 33);
        return shape;
    });
    KvTangledMuxFamily tangled(21);
    std::mt19937 sizes(21 * 7 + 1);
    for (int n = 0; n <= 7; ++n) {
        const int muxes = std::uniform_int_distribution<int>(44, 300)(sizes);
        KvRouteShape shape = tangled.draw(muxes, n % 2 != 0);
        if (n == 2 || n == 7)
            shapes.emplace_back("tangled 21/" + std::to_string(n), std::move(shape));
    }
    for (const auto &[name, shape] : shapes) {
        const KvRouteFamilyChip chip(shape);
        for (const std::size_t bound :
             { std::size_t(100000), std::size_t(1000000), KvRouterOptions::defaultMaxRunWorkUnits }) {
            KvRouterOptions options;
            options.maxRunWorkUnits = bound;
            KvRoutingStatistics statistics;
            KvRouter::routeNets(*chip.graph, chip.nets, [](const KvFitChipPort *port) { return port->name(); },
                                options, &statistics);
            EXPECT_LE(statistics.work, bound + std::min<std::size_t>(bound / 100, 20000)) << name << ", " << bound;
        }
    }
}
