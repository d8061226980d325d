/*
 * Turns placed devices into routes and hands these to the code generator. generate asks
 * deviceRouting for each device, which returns the kept record or has routeDevice make one;
 * routeDevice evaluates the device, stops on configuration errors, builds the nets, checks for
 * shorts and only then runs the router. Records are kept per device id and erased by resetRoutes
 * when the device's evaluator emits markedDirty. The resource indexes, built once in the
 * constructor, and the kept routes hold plain pointers or addresses, so the location trees and the
 * stored nets must stay in place while they are used.
 */
#include "toolkit/design/KvPreplacedFitter.h"

#include "base/KvSettingsStore.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/router/KvRouter.h"
#include "toolkit/fitter/router/KvRouterOptions.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvPersonalityNames.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter {

using personalities::KvDesignNotice;

namespace {

// Together with isRootCause, this is the severity configurationErrors looks for, so the notices
// made by rootCauseError count as errors there.
constexpr int routingErrorSeverity = 0;

// Names the class as the translation context explicitly, because the free functions here have no
// tr() of their own.
QString translated(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::fitter::KvPreplacedFitter", text);
}

KvDesignNotice rootCauseError(const QStringList &ownerPath, const QString &ownerDisplay, const QString &message)
{
    KvDesignNotice notice;
    notice.ownerPath = ownerPath;
    notice.ownerPathDisplay = ownerDisplay;
    notice.severity = routingErrorSeverity;
    notice.message = message;
    notice.isRootCause = true;
    return notice;
}

// Used for failures that belong to the device's routing as a whole rather than to one resource, so
// the owner path carries the device id alone.
KvDesignNotice routingResultsNotice(const IKvFitterDevice &device, const QString &message)
{
    return rootCauseError(
        personalities::makeNoticeOwnerPath(QString::fromStdString(device.deviceId()), QString(), QString()),
        personalities::formatOwnerDisplay(device.partNumber(), translated("Routing Results"), QString()), message);
}

// Different resources can share a key, hence a list per key: "Abc[3].Wire" and "abc3.Wire" both
// become "abc3_wire". The entries are plain pointers into the location tree, which remains their
// owner.
void indexNode(const devicedb::KvLocationNode &node, router::KvResourceIndex &index)
{
    for (const auto *resources : { &node.switches, &node.wires }) {
        for (const auto &resource : *resources)
            index[resourceKey(resource->qualifiedName())].push_back(resource.get());
    }
    for (const auto &child : node.children)
        indexNode(*child, index);
}

// Counts resources, not distinct keys, so the reserved room is an upper limit when several
// resources share a key.
std::size_t indexedResourceCount(const devicedb::KvLocationNode &node)
{
    std::size_t count = node.switches.size() + node.wires.size();
    for (const auto &child : node.children)
        count += indexedResourceCount(*child);
    return count;
}

// The block's display name and the port's signal name, as the router's messages name a port.
router::KvPortNameFunction portDisplay(devicedb::KvLocationNode &root)
{
    // The returned function refers to the tree by reference and must not outlive it. For a port
    // whose block is not found, the block's name is empty and the text begins with the space.
    return [&root](const fitlib::KvFitChipPort *port) {
        const devicedb::KvLocationNode *block = devicedb::KvLocationNode::find(root, port->blockLocation);
        return (block ? block->displayName : QString()) + QLatin1Char(' ') + port->displayName;
    };
}

} // namespace

QString resourceKey(const QString &qualifiedName)
{
    // Using the router's own function keeps the keys of the index equal to those under which the
    // router's net building looks resources up.
    return router::KvRoutingNets::resourceKey(qualifiedName);
}

router::KvResourceIndex buildResourceIndex(const devicedb::KvLocationNode &root)
{
    router::KvResourceIndex index;
    // Room for a key per resource up front (the index is only ever searched, so its bucket count shows nowhere).
    index.reserve(indexedResourceCount(root));
    indexNode(root, index);
    return index;
}

router::KvRouterOptions routerOptions()
{
    router::KvRouterOptions options;
    options.historyFactor = 0.23;
    options.presentFactor = 0.8;
    options.presentGrowth = 1.1;
    options.maxIterations = 200;
    // Both work limits are read anew on each call, which routeDevice makes once for every device
    // that gets as far as the router.
    options.maxWorkUnits
        = std::size_t(positiveSetting(*openSettingsStore(), QLatin1String(router::KvRouterOptions::maxWorkUnitsSetting),
                                      qint64(router::KvRouteSearch::defaultMaxWorkUnits)));
    options.maxRunWorkUnits = std::size_t(
        positiveSetting(*openSettingsStore(), QLatin1String(router::KvRouterOptions::maxRunWorkUnitsSetting),
                        qint64(router::KvRouterOptions::defaultMaxRunWorkUnits)));
    return options;
}

// The heading is built in advance, and the flag decides whether it is returned. Messages "A" and
// "B" of matching notices follow it as two indented lines in their given order; notices of another
// severity, or that are not root causes, are left out.
KvError configurationErrors(const std::vector<KvDesignNotice> &notices)
{
    QString message = translated("Errors exist in the project's configuration:");
    bool any = false;
    for (const KvDesignNotice &notice : notices) {
        if (notice.severity == routingErrorSeverity && notice.isRootCause) {
            message += QStringLiteral("\n    ") + notice.message;
            any = true;
        }
    }
    return any ? KvError(-1, message) : KvError::success();
}

KvPreplacedFitter::KvPreplacedFitter(std::vector<IKvFitterDevice *> devices,
                                     std::unique_ptr<config_hw::codegen::IKvCodeGen> codeGen, QObject *parent)
    : QObject(parent)
    , m_codeGen(std::move(codeGen))
    , m_devices(std::move(devices))
{
    // Indexing needs each device's location tree to be complete by now, since the index is not
    // rebuilt later. The slot captures the id by value because the local string ends with the loop
    // pass, and passing this as context ends the connection with the fitter.
    for (IKvFitterDevice *device : m_devices) {
        const std::string id = device->deviceId();
        m_indexes[id] = buildResourceIndex(device->locationRoot());
        connect(&device->evaluator(), &personalities::IKvPersonalityEvaluator::markedDirty, this,
                [this, id]() { resetRoutes(id); });
    }
}

KvPreplacedFitter::~KvPreplacedFitter() = default;

void KvPreplacedFitter::resetRoutes(std::string deviceId)
{
    // This ends the life of any reference deviceRouting returned for the device. An id without a
    // kept record is simply ignored.
    m_routings.erase(deviceId);
}

// Nothing is erased here directly; the records go through the markedDirty connections made in the
// constructor.
KvError KvPreplacedFitter::markEvaluatorsDirty()
{
    for (IKvFitterDevice *device : m_devices)
        device->evaluator().markDirty();
    return KvError::success();
}

const KvDeviceRouting &KvPreplacedFitter::deviceRouting(IKvFitterDevice &device)
{
    const std::string id = device.deviceId();
    auto found = m_routings.find(id);
    // The record is stored only after routeDevice has returned, so a markedDirty emitted while it
    // evaluates cannot erase the new record. References into the map survive later insertions, so
    // routing another device leaves earlier results valid.
    if (found == m_routings.end())
        found = m_routings.insert_or_assign(id, routeDevice(device)).first;
    return found->second;
}

KvDeviceRouting KvPreplacedFitter::routeDevice(IKvFitterDevice &device)
{
    device.evaluator().evaluateAll();
    KvDeviceRouting record;
    // These errors are already among the device's own notices, so the record takes only the error
    // and no notice is added. Routing on a faulty configuration is not attempted.
    record.error = configurationErrors(device.validationNotices());
    if (record.error.isFailure())
        return record;

    const std::string id = device.deviceId();
    // An empty index stands in for a device the constructor did not index; being a named object,
    // it lets the choice below bind by reference instead of copying a whole index.
    static const router::KvResourceIndex noIndex;
    const auto index = m_indexes.find(id);
    router::KvResourceDemand counts;
    KvResultOrError<std::vector<router::KvRoutingNet>> nets = router::KvRoutingNets::buildRoutingNets(
        device.locationRoot(), device.netlist(), index == m_indexes.end() ? noIndex : index->second, counts);
    // A failure to build nets is noted but not returned yet, so that shorts found in the counts
    // are reported too. If both occur, the record has the net failure's notice first and then the
    // shorts, while its error is the one about the shorts.
    if (nets.isFailure())
        record.notices.push_back(routingResultsNotice(device, nets.message()));
    record.error = reportShorts(device, counts, record.notices);
    if (record.error.isFailure())
        return record;
    if (nets.isFailure()) {
        record.error = nets.error();
        return record;
    }

    // The nets move into the member before routing because the routes refer to them by address;
    // routing a local vector would leave the kept routes dangling. The nets replaced here belong
    // to a routing already dropped, since deviceRouting routes only when no record is kept.
    std::vector<router::KvRoutingNet> &stored = m_nets[id] = std::move(nets.value());
    router::KvRoutingResult result = router::KvRouter::routeNets(device.routingGraph(), stored,
                                                                 portDisplay(device.locationRoot()), routerOptions());
    if (result.status != 0) {
        record.error = KvError(result.status, result.message);
        record.notices.push_back(routingResultsNotice(device, result.message));
        return record;
    }
    record.error = KvError::success();
    record.routes = std::move(result.routes);
    return record;
}

// A count is the number of nets that fix the resource, so 1 is normal use and 2 or more is a
// short. Each short adds a notice, and the returned error lists the names together.
KvError KvPreplacedFitter::reportShorts(IKvFitterDevice &device, const router::KvResourceDemand &counts,
                                        std::vector<KvDesignNotice> &notices) const
{
    const router::KvRoutingGraph &graph = device.routingGraph();
    QStringList names;
    for (const auto &[resource, count] : counts) {
        if (count < 2)
            continue;
        // A group of permanently joined resources is reported under the resource that owns its cost.
        const fitlib::KvFitChipRoutingResource *reported = resource;
        // A resource the graph does not know, or whose node has no cost owner with a resource, is
        // reported under its own name.
        const auto node = graph.nodeOfResource().find(resource);
        if (node != graph.nodeOfResource().end() && node->second->costOwner && node->second->costOwner->resource)
            reported = node->second->costOwner->resource;
        names << resourceKey(reported->qualifiedName());
    }
    // The count map has no stable order; the notices follow the sorted names so that reruns read the same.
    names.sort(Qt::CaseSensitive);
    const QString deviceId = QString::fromStdString(device.deviceId());
    for (const QString &name : names) {
        notices.push_back(rootCauseError(personalities::makeNoticeOwnerPath(deviceId, name, QString()),
                                         personalities::formatOwnerDisplay(device.partNumber(), name, QString()),
                                         translated("The routing resource '%1' shorts two nets").arg(name)));
    }
    if (names.isEmpty())
        return KvError::success();
    return KvError(-1, translated("Nets are shorted by resources: ") + names.join(translated(", ")));
}

// Stops collecting at the first device whose routing failed but still writes code with what was
// collected: if the second of three devices fails, only the first one's routes are passed on and
// the third is not routed at all.
KvError KvPreplacedFitter::generate(const std::vector<KvDesignNotice> &notices)
{
    config_hw::codegen::KvDesignRoutingData routing;
    for (IKvFitterDevice *device : m_devices) {
        const KvDeviceRouting &record = deviceRouting(*device);
        if (record.error.isFailure())
            break;
        for (const auto &[connection, tree] : record.routes) {
            // The entry is created before its children are copied, so a connection whose tree has
            // no branches still appears in the data, with an empty tree.
            config_hw::codegen::KvRouteTree &copy = routing[device->deviceId()][connection];
            for (const auto &[resource, next] : tree.resourceChildren)
                copy[resource].assign(next.begin(), next.end());
        }
    }
    // A failure to write takes precedence; configuration errors are reported only once the code
    // has been written.
    const KvResultOrError<std::vector<QFileInfo>> written = m_codeGen->generate(routing, notices);
    if (written.isFailure())
        return written.error();
    return configurationErrors(notices);
}

} // namespace orvia::config_toolkit::fitter

#include "moc_KvPreplacedFitter.cpp"
