#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/fitter/router/IKvRoutingNetlist.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvLocationNode;
}

namespace orvia::config_toolkit::fitter::router {

class KvRoutingNode;

// The device's resource index: every switch and wire of the chip model under its lower-cased qualified name.
using KvResourceIndex = std::unordered_map<QString, std::vector<const fitlib::KvFitChipRoutingResource *>>;
// How many routing nets require each resource.
using KvResourceDemand = std::unordered_map<const fitlib::KvFitChipRoutingResource *, std::int32_t>;
using KvResourceSet = std::unordered_set<const fitlib::KvFitChipRoutingResource *>;

// Turns the design nets and mux arms of a device's netlist into routing nets.
class KvRoutingNets
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::fitter::router::KvRoutingNets)

public:
    // Design nets first, then one routing net per mux; "Could not find port for %1" for a terminal without port.
    static KvResultOrError<std::vector<KvRoutingNet>> buildRoutingNets(devicedb::KvLocationNode &chipRoot,
                                                                      const IKvRoutingNetlist &netlist,
                                                                      const KvResourceIndex &index,
                                                                      KvResourceDemand &demand);
    // The first OUTPUT port, else the first IN_OUT port, else none.
    static const fitlib::KvFitChipPort *selectSourcePort(const std::vector<const fitlib::KvFitChipPort *> &ports);
    static std::set<QString> collectAllowedPatterns(const fitlib::KvFitChipPort *source,
                                                    const std::vector<const fitlib::KvFitChipPort *> &targets,
                                                    const IKvRoutingNetlist &netlist);
    static std::vector<QRegularExpression> compileAllowedPatterns(const std::set<QString> &patterns);
    static KvResourceSet collectRequiredResources(const std::set<fitlib::KvFitChipLocation> &locations,
                                                  const IKvRoutingNetlist &netlist,
                                                  const KvResourceIndex &index);
    // The name under which the design's netlist fixes a routing resource, the key of the resource index: its
    // qualified name with dots made underscores, brackets dropped, lower-cased ("Abc[3].Wire_X" is "abc3_wire_x").
    static QString resourceKey(const QString &qualifiedName);
    static void countResourceDemand(const KvResourceSet &resources, KvResourceDemand &demand);
    // Root-level and bare-named resources always pass; others when every pattern matches their qualified name.
    static bool isNodeAllowedForNet(const QString &graphName, const std::vector<QRegularExpression> &patterns,
                                    const KvRoutingNode *node);
    // isNodeAllowedForNet bound to the name and the patterns, which must outlive it; without patterns every node
    // passes, so the filter then answers without looking at the node.
    static std::function<bool(const KvRoutingNode *)>
    nodeFilter(const QString &graphName, const std::vector<QRegularExpression> &patterns);
    // The connection's filter: its allowed patterns, and none of its barred resources. The name and the connection
    // must outlive it.
    static std::function<bool(const KvRoutingNode *)> nodeFilter(const QString &graphName,
                                                                 const KvRoutingConnection &connection);
};

} // namespace orvia::config_toolkit::fitter::router
