/*
 * Opens one part of the example library, builds its chip model, routing graph and resource index
 * once, and then routes netlists over them on demand. A part that does not open leaves the chip
 * null, so isOpen() has to hold before route(), contributors(), device() or chip() is called. A
 * call of route() turns the netlist into routing nets, runs the router on them and copies the
 * resulting trees into the map the code generators read. The free functions build design nets and
 * muxes from port location texts.
 */
#include "tests/toolkit/codegen/KvRoutedExampleDevice.h"

#include "tests/toolkit/fitter/KvExampleChip.h"
#include "toolkit/codegen/KvConnectivityContributors.h"
#include "toolkit/design/KvPreplacedFitter.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"
#include "toolkit/fitter/router/KvRouter.h"

namespace orvia::test {

using namespace config_toolkit;
using namespace config_toolkit::fitter::router;
using fitter::fitlib::KvFitChipLocation;

KvRoutedExampleDevice::KvRoutedExampleDevice(KvExampleLibrary &library, const QString &part)
    : m_device(library.open(part))
{
    if (!m_device)
        return;
    m_chip = std::make_unique<fitter::fitlib::KvFitChip>(fitter::fitlib::buildFitChip(*m_device));
    // The graph and the index are both built from the chip's location tree, so the chip has to
    // exist first.
    m_graph = makeRoutingGraph(*m_chip->root, m_chip->data.muxes);
    m_index = fitter::buildResourceIndex(*m_chip->root);
}

KvRoutedExampleDevice::~KvRoutedExampleDevice() = default;

QString KvRoutedExampleDevice::route(const config_hw::KvDesignNetlist &netlist)
{
    // Cleared before any step can fail, so a failed call leaves no routes of an earlier netlist
    // behind.
    m_routes.clear();
    KvResourceDemand demand;
    auto nets = KvRoutingNets::buildRoutingNets(*m_chip->root, netlist, m_index, demand);
    if (nets.isFailure())
        return nets.message();
    m_nets = std::move(nets.value());
    const KvPortNameFunction portName = [](const fitter::fitlib::KvFitChipPort *port) { return port->locationText; };
    const KvRoutingResult result
        = KvRouter::routeNets(*m_graph, m_nets, portName, KvRouterOptions());
    // Callers read an empty string as success, so a failure without a message gets a text of its
    // own.
    if (result.status != 0)
        return result.message.isEmpty() ? QStringLiteral("routing failed") : result.message;
    for (const auto &[connection, tree] : result.routes) {
        config_toolkit::config_hw::codegen::KvRouteTree &copy = m_routes[connection];
        // Indexing the copy enters a resource even if it has no followers, so the ends of a tree
        // keep their keys.
        for (const auto &[resource, followers] : tree.resourceChildren)
            copy[resource].assign(followers.begin(), followers.end());
    }
    return QString();
}

std::vector<std::unique_ptr<config_hw::codegen::IKvConnectivityGenContributor>>
KvRoutedExampleDevice::contributors(std::function<QString(const QString &)> instanceName,
                                    std::function<QStringList(const QString &)> aliases)
{
    return config_hw::codegen::makeDeviceContributors(*m_chip, std::move(instanceName), std::move(aliases));
}

std::shared_ptr<config_hw::KvDesignFileNetData> designNet(const std::vector<const char *> &ports)
{
    auto net = std::make_shared<config_hw::KvDesignFileNetData>();
    for (const char *port : ports)
        net->ports.insert(KvFitChipLocation::fromString(QString::fromUtf8(port)));
    return net;
}

std::shared_ptr<config_hw::KvDesignFileMuxData> designMux(const char *key, const char *common,
                                                          const std::vector<const char *> &arms)
{
    auto mux = std::make_shared<config_hw::KvDesignFileMuxData>();
    mux->name = QString::fromUtf8(key);
    mux->commonLocations = { KvFitChipLocation::fromString(QString::fromUtf8(common)) };
    // Arms are numbered from 0 in the order of the ports, and the number is both the map key and
    // the arm's own index.
    int index = 0;
    for (const char *port : arms) {
        auto arm = std::make_shared<config_hw::KvDesignFileMuxArmData>();
        arm->index = index;
        arm->ports = { KvFitChipLocation::fromString(QString::fromUtf8(port)) };
        mux->arms[index++] = arm;
    }
    return mux;
}

} // namespace orvia::test
