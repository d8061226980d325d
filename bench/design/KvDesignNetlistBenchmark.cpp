#include "bench/common/KvCoreBenchmarks.h"
#include "toolkit/design/KvDesignNetlist.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace orvia::config_toolkit;
using config_hw::KvDesignFileMuxArmData;
using config_hw::KvDesignFileMuxData;
using config_hw::KvDesignFileNetData;
using config_hw::KvDesignNetlist;
using fitter::fitlib::KvFitChipLocation;

namespace {

constexpr int netSize = 4;
constexpr int armSize = 4;

KvFitChipLocation pad(int index)
{
    return KvFitChipLocation::fromString(QStringLiteral("pin[%1].pad[0]").arg(index));
}

// A netlist of `terminals` terminals: half of them in nets of four, half in the four-port arms of muxes of eight
// arms each.
std::unique_ptr<KvDesignNetlist> netlistOf(int terminals)
{
    auto netlist = std::make_unique<KvDesignNetlist>();
    int next = 0;
    for (; next < terminals / 2; next += netSize) {
        auto net = std::make_shared<KvDesignFileNetData>();
        for (int i = 0; i < netSize; ++i)
            net->ports.insert(pad(next + i));
        netlist->netlistElement()->nets().insert(net);
    }
    for (int mux = 0; next < terminals; ++mux) {
        auto record = std::make_shared<KvDesignFileMuxData>();
        record->name = QStringLiteral("amux[%1]:sense").arg(mux);
        for (int arm = 0; arm < 8 && next < terminals; ++arm, next += armSize) {
            auto armRecord = std::make_shared<KvDesignFileMuxArmData>();
            armRecord->index = arm;
            for (int i = 0; i < armSize; ++i)
                armRecord->ports.insert(pad(next + i));
            record->arms[arm] = armRecord;
        }
        netlist->netlistElement()->muxes().insert(record);
    }
    netlist->rebuild();
    return netlist;
}

// A free terminal joins a net in the middle of the netlist and leaves it again.
void connectAndDisconnectNetTerminal(benchmark::State &state)
{
    const int terminals = int(state.range(0));
    const auto netlist = netlistOf(terminals);
    const KvFitChipLocation free = pad(terminals + 1);
    const KvDesignNetlist::Locations target { pad(terminals / 4) };
    for (auto _ : state) {
        netlist->setConnections(free, target);
        netlist->setConnections(free, {});
    }
    state.counters["terminals"] = terminals;
}
BENCHMARK(connectAndDisconnectNetTerminal)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A free terminal joins a mux arm in the middle of the netlist and leaves it again.
void connectAndDisconnectArmTerminal(benchmark::State &state)
{
    const int terminals = int(state.range(0));
    const auto netlist = netlistOf(terminals);
    const KvFitChipLocation free = pad(terminals + 1);
    const KvDesignNetlist::Locations target { pad(terminals / 2 + terminals / 4) };
    for (auto _ : state) {
        netlist->setConnections(free, target);
        netlist->setConnections(free, {});
    }
    state.counters["terminals"] = terminals;
}
BENCHMARK(connectAndDisconnectArmTerminal)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return orvia::bench::runCoreBenchmarks(argc, argv);
}
