/*
 * Takes one sensing mux of an example part from the netlist through the router to generated C, and
 * compiles the result. Each step feeds the next: the opened device gives the chip and its routing
 * graph, the netlist gives the nets, and the router's trees are copied into the form that the
 * contributors read. Steps whose result is needed later are checked with ASSERT, so a failure is
 * reported where it arises and not as a compile error.
 */
#include "KvCCompiler.h"
#include "KvCodeGenTestSupport.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/fitter/KvExampleChip.h"
#include "toolkit/codegen/KvConnectivityContributors.h"
#include "toolkit/codegen/KvNoticesFile.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"
#include "toolkit/fitter/router/KvRouter.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;
using namespace orvia::config_toolkit::fitter::router;
using orvia::config_toolkit::config_hw::KvDesignNetlist;
using fitter::fitlib::KvFitChipLocation;

// A touch channel's sensing mux over two pins of the example part, as a design would hold it.
std::shared_ptr<config_hw::KvDesignFileMuxData> connectivitySensingMux()
{
    auto mux = std::make_shared<config_hw::KvDesignFileMuxData>();
    mux->name = QStringLiteral("zedo[0].zedo[0]:sense");
    // The channel side of the mux is a single terminal; each arm below offers one pin for it.
    mux->commonLocations = { KvFitChipLocation::fromString(QStringLiteral("zedo[0].zedo[0].sense[0]")) };
    int index = 0;
    for (const char *pin : { "ioss[0].port[0].pin[2]", "ioss[0].port[1].pin[5]" }) {
        auto arm = std::make_shared<config_hw::KvDesignFileMuxArmData>();
        // The arm's own index and its key in the map have to agree, so the counter moves on only
        // when the arm is stored: pin 2 of port 0 is arm 0 and pin 5 of port 1 is arm 1.
        arm->index = index;
        arm->ports = { KvFitChipLocation::fromString(QString::fromUtf8(pin)) };
        mux->arms[index++] = arm;
    }
    return mux;
}

TEST(RoutedConnectivityCompileTest, RealRoutesOfTheExamplePartCompile)
{
    orvia::test::KvExampleLibrary library;
    const auto device = library.open(QStringLiteral("TVK52A-32QFN"));
    ASSERT_TRUE(device);
    fitter::fitlib::KvFitChip chip = fitter::fitlib::buildFitChip(*device);
    const std::unique_ptr<KvRoutingGraph> graph = makeRoutingGraph(*chip.root, chip.data.muxes);

    KvDesignNetlist netlist;
    netlist.addMux(connectivitySensingMux());
    KvResourceIndex index;
    KvResourceDemand demand;
    const auto nets = KvRoutingNets::buildRoutingNets(*chip.root, netlist, index, demand);
    ASSERT_TRUE(nets.isSuccess()) << nets.message().toStdString();
    // The router names ports through this function; the location text makes its messages readable.
    const KvPortNameFunction portName = [](const fitter::fitlib::KvFitChipPort *port) { return port->locationText; };
    const KvRoutingResult result = KvRouter::routeNets(*graph, nets.value(), portName, KvRouterOptions());
    // Status 0 is the router's success value.
    ASSERT_EQ(result.status, 0) << result.message.toStdString();

    KvDeviceRoutes routes;
    // The followers of each resource are copied in the order in which the router's container
    // yields them.
    for (const auto &[connection, tree] : result.routes) {
        KvRouteTree &copy = routes[connection];
        for (const auto &[resource, followers] : tree.resourceChildren)
            copy[resource].assign(followers.begin(), followers.end());
    }
    // Without any route the generated sources could compile and prove nothing about routing.
    ASSERT_FALSE(routes.empty());

    std::vector<KvDeviceContributors> devices(1);
    // The same id is the key under which the routes are stored further down; it ties these
    // contributors to their routes.
    devices[0].deviceId = "dev";
    // Each block goes by its location and has the alias "touch one". Neither text is a valid C
    // identifier as it stands, so the compile run also covers how names are made from them.
    devices[0].contributors = makeDeviceContributors(
        chip, [](const QString &location) { return location; },
        [](const QString &) { return QStringList { QStringLiteral("touch one") }; });
    KvConnectivityContributors contributors(std::move(devices));

    QTemporaryDir dir;
    KvGeneratedFiles files;
    files.outputDirectory = QDir(dir.path());
    KvDesignRoutingData routing;
    routing["dev"] = routes;
    ASSERT_TRUE(writeNoticesFile(files, {}, dir.path(), {}).isSuccess());
    const auto written = contributors.writeConnectivityFiles("tvk52a", "TVK52A", files, routing, {});
    ASSERT_TRUE(written.isSuccess()) << written.message().toStdString();

    const QString source = dir.filePath(QStringLiteral("kvcfg_tvk52a.c"));
    // The sensing pins reach the channel through the analog bus switches, which firmware closes.
    EXPECT_TRUE(orvia::test::generatedBodyOf(source).contains(QStringLiteral("\tHSIOM_AMUXA_CTL = ")))
        << orvia::test::generatedBodyOf(source).toStdString();
    // The include path needs the output folder for the generated headers and the test data folder
    // for the driver headers.
    const orvia::test::KvCompileResult compiled
        = orvia::test::compileC(source, { dir.path(), orvia::test::dataPath("pdl") });
    // A compiler that can't be started is kept apart from one that rejects the source.
    ASSERT_TRUE(compiled.started) << "no C compiler";
    EXPECT_TRUE(compiled.passed) << compiled.output.toStdString();
    // The routed pins get their analog bus connection named in the header.
    EXPECT_TRUE(orvia::test::generatedBodyOf(dir.filePath(QStringLiteral("kvcfg_tvk52a.h")))
                    .contains(QStringLiteral("#define ioss_0_port_0_pin_2_HSIOM ")));
}

} // namespace
