#pragma once

#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/router/KvRouter.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// Small chips of root wires joined by non-fixed muxes and switches, with the nets to route over them, drawn from
// seeded generators: the route tests compare the router with a complete reference on them, and the fitter benchmark
// times the same shapes. Only the toolkit is needed, so that both programs can build them.
namespace orvia::test {

// The chip and its nets as indexes into its wires, muxes and switches.
struct KvRouteShape
{
    struct Mux
    {
        Mux() = default;
        Mux(std::vector<int> inputs, std::vector<int> outputs, std::vector<int> values = {},
            std::vector<int> fields = {})
            : inputs(std::move(inputs))
            , outputs(std::move(outputs))
            , values(std::move(values))
            , fields(std::move(fields))
        {
        }

        std::vector<int> inputs;
        std::vector<int> outputs;
        // With values, the mux has an entry in the mux table: the select value of each input, so that inputs of one
        // value are one select (a multi-bit input).
        std::vector<int> values;
        // With fields, the mux has an entry in the mux table (each input a value of its own where values are not
        // given): the select register field each output is written in, so that outputs of different fields select
        // apart.
        std::vector<int> fields;
        // A fixed mux carries the signal from its inputs to its outputs only, and selects nothing.
        bool fixed = false;
        // How many nets may pass the mux at once.
        int capacity = 1;
    };
    // A locked resource: a switch, or with `mux` set a mux.
    struct Lock
    {
        bool mux = false;
        int index = 0;
    };
    struct Connection
    {
        int source = 0;
        std::vector<int> targets;
        std::vector<Lock> locks;
        // A source port that drives and listens (IN_OUT) instead of one that drives only.
        bool inOut = false;
    };
    using Net = std::vector<Connection>;

    int wires = 0;
    std::vector<Mux> muxes;
    std::vector<std::pair<int, int>> switches;
    // Switches without weight: the wires they join share one cost owner, so that a route may not leave the pair
    // and come back.
    std::vector<std::pair<int, int>> links;
    std::vector<Net> nets;

    // The shape in one line, to find a failing case again: "wires 6; m0 1,2>3 c2; s0 0-4; l0 2-5; net src 0>3 lock s1",
    // "c2" a mux of capacity 2.
    std::string text() const
    {
        const auto list = [](const std::vector<int> &items) {
            std::string joined;
            for (const int item : items)
                joined += (joined.empty() ? "" : ",") + std::to_string(item);
            return joined;
        };
        std::string text = "wires " + std::to_string(wires);
        for (std::size_t m = 0; m < muxes.size(); ++m)
            text += "; m" + std::to_string(m) + " " + list(muxes[m].inputs) + ">" + list(muxes[m].outputs)
                + (muxes[m].values.empty() ? "" : " =" + list(muxes[m].values))
                + (muxes[m].fields.empty() ? "" : " f" + list(muxes[m].fields)) + (muxes[m].fixed ? " fixed" : "")
                + (muxes[m].capacity == 1 ? "" : " c" + std::to_string(muxes[m].capacity));
        for (std::size_t s = 0; s < switches.size(); ++s)
            text += "; s" + std::to_string(s) + " " + list({ switches[s].first, switches[s].second });
        for (std::size_t l = 0; l < links.size(); ++l)
            text += "; l" + std::to_string(l) + " " + list({ links[l].first, links[l].second });
        for (const Net &net : nets) {
            text += "; net";
            for (const Connection &connection : net) {
                text += std::string(connection.inOut ? " iosrc " : " src ") + std::to_string(connection.source) + ">"
                    + list(connection.targets);
                for (const Lock &lock : connection.locks)
                    text += std::string(lock.mux ? " lock m" : " lock s") + std::to_string(lock.index);
            }
        }
        return text;
    }

    // The shape of a line that text() wrote; a part it cannot read is left out.
    static KvRouteShape fromText(const std::string &text)
    {
        const auto numbers = [](const std::string &list) {
            std::vector<int> values;
            std::istringstream in(list);
            for (std::string item; std::getline(in, item, ',');)
                values.push_back(std::stoi(item));
            return values;
        };
        KvRouteShape shape;
        std::istringstream parts(text);
        for (std::string part; std::getline(parts, part, ';');) {
            std::istringstream words(part);
            std::string kind;
            words >> kind;
            if (kind == "wires") {
                words >> shape.wires;
            } else if (kind[0] == 'm') {
                std::string sides;
                words >> sides;
                Mux mux({}, {});
                mux.inputs = numbers(sides.substr(0, sides.find('>')));
                mux.outputs = numbers(sides.substr(sides.find('>') + 1));
                for (std::string extra; words >> extra;) {
                    if (extra == "fixed")
                        mux.fixed = true;
                    else if (extra[0] == 'c')
                        mux.capacity = std::stoi(extra.substr(1));
                    else
                        (extra[0] == '=' ? mux.values : mux.fields) = numbers(extra.substr(1));
                }
                shape.muxes.push_back(mux);
            } else if (kind[0] == 's' || kind[0] == 'l') {
                std::string ends;
                words >> ends;
                const std::vector<int> pair = numbers(ends);
                (kind[0] == 's' ? shape.switches : shape.links).emplace_back(pair[0], pair[1]);
            } else if (kind == "net") {
                Net net;
                for (std::string word; words >> word;) {
                    std::string value;
                    words >> value;
                    if (word == "src" || word == "iosrc") {
                        Connection connection;
                        connection.inOut = word == "iosrc";
                        connection.source = std::stoi(value.substr(0, value.find('>')));
                        connection.targets = numbers(value.substr(value.find('>') + 1));
                        net.push_back(connection);
                    } else if (word == "lock" && !net.empty()) {
                        net.back().locks.push_back({ value[0] == 'm', std::stoi(value.substr(1)) });
                    }
                }
                shape.nets.push_back(net);
            }
        }
        return shape;
    }
};

// The sets of a file of one-line shapes, each named: a name, a tab and KvRouteShape::text(); lines starting with '#'
// are comments. None where the file cannot be read.
inline std::vector<std::pair<std::string, KvRouteShape>> namedRouteShapes(const QString &path)
{
    std::vector<std::pair<std::string, KvRouteShape>> shapes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return shapes;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int tab = line.indexOf('\t');
        if (line.startsWith('#') || tab < 0)
            continue;
        shapes.emplace_back(line.left(tab).toStdString(), KvRouteShape::fromText(line.mid(tab + 1).toStdString()));
    }
    return shapes;
}

// The chip of a shape, its routing graph and its routing nets. Each connection has an OUTPUT (or IN_OUT) port of its
// own on its source wire, "src[k].o[0]"; the targets on one wire share one INPUT port, "dst[w].i[0]".
class KvRouteFamilyChip
{
public:
    explicit KvRouteFamilyChip(const KvRouteShape &shape)
    {
        using namespace config_toolkit::fitter::fitlib;
        root.name = QStringLiteral("fam");
        root.location = KvFitChipLocation(root.name, 0);
        for (int w = 0; w < shape.wires; ++w) {
            root.wires.push_back(std::make_unique<KvFitChipWire>(QStringLiteral("w%1").arg(w), QString()));
            wires.push_back(static_cast<KvFitChipWire *>(root.wires.back().get()));
        }
        for (std::size_t m = 0; m < shape.muxes.size(); ++m) {
            root.muxes.push_back(std::make_unique<KvFitChipMux>(QStringLiteral("m%1").arg(m), QString(), true,
                                                                shape.muxes[m].fixed, shape.muxes[m].capacity,
                                                                wiresOf(shape.muxes[m].inputs),
                                                                wiresOf(shape.muxes[m].outputs)));
            muxes.push_back(static_cast<KvFitChipMux *>(root.muxes.back().get()));
            const KvRouteShape::Mux &mux = shape.muxes[m];
            if (mux.fixed || (mux.values.empty() && mux.fields.empty()))
                continue;
            KvMuxRegisters &registers = muxTable[muxes.back()];
            for (std::size_t i = 0; i < mux.inputs.size(); ++i)
                registers.selectValues[wires[std::size_t(mux.inputs[i])]]
                    = QString::number(mux.values.empty() ? int(i) : mux.values[i]);
            for (std::size_t o = 0; o < mux.outputs.size(); ++o)
                registers.outputRegisters[wires[std::size_t(mux.outputs[o])]]
                    = { QStringLiteral("SEL%1_%2").arg(m).arg(mux.fields.empty() ? 0 : mux.fields[o]),
                        QStringLiteral("0"),
                        QStringLiteral("0x3u"),
                        {},
                        {} };
        }
        addSwitches(shape.switches, QStringLiteral("s%1"), true, &switches);
        addSwitches(shape.links, QStringLiteral("l%1"), false, nullptr);
        int sources = 0;
        for (const KvRouteShape::Net &shapeNet : shape.nets) {
            config_toolkit::fitter::router::KvRoutingNet net;
            for (const KvRouteShape::Connection &connection : shapeNet) {
                const KvFitChipPort *source
                    = port(QStringLiteral("src"), sources++,
                           connection.inOut ? KvFitDirection::IN_OUT : KvFitDirection::OUTPUT, connection.source);
                std::vector<const KvFitChipPort *> targets;
                for (const int target : connection.targets)
                    targets.push_back(targetPort(target));
                std::unordered_set<const KvFitChipRoutingResource *> locks;
                for (const KvRouteShape::Lock &lock : connection.locks)
                    locks.insert(lock.mux ? static_cast<KvFitChipRoutingResource *>(muxes[std::size_t(lock.index)])
                                          : switches[std::size_t(lock.index)]);
                net.push_back({ source->name(), source, {}, targets, locks, {} });
            }
            nets.push_back(std::move(net));
        }
        graph = config_toolkit::fitter::router::makeRoutingGraph(root, muxTable);
    }
    KvRouteFamilyChip(const KvRouteFamilyChip &) = delete;
    KvRouteFamilyChip &operator=(const KvRouteFamilyChip &) = delete;

    // The router's answer for every net at once, with the settings the fitter uses unless told otherwise.
    config_toolkit::fitter::router::KvRoutingResult
    route(const config_toolkit::fitter::router::KvRouterOptions &options
          = config_toolkit::fitter::router::KvRouterOptions()) const
    {
        return config_toolkit::fitter::router::KvRouter::routeNets(
            *graph, nets, [](const config_toolkit::fitter::fitlib::KvFitChipPort *p) { return p->name(); }, options);
    }

    int muxCount() const { return int(muxes.size()); }

    // A cost owner whose routes in the answer serve more of the chip's nets than its capacity; empty when none is.
    std::string overusedOwner(const config_toolkit::fitter::router::KvRoutingResult &result) const
    {
        using config_toolkit::fitter::router::KvRoutingNet;
        using config_toolkit::fitter::router::KvRoutingNode;
        std::map<const KvRoutingNode *, std::set<const KvRoutingNet *>> netsOfOwner;
        for (const KvRoutingNet &net : nets) {
            for (const auto &connection : net) {
                const auto route = result.routes.find(&connection);
                if (route == result.routes.end())
                    continue;
                for (const auto &entry : route->second.children)
                    netsOfOwner[entry.first->costOwner].insert(&net);
            }
        }
        for (const auto &[owner, served] : netsOfOwner) {
            if (int(served.size()) > owner->capacity)
                return owner->name.toStdString() + " serves " + std::to_string(served.size()) + " nets";
        }
        return {};
    }

    config_toolkit::devicedb::KvLocationNode root;
    std::vector<config_toolkit::fitter::fitlib::KvFitChipWire *> wires;
    std::vector<config_toolkit::fitter::fitlib::KvFitChipMux *> muxes;
    std::vector<config_toolkit::fitter::fitlib::KvFitChipSwitch *> switches;
    std::vector<config_toolkit::fitter::router::KvRoutingNet> nets;
    config_toolkit::fitter::router::KvRoutingGraph::MuxTable muxTable;
    std::unique_ptr<config_toolkit::fitter::router::KvRoutingGraph> graph;

private:
    std::vector<config_toolkit::fitter::fitlib::KvFitChipRoutingResource *> wiresOf(const std::vector<int> &indexes)
    {
        std::vector<config_toolkit::fitter::fitlib::KvFitChipRoutingResource *> result;
        for (const int index : indexes)
            result.push_back(wires[std::size_t(index)]);
        return result;
    }

    void addSwitches(const std::vector<std::pair<int, int>> &pairs, const QString &pattern, bool weight,
                     std::vector<config_toolkit::fitter::fitlib::KvFitChipSwitch *> *made)
    {
        using config_toolkit::fitter::fitlib::KvFitChipSwitch;
        for (std::size_t s = 0; s < pairs.size(); ++s) {
            root.switches.push_back(
                std::make_unique<KvFitChipSwitch>(pattern.arg(s), QString(), weight, wires[std::size_t(pairs[s].first)],
                                                  wires[std::size_t(pairs[s].second)],
                                                  std::vector<config_toolkit::fitter::fitlib::KvFitSwitchControl>()));
            if (made)
                made->push_back(static_cast<KvFitChipSwitch *>(root.switches.back().get()));
        }
    }

    const config_toolkit::fitter::fitlib::KvFitChipPort *
    port(const QString &type, int index, config_toolkit::fitter::fitlib::KvFitDirection direction, int wire)
    {
        using namespace config_toolkit::fitter::fitlib;
        auto block = std::make_unique<config_toolkit::devicedb::KvLocationNode>();
        block->name = type;
        block->index = index;
        block->location = KvFitChipLocation(type, index);
        const QString name = direction == KvFitDirection::INPUT ? QStringLiteral("i") : QStringLiteral("o");
        KvFitChipPort *made = block->addPort(
            std::make_unique<KvFitChipPort>(block->location, name, 0, name, KvFitSignalType::ANALOG, direction, true),
            name, 0);
        root.children.push_back(std::move(block));
        root.wirePorts[wires[std::size_t(wire)]].push_back(made);
        return made;
    }

    const config_toolkit::fitter::fitlib::KvFitChipPort *targetPort(int wire)
    {
        auto &made = m_targetPorts[wire];
        if (!made)
            made = port(QStringLiteral("dst"), wire, config_toolkit::fitter::fitlib::KvFitDirection::INPUT, wire);
        return made;
    }

    std::map<int, const config_toolkit::fitter::fitlib::KvFitChipPort *> m_targetPorts;
};

// The seeded generators of the route families. Each value is drawn in a statement of its own: a compiler may evaluate
// the arguments of a call in any order, and a seed must draw the same nets whichever compiler builds the tests, since
// the tests record the draws they hold the router to.
class KvRouteFamilies
{
public:
    explicit KvRouteFamilies(unsigned seed)
        : m_random(seed)
    {
    }

    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return uniform(1, 100) <= percent; }

    // One net of 2 to 4 connections that meet in selecting muxes (two or three inputs each). Half the shapes are
    // random graphs whose connections mostly share a target wire; the other half are buses in small: each source
    // row has switches onto bus A, bus B or both, and a selecting mux joins one bus at a time to the common the
    // rows are sensed on, with random bridges and muxes besides. With locks, about half the connections lock one or
    // two random switches (or now and then a mux).
    KvRouteShape sharedSelectNet(bool locks)
    {
        KvRouteShape shape = chance(50) ? randomSelectingGraph() : busGraph();
        if (locks) {
            for (KvRouteShape::Connection &connection : shape.nets.front())
                connection.locks = randomLocks(shape);
        }
        return shape;
    }

    // A random graph of 5 to 9 wires with selecting muxes, 2 to 6 switches and now and then a link, and one net of
    // one connection (one target, now and then two) without locks: the lock tests choose the locks.
    KvRouteShape singleConnectionGraph()
    {
        const int muxes = uniform(2, 6);
        const int switches = uniform(2, 6);
        KvRouteShape shape = randomWires(muxes, 1, switches);
        KvRouteShape::Connection connection;
        connection.source = uniform(0, shape.wires - 1);
        connection.targets.push_back(otherWire(shape.wires, connection.source));
        if (chance(20))
            connection.targets.push_back(otherWire(shape.wires, connection.source, connection.targets.front()));
        shape.nets.push_back({ connection });
        return shape;
    }

    // What lies behind the gate of a graph without a route.
    enum class Gate {
        // One target, where every way turns back through a mux it has crossed:
        //   gate -> M -> b -> n -> c -> M -> d -> t,
        // M having the inputs gate and d and the outputs b and c, n joining b to c. M leads on only to b and c,
        // which lead only back to M. Five wires and three muxes.
        TurnsBack,
        // Two targets on the two outputs of one mux whose only input is the gate: each can be reached, but a mux
        // drives one node, so no tree reaches both. Three wires and one mux.
        Forks,
    };

    // A graph with no legal route for its one connection, though every target can be reached when nodes may be
    // passed twice, or each on its own: a random region of regionWires wires and regionMuxes muxes around the
    // source, in which all but the gate's targets lie, and a gate wire that the region reaches through a mux of its
    // own. Since the region reaches nothing else, a route could leave it only through the gate, and the gate is
    // built so that no route gets through: there is none, whatever the region holds. Nodes: regionWires wires,
    // regionMuxes + 1 muxes, 1 + targets ports and the gate's own.
    KvRouteShape noRouteGraph(int regionWires, int regionMuxes, int targets, Gate kind = Gate::TurnsBack)
    {
        KvRouteShape shape;
        shape.wires = regionWires;
        // Muxes from reached wires to new ones first, so that the whole region is reached from the source, then
        // random muxes.
        for (int reached = 1; reached < regionWires;) {
            KvRouteShape::Mux mux;
            for (int k = uniform(1, std::min(3, reached)); k > 0; --k) {
                const int input = uniform(0, reached - 1);
                if (std::find(mux.inputs.begin(), mux.inputs.end(), input) == mux.inputs.end())
                    mux.inputs.push_back(input);
            }
            for (int k = std::min(uniform(1, 2), regionWires - reached); k > 0; --k)
                mux.outputs.push_back(reached++);
            shape.muxes.push_back(mux);
        }
        addRandomMuxes(shape, regionMuxes - int(shape.muxes.size()), 1, 3);
        const int gate = shape.wires++;
        const int firstInput = uniform(0, regionWires - 1);
        const int secondInput = uniform(0, regionWires - 1);
        shape.muxes.push_back({ { firstInput, secondInput }, { gate } });
        if (shape.muxes.back().inputs[0] == shape.muxes.back().inputs[1])
            shape.muxes.back().inputs.pop_back();
        std::vector<int> behindGate;
        if (kind == Gate::TurnsBack) {
            const int b = shape.wires++;
            const int c = shape.wires++;
            const int d = shape.wires++;
            const int t = shape.wires++;
            shape.muxes.push_back({ { gate, d }, { b, c } });
            shape.muxes.push_back({ { b }, { c } });
            shape.muxes.push_back({ { d }, { t } });
            behindGate.push_back(t);
        } else {
            const int first = shape.wires++;
            const int second = shape.wires++;
            shape.muxes.push_back({ { gate }, { first, second } });
            behindGate = { first, second };
        }
        KvRouteShape::Connection connection;
        connection.source = 0;
        const int inRegion = targets - int(behindGate.size());
        for (int k = 0; k < inRegion; ++k)
            connection.targets.push_back(uniform(1, regionWires - 1));
        std::sort(connection.targets.begin(), connection.targets.end());
        connection.targets.erase(std::unique(connection.targets.begin(), connection.targets.end()),
                                 connection.targets.end());
        for (int w = 1; int(connection.targets.size()) < inRegion; ++w) {
            if (std::find(connection.targets.begin(), connection.targets.end(), w) == connection.targets.end())
                connection.targets.push_back(w);
        }
        connection.targets.insert(connection.targets.end(), behindGate.begin(), behindGate.end());
        shape.nets.push_back({ connection });
        return shape;
    }

    // A net of `connections` connections from one source wire, whose first and last meet at one selecting mux M
    // onto the common wire. The last is locked onto a mux Q that only leads on to M's second input, so it needs that
    // input. The first hangs from a hub it is locked onto; from the hub a short way leads to M's first input and a
    // long one through Q to the second. Routable: the first may take either way, and the cheaper one is the wrong
    // one; unroutable: the first is also locked onto the switch to M's first input. Each connection between leads
    // from the source to a target of its own through `privateMuxes` two-input selecting muxes in a row, each of
    // whose inputs it can reach, so that it has 2^privateMuxes routes that no other connection cares about.
    KvRouteShape farApartConflict(int connections, int privateMuxes, bool routable)
    {
        KvRouteShape shape;
        const auto newWire = [&shape]() { return shape.wires++; };
        const int source = newWire();
        const int hub = newWire();
        const int first = newWire();
        const int common = newWire();
        const int near = newWire();
        const int far = newWire();
        const int second = newWire();
        const int toHub = int(shape.switches.size());
        shape.switches.emplace_back(source, hub);
        const int toFirst = int(shape.switches.size());
        shape.switches.emplace_back(hub, first);
        shape.switches.emplace_back(hub, near);
        shape.switches.emplace_back(near, far);
        shape.switches.emplace_back(source, far);
        const int q = int(shape.muxes.size());
        shape.muxes.push_back({ { far }, { second } });
        shape.muxes.push_back({ { first, second }, { common } });
        KvRouteShape::Net net;
        std::vector<KvRouteShape::Lock> firstLocks { { false, toHub } };
        if (!routable)
            firstLocks.push_back({ false, toFirst });
        net.push_back({ source, { common }, firstLocks });
        for (int c = 1; c + 1 < connections; ++c) {
            int at = newWire();
            shape.switches.emplace_back(source, at);
            for (int m = 0; m < privateMuxes; ++m) {
                const int left = newWire();
                const int right = newWire();
                const int out = newWire();
                shape.switches.emplace_back(at, left);
                shape.switches.emplace_back(at, right);
                shape.muxes.push_back({ { left, right }, { out } });
                at = out;
            }
            net.push_back({ source, { at }, {} });
        }
        net.push_back({ source, { common }, { { true, q } } });
        shape.nets.push_back(std::move(net));
        return shape;
    }

    // Rows onto a common wire through mux 0, which selects bus A or bus B, beside one or two nets that each join a
    // driver to a pad across a bus: the rows' net must leave those nets a bus. A row reaches both buses more often
    // than one; a driver reaches one bus or both, and its pad mostly the same. Each reaches a bus over one switch or
    // now and then over a detour of two, so that the cheaper bus is not always the one left free; now and then a
    // switch bridges the buses, and a row is locked onto its first switch. The nets come in a random order. Wires:
    // the rows, bus A, bus B, the common, then the other nets' and the detours'.
    KvRouteShape competingBusNets()
    {
        KvRouteShape shape;
        const int rows = uniform(2, 4);
        const BusWires on = busesOntoCommon(shape, rows, 0);
        // Bus A (1), bus B (2) or both (3).
        const auto reachBuses = [&](int wire, int buses) {
            for (const int bus : { on.busA, on.busB }) {
                if (!(buses & (bus == on.busA ? 1 : 2)))
                    continue;
                if (chance(30)) {
                    const int detour = shape.wires++;
                    shape.switches.emplace_back(wire, detour);
                    shape.switches.emplace_back(detour, bus);
                } else {
                    shape.switches.emplace_back(wire, bus);
                }
            }
        };
        KvRouteShape::Net rowNet;
        for (int row = 0; row < rows; ++row) {
            const int first = int(shape.switches.size());
            reachBuses(row, chance(75) ? 3 : uniform(1, 2));
            rowNet.push_back({ row, { on.common }, {} });
            if (chance(15))
                rowNet.back().locks.push_back({ false, first });
        }
        shape.nets.push_back(std::move(rowNet));
        for (int other = chance(85) ? 1 : 2; other > 0; --other) {
            const int driver = shape.wires++;
            const int pad = shape.wires++;
            const int buses = uniform(1, 3);
            reachBuses(driver, buses);
            reachBuses(pad, chance(80) ? buses : uniform(1, 3));
            shape.nets.push_back({ { driver, { pad }, {} } });
        }
        if (chance(20))
            shape.switches.emplace_back(on.busA, on.busB);
        std::shuffle(shape.nets.begin(), shape.nets.end(), m_random);
        return shape;
    }

    // A grid of rows x columns wires, each joined to its right and lower neighbour by a switch now and then, with
    // `muxes` selecting muxes of two inputs among the neighbours of a cell onto the cell, and one net of
    // `connections` connections from wires of the left columns, most to one common wire on the right. With `loops`
    // the grid wraps round like a torus: the last row and column are neighbours of the first, so that the ways
    // between two wires go round rings in both directions.
    KvRouteShape selectingGrid(int rows, int columns, int muxes, int connections, bool loops = false)
    {
        KvRouteShape shape;
        shape.wires = rows * columns;
        const auto at = [columns](int row, int column) { return row * columns + column; };
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if ((c + 1 < columns || loops) && chance(loops ? 30 : 35))
                    shape.switches.emplace_back(at(r, c), at(r, (c + 1) % columns));
                if ((r + 1 < rows || loops) && chance(loops ? 30 : 35))
                    shape.switches.emplace_back(at(r, c), at((r + 1) % rows, c));
            }
        }
        for (int m = 0; m < muxes; ++m) {
            const int row = uniform(0, rows - 1);
            const int column = uniform(0, columns - 1);
            std::vector<int> neighbours;
            if (column > 0 || loops)
                neighbours.push_back(at(row, (column + columns - 1) % columns));
            if (column + 1 < columns || loops)
                neighbours.push_back(at(row, (column + 1) % columns));
            if (row > 0 || loops)
                neighbours.push_back(at((row + rows - 1) % rows, column));
            if (row + 1 < rows || loops)
                neighbours.push_back(at((row + 1) % rows, column));
            std::shuffle(neighbours.begin(), neighbours.end(), m_random);
            shape.muxes.push_back({ { neighbours[0], neighbours[1] }, { at(row, column) } });
        }
        const int common = at(uniform(0, rows - 1), columns - 1);
        KvRouteShape::Net net;
        for (int c = 0; c < connections; ++c) {
            KvRouteShape::Connection connection;
            const int sourceRow = uniform(0, rows - 1);
            const int sourceColumn = uniform(0, 1);
            connection.source = at(sourceRow, sourceColumn);
            if (chance(80)) {
                connection.targets.push_back(common);
            } else {
                const int targetRow = uniform(0, rows - 1);
                const int targetColumn = uniform(2, columns - 1);
                connection.targets.push_back(at(targetRow, targetColumn));
            }
            if (connection.targets.front() == connection.source)
                connection.targets.front() = common;
            net.push_back(connection);
        }
        shape.nets.push_back(std::move(net));
        return shape;
    }

    // A selecting grid of 4-6 x 5-7 wires with 26-60 muxes and one net of 6-10 connections, without locks.
    KvRouteShape plainSelectingGrid()
    {
        const int rows = uniform(4, 6);
        const int columns = uniform(5, 7);
        const int muxes = uniform(26, 60);
        const int connections = uniform(6, 10);
        return selectingGrid(rows, columns, muxes, connections);
    }

    enum class GridSize {
        // 4-6 x 5-7 wires, 24-61 muxes, 6-10 connections (75-145 nodes).
        Small,
        // 8-10 x 10-12 wires, 118-168 muxes, 10-16 connections.
        Medium,
        // 11-13 x 13-15 wires, 240-300 muxes, 10-16 connections.
        Large,
    };

    // A selecting grid of the size, with one net; with `loops` wrapped round like a torus.
    KvRouteShape selectingGridOf(GridSize size, bool loops = false)
    {
        // Drawn one after the other, so that every compiler draws the same grid.
        const bool small = size == GridSize::Small;
        const bool medium = size == GridSize::Medium;
        const int rows = small ? uniform(4, 6) : medium ? uniform(8, 10) : uniform(11, 13);
        const int columns = small ? uniform(5, 7) : medium ? uniform(10, 12) : uniform(13, 15);
        const int muxes = small ? uniform(24, 61) : medium ? uniform(118, 168) : uniform(240, 300);
        const int connections = small ? uniform(6, 10) : uniform(10, 16);
        return selectingGrid(rows, columns, muxes, connections, loops);
    }

    // minMuxes to maxMuxes random muxes of three inputs and two outputs over distinct wires of half as many again,
    // about half of the muxes writing each output in a select field of its own: with five wires a mux and three
    // wires for two muxes, now and then a wire lies where no walk from another reaches it. One net of one to three
    // connections: the first to two targets and locked to a mux drawn at random, so that its lock may lie off every
    // way to its targets; each other one to one target, mostly one of the first's.
    KvRouteShape lockedMuxTwoTargets(int minMuxes, int maxMuxes)
    {
        KvRouteShape shape;
        const int muxes = uniform(minMuxes, maxMuxes);
        const int wires = muxes * 3 / 2;
        shape.wires = wires;
        std::vector<int> order;
        for (int w = 0; w < wires; ++w)
            order.push_back(w);
        for (int m = 0; m < muxes; ++m) {
            std::shuffle(order.begin(), order.end(), m_random);
            KvRouteShape::Mux mux({ order[0], order[1], order[2] }, { order[3], order[4] });
            if (chance(50))
                mux.fields = { 1, 2 };
            shape.muxes.push_back(mux);
        }
        KvRouteShape::Connection first;
        first.source = uniform(0, wires - 1);
        const int target = otherWire(wires, first.source);
        first.targets = { target, otherWire(wires, first.source, target) };
        first.locks.push_back({ true, uniform(0, muxes - 1) });
        KvRouteShape::Net net { first };
        for (int c = uniform(0, 2); c > 0; --c) {
            KvRouteShape::Connection other;
            other.source = uniform(0, wires - 1);
            const int shared = first.targets[std::size_t(uniform(0, 1))];
            other.targets.push_back(chance(70) && shared != other.source ? shared : otherWire(wires, other.source));
            net.push_back(other);
        }
        shape.nets.push_back(std::move(net));
        return shape;
    }

    // 5 to 9 wires joined by two to five selecting muxes (about half of those with two outputs writing them in select
    // fields of their own), one to three fixed muxes, which carry a signal from their inputs to their output only,
    // and two to five switches; one net of one to three connections to one or two targets each, whose sources are
    // mostly pins that drive and listen. The first connection is locked to one or two switches or muxes drawn at
    // random, each other one now and then. A walk meets a lock with the signal or against it, by a mux's inputs or
    // by its outputs, by one select value or another, and the cheapest of those ways need not be one that goes on.
    KvRouteShape directedLockedNet()
    {
        const int selecting = uniform(2, 5);
        const int switches = uniform(2, 5);
        KvRouteShape shape = randomWires(selecting, 1, switches);
        splitSelectFields(shape, 50);
        for (int f = uniform(1, 3); f > 0; --f) {
            const auto [input, output] = twoWires(shape.wires);
            KvRouteShape::Mux mux({ input }, { output });
            if (chance(30))
                mux.inputs.push_back(otherWire(shape.wires, input, output));
            mux.fixed = true;
            shape.muxes.push_back(mux);
        }
        KvRouteShape::Net net;
        for (int c = uniform(1, 3); c > 0; --c) {
            KvRouteShape::Connection connection;
            connection.source = uniform(0, shape.wires - 1);
            connection.inOut = chance(70);
            connection.targets.push_back(otherWire(shape.wires, connection.source));
            if (chance(25))
                connection.targets.push_back(otherWire(shape.wires, connection.source, connection.targets.front()));
            if (net.empty() || chance(30)) {
                for (int l = uniform(1, 2); l > 0; --l) {
                    if (chance(40))
                        connection.locks.push_back({ true, uniform(0, int(shape.muxes.size()) - 1) });
                    else
                        connection.locks.push_back({ false, uniform(0, int(shape.switches.size()) - 1) });
                }
            }
            net.push_back(connection);
        }
        shape.nets.push_back(std::move(net));
        return shape;
    }

    // Writes the outputs of about `percent` % of the muxes with two or more outputs in select fields of their own,
    // one of one to three fields each, as a mux whose outputs each have a select register field.
    void splitSelectFields(KvRouteShape &shape, int percent)
    {
        for (KvRouteShape::Mux &mux : shape.muxes) {
            if (mux.outputs.size() < 2 || !chance(percent))
                continue;
            mux.fields.clear();
            for (std::size_t o = 0; o < mux.outputs.size(); ++o)
                mux.fields.push_back(uniform(1, 3));
        }
    }

    // Locks about `percent` % of the first net's connections, as a user locks a route in the route editor: to one or
    // two resources (a switch, now and then a mux) of one legal route of that connection, drawn at random, so that
    // each locked connection has a route through its locks. A connection for which the draw finds no route within
    // its steps stays unlocked.
    void lockOnRandomRoutes(KvRouteShape &shape, int percent)
    {
        for (KvRouteShape::Connection &connection : shape.nets.front()) {
            if (!chance(percent))
                continue;
            const std::vector<KvRouteShape::Lock> elements = randomRoute(shape, connection);
            if (elements.empty())
                continue;
            std::vector<KvRouteShape::Lock> switches, muxes;
            for (const KvRouteShape::Lock &element : elements)
                (element.mux ? muxes : switches).push_back(element);
            connection.locks.clear();
            for (int l = uniform(1, 2); l > 0; --l) {
                std::vector<KvRouteShape::Lock> &from
                    = muxes.empty() || (!switches.empty() && !chance(15)) ? switches : muxes;
                if (from.empty())
                    break;
                const std::size_t pick = std::size_t(uniform(0, int(from.size()) - 1));
                connection.locks.push_back(from[pick]);
                from.erase(from.begin() + std::ptrdiff_t(pick));
            }
        }
    }

    // Sets of several nets on chips modelled on touch peripherals, the nets competing for the analog buses: two to
    // four buses and a shield bus; pins that reach buses through a pin mux of their own (one output per bus it
    // reaches, each in a select field of its own, now and then the shield bus too) or over switches; sense channels,
    // the nets' targets, each joined to the buses by a sense mux of its own or now and then by a further output of
    // the previous channel's (in a select field of its own or the same); and now and then a switch between
    // neighbouring buses. Three to eight nets, each from a
    // pin (mostly one that drives and listens) to a channel of its own, now and then with a bus as a second target or
    // a second pin onto the same channel; now and then a channel has a switch from its pin, so the net needs no bus,
    // and the last net drives the shield bus onto a spare pin. A bus serves one net at a time: a set with more nets
    // that need a bus than the buses can take is refused.
    KvRouteShape touchBusSet()
    {
        KvRouteShape shape;
        const int nets = uniform(3, 8);
        const int buses = uniform(2, 4);
        const int spare = uniform(1, 4);
        const int pins = nets + spare;
        // Wires: the buses, the shield bus, the pins, a channel per net, and the shield's driver.
        const int shield = buses;
        const int firstPin = buses + 1;
        const int firstChannel = firstPin + pins;
        const int shieldDriver = firstChannel + nets;
        shape.wires = shieldDriver + 1;
        std::vector<int> pinMux(std::size_t(pins), -1);
        for (int p = 0; p < pins; ++p) {
            const int pin = firstPin + p;
            const bool muxed = chance(75);
            if (!muxed) {
                const int bus = uniform(0, buses - 1);
                shape.switches.emplace_back(pin, bus);
                if (chance(40))
                    shape.switches.emplace_back(pin, (bus + 1) % buses);
                continue;
            }
            KvRouteShape::Mux mux({ pin }, {});
            for (int bus = 0; bus < buses; ++bus) {
                if (chance(65))
                    mux.outputs.push_back(bus);
            }
            if (mux.outputs.empty()) {
                const int bus = uniform(0, buses - 1);
                mux.outputs.push_back(bus);
            }
            if (chance(40))
                mux.outputs.push_back(shield);
            for (std::size_t o = 0; o < mux.outputs.size(); ++o)
                mux.fields.push_back(int(o));
            pinMux[std::size_t(p)] = int(shape.muxes.size());
            shape.muxes.push_back(mux);
        }
        // A sense mux per channel over the buses (now and then all but one), or now and then one more output of the
        // previous channel's, in a select field of its own or now and then the same: a mux serves one net at a time.
        for (int n = 0; n < nets; ++n) {
            const bool sharesMux = n > 0 && chance(20);
            if (sharesMux) {
                KvRouteShape::Mux &previous = shape.muxes.back();
                const bool sameField = chance(30);
                previous.outputs.push_back(firstChannel + n);
                previous.fields.push_back(sameField ? previous.fields.back() : previous.fields.back() + 1);
                continue;
            }
            KvRouteShape::Mux mux({}, { firstChannel + n }, {}, { 0 });
            const bool skipsABus = buses > 2 && chance(30);
            const int skipped = skipsABus ? uniform(0, buses - 1) : -1;
            for (int bus = 0; bus < buses; ++bus) {
                if (bus != skipped)
                    mux.inputs.push_back(bus);
            }
            shape.muxes.push_back(mux);
        }
        for (int bus = 0; bus + 1 < buses; ++bus) {
            if (chance(30))
                shape.switches.emplace_back(bus, bus + 1);
        }
        std::vector<int> pinOrder(static_cast<std::size_t>(pins));
        for (int p = 0; p < pins; ++p)
            pinOrder[std::size_t(p)] = p;
        std::shuffle(pinOrder.begin(), pinOrder.end(), m_random);
        const bool shieldNet = chance(40);
        // Pins past the nets' own, for second connections; the last one is the shield net's target.
        std::size_t nextSpare = std::size_t(nets);
        const std::size_t lastSpare = std::size_t(pins) - (shieldNet ? 1 : 0);
        for (int n = 0; n < nets; ++n) {
            const int channel = firstChannel + n;
            if (shieldNet && n + 1 == nets) {
                shape.switches.emplace_back(shieldDriver, shield);
                shape.nets.push_back({ { shieldDriver, { firstPin + pinOrder.back() }, {} } });
                continue;
            }
            const int p = pinOrder[std::size_t(n)];
            KvRouteShape::Connection connection;
            connection.source = firstPin + p;
            connection.inOut = chance(70);
            connection.targets.push_back(channel);
            if (chance(15)) {
                const int bus = uniform(0, buses - 1);
                connection.targets.push_back(bus);
            }
            if (chance(55))
                shape.switches.emplace_back(connection.source, channel);
            if (pinMux[std::size_t(p)] >= 0 && chance(20))
                connection.locks.push_back({ true, pinMux[std::size_t(p)] });
            KvRouteShape::Net net { connection };
            if (nextSpare < lastSpare && chance(25)) {
                KvRouteShape::Connection second;
                second.source = firstPin + pinOrder[nextSpare++];
                second.inOut = chance(70);
                second.targets.push_back(channel);
                net.push_back(second);
            }
            shape.nets.push_back(std::move(net));
        }
        return shape;
    }

    // Sets of nets through switching networks of 2:1 selecting muxes, a 2x2 element being two such muxes over the
    // same two inputs (now and then one mux whose two outputs select in fields of their own, which serves one net):
    // Benes networks of 4, 8 or now and then 16 lines, in which every permutation has a routing but only with the
    // right choices at every element; butterflies, which block some permutations; and trees of 2:1 muxes, one per
    // output over all the inputs, some sharing the first level. Now and then a mux is stuck: fixed, from one of its
    // inputs. Three to eight nets, each from an input terminal of its own to an output terminal of its own, now and
    // then to a second one besides (which a Benes network need not carry); some sets are routable only with the
    // right choices, some not at all.
    KvRouteShape switchingNetworkSet()
    {
        const int kind = uniform(0, 2);
        if (kind == 2)
            return muxTreeSet();
        const bool benes = kind == 0;
        const bool large = benes && chance(20);
        const int bits = large ? 4 : uniform(2, 3);
        const int lines = 1 << bits;
        // The stages' bits: a butterfly's from the highest down; a Benes network's up and down again.
        std::vector<int> stageBits;
        if (benes) {
            for (int b = 0; b < bits; ++b)
                stageBits.push_back(b);
        }
        for (int b = benes ? bits - 2 : bits - 1; b >= 0; --b)
            stageBits.push_back(b);
        KvRouteShape shape;
        const int stages = int(stageBits.size());
        shape.wires = lines * (stages + 1);
        const auto wire = [lines](int column, int line) { return column * lines + line; };
        for (int s = 0; s < stages; ++s) {
            for (int i = 0; i < lines; ++i) {
                const int j = i | (1 << stageBits[std::size_t(s)]);
                if (j == i)
                    continue;
                addElement(shape, { wire(s, i), wire(s, j) }, { wire(s + 1, i), wire(s + 1, j) });
            }
        }
        const int nets = uniform(3, std::min(8, lines));
        addTerminalNets(
            shape, nets, lines, [wire](int line) { return wire(0, line); },
            [wire, stages](int line) { return wire(stages, line); });
        return shape;
    }

    // Two to four nets of four to six targets on random chips of 25 to 120 muxes: selecting muxes of two to four
    // inputs and one to three outputs (some with select values shared by inputs or fields per output), a quarter of
    // them fixed, and switches. Each net has one or two connections from pins of their own (some that drive and
    // listen): the first to four to six wires no other net uses, the second to one or two, mostly the first's.
    KvRouteShape manyTargetSet()
    {
        const int muxes = uniform(25, 120);
        KvRouteShape shape = randomChip(muxes, std::max(48, muxes * 4 / 3), 25);
        std::vector<bool> used(std::size_t(shape.wires), false);
        const int nets = uniform(2, 4);
        for (int n = 0; n < nets; ++n) {
            KvRouteShape::Connection first;
            first.source = unusedWire(used);
            first.inOut = chance(40);
            const int targets = uniform(4, 6);
            for (int t = 0; t < targets; ++t)
                first.targets.push_back(unusedWire(used));
            if (chance(15))
                first.locks = randomLocks(shape);
            KvRouteShape::Net net { first };
            if (chance(40)) {
                KvRouteShape::Connection second;
                second.source = unusedWire(used);
                second.inOut = chance(40);
                const int secondTargets = uniform(1, 2);
                for (int t = 0; t < secondTargets; ++t) {
                    const int shared = uniform(0, int(first.targets.size()) - 1);
                    const bool ofTheFirst = chance(70);
                    const int target = ofTheFirst ? first.targets[std::size_t(shared)] : unusedWire(used);
                    if (std::find(second.targets.begin(), second.targets.end(), target) == second.targets.end())
                        second.targets.push_back(target);
                }
                net.push_back(second);
            }
            shape.nets.push_back(std::move(net));
        }
        return shape;
    }

    // Chips of 200 to 300 muxes made mostly of four to eight long chains of fixed muxes, each carrying the signal one
    // wire on (now and then from a second chain's wire besides), with four to twelve selecting muxes that cross from
    // wires of two chains onto one or two of others, and up to three switches between chains. Two to five nets, each
    // from an early wire of a chain (some pins that drive and listen) to a later wire of it or a wire of another
    // chain, locked to one to three fixed muxes drawn far apart along its chain or another, or now and then to a
    // crossing: a lock before the source or past the target is met against the signal or not at all, so that some
    // nets have no route, and nets on one chain compete for its wires.
    KvRouteShape longFixedChainSet()
    {
        KvRouteShape shape;
        const int muxes = uniform(200, 300);
        const int chains = uniform(4, 8);
        const int crossings = uniform(4, 12);
        const int links = muxes - crossings;
        // chain[c]: the chain's wires in signal order; chainMux[c][i]: the fixed mux from its wire i to wire i + 1.
        std::vector<std::vector<int>> chain(static_cast<std::size_t>(chains));
        std::vector<std::vector<int>> chainMux(static_cast<std::size_t>(chains));
        for (int c = 0; c < chains; ++c) {
            const int length = links / chains + (c < links % chains ? 1 : 0);
            for (int i = 0; i <= length; ++i)
                chain[std::size_t(c)].push_back(shape.wires++);
        }
        for (int c = 0; c < chains; ++c) {
            const std::vector<int> &wires = chain[std::size_t(c)];
            for (std::size_t i = 0; i + 1 < wires.size(); ++i) {
                KvRouteShape::Mux mux({ wires[i] }, { wires[i + 1] });
                mux.fixed = true;
                if (chance(4)) {
                    const int other = otherWire(shape.wires, wires[i], wires[i + 1]);
                    mux.inputs.push_back(other);
                }
                chainMux[std::size_t(c)].push_back(int(shape.muxes.size()));
                shape.muxes.push_back(mux);
            }
        }
        const auto chainWire = [&](int c) {
            const std::vector<int> &wires = chain[std::size_t(c)];
            return wires[std::size_t(uniform(0, int(wires.size()) - 1))];
        };
        std::vector<int> crossingMuxes;
        for (int x = 0; x < crossings; ++x) {
            const int from = uniform(0, chains - 1);
            const int also = otherChain(chains, from);
            const int onto = otherChain(chains, from, also);
            KvRouteShape::Mux mux;
            mux.inputs.push_back(chainWire(from));
            mux.inputs.push_back(chainWire(also));
            mux.outputs.push_back(chainWire(onto));
            if (chains > 3 && chance(40)) {
                const int second = otherChain(chains, from, also);
                const int output = chainWire(second);
                if (output != mux.outputs.front()) {
                    mux.outputs.push_back(output);
                    mux.fields = { 0, 1 };
                }
            }
            crossingMuxes.push_back(int(shape.muxes.size()));
            shape.muxes.push_back(mux);
        }
        for (int s = uniform(0, 3); s > 0; --s) {
            const int first = uniform(0, chains - 1);
            const int second = otherChain(chains, first);
            const int a = chainWire(first);
            const int b = chainWire(second);
            shape.switches.emplace_back(a, b);
        }
        std::vector<bool> used(std::size_t(shape.wires), false);
        const int nets = uniform(2, 5);
        for (int n = 0; n < nets; ++n) {
            const int c = uniform(0, chains - 1);
            const std::vector<int> &wires = chain[std::size_t(c)];
            const int length = int(wires.size());
            KvRouteShape::Connection connection;
            connection.inOut = chance(40);
            int at = uniform(0, length / 3);
            while (used[std::size_t(wires[std::size_t(at)])] && at + 1 < length)
                ++at;
            connection.source = wires[std::size_t(at)];
            used[std::size_t(connection.source)] = true;
            if (chance(60)) {
                int to = uniform(std::min(at + 1, length - 1), length - 1);
                while (used[std::size_t(wires[std::size_t(to)])] && to + 1 < length)
                    ++to;
                connection.targets.push_back(wires[std::size_t(to)]);
            } else {
                const int other = otherChain(chains, c);
                int target = chainWire(other);
                while (used[std::size_t(target)])
                    target = chainWire(other);
                connection.targets.push_back(target);
            }
            used[std::size_t(connection.targets.front())] = true;
            for (int l = uniform(1, 3); l > 0; --l) {
                if (chance(15)) {
                    const int crossing = uniform(0, crossings - 1);
                    connection.locks.push_back({ true, crossingMuxes[std::size_t(crossing)] });
                    continue;
                }
                const bool ownChain = chance(70);
                const int lockChain = ownChain ? c : uniform(0, chains - 1);
                const std::vector<int> &onChain = chainMux[std::size_t(lockChain)];
                const int position = uniform(0, int(onChain.size()) - 1);
                connection.locks.push_back({ true, onChain[std::size_t(position)] });
            }
            shape.nets.push_back({ connection });
        }
        return shape;
    }

    // Two to five nets with many locks each on random chips of 30 to 120 muxes (selecting muxes, about a third fixed,
    // and switches): one to three connections a net, from pins of their own, half of them pins that drive and
    // listen, each locked to two to four elements of a random walk to its first target (which crosses fixed muxes
    // either way, so a lock may be met against the signal) or to two to five resources drawn at random.
    KvRouteShape manyLocksSet()
    {
        const int muxes = uniform(30, 120);
        KvRouteShape shape = randomChip(muxes, std::max(24, muxes * 4 / 3), 33);
        std::vector<bool> used(std::size_t(shape.wires), false);
        const int nets = uniform(2, 5);
        for (int n = 0; n < nets; ++n) {
            KvRouteShape::Net net;
            for (int c = uniform(1, 3); c > 0; --c) {
                KvRouteShape::Connection connection;
                connection.source = unusedWire(used);
                connection.inOut = chance(50);
                connection.targets.push_back(unusedWire(used));
                if (chance(25))
                    connection.targets.push_back(unusedWire(used));
                std::vector<KvRouteShape::Lock> walk;
                if (chance(60))
                    walk = randomRoute(shape, connection);
                if (walk.size() >= 2) {
                    std::shuffle(walk.begin(), walk.end(), m_random);
                    const int locks = uniform(2, std::min(4, int(walk.size())));
                    connection.locks.assign(walk.begin(), walk.begin() + locks);
                } else {
                    for (int l = uniform(2, 5); l > 0; --l) {
                        const bool mux = shape.switches.empty() || chance(60);
                        const int count = mux ? int(shape.muxes.size()) : int(shape.switches.size());
                        const int index = uniform(0, count - 1);
                        connection.locks.push_back({ mux, index });
                    }
                }
                net.push_back(connection);
            }
            shape.nets.push_back(std::move(net));
        }
        return shape;
    }

    // Many small nets on a random chip of 80 to 200 muxes (an eighth of them fixed, the outputs of each selecting mux
    // mostly in select fields of their own, and switches), each net routable on a walk of its own, so that every set
    // has a routing: 17 to 40 nets of one connection from a pin of its own (some that drive and listen), each planted
    // on a walk of one to three of the chip's muxes, from an input to an output, over wires and muxes no other net's
    // walk takes; its targets are one to three wires of the walk, the last among them, and now and then it is locked
    // to one of the walk's muxes. A net whose walk finds no mux to go on by ends it there; one without a first step, or
    // now and then one, is free: joined to its target by a switch of its own instead. The nets' cheapest ways cross
    // one another's walks.
    KvRouteShape manySmallNetsSet()
    {
        const int muxes = uniform(80, 200);
        const int nets = uniform(17, std::min(40, muxes / 3));
        KvRouteShape shape = randomChip(muxes, muxes * 4 / 3, 12);
        for (KvRouteShape::Mux &mux : shape.muxes) {
            if (mux.fixed)
                continue;
            const bool apart = chance(80);
            mux.fields.clear();
            for (std::size_t o = 0; o < mux.outputs.size(); ++o)
                mux.fields.push_back(apart ? int(o) : 0);
        }
        std::vector<bool> usedWire(std::size_t(shape.wires), false);
        std::vector<bool> usedMux(std::size_t(muxes), false);
        for (int n = 0; n < nets; ++n) {
            KvRouteShape::Connection connection;
            connection.source = unusedWire(usedWire);
            connection.inOut = chance(30);
            std::vector<int> walk { connection.source };
            std::vector<int> walkMuxes;
            for (int step = uniform(1, 3); step > 0 && !chance(8); --step) {
                const std::pair<int, int> next = stepOfWalk(shape, walk.back(), usedWire, usedMux);
                if (next.first < 0)
                    break;
                walkMuxes.push_back(next.first);
                walk.push_back(next.second);
            }
            if (walkMuxes.empty()) {
                connection.targets.push_back(unusedWire(usedWire));
                shape.switches.emplace_back(connection.source, connection.targets.back());
                shape.nets.push_back({ connection });
                continue;
            }
            const int length = int(walkMuxes.size());
            const int targets = uniform(1, length);
            for (int t = 1; t < targets; ++t) {
                const int at = uniform(1, length - 1);
                if (std::find(connection.targets.begin(), connection.targets.end(), walk[std::size_t(at)])
                    == connection.targets.end())
                    connection.targets.push_back(walk[std::size_t(at)]);
            }
            connection.targets.push_back(walk.back());
            if (chance(15)) {
                const int locked = uniform(0, length - 1);
                connection.locks.push_back({ true, walkMuxes[std::size_t(locked)] });
            }
            shape.nets.push_back({ connection });
        }
        return shape;
    }

private:
    // A step of a walk from the wire: a mux no walk has taken that has the wire as an input, drawn at random, and an
    // output of it no walk has taken, both marked taken; {-1, -1} where there is none.
    std::pair<int, int> stepOfWalk(const KvRouteShape &shape, int wire, std::vector<bool> &usedWire,
                                   std::vector<bool> &usedMux)
    {
        std::vector<std::pair<int, int>> steps;
        for (std::size_t m = 0; m < shape.muxes.size(); ++m) {
            const KvRouteShape::Mux &mux = shape.muxes[m];
            if (usedMux[m] || std::find(mux.inputs.begin(), mux.inputs.end(), wire) == mux.inputs.end())
                continue;
            for (const int output : mux.outputs) {
                if (!usedWire[std::size_t(output)])
                    steps.emplace_back(int(m), output);
            }
        }
        if (steps.empty())
            return { -1, -1 };
        const std::pair<int, int> step = steps[std::size_t(uniform(0, int(steps.size()) - 1))];
        usedMux[std::size_t(step.first)] = true;
        usedWire[std::size_t(step.second)] = true;
        return step;
    }

    // The switching elements of a random legal route from the connection's source wire to its first target wire,
    // in route order; empty when a bounded random walk with backtracking finds none. A route passes no wire or
    // element twice and crosses a mux from one side to the other; the chips have no links, so no group can be left
    // and entered again.
    std::vector<KvRouteShape::Lock> randomRoute(const KvRouteShape &shape, const KvRouteShape::Connection &connection)
    {
        // Nodes: the wires, then the switches, then the muxes. Each neighbour of a wire is an element, with the side
        // of a mux it enters by (true: an input).
        const int switchBase = shape.wires;
        const int muxBase = switchBase + int(shape.switches.size());
        struct Neighbour
        {
            int node;
            bool byInput;
        };
        std::vector<std::vector<Neighbour>> fromWire(std::size_t(shape.wires));
        for (std::size_t s = 0; s < shape.switches.size(); ++s) {
            fromWire[std::size_t(shape.switches[s].first)].push_back({ switchBase + int(s), false });
            fromWire[std::size_t(shape.switches[s].second)].push_back({ switchBase + int(s), false });
        }
        for (std::size_t m = 0; m < shape.muxes.size(); ++m) {
            for (const int input : shape.muxes[m].inputs)
                fromWire[std::size_t(input)].push_back({ muxBase + int(m), true });
            for (const int output : shape.muxes[m].outputs)
                fromWire[std::size_t(output)].push_back({ muxBase + int(m), false });
        }
        // The wires past an element entered from a wire by the given side.
        const auto across = [&](int element, bool byInput, int wire) {
            if (element < muxBase) {
                const auto &ends = shape.switches[std::size_t(element - switchBase)];
                return std::vector<int> { ends.first == wire ? ends.second : ends.first };
            }
            const KvRouteShape::Mux &mux = shape.muxes[std::size_t(element - muxBase)];
            return byInput ? mux.outputs : mux.inputs;
        };
        const int target = connection.targets.front();
        std::vector<bool> onRoute(std::size_t(muxBase + int(shape.muxes.size())), false);
        std::vector<int> route;
        int steps = 4000;
        const std::function<bool(int)> walk = [&](int wire) {
            if (wire == target)
                return true;
            if (--steps < 0)
                return false;
            std::vector<Neighbour> next = fromWire[std::size_t(wire)];
            std::shuffle(next.begin(), next.end(), m_random);
            for (const Neighbour &element : next) {
                if (onRoute[std::size_t(element.node)])
                    continue;
                std::vector<int> beyond = across(element.node, element.byInput, wire);
                std::shuffle(beyond.begin(), beyond.end(), m_random);
                onRoute[std::size_t(element.node)] = true;
                route.push_back(element.node);
                for (const int after : beyond) {
                    if (onRoute[std::size_t(after)])
                        continue;
                    onRoute[std::size_t(after)] = true;
                    if (walk(after))
                        return true;
                    onRoute[std::size_t(after)] = false;
                }
                route.pop_back();
                onRoute[std::size_t(element.node)] = false;
            }
            return false;
        };
        onRoute[std::size_t(connection.source)] = true;
        std::vector<KvRouteShape::Lock> elements;
        if (!walk(connection.source))
            return elements;
        for (const int node : route)
            elements.push_back(node < muxBase ? KvRouteShape::Lock { false, node - switchBase }
                                              : KvRouteShape::Lock { true, node - muxBase });
        return elements;
    }

    std::pair<int, int> twoWires(int wires)
    {
        const int first = uniform(0, wires - 1);
        return { first, otherWire(wires, first) };
    }

    int otherWire(int wires, int notThis, int norThis = -1)
    {
        for (;;) {
            const int wire = uniform(0, wires - 1);
            if (wire != notThis && wire != norThis)
                return wire;
        }
    }

    // Muxes of minInputs to 3 inputs and 1 to maxOutputs outputs over distinct wires of the shape.
    void addRandomMuxes(KvRouteShape &shape, int count, int minInputs, int maxOutputs)
    {
        std::vector<int> order(std::size_t(shape.wires));
        for (int w = 0; w < shape.wires; ++w)
            order[std::size_t(w)] = w;
        for (int m = 0; m < count; ++m) {
            std::shuffle(order.begin(), order.end(), m_random);
            const int inputs = uniform(minInputs, std::min(3, shape.wires - 1));
            const int outputs = uniform(1, std::min(maxOutputs, shape.wires - inputs));
            shape.muxes.push_back({ std::vector<int>(order.begin(), order.begin() + inputs),
                                    std::vector<int>(order.begin() + inputs, order.begin() + inputs + outputs) });
        }
    }

    // 5 to 9 wires, the muxes (minInputs to 3 inputs, one or two outputs), the switches and, now and then, a link.
    KvRouteShape randomWires(int muxes, int minInputs, int switches)
    {
        KvRouteShape shape;
        shape.wires = uniform(5, 9);
        addRandomMuxes(shape, muxes, minInputs, 2);
        for (int s = switches; s > 0; --s)
            shape.switches.push_back(twoWires(shape.wires));
        if (chance(25))
            shape.links.push_back(twoWires(shape.wires));
        return shape;
    }

    KvRouteShape randomSelectingGraph()
    {
        const int muxes = uniform(3, 7);
        const int switches = uniform(1, 4);
        KvRouteShape shape = randomWires(muxes, 2, switches);
        const int common = uniform(0, shape.wires - 1);
        KvRouteShape::Net net;
        for (int c = uniform(2, 4); c > 0; --c) {
            KvRouteShape::Connection connection;
            connection.source = otherWire(shape.wires, common);
            connection.targets.push_back(chance(70) ? common : otherWire(shape.wires, connection.source));
            if (chance(15))
                connection.targets.push_back(otherWire(shape.wires, connection.source, connection.targets.front()));
            net.push_back(connection);
        }
        shape.nets.push_back(std::move(net));
        return shape;
    }

    // The wires of a shape whose rows reach a common wire over two buses.
    struct BusWires
    {
        int busA;
        int busB;
        int common;
    };

    // Wires: rows 0 .. rows-1, bus A, bus B, the common; then extra wires. Mux 0 selects bus A or bus B onto the
    // common.
    static BusWires busesOntoCommon(KvRouteShape &shape, int rows, int extra)
    {
        const BusWires wires { rows, rows + 1, rows + 2 };
        shape.wires = rows + 3 + extra;
        shape.muxes.push_back({ { wires.busA, wires.busB }, { wires.common } });
        return wires;
    }

    KvRouteShape busGraph()
    {
        KvRouteShape shape;
        const int rows = uniform(2, 4);
        const int extra = uniform(0, 2);
        const auto [busA, busB, common] = busesOntoCommon(shape, rows, extra);
        for (int row = 0; row < rows; ++row) {
            const int buses = uniform(1, 3);
            if (buses & 1)
                shape.switches.emplace_back(row, busA);
            if (buses & 2)
                shape.switches.emplace_back(row, busB);
        }
        for (int e = 0; e < extra; ++e) {
            // A segment of one bus that a bridge joins to it, or a second way from a bus to the common.
            const int wire = rows + 3 + e;
            shape.switches.emplace_back(wire, chance(50) ? busA : busB);
            if (chance(50))
                shape.switches.emplace_back(uniform(0, rows - 1), wire);
            else
                shape.muxes.push_back({ { wire, chance(50) ? busA : busB }, { common } });
        }
        if (chance(30))
            shape.switches.emplace_back(busA, busB);
        KvRouteShape::Net net;
        for (int row = 0; row < rows; ++row)
            net.push_back({ row, { common }, {} });
        shape.nets.push_back(std::move(net));
        return shape;
    }

    std::vector<KvRouteShape::Lock> randomLocks(const KvRouteShape &shape)
    {
        std::vector<KvRouteShape::Lock> locks;
        if (shape.switches.empty() || chance(50))
            return locks;
        for (int l = uniform(1, 2); l > 0; --l) {
            if (chance(15))
                locks.push_back({ true, uniform(0, int(shape.muxes.size()) - 1) });
            else
                locks.push_back({ false, uniform(0, int(shape.switches.size()) - 1) });
        }
        return locks;
    }

    // A 2x2 element of a switching network: two 2:1 selecting muxes over the same two inputs, one per output, or now
    // and then one mux whose two outputs select in fields of their own (which one net at a time may cross). Now and
    // then one of the two muxes is stuck: fixed, from one of its inputs.
    void addElement(KvRouteShape &shape, const std::vector<int> &inputs, const std::vector<int> &outputs)
    {
        if (chance(10)) {
            KvRouteShape::Mux mux(inputs, outputs);
            mux.fields = { 0, 1 };
            shape.muxes.push_back(mux);
            return;
        }
        for (const int output : outputs) {
            KvRouteShape::Mux mux(inputs, { output });
            if (chance(4)) {
                const int stuck = uniform(0, 1);
                mux.inputs = { inputs[std::size_t(stuck)] };
                mux.fixed = true;
            }
            shape.muxes.push_back(mux);
        }
    }

    // A tree of 2:1 selecting muxes per output over 4 or 8 inputs; now and then a tree takes its first level from a
    // layer of muxes that the trees share, over fixed pairs of inputs, instead of its own over pairs of its own.
    KvRouteShape muxTreeSet()
    {
        KvRouteShape shape;
        const int bits = uniform(2, 3);
        const int inputs = 1 << bits;
        const int outputs = uniform(3, inputs);
        // Wires: the inputs, the outputs, then the trees' inner wires.
        shape.wires = inputs + outputs;
        std::vector<int> sharedLevel;
        for (int o = 0; o < outputs; ++o) {
            std::vector<int> level;
            if (chance(40)) {
                if (sharedLevel.empty()) {
                    for (int i = 0; i < inputs; i += 2) {
                        sharedLevel.push_back(shape.wires++);
                        shape.muxes.push_back({ { i, i + 1 }, { sharedLevel.back() } });
                    }
                }
                level = sharedLevel;
            } else {
                for (int i = 0; i < inputs; ++i)
                    level.push_back(i);
                std::shuffle(level.begin(), level.end(), m_random);
            }
            while (level.size() > 1) {
                std::vector<int> next;
                for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
                    const int out = level.size() == 2 ? inputs + o : shape.wires++;
                    shape.muxes.push_back({ { level[i], level[i + 1] }, { out } });
                    next.push_back(out);
                }
                level = next;
            }
        }
        const int nets = uniform(3, std::min(8, outputs));
        addTerminalNets(
            shape, nets, inputs, [](int line) { return line; }, [inputs](int line) { return inputs + line; }, outputs);
        return shape;
    }

    // `nets` nets of one connection, each from an input terminal of its own to an output terminal of its own, drawn
    // as a permutation; now and then a net takes a spare output terminal as a second target. About a third of the
    // sources drive and listen.
    void addTerminalNets(KvRouteShape &shape, int nets, int inputs, const std::function<int(int)> &input,
                         const std::function<int(int)> &output, int outputs = -1)
    {
        std::vector<int> sources(static_cast<std::size_t>(inputs));
        std::vector<int> targets(std::size_t(outputs < 0 ? inputs : outputs));
        std::iota(sources.begin(), sources.end(), 0);
        std::iota(targets.begin(), targets.end(), 0);
        std::shuffle(sources.begin(), sources.end(), m_random);
        std::shuffle(targets.begin(), targets.end(), m_random);
        std::size_t spare = std::size_t(nets);
        for (int n = 0; n < nets; ++n) {
            KvRouteShape::Connection connection;
            connection.source = input(sources[std::size_t(n)]);
            connection.inOut = chance(30);
            connection.targets.push_back(output(targets[std::size_t(n)]));
            if (spare < targets.size() && chance(20))
                connection.targets.push_back(output(targets[spare++]));
            shape.nets.push_back({ connection });
        }
    }

    // A random chip of `muxes` muxes over `wires` wires, about fixedPercent % of them fixed (one input, one or two
    // outputs), the others selecting (two to four inputs, one to three outputs, now and then select values shared by
    // inputs or a select field per output), and a switch for every four to six muxes.
    KvRouteShape randomChip(int muxes, int wires, int fixedPercent)
    {
        KvRouteShape shape;
        shape.wires = wires;
        std::vector<int> order(static_cast<std::size_t>(wires));
        std::iota(order.begin(), order.end(), 0);
        for (int m = 0; m < muxes; ++m) {
            std::shuffle(order.begin(), order.end(), m_random);
            const bool fixed = chance(fixedPercent);
            const int inputs = fixed ? 1 : uniform(2, 4);
            const int mostOutputs = fixed ? 2 : 3;
            const int outputs = uniform(1, mostOutputs);
            KvRouteShape::Mux mux(std::vector<int>(order.begin(), order.begin() + inputs),
                                  std::vector<int>(order.begin() + inputs, order.begin() + inputs + outputs));
            mux.fixed = fixed;
            if (!fixed && chance(20)) {
                for (int i = 0; i < inputs; ++i)
                    mux.values.push_back(uniform(0, 2));
            }
            if (!fixed && outputs > 1 && chance(40)) {
                for (int o = 0; o < outputs; ++o)
                    mux.fields.push_back(uniform(0, 2));
            }
            shape.muxes.push_back(mux);
        }
        const int switches = uniform(muxes / 6, muxes / 4);
        for (int s = 0; s < switches; ++s)
            shape.switches.push_back(twoWires(wires));
        return shape;
    }

    // A wire not yet used, drawn at random, and marked used.
    int unusedWire(std::vector<bool> &used)
    {
        for (;;) {
            const int wire = uniform(0, int(used.size()) - 1);
            if (!used[std::size_t(wire)]) {
                used[std::size_t(wire)] = true;
                return wire;
            }
        }
    }

    int otherChain(int chains, int notThis, int norThis = -1) { return otherWire(chains, notThis, norThis); }

    std::mt19937 m_random;
};

} // namespace orvia::test
