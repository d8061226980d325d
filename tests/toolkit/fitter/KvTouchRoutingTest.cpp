#include "KvExampleChip.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/design/KvPreplacedFitter.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRouter.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace orvia::test;
using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::fitter::router;
using namespace orvia::config_toolkit::config_hw;
using fitter::fitlib::KvFitChip;

namespace {

// A Zedo channel's sensing mux as the design netlist holds it: the channel's sense terminal in common, one arm per
// sensing pin, and a route locked onto the first pin's AMUX switch.
std::shared_ptr<KvDesignFileMuxData> sensingMux(const char *name, const char *common,
                                                std::initializer_list<const char *> pins, const char *lockedSwitch)
{
    auto mux = std::make_shared<KvDesignFileMuxData>();
    mux->name = QString::fromUtf8(name);
    mux->commonLocations = { at(common) };
    int index = 0;
    for (const char *pin : pins) {
        auto arm = std::make_shared<KvDesignFileMuxArmData>();
        arm->index = index;
        arm->ports = { at(pin) };
        mux->arms[index++] = arm;
    }
    if (lockedSwitch) {
        auto route = std::make_unique<KvDesignFileLockedRouteData>();
        route->switches = { QString::fromUtf8(lockedSwitch) };
        mux->lockedRoutes[{ at(common), 0 }] = std::move(route);
    }
    return mux;
}

// The netlist element of the example touch design, read as the design file reads it.
void readExampleNetlist(projmgmt::KvDesignFileElementNetlist &element)
{
    QFile file(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.orvia"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    int version = 0;
    while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("Netlist"))) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Design"))
            version = reader.attributes().value(QStringLiteral("version")).toInt();
    }
    ASSERT_EQ(reader.name(), QLatin1String("Netlist")) << reader.errorString().toStdString();
    element.readXml(reader, version);
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

struct TouchDevice
{
    TouchDevice()
        : device(library.open(QStringLiteral("TVK52A-32QFN")))
        , chip(fitter::fitlib::buildFitChip(*device))
        , graph(makeRoutingGraph(*chip.root, chip.data.muxes))
    {
        index = fitter::buildResourceIndex(*chip.root);
        portName = [this](const fitter::fitlib::KvFitChipPort *port) {
            const KvLocationNode *block = KvLocationNode::find(*chip.root, port->blockLocation);
            return (block ? block->displayName : QString()) + QLatin1Char(' ') + port->displayName;
        };
    }

    bool routeHolds(const KvRoutingTree &tree, const QString &name) const
    {
        for (const auto &entry : tree.resourceChildren) {
            if (entry.first && entry.first->qualifiedName() == name)
                return true;
        }
        return false;
    }

    // A route from a sensing pin to the given sense terminal of channel 0 over a segment of AMUX bus a or b; when the
    // pin's amux bit is given, the route also holds it and the locked switches.
    void expectSensingRoute(const KvRoutingTree &tree, const char *amuxBit,
                            std::initializer_list<const char *> lockedSwitches,
                            const char *sense = "zedo[0].zedo[0].sense[0]") const
    {
        EXPECT_TRUE(routeHolds(tree, QString::fromUtf8(sense)));
        EXPECT_TRUE(routeHolds(tree, QStringLiteral("amuxa_0")) || routeHolds(tree, QStringLiteral("amuxb_0")));
        if (!amuxBit)
            return;
        EXPECT_TRUE(routeHolds(tree, QString::fromUtf8(amuxBit)));
        for (const char *name : lockedSwitches)
            EXPECT_TRUE(routeHolds(tree, QString::fromUtf8(name))) << name;
    }

    KvExampleLibrary library;
    std::unique_ptr<devicedb::KvDcDevice> device;
    KvFitChip chip;
    std::unique_ptr<KvRoutingGraph> graph;
    KvResourceIndex index;
    KvPortNameFunction portName;
};

} // namespace

TEST(KvTouchRouting, SensingPinsReachTheZedoChannel)
{
    TouchDevice touch;
    ASSERT_EQ(touch.index.count(QStringLiteral("ioss0_pad_amuxa_2")), 1u);

    KvDesignNetlist netlist;
    netlist.addMux(sensingMux("zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[0]",
                              { "ioss[0].port[0].pin[2]", "ioss[0].port[1].pin[5]" }, "ioss0_pad_amuxa_2"));
    KvResourceDemand demand;
    const auto nets = KvRoutingNets::buildRoutingNets(*touch.chip.root, netlist, touch.index, demand);
    ASSERT_TRUE(nets.isSuccess()) << nets.message().toStdString();
    ASSERT_EQ(nets.value().size(), 1u);
    ASSERT_EQ(nets.value()[0].size(), 2u);
    const KvRoutingConnection &locked = nets.value()[0][0];
    EXPECT_EQ(locked.name, QStringLiteral("ioss[0].port[0].pin[2]"));
    EXPECT_EQ(locked.requiredResources.size(), 3u); // the switch and its two wires

    const KvRoutingResult result = KvRouter::routeNets(*touch.graph, nets.value(), touch.portName, KvRouterOptions());
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    const struct
    {
        const KvRoutingConnection *connection;
        const char *amuxBit;
        const char *lockedSwitch;
    } routes[] = {
        { &nets.value()[0][0], "ioss[0].amuxa[2]", "ioss[0].pad_amuxa_2" },
        { &nets.value()[0][1], nullptr, nullptr },
    };
    for (const auto &c : routes) {
        SCOPED_TRACE(c.connection->name.toStdString());
        touch.expectSensingRoute(result.routes.at(c.connection), c.amuxBit, { c.lockedSwitch });
    }
    for (const auto &node : touch.graph->nodes())
        ASSERT_EQ(node->history, 0) << "the graph is reset after routing";

    // The sensing pin reaches the channels' sense terminals over one AMUX switch and the channel's sense mux.
    const auto *pin = KvLocationNode::findByText(*touch.chip.root, QStringLiteral("ioss[0].port[0].pin[2]"));
    const KvReachablePorts reached = reachablePorts(*touch.graph, pin, QString());
    const auto *sense = KvLocationNode::findByText(*touch.chip.root, QStringLiteral("zedo[0].zedo[0].sense[0]"));
    ASSERT_EQ(reached.count(sense), 1u);
    EXPECT_EQ(reached.at(sense), 2);
    EXPECT_EQ(reached.count(KvLocationNode::findByText(*touch.chip.root, QStringLiteral("zedo[0].zedo[1].sense[1]"))),
              1u);
}

// The example design's sensing mux routes as stored: its common terminal is the Zedo channel's sense terminal, which
// the design netlist sets; its first arm keeps its locked switches. The design's other net names the Zedo block's
// modulator terminal, which the example chip does not route, so it stays out.
TEST(KvTouchRouting, ExampleDesignRoutesItsSensingPinsToTheZedoChannel)
{
    TouchDevice touch;
    projmgmt::KvDesignFileElementNetlist element;
    ASSERT_NO_FATAL_FAILURE(readExampleNetlist(element));
    ASSERT_EQ(element.muxes().size(), 1u);
    const auto &mux = *element.muxes().begin();
    ASSERT_EQ(mux->name, QStringLiteral("zedo[0].zedo[0]:sense"));
    const KvFitChipLocation sense = at("zedo[0].zedo[0].sense[1]");
    ASSERT_EQ(mux->lockedRoutes.count({ sense, 0 }), 1u);
    // Locked routes are looked up under their names as stored.
    for (const QString &name : mux->lockedRoutes.at({ sense, 0 })->switches)
        EXPECT_EQ(touch.index.count(name), 1u) << name.toStdString();

    KvDesignNetlist netlist;
    mux->commonLocations = { sense };
    netlist.addMux(mux);
    KvResourceDemand demand;
    const auto nets = KvRoutingNets::buildRoutingNets(*touch.chip.root, netlist, touch.index, demand);
    ASSERT_TRUE(nets.isSuccess()) << nets.message().toStdString();

    const KvRoutingResult result = KvRouter::routeNets(*touch.graph, nets.value(), touch.portName, KvRouterOptions());
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    const struct
    {
        const char *pin;
        const char *amuxBit;
        const char *lockedSwitch;
    } sensing[] = {
        { "ioss[0].port[1].pin[0]", "ioss[0].amuxa[8]", "ioss[0].pad_amuxa_8" },
        { "ioss[0].port[1].pin[2]", nullptr, nullptr },
    };
    for (const auto &c : sensing) {
        SCOPED_TRACE(c.pin);
        const KvRoutingConnection *connection = nullptr;
        for (const KvRoutingNet &net : nets.value()) {
            for (const KvRoutingConnection &candidate : net) {
                if (candidate.name == QString::fromUtf8(c.pin))
                    connection = &candidate;
            }
        }
        ASSERT_NE(connection, nullptr);
        touch.expectSensingRoute(result.routes.at(connection), c.amuxBit, { c.lockedSwitch, "zedo_sense_a0" },
                                 "zedo[0].zedo[0].sense[1]");
    }

    // Both sensing pins reach the channel's sense terminal.
    const auto *sensePort = KvLocationNode::findByText(*touch.chip.root, QStringLiteral("zedo[0].zedo[0].sense[1]"));
    for (const auto &c : sensing) {
        SCOPED_TRACE(c.pin);
        const auto *pin = KvLocationNode::findByText(*touch.chip.root, QString::fromUtf8(c.pin));
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(reachablePorts(*touch.graph, pin, QString()).count(sensePort), 1u);
    }
}

// The two AMUX buses meet only where a switch joins them: at a pad through its two pad switches, and between the
// segments through the bridge. No fixed connection may join them, or a route would cross from one bus to the other
// over a pad's analog line with no switch to close in the generated code.
TEST(KvTouchRouting, TheBusesMeetOnlyThroughSwitches)
{
    TouchDevice touch;
    std::map<QString, const KvRoutingNode *> ownerOfPort;
    std::map<QString, const KvRoutingNode *> ownerOfWire;
    for (const auto &node : touch.graph->nodes()) {
        if (!node->resource)
            continue;
        auto &owners = node->port ? ownerOfPort : ownerOfWire;
        owners[node->resource->qualifiedName()] = node->costOwner;
    }
    std::set<const KvRoutingNode *> segmentOwners;
    for (const char *segment : { "amuxa_0", "amuxa_1", "amuxb_0", "amuxb_1" }) {
        ASSERT_EQ(ownerOfWire.count(QString::fromUtf8(segment)), 1u) << segment;
        segmentOwners.insert(ownerOfWire.at(QString::fromUtf8(segment)));
    }
    EXPECT_EQ(segmentOwners.size(), 4u);
    for (int pad = 0; pad < 24; ++pad) {
        const QString a = QStringLiteral("ioss[0].amuxa[%1]").arg(pad);
        const QString b = QStringLiteral("ioss[0].amuxb[%1]").arg(pad);
        ASSERT_TRUE(ownerOfPort.count(a) && ownerOfPort.count(b)) << pad;
        EXPECT_NE(ownerOfPort.at(a), ownerOfPort.at(b)) << pad;
    }
}

TEST(KvTouchRouting, CompetingSensingNetsNegotiate)
{
    TouchDevice touch;
    KvDesignNetlist netlist;
    // Each channel is sensed from a pin of the other bus segment: channel 0 reaches segment 0 only, channel 1
    // segment 1 only, so both nets need a bridge between the segments, and on bus A they would share both segments.
    netlist.addMux(sensingMux("zedo[0].zedo[0]:a", "zedo[0].zedo[0].sense[1]", { "ioss[0].port[2].pin[1]" }, nullptr));
    netlist.addMux(sensingMux("zedo[0].zedo[1]:b", "zedo[0].zedo[1].sense[1]", { "ioss[0].port[0].pin[2]" }, nullptr));
    KvResourceDemand demand;
    const auto nets = KvRoutingNets::buildRoutingNets(*touch.chip.root, netlist, touch.index, demand);
    ASSERT_TRUE(nets.isSuccess());
    ASSERT_EQ(nets.value().size(), 2u);

    // One net goes over bus B: it crosses the B half of the bridge, and the two routes share no bus segment.
    const KvRoutingResult result = KvRouter::routeNets(*touch.graph, nets.value(), touch.portName, KvRouterOptions());
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    const KvRoutingTree &first = result.routes.at(&nets.value()[0][0]);
    const KvRoutingTree &second = result.routes.at(&nets.value()[1][0]);
    EXPECT_NE(touch.routeHolds(first, QStringLiteral("AMUXT0_BB_SL")),
              touch.routeHolds(second, QStringLiteral("AMUXT0_BB_SL")));
    for (const char *segment : { "amuxa_0", "amuxa_1", "amuxb_0", "amuxb_1" })
        EXPECT_FALSE(touch.routeHolds(first, QString::fromUtf8(segment))
                     && touch.routeHolds(second, QString::fromUtf8(segment)))
            << segment;

    // Again: the same outcome, exactly.
    const KvRoutingResult again = KvRouter::routeNets(*touch.graph, nets.value(), touch.portName, KvRouterOptions());
    EXPECT_EQ(again.message, result.message);
}
