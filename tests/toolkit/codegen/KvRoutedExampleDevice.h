#pragma once

#include "toolkit/codegen/IKvConnectivityGenContributor.h"
#include "toolkit/codegen/KvDesignRoutingData.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/fitter/fitlib/KvFitChip.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orvia::test {

class KvExampleLibrary;

// A part of the example library (or of a patched copy) with its chip model, routed by the real router as the
// design manager routes a device. The library must outlive it: the chip's trigger records live in its cache.
class KvRoutedExampleDevice
{
public:
    KvRoutedExampleDevice(KvExampleLibrary &library, const QString &part);
    ~KvRoutedExampleDevice();

    bool isOpen() const { return m_chip != nullptr; }

    // Builds the routing nets of the netlist and routes them with the design manager's factors; the message of
    // whichever step fails, empty on success. The routes replace those of an earlier call.
    QString route(const config_toolkit::config_hw::KvDesignNetlist &netlist);

    const config_toolkit::config_hw::codegen::KvDeviceRoutes &routes() const { return m_routes; }
    const config_toolkit::devicedb::KvDcDevice &device() const { return *m_device; }
    config_toolkit::fitter::fitlib::KvFitChip &chip() { return *m_chip; }

    // The device's connectivity contributors in their fixed order.
    std::vector<std::unique_ptr<config_toolkit::config_hw::codegen::IKvConnectivityGenContributor>>
    contributors(std::function<QString(const QString &)> instanceName,
                 std::function<QStringList(const QString &)> aliases);

private:
    std::unique_ptr<config_toolkit::devicedb::KvDcDevice> m_device;
    std::unique_ptr<config_toolkit::fitter::fitlib::KvFitChip> m_chip;
    std::unique_ptr<config_toolkit::fitter::router::KvRoutingGraph> m_graph;
    config_toolkit::fitter::router::KvResourceIndex m_index;
    std::vector<config_toolkit::fitter::router::KvRoutingNet> m_nets;
    config_toolkit::config_hw::codegen::KvDeviceRoutes m_routes;
};

// A design net over the given port locations.
std::shared_ptr<config_toolkit::config_hw::KvDesignFileNetData> designNet(const std::vector<const char *> &ports);

// A design mux keyed "<block>:<name>" with one terminal in common and one arm per port.
std::shared_ptr<config_toolkit::config_hw::KvDesignFileMuxData>
designMux(const char *key, const char *common, const std::vector<const char *> &arms);

} // namespace orvia::test
