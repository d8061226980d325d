#pragma once

#include "base/KvError.h"
#include "toolkit/codegen/KvCodeGen.h"
#include "toolkit/design/IKvFitterDevice.h"
#include "toolkit/design/KvDeviceRouting.h"
#include "toolkit/fitter/router/KvRouterOptions.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/personalities/KvDesignNotice.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::fitter {

// Routes the devices of a design whose personalities are placed, and writes the design's code with the routes.
// Each device is routed on first use and its outcome, failures included, is kept until its personality
// evaluation is marked dirty (or resetRoutes). Shorts (a routing resource that two nets fix) and routing
// failures become notices of the device; configuration errors surface after the code is written.
//
// The design manager makes one per device set and keeps it until the next reload:
//     fitter = std::make_unique<KvPreplacedFitter>(contexts, std::make_unique<KvCodeGen>(...));
//     KvError result = fitter->generate(allNotices);
class KvPreplacedFitter : public QObject
{
    Q_OBJECT

public:
    KvPreplacedFitter(std::vector<IKvFitterDevice *> devices, std::unique_ptr<config_hw::codegen::IKvCodeGen> codeGen,
                      QObject *parent = nullptr);
    ~KvPreplacedFitter() override;

    // Writes the code with the routes of every device up to the first whose routing failed, then reports the
    // code generator's failure or else the configuration errors among the notices.
    KvError generate(const std::vector<personalities::KvDesignNotice> &notices);
    // The device's routing outcome, routing it first when none is kept; valid until the device is reset.
    const KvDeviceRouting &deviceRouting(IKvFitterDevice &device);
    // Marks every device's evaluator dirty, which drops every kept routing.
    KvError markEvaluatorsDirty();

    config_hw::codegen::IKvCodeGen &codeGenerator() { return *m_codeGen; }

public slots:
    // Forgets the kept routing of the device; the device's nets stay until it is routed again.
    void resetRoutes(std::string deviceId);

private:
    KvDeviceRouting routeDevice(IKvFitterDevice &device);
    KvError reportShorts(IKvFitterDevice &device, const router::KvResourceDemand &counts,
                         std::vector<personalities::KvDesignNotice> &notices) const;

    std::unique_ptr<config_hw::codegen::IKvCodeGen> m_codeGen;
    std::unordered_map<std::string, KvDeviceRouting> m_routings;
    // The routes refer to these connections by address.
    std::unordered_map<std::string, std::vector<router::KvRoutingNet>> m_nets;
    std::unordered_map<std::string, router::KvResourceIndex> m_indexes;
    std::vector<IKvFitterDevice *> m_devices;
};

// The router's options: its weights (history of overuse 0.23, present congestion 0.8 from the third round on,
// growing by 1.1 a round, 200 rounds), the work bound of a search from the setting "KvRouteSearch/maxWorkUnits" and
// that of a whole routing run from "KvRouter/maxRunWorkUnits" (the router's defaults when unset, not a number or not
// positive).
router::KvRouterOptions routerOptions();

// The root-cause errors among the notices as one failure: "Errors exist in the project's configuration:" and
// each message on a line of its own; success when there is none.
KvError configurationErrors(const std::vector<personalities::KvDesignNotice> &notices);

// The name under which the design's netlist fixes a routing resource: its qualified name with dots made
// underscores, brackets dropped, lower-cased ("Abc[3].Wire_X" is "abc3_wire_x").
QString resourceKey(const QString &qualifiedName);

// Every switch and then every wire of each node under its resource key, depth first from the root.
router::KvResourceIndex buildResourceIndex(const devicedb::KvLocationNode &root);

} // namespace orvia::config_toolkit::fitter
