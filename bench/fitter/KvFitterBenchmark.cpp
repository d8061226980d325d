#include "bench/common/KvCoreBenchmarks.h"
#include "tests/toolkit/fitter/KvRouteFamilies.h"
#include "tests/toolkit/fitter/KvTangledMuxFamily.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRouter.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::fitter::fitlib;
using namespace orvia::config_toolkit::fitter::router;
using devicedb::KvLocationNode;

namespace {

// A synthetic chip: a ring of segment wires joined by bridge switches; per segment one driver block and one sink
// block, each with a port tied to a wire of its own and switched onto the next segment and (but every fourth) its
// own; every eighth segment pair also reaches two sinks through a non-fixed mux. About 12 nodes per segment.
// Every thirty-second pair reaches only the next segment.
struct SyntheticChip
{
    explicit SyntheticChip(int segments)
    {
        root.name = QStringLiteral("synth");
        root.location = KvFitChipLocation(root.name, 0);
        std::vector<KvFitChipRoutingResource *> ring;
        for (int k = 0; k < segments; ++k)
            ring.push_back(wire(QStringLiteral("seg%1").arg(k)));
        std::vector<KvFitChipRoutingResource *> sinkWires;
        for (int k = 0; k < segments; ++k) {
            rootSwitch(QStringLiteral("bridge%1").arg(k), ring[k], ring[(k + 1) % segments]);
            // A fixed share of the pairs reaches only the next segment, which the next pair prefers too.
            const bool nextOnly = k % 32 == 0;
            drivers.push_back(endpoint(QStringLiteral("drv"), k, KvFitDirection::OUTPUT, ring, segments, nextOnly));
            sinks.push_back(endpoint(QStringLiteral("snk"), k, KvFitDirection::INPUT, ring, segments, nextOnly));
            sinkWires.push_back(lastWire);
        }
        for (int k = 0; k + 4 < segments; k += 8) {
            root.muxes.push_back(std::make_unique<KvFitChipMux>(
                QStringLiteral("mux%1").arg(k), QString(), true, false, 1,
                std::vector<KvFitChipRoutingResource *> { ring[k], ring[k + 4] },
                std::vector<KvFitChipRoutingResource *> { sinkWires[k + 2], sinkWires[k + 3] }));
        }
        graph = makeRoutingGraph(root, {});
    }

    KvFitChipRoutingResource *wire(const QString &name)
    {
        root.wires.push_back(std::make_unique<KvFitChipWire>(name, QString()));
        return root.wires.back().get();
    }

    void rootSwitch(const QString &name, KvFitChipRoutingResource *a, KvFitChipRoutingResource *b)
    {
        root.switches.push_back(std::make_unique<KvFitChipSwitch>(name, QString(), true, a, b,
                                                                  std::vector<KvFitSwitchControl>()));
    }

    const KvFitChipPort *endpoint(const QString &type, int k, KvFitDirection direction,
                                  const std::vector<KvFitChipRoutingResource *> &ring, int segments, bool nextOnly)
    {
        auto block = std::make_unique<KvLocationNode>();
        block->name = type;
        block->index = k;
        block->location = KvFitChipLocation(type, k);
        KvFitChipPort *port = block->addPort(std::make_unique<KvFitChipPort>(block->location, QStringLiteral("p"), 0,
                                                                             QStringLiteral("p"), KvFitSignalType::DIGITAL,
                                                                             direction, true),
                                             QStringLiteral("p"), 0);
        root.children.push_back(std::move(block));
        lastWire = wire(QStringLiteral("%1w%2").arg(type).arg(k));
        root.wirePorts[lastWire].push_back(port);
        if (!nextOnly)
            rootSwitch(QStringLiteral("%1a%2").arg(type).arg(k), lastWire, ring[k]);
        rootSwitch(QStringLiteral("%1b%2").arg(type).arg(k), lastWire, ring[(k + 1) % segments]);
        return port;
    }

    // Nets in pairs four segments apart from the start of the ring, each driving the sink of its own segment.
    // Where the first of a pair reaches only the next segment, which the second tries first, the pair competes:
    // one pair in eight.
    std::vector<KvRoutingNet> nets(int count) const
    {
        std::vector<KvRoutingNet> result;
        for (int i = 0; i < count; ++i) {
            const int k = ((i / 2) * 4 + i % 2) % int(drivers.size());
            const int target = k;
            KvRoutingNet net;
            net.push_back(KvRoutingConnection { drivers[k]->name(), drivers[k], {}, { sinks[target] }, {}, {} });
            result.push_back(std::move(net));
        }
        return result;
    }

    KvLocationNode root;
    std::vector<const KvFitChipPort *> drivers;
    std::vector<const KvFitChipPort *> sinks;
    KvFitChipRoutingResource *lastWire = nullptr;
    std::unique_ptr<KvRoutingGraph> graph;
};

void routeSynthetic(benchmark::State &state)
{
    const int nodes = int(state.range(0));
    const int netCount = int(state.range(1));
    SyntheticChip chip(nodes / 12);
    const std::vector<KvRoutingNet> nets = chip.nets(netCount);
    const KvPortNameFunction portName = [](const KvFitChipPort *port) { return port->name(); };
    KvRoutingStatistics statistics;
    for (auto _ : state) {
        statistics = KvRoutingStatistics();
        const KvRoutingResult result
            = KvRouter::routeNets(*chip.graph, nets, portName, KvRouterOptions(), &statistics);
        benchmark::DoNotOptimize(result.status);
        if (result.status != 0)
            state.SkipWithError("routing failed");
    }
    const int later = std::accumulate(statistics.searches.begin() + 1, statistics.searches.end(), 0);
    state.counters["nodes"] = double(chip.graph->nodes().size());
    state.counters["iterations"] = statistics.iterations;
    state.counters["searches_it1"] = statistics.searches.empty() ? 0 : statistics.searches.front();
    state.counters["searches_later_per_it"]
        = statistics.iterations > 1 ? double(later) / (statistics.iterations - 1) : 0.0;
}

BENCHMARK(routeSynthetic)
    ->ArgNames({ "nodes", "nets" })
    ->Args({ 80000, 250 })
    ->Args({ 80000, 500 })
    ->Args({ 80000, 1000 })
    ->Args({ 80000, 2000 })
    ->Args({ 5000, 100 })
    ->Args({ 20000, 100 })
    ->Args({ 80000, 100 })
    ->Unit(benchmark::kMillisecond);

// A chain of stages of `width` wires each; each wire of a stage reaches each wire of the next through a non-fixed mux
// of its own, so every stage multiplies the ways through the chain by the width. With loops, each stage from the
// third on also has a mux from its first wire back to the first wires of the two stages before. The source drives the
// first stage's first wire and the sink listens on the last stage's first wire; an unreachable sink drives that wire
// instead.
struct MuxChainChip
{
    MuxChainChip(int stages, int width, bool sinkReachable = true, bool loops = false)
        : width(width)
    {
        root.name = QStringLiteral("chain");
        root.location = KvFitChipLocation(root.name, 0);
        std::vector<std::vector<KvFitChipRoutingResource *>> all { stageWires(0) };
        for (int stage = 1; stage <= stages; ++stage) {
            const std::vector<KvFitChipRoutingResource *> &previous = all.back();
            std::vector<KvFitChipRoutingResource *> next = stageWires(stage);
            for (int side = 0; side < width; ++side)
                root.muxes.push_back(std::make_unique<KvFitChipMux>(
                    QStringLiteral("mux%1_%2").arg(stage).arg(side), QString(), true, false, 1, previous,
                    std::vector<KvFitChipRoutingResource *> { next[side] }));
            if (loops && stage >= 2)
                root.muxes.push_back(std::make_unique<KvFitChipMux>(
                    QStringLiteral("back%1").arg(stage), QString(), true, false, 1,
                    std::vector<KvFitChipRoutingResource *> { next.front() },
                    std::vector<KvFitChipRoutingResource *> { previous.front(), all[std::size_t(stage - 2)].front() }));
            all.push_back(std::move(next));
        }
        const std::vector<KvFitChipRoutingResource *> &previous = all.back();
        source = endpoint(QStringLiteral("src"), KvFitDirection::OUTPUT, firstWire);
        sink = endpoint(QStringLiteral("snk"), sinkReachable ? KvFitDirection::INPUT : KvFitDirection::OUTPUT,
                        previous.front());
        graph = makeRoutingGraph(root, {});
    }

    std::vector<KvFitChipRoutingResource *> stageWires(int stage)
    {
        std::vector<KvFitChipRoutingResource *> wires;
        for (int side = 0; side < width; ++side) {
            root.wires.push_back(std::make_unique<KvFitChipWire>(QStringLiteral("w%1_%2").arg(stage).arg(side), QString()));
            wires.push_back(root.wires.back().get());
        }
        if (!firstWire)
            firstWire = wires.front();
        return wires;
    }

    const KvFitChipPort *endpoint(const QString &type, KvFitDirection direction, KvFitChipRoutingResource *wire)
    {
        auto block = std::make_unique<KvLocationNode>();
        block->name = type;
        block->location = KvFitChipLocation(type, 0);
        KvFitChipPort *port = block->addPort(std::make_unique<KvFitChipPort>(block->location, QStringLiteral("p"), 0,
                                                                             QStringLiteral("p"), KvFitSignalType::DIGITAL,
                                                                             direction, true),
                                             QStringLiteral("p"), 0);
        root.children.push_back(std::move(block));
        root.wirePorts[wire].push_back(port);
        return port;
    }

    int width;
    KvLocationNode root;
    KvFitChipRoutingResource *firstWire = nullptr;
    const KvFitChipPort *source = nullptr;
    const KvFitChipPort *sink = nullptr;
    std::unique_ptr<KvRoutingGraph> graph;
};

// One connection from the start to the end of the chain: the search must stay polynomial in the stages and the width.
// Where the sink cannot be reached, the figure is the time to give up, which the bound on the work of the search with
// a branch per way into each mux keeps from growing exponentially with the stages.
void routeMuxChain(benchmark::State &state, bool sinkReachable, bool loops)
{
    const MuxChainChip chip(int(state.range(0)), int(state.range(1)), sinkReachable, loops);
    KvRoutingNet net;
    net.push_back(KvRoutingConnection { chip.source->name(), chip.source, {}, { chip.sink }, {}, {} });
    const std::vector<KvRoutingNet> nets { net };
    const KvPortNameFunction portName = [](const KvFitChipPort *port) { return port->name(); };
    for (auto _ : state) {
        const KvRoutingResult result = KvRouter::routeNets(*chip.graph, nets, portName, KvRouterOptions(), nullptr);
        if ((result.status == 0) != sinkReachable)
            state.SkipWithError(sinkReachable ? "routing failed" : "an unreachable sink was routed");
    }
    state.counters["nodes"] = double(chip.graph->nodes().size());
}
BENCHMARK_CAPTURE(routeMuxChain, reachable, true, false)
    ->ArgNames({ "stages", "width" })
    ->ArgsProduct({ { 8, 12, 16, 20, 40, 64 }, { 2 } })
    ->ArgsProduct({ { 8, 16, 40, 64 }, { 16 } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeMuxChain, unreachable, false, false)
    ->ArgNames({ "stages", "width" })
    ->ArgsProduct({ { 8, 64 }, { 2, 16 } })
    ->Unit(benchmark::kMillisecond);
// Chains whose muxes form loops, where the quick search loses its way and the exact search routes.
BENCHMARK_CAPTURE(routeMuxChain, loops, true, true)
    ->ArgNames({ "stages", "width" })
    ->ArgsProduct({ { 12, 16, 40, 64 }, { 2 } })
    ->ArgsProduct({ { 10, 20 }, { 3 } })
    ->ArgsProduct({ { 8, 16 }, { 4 } })
    ->ArgsProduct({ { 8, 16, 40, 64 }, { 16 } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeMuxChain, loopsUnreachable, false, true)
    ->ArgNames({ "stages", "width" })
    ->ArgsProduct({ { 12, 64 }, { 2, 16 } })
    ->Unit(benchmark::kMillisecond);

// Seeded random graphs of up to 200 wires (at least 100) joined by up to 300 non-fixed muxes (at least 150) of one to
// three wires a side, and one connection each from a wire's port to one to three other wires' ports. Each iteration
// routes the connections of all the graphs; the counters give the slowest connection and how many were routed.
struct RandomMuxGraphs
{
    explicit RandomMuxGraphs(int count)
    {
        std::mt19937 random(4402);
        const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        for (int g = 0; g < count; ++g) {
            auto chip = std::make_unique<Chip>();
            chip->root.name = QStringLiteral("random");
            chip->root.location = KvFitChipLocation(chip->root.name, 0);
            std::vector<KvFitChipRoutingResource *> wires;
            for (int w = uniform(100, 200); w > 0; --w) {
                chip->root.wires.push_back(std::make_unique<KvFitChipWire>(QStringLiteral("w%1").arg(w), QString()));
                wires.push_back(chip->root.wires.back().get());
            }
            for (int m = uniform(150, 300); m > 0; --m) {
                std::shuffle(wires.begin(), wires.end(), random);
                const int inputs = uniform(1, 3);
                const int outputs = uniform(1, 3);
                chip->root.muxes.push_back(std::make_unique<KvFitChipMux>(
                    QStringLiteral("m%1").arg(m), QString(), true, false, 1,
                    std::vector<KvFitChipRoutingResource *>(wires.begin(), wires.begin() + inputs),
                    std::vector<KvFitChipRoutingResource *>(wires.begin() + inputs, wires.begin() + inputs + outputs)));
            }
            std::shuffle(wires.begin(), wires.end(), random);
            const KvFitChipPort *source = chip->endpoint(QStringLiteral("src"), 0, KvFitDirection::OUTPUT, wires[0]);
            std::vector<const KvFitChipPort *> targets;
            for (int t = uniform(1, 3); t > 0; --t)
                targets.push_back(chip->endpoint(QStringLiteral("snk"), t, KvFitDirection::INPUT, wires[std::size_t(t)]));
            chip->graph = makeRoutingGraph(chip->root, {});
            KvRoutingNet net;
            net.push_back(KvRoutingConnection { source->name(), source, {}, targets, {}, {} });
            chip->nets.push_back(std::move(net));
            chips.push_back(std::move(chip));
        }
    }

    struct Chip
    {
        const KvFitChipPort *endpoint(const QString &type, int index, KvFitDirection direction,
                                      KvFitChipRoutingResource *wire)
        {
            auto block = std::make_unique<KvLocationNode>();
            block->name = type;
            block->index = index;
            block->location = KvFitChipLocation(type, index);
            KvFitChipPort *port = block->addPort(
                std::make_unique<KvFitChipPort>(block->location, QStringLiteral("p"), 0, QStringLiteral("p"),
                                                KvFitSignalType::DIGITAL, direction, true),
                QStringLiteral("p"), 0);
            root.children.push_back(std::move(block));
            root.wirePorts[wire].push_back(port);
            return port;
        }

        KvLocationNode root;
        std::unique_ptr<KvRoutingGraph> graph;
        std::vector<KvRoutingNet> nets;
    };
    std::vector<std::unique_ptr<Chip>> chips;
};

void routeRandomMuxGraphs(benchmark::State &state)
{
    const RandomMuxGraphs graphs(int(state.range(0)));
    const KvPortNameFunction portName = [](const KvFitChipPort *port) { return port->name(); };
    double slowest = 0;
    int routed = 0;
    for (auto _ : state) {
        routed = 0;
        for (const auto &chip : graphs.chips) {
            const auto start = std::chrono::steady_clock::now();
            const KvRoutingResult result = KvRouter::routeNets(*chip->graph, chip->nets, portName, KvRouterOptions());
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            slowest = std::max(slowest, took.count());
            routed += result.status == 0 ? 1 : 0;
        }
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["routed"] = routed;
    state.counters["connections"] = double(graphs.chips.size());
}
BENCHMARK(routeRandomMuxGraphs)->ArgName("graphs")->Arg(90)->Unit(benchmark::kMillisecond);

// Routes each chip's nets once; the counters give the slowest chip in milliseconds and its place in the list, how
// many chips routed and how many searches stopped at their bound.
void routeFamilyChips(benchmark::State &state,
                      const std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> &chips)
{
    double slowest = 0;
    std::size_t slowestChip = 0;
    double total = 0;
    int routed = 0;
    int stopped = 0;
    for (auto _ : state) {
        routed = 0;
        stopped = 0;
        total = 0;
        for (std::size_t c = 0; c < chips.size(); ++c) {
            const auto start = std::chrono::steady_clock::now();
            const KvRoutingResult result = chips[c]->route();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            routed += result.status == 0 ? 1 : 0;
            stopped += result.message.contains(QLatin1String("stopped at its bound")) ? 1 : 0;
            if (took.count() > slowest) {
                slowest = took.count();
                slowestChip = c;
            }
            total += took.count();
        }
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["slowest_chip"] = double(slowestChip);
    state.counters["mean_ms"] = chips.empty() ? 0.0 : total / double(chips.size());
    state.counters["routed"] = routed;
    state.counters["at_bound"] = stopped;
    state.counters["chips"] = double(chips.size());
}

// Graphs without a route whose targets can all be reached when nodes may be passed twice (the route tests' family):
// 85 nodes, 46 muxes and one target behind a gate every way turns back through; 68 nodes, 31 muxes and six targets,
// two of them on the outputs of one mux. Four graphs of each; a search must prove in well under a second each that
// there is no route.
void routeWithoutRoute(benchmark::State &state, bool forks)
{
    orvia::test::KvRouteFamilies families(forks ? 4906 : 4905);
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips;
    for (int g = 0; g < 4; ++g)
        chips.push_back(std::make_unique<orvia::test::KvRouteFamilyChip>(
            forks ? families.noRouteGraph(27, 29, 6, orvia::test::KvRouteFamilies::Gate::Forks)
                  : families.noRouteGraph(32, 42, 1, orvia::test::KvRouteFamilies::Gate::TurnsBack)));
    routeFamilyChips(state, chips);
    state.counters["nodes"] = double(chips.front()->graph->nodes().size());
}
BENCHMARK_CAPTURE(routeWithoutRoute, turnsBack85Nodes, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeWithoutRoute, forks68Nodes, true)->Unit(benchmark::kMillisecond);

// Nets of two to four connections meeting in selecting muxes (the route tests' family), 300 without locks and 300
// with random locks, each on a small chip of its own.
void routeSharedSelectNets(benchmark::State &state, bool locks)
{
    orvia::test::KvRouteFamilies families(locks ? 4902 : 4901);
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips;
    for (int n = 0; n < 300; ++n)
        chips.push_back(std::make_unique<orvia::test::KvRouteFamilyChip>(families.sharedSelectNet(locks)));
    routeFamilyChips(state, chips);
}
BENCHMARK_CAPTURE(routeSharedSelectNets, noLocks, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeSharedSelectNets, randomLocks, true)->Unit(benchmark::kMillisecond);

// A net of K connections from one source whose first and last connection need different inputs of one selecting
// mux unless the first gives way, with K-2 connections between of T private two-input selecting muxes each
// (2^T routes apiece): the time to decide the net, routable or not. Counters: nodes, muxes and whether it routed.
void routeFarApartConflict(benchmark::State &state, bool routable)
{
    orvia::test::KvRouteFamilies families(4907);
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips;
    chips.push_back(std::make_unique<orvia::test::KvRouteFamilyChip>(
        families.farApartConflict(int(state.range(0)), int(state.range(1)), routable)));
    routeFamilyChips(state, chips);
    state.counters["nodes"] = double(chips.front()->graph->nodes().size());
    state.counters["muxes"] = double(chips.front()->muxCount());
}
// The sizes of the far-apart conflicts: K of 4 to 12 with T = 2, and K = 10 with T = 3.
void farApartSizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({ "K", "T" })
        ->ArgsProduct({ { 4, 6, 8, 10, 12 }, { 2 } })
        ->Args({ 10, 3 })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(routeFarApartConflict, routable, true)->Apply(farApartSizes);
BENCHMARK_CAPTURE(routeFarApartConflict, unroutable, false)->Apply(farApartSizes);

// Random grids of 4-6 x 5-7 wires with 26-60 selecting muxes and one net of 6-10 connections each (the route tests'
// family): the slowest of 80 nets, and how many routed.
void routeSelectingGrids(benchmark::State &state)
{
    orvia::test::KvRouteFamilies families(4908);
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips;
    for (int n = 0; n < 80; ++n)
        chips.push_back(std::make_unique<orvia::test::KvRouteFamilyChip>(families.plainSelectingGrid()));
    routeFamilyChips(state, chips);
}
BENCHMARK(routeSelectingGrids)->Iterations(1)->Unit(benchmark::kMillisecond);

// Sets of several nets decided as a whole: 30 sets each of chips of buses and pin muxes, of switching networks, of
// nets of four to six targets on 25-120 muxes, of long chains of fixed muxes with locks far apart, and of many locks
// (the route families' set generators); every set must end within the run's bound, about a second, and few at it.
void routeNetSets(benchmark::State &state, unsigned seed, orvia::test::KvRouteShape (orvia::test::KvRouteFamilies::*draw)())
{
    orvia::test::KvRouteFamilies families(seed);
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips;
    for (int n = 0; n < 30; ++n)
        chips.push_back(std::make_unique<orvia::test::KvRouteFamilyChip>((families.*draw)()));
    routeFamilyChips(state, chips);
}
BENCHMARK_CAPTURE(routeNetSets, buses, 7701, &orvia::test::KvRouteFamilies::touchBusSet)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeNetSets, switchingNetworks, 7702, &orvia::test::KvRouteFamilies::switchingNetworkSet)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeNetSets, manyTargets, 7703, &orvia::test::KvRouteFamilies::manyTargetSet)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeNetSets, longFixedChains, 7704, &orvia::test::KvRouteFamilies::longFixedChainSet)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeNetSets, manyLocks, 7705, &orvia::test::KvRouteFamilies::manyLocksSet)
    ->Iterations(1)->Unit(benchmark::kMillisecond);

// A net of rows that selects bus A or bus B beside one or two nets that each need a bus of their own (the route tests'
// family): 300 sets of nets, each on a small chip of its own. A set that cannot be routed together runs every
// iteration of the router before it is refused.
void routeCompetingBusNets(benchmark::State &state)
{
    orvia::test::KvRouteFamilies families(6301);
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips;
    for (int n = 0; n < 300; ++n)
        chips.push_back(std::make_unique<orvia::test::KvRouteFamilyChip>(families.competingBusNets()));
    routeFamilyChips(state, chips);
}
BENCHMARK(routeCompetingBusNets)->Unit(benchmark::kMillisecond);

// Random selecting grids of one net each whose connections a user has partly locked: `locked` % of the connections
// are locked to one or two resources of one legal route of their own (KvRouteFamilies::lockOnRandomRoutes), so each
// has a route through its locks; sizes as KvRouteFamilies::GridSize (0: 24-61 muxes, 1: 118-168, 2: 240-300).
// Counters: the slowest net and the mean in milliseconds, the nets routed and the nets that ended at the bound.
// With `loops`, the grids wrap round like a torus.
void routeLockedSelectingGrids(benchmark::State &state, unsigned seed, bool loops = false)
{
    const int nets = int(state.range(0));
    const auto size = orvia::test::KvRouteFamilies::GridSize(state.range(1));
    const int locked = int(state.range(2));
    orvia::test::KvRouteFamilies families(seed);
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips;
    for (int n = 0; n < nets; ++n) {
        orvia::test::KvRouteShape shape = families.selectingGridOf(size, loops);
        families.lockOnRandomRoutes(shape, locked);
        chips.push_back(std::make_unique<orvia::test::KvRouteFamilyChip>(shape));
    }
    routeFamilyChips(state, chips);
}
// Nets, the size and the share of locked connections in %.
void lockedGridSizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({ "nets", "size", "locked" })
        ->Args({ 40, 0, 33 })
        ->Args({ 80, 0, 0 })
        ->Args({ 13, 1, 0 })
        ->Args({ 13, 1, 33 })
        ->Args({ 10, 2, 0 })
        ->Args({ 10, 2, 33 })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(routeLockedSelectingGrids, seed6301, 6301u)->Apply(lockedGridSizes);
BENCHMARK_CAPTURE(routeLockedSelectingGrids, seed6302, 6302u)->Apply(lockedGridSizes);
BENCHMARK_CAPTURE(routeLockedSelectingGrids, loopsSeed6401, 6401u, true)->Apply(lockedGridSizes);

// Nets of selecting grids of 240-300 muxes whose connections have routes only far from their cheapest walks, each
// the given draw of its seed (KvRouteFamilies::selectingGridOf, then lockOnRandomRoutes with the share): locked, the
// nets that ended at the bound (a third of the connections locked); unlocked beside them, the slowest nets of 1,000
// without locks. Counters as routeLockedSelectingGrids.
void routeWindingNets(benchmark::State &state, bool locked)
{
    struct Draw
    {
        unsigned seed;
        int net;
    };
    const std::vector<Draw> draws = locked
        ? std::vector<Draw> { { 6306, 5 }, { 6309, 9 }, { 6320, 12 }, { 6335, 1 }, { 6342, 4 }, { 6391, 1 } }
        : std::vector<Draw> { { 6333, 8 }, { 6350, 9 }, { 6358, 4 }, { 6389, 9 } };
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips;
    for (const Draw &draw : draws) {
        orvia::test::KvRouteFamilies families(draw.seed);
        orvia::test::KvRouteShape shape;
        for (int n = 0; n <= draw.net; ++n) {
            shape = families.selectingGridOf(orvia::test::KvRouteFamilies::GridSize::Large);
            families.lockOnRandomRoutes(shape, locked ? 33 : 0);
        }
        chips.push_back(std::make_unique<orvia::test::KvRouteFamilyChip>(shape));
    }
    routeFamilyChips(state, chips);
}
BENCHMARK_CAPTURE(routeWindingNets, locked, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeWindingNets, unlocked, false)->Iterations(1)->Unit(benchmark::kMillisecond);

// Nets of random muxes of three inputs and two outputs, half of them with a select field per output, 30-300 muxes,
// whose first connection runs to two targets and is locked to a mux drawn at random (the route tests' family): the 96
// nets of seed 6901, with the counters of routeFamilyChips (slowest_chip: the draw of the slowest), and one net alone,
// the given draw of its seed, for the nets that ended at the bound: one of whose targets no walk from the source
// reaches (seed 6901: the 28th, 39th, 55th, 62nd and 85th), routable ones with a target that most ways to the lock
// leave out of reach (seed 7001: the 23rd and 44th; seed 7003: the 16th), and ones locked to a mux whose outputs lead
// nowhere else (seed 7001: the 34th; seed 7003: the 34th and 78th).
std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> lockedTwoTargetChips(unsigned seed, int nets)
{
    orvia::test::KvRouteFamilies families(seed);
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips;
    for (int n = 0; n < nets; ++n)
        chips.push_back(std::make_unique<orvia::test::KvRouteFamilyChip>(families.lockedMuxTwoTargets(30, 300)));
    return chips;
}

void routeLockedTwoTargetNets(benchmark::State &state)
{
    routeFamilyChips(state, lockedTwoTargetChips(6901, 96));
}
BENCHMARK(routeLockedTwoTargetNets)->Unit(benchmark::kMillisecond);

void routeLockedTwoTargetNet(benchmark::State &state)
{
    const int draw = int(state.range(1));
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips
        = lockedTwoTargetChips(unsigned(state.range(0)), draw + 1);
    chips.erase(chips.begin(), chips.begin() + draw);
    routeFamilyChips(state, chips);
    state.counters["muxes"] = double(chips.front()->muxCount());
}
BENCHMARK(routeLockedTwoTargetNet)
    ->ArgNames({ "seed", "draw" })
    ->Args({ 6901, 27 })
    ->Args({ 6901, 38 })
    ->Args({ 6901, 54 })
    ->Args({ 6901, 61 })
    ->Args({ 6901, 84 })
    ->Args({ 7001, 22 })
    ->Args({ 7001, 43 })
    ->Args({ 7003, 15 })
    ->Args({ 7001, 33 })
    ->Args({ 7003, 33 })
    ->Args({ 7003, 77 })
    ->Unit(benchmark::kMillisecond);

// The ports the start of the chain reaches.
void reachableThroughMuxChain(benchmark::State &state)
{
    const MuxChainChip chip(int(state.range(0)), 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(reachablePorts(*chip.graph, chip.source, QString()).size());
}
BENCHMARK(reachableThroughMuxChain)->ArgName("stages")->Arg(8)->Arg(12)->Arg(16)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// The example part: chip build and routing graph from the device database (warm cache).
void buildExampleChip(benchmark::State &state)
{
    devicedb::KvDeviceDbCache cache;
    auto device = devicedb::KvDcDevice::open(
        QDir(QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/TVK52A-32QFN")),
        &cache);
    if (device.isFailure()) {
        state.SkipWithError("example part does not open");
        return;
    }
    for (auto _ : state) {
        KvFitChip chip = buildFitChip(*device.value());
        auto graph = makeRoutingGraph(*chip.root, chip.data.muxes);
        benchmark::DoNotOptimize(graph->nodes().size());
    }
}
BENCHMARK(buildExampleChip)->Unit(benchmark::kMillisecond);

// A copy of the example library whose die lists `instances` IO subsystems (each including its GPIO ports and pad
// switches) besides the example's other blocks.
class SyntheticLibrary
{
public:
    explicit SyntheticLibrary(int instances)
    {
        const QString source = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices");
        QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString target = m_dir.path() + path.mid(source.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(path, target);
        }
        QString blocks = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<IpBlocks xml_version=\"1\">"
                                        "<IpBlock type=\"cpuss\" version=\"2\"/><IpBlock type=\"ioss\" version=\"3\"/>"
                                        "<IpBlock type=\"zedo\" version=\"1\"/><IpParameters>"
                                        "<IpParameter block=\"cpuss\" inst=\"0\"><Parameter name=\"INTERRUPTS\" value=\"16\"/></IpParameter>"
                                        "<IpParameter block=\"zedo\" inst=\"0\"><Parameter name=\"CHANNELS\" value=\"2\"/>"
                                        "<Parameter name=\"MIBO\" value=\"1\"/></IpParameter>");
        for (int i = 0; i < instances; ++i)
            blocks += QStringLiteral("<IpParameter block=\"ioss\" inst=\"%1\"><Parameter name=\"PORTS\" value=\"%2\"/>"
                                     "<Parameter name=\"PINS_PER_PORT\" value=\"8\"/></IpParameter>")
                          .arg(i)
                          .arg(i == 0 ? 4 : 1);
        blocks += QStringLiteral("</IpParameters></IpBlocks>\n");
        QFile file(m_dir.path() + QStringLiteral("/tvk5/tvk52/wexel/ipblocks.kvdata"));
        file.remove();
        if (file.open(QIODevice::WriteOnly))
            file.write(blocks.toUtf8());
    }

    QString part() const { return m_dir.path() + QStringLiteral("/tvk5/tvk52/TVK52A-32QFN"); }

private:
    QTemporaryDir m_dir;
};

// Chips of the tangled family (random muxes of two to four inputs, a third of them fixed, pins that drive and listen,
// nets locked to one to three resources), of 15 to 31 muxes and of 44 to 300, with one net or a second one beside
// it: the counters give the slowest chip, the worst net or set of nets, and how many stopped at a bound.
void routeTangledMuxChips(benchmark::State &state, unsigned seed, int fewestMuxes, int mostMuxes, bool twoNets)
{
    orvia::test::KvTangledMuxFamily draws(seed);
    std::mt19937 sizes(seed * 7 + 1);
    std::vector<std::unique_ptr<orvia::test::KvRouteFamilyChip>> chips;
    for (int n = 0; n < 40; ++n) {
        const int muxes = std::uniform_int_distribution<int>(fewestMuxes, mostMuxes)(sizes);
        chips.push_back(std::make_unique<orvia::test::KvRouteFamilyChip>(draws.draw(muxes, twoNets)));
    }
    routeFamilyChips(state, chips);
}
BENCHMARK_CAPTURE(routeTangledMuxChips, nets15to31, 1u, 15, 31, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeTangledMuxChips, sets15to31, 11u, 15, 31, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeTangledMuxChips, nets44to300, 21u, 44, 300, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(routeTangledMuxChips, sets44to300, 31u, 44, 300, true)->Iterations(1)->Unit(benchmark::kMillisecond);

void buildSyntheticChip(benchmark::State &state)
{
    const SyntheticLibrary library(int(state.range(0)));
    devicedb::KvDeviceDbCache cache;
    auto device = devicedb::KvDcDevice::open(QDir(library.part()), &cache);
    if (device.isFailure()) {
        state.SkipWithError("synthetic part does not open");
        return;
    }
    std::size_t nodes = 0;
    for (auto _ : state) {
        KvFitChip chip = buildFitChip(*device.value());
        auto graph = makeRoutingGraph(*chip.root, chip.data.muxes);
        nodes = graph->nodes().size();
    }
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(buildSyntheticChip)->ArgName("instances")->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return orvia::bench::runCoreBenchmarks(argc, argv);
}
