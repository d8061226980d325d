#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/devicedb/KvSignalTargets.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
namespace fitter::router {
class KvRoutingGraph;
} // namespace fitter::router
namespace config_hw {
class IKvGlobalDesignContext;
class KvDesignNetlist;
} // namespace config_hw
} // namespace orvia::config_toolkit

namespace orvia::config_toolkit::devicedb {

class IKvLockedLocations;
class KvDcDevice;

// The hardware data of one device of an open design: its identity, library device and location tree, and what
// the signal of a port can be routed to, among the signal locations of the personality templates usable on it. The
// design's device context owns it; nothing it points to is owned.
class KvDesignDeviceData
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::devicedb::KvDesignDeviceData)

public:
    // The ports the signal of a port can reach, each with the number of switching elements on the way: the
    // router's reachable-port map, spelt out so that the personalities need none of the router's headers.
    using ReachablePorts = std::unordered_map<const KvFitChipPort *, std::int32_t>;
    using Reachability = std::function<ReachablePorts(const fitter::router::KvRoutingGraph &, const KvFitChipPort *,
                                                      const QString &allowedIp)>;

    // Collects the signal locations of every node's usable personality templates, so the tree must be complete.
    KvDesignDeviceData(const QString &id, const QString &mpn, const KvDcDevice *device, KvLocationNode *locationRoot,
                       config_hw::KvDesignNetlist *netlist, const fitter::router::KvRoutingGraph *routingGraph,
                       KvBackendEnvironment *environment, config_hw::IKvGlobalDesignContext *globalContext,
                       IKvLockedLocations *lockedResources, Reachability reachability);
    KvDesignDeviceData(const KvDesignDeviceData &) = delete;
    KvDesignDeviceData &operator=(const KvDesignDeviceData &) = delete;

    // The targets of the port at the location, kept for the object's life per (location, pattern); a location
    // without a port gives a shared empty record. Throws KvFitChipLocationParseException for a text that does not
    // parse and std::out_of_range when a target's block lacks the target's port.
    const KvSignalTargets &signalTargets(const QString &location, const QString &allowedIp);
    // signalTargets with those exceptions turned into a failure naming the device's die view file.
    KvResultOrError<const KvSignalTargets *> signalTargetsOrError(const QString &location, const QString &allowedIp);
    // Whether the port at the location reaches anything; false without a port. Throws
    // KvFitChipLocationParseException for a text that does not parse.
    bool canReach(const QString &location, const QString &allowedIp) const;

    struct MemoKeyHash
    {
        std::size_t operator()(const std::pair<QString, QString> &key) const;
    };

    QString id;
    QString mpn;
    const KvDcDevice *device = nullptr;
    KvLocationNode *locationRoot = nullptr;
    std::unordered_map<std::pair<QString, QString>, KvSignalTargets, MemoKeyHash> signalTargetMemo;
    std::unordered_set<QString> signalLocations;
    config_hw::KvDesignNetlist *netlist = nullptr;
    const fitter::router::KvRoutingGraph *routingGraph = nullptr;
    KvBackendEnvironment *environment = nullptr;
    config_hw::IKvGlobalDesignContext *globalContext = nullptr;
    IKvLockedLocations *lockedResources = nullptr;
    Reachability reachability;

private:
    void collectSignalLocations(KvLocationNode &node, const KvFitChipLocation &location);
    KvSignalTarget targetOf(const KvFitChipPort &target, int steps, int minimum, bool digitalSource) const;
    QString failureFile() const;
};

} // namespace orvia::config_toolkit::devicedb
