/*
 * Measures how long the connectivity contributors take to turn the routes of a device into source
 * and header text. SyntheticRoutes builds the chip data and one route per connection before the
 * timing starts, and each iteration then runs the contributors over those same routes. It owns the
 * routing resources in one list, while the chip data, connections and route trees hold bare
 * pointers to them, so none of these may be used after it is gone.
 */
#include "toolkit/codegen/KvConnectivityContributors.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/fitlib/KvFitChip.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;
using namespace orvia::config_toolkit::fitter::fitlib;

namespace {

// Source port, twelve groups of wire, mux, wire and switch, and the pin: 1 + 12 * 4 + 1 = 50. The
// loop over r below relies on this sum.
constexpr int resourcesPerConnection = 50;

// Routes of one device holding about the given number of resources: connections from a port through wires,
// switches and register-driven muxes to a pin port, ten of them per block.
struct SyntheticRoutes
{
    explicit SyntheticRoutes(int resourceCount)
        : chip(std::make_unique<devicedb::KvLocationNode>(), KvFitChipData(), devicedb::KvDeviceWoundings())
    {
        // Whole connections only: 5000 resources give 100 connections in 10 blocks, and a count
        // below 50 gives none.
        const int connectionCount = resourceCount / resourcesPerConnection;
        for (int c = 0; c < connectionCount; ++c) {
            const QString block = QStringLiteral("blk%1").arg(c / 10);
            // Only the first of a block's ten connections adds its node, so that each block occurs
            // once under the root.
            if (c % 10 == 0)
                chip.root->addChild(block, 0, block)->registerControls
                    = { { KvFitRegisterControl::ROUTE_ENABLE, block + QStringLiteral("_ROUTE"), QStringLiteral("1u") } };
            connections.push_back(std::make_unique<fitter::router::KvRoutingConnection>());
            fitter::router::KvRoutingConnection &connection = *connections.back();
            connection.source = port(KvFitChipLocation(block, 0), QStringLiteral("out"), c % 10);
            const KvFitChipPort *pin = port(KvFitChipLocation(QStringLiteral("io"), c), QStringLiteral("pad"), 0);
            chip.data.pinFunctions[pin] = { QStringLiteral("PIN_%1").arg(c), pin->locationText, KvPinFunction().function };
            // Eight pins share the first number: connection 13 gets 1 and 5.
            chip.data.dsiPins[pin] = { c / 8, c % 8 };
            connection.targets = { pin };

            KvRouteTree &tree = routes[&connection];
            const KvFitChipRoutingResource *previous = connection.source;
            // Hangs the next resource under the previous one, which makes the tree a single chain.
            // The bare tree[next] creates an entry even for the last resource, so the pin is
            // present as a leaf with nothing below it.
            const auto follow = [&](const KvFitChipRoutingResource *next) {
                tree[previous].push_back(next);
                tree[next];
                previous = next;
            };
            // r runs through 0, 4, up to 44, which makes twelve groups and keeps the names within
            // a connection distinct.
            for (int r = 0; r + 2 < resourcesPerConnection; r += 4) {
                auto *in = keep(std::make_unique<KvFitChipWire>(QStringLiteral("w%1_%2").arg(c).arg(r), QString()));
                auto *out = keep(std::make_unique<KvFitChipWire>(QStringLiteral("o%1_%2").arg(c).arg(r), QString()));
                auto *mux = keep(std::make_unique<KvFitChipMux>(QStringLiteral("m%1_%2").arg(c).arg(r), QString(), true,
                                                                false, 1, std::vector<KvFitChipRoutingResource *> { in },
                                                                std::vector<KvFitChipRoutingResource *> { out }));
                chip.data.muxes[mux].selectValues[in] = QString::number(r);
                chip.data.muxes[mux].outputRegisters[out]
                    = { QStringLiteral("SEL%1").arg(r), QStringLiteral("0u"), QStringLiteral("0xfu"),
                        QStringLiteral("SEL%1_%2").arg(c).arg(r), QStringLiteral("true") };
                // As r is a multiple of 4, only SW0, SW4, SW8 and SW12 occur, each three times per
                // connection, so switches of a block share these names. The value is the same
                // along a connection: 26 gives 0x1au.
                auto *closed = keep(std::make_unique<KvFitChipSwitch>(
                    QStringLiteral("s%1_%2").arg(c).arg(r), block + QStringLiteral("[0]"), true, nullptr, nullptr,
                    std::vector<KvFitSwitchControl> { { KvFitRegisterControl::FIRMWARE, QStringLiteral("SW%1").arg(r % 16),
                                                        QStringLiteral("0x%1u").arg(c % 32, 0, 16) } }));
                follow(in);
                follow(mux);
                follow(out);
                follow(closed);
            }
            follow(pin);
        }
    }

    KvFitChipPort *port(const KvFitChipLocation &block, const QString &name, int bit)
    {
        return keep(std::make_unique<KvFitChipPort>(block, name, bit, name, KvFitSignalType::DIGITAL,
                                                    KvFitDirection::IN_OUT, true));
    }

    // Takes ownership and returns the pointer in its own type, which the list of base pointers
    // would lose. It is read before the move, which empties the unique_ptr.
    template<typename T>
    T *keep(std::unique_ptr<T> resource)
    {
        T *raw = resource.get();
        owned.push_back(std::move(resource));
        return raw;
    }

    KvFitChip chip;
    std::vector<std::unique_ptr<KvFitChipRoutingResource>> owned;
    // Held by pointer because routes uses the addresses as keys, which must stay the same while
    // this vector grows.
    std::vector<std::unique_ptr<fitter::router::KvRoutingConnection>> connections;
    KvDeviceRoutes routes;
};

void contributorsOnRoutes(benchmark::State &state)
{
    SyntheticRoutes routes(int(state.range(0)));
    auto contributors = makeDeviceContributors(
        routes.chip, [](const QString &location) { return location; }, [](const QString &) { return QStringList(); });
    for (auto _ : state) {
        for (const auto &contributor : contributors) {
            // The same contributors generate again in each iteration, so their construction is not
            // measured.
            contributor->generate(routes.routes);
            benchmark::DoNotOptimize(contributor->sourceText());
            benchmark::DoNotOptimize(contributor->headerText());
        }
    }
}
// 100 and 400 connections, to show how the time grows with four times the routes.
BENCHMARK(contributorsOnRoutes)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
