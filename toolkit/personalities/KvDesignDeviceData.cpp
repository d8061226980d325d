/*
 * Answers which signal locations the signal of a port can be routed to. The constructor first
 * walks the location tree and gathers the location texts that the usable templates offer. A query
 * then resolves its location text to a port, lets the injected reachability function search the
 * routing graph, keeps the ports found in the gathered set and gives each a display text and a
 * category. The finished record is stored per location and pattern, and later queries get it as it
 * stands, with the categories computed when it was made.
 */
#include "toolkit/personalities/KvDesignDeviceData.h"

#include "toolkit/devicedb/IKvLockedLocations.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace orvia::config_toolkit::devicedb {

namespace {

using fitter::fitlib::KvFitChipLocationParseException;
using fitter::fitlib::KvFitDirection;
using fitter::fitlib::KvFitSignalType;

const KvSignalTargets &emptyTargets()
{
    // One static record serves all lookups without a port, so the returned reference stays valid
    // after the call.
    static const KvSignalTargets empty;
    return empty;
}

bool drives(const KvFitChipPort &port)
{
    // A digital port drives only when its direction is exactly OUTPUT; for other signal types, any
    // direction except INPUT counts as driving.
    if (port.signalType == KvFitSignalType::DIGITAL)
        return port.direction == KvFitDirection::OUTPUT;
    return port.direction != KvFitDirection::INPUT;
}

} // namespace

std::size_t KvDesignDeviceData::MemoKeyHash::operator()(const std::pair<QString, QString> &key) const
{
    // The factor makes the order of the two texts count. With a plain XOR, swapped pairs would
    // collide and two equal texts would always hash to 0.
    return qHash(key.first) ^ (qHash(key.second) * 31u);
}

KvDesignDeviceData::KvDesignDeviceData(const QString &id, const QString &mpn, const KvDcDevice *device,
                                       KvLocationNode *locationRoot, config_hw::KvDesignNetlist *netlist,
                                       const fitter::router::KvRoutingGraph *routingGraph,
                                       KvBackendEnvironment *environment,
                                       config_hw::IKvGlobalDesignContext *globalContext,
                                       IKvLockedLocations *lockedResources, Reachability reachability)
    : id(id)
    , mpn(mpn)
    , device(device)
    , locationRoot(locationRoot)
    , netlist(netlist)
    , routingGraph(routingGraph)
    , environment(environment)
    , globalContext(globalContext)
    , lockedResources(lockedResources)
    , reachability(std::move(reachability))
{
    // Must stay last: the walk reads environment and device and hands *this to the template
    // manager, so the members have to be set by then.
    collectSignalLocations(*locationRoot, KvFitChipLocation());
}

void KvDesignDeviceData::collectSignalLocations(KvLocationNode &node, const KvFitChipLocation &location)
{
    // The children are finished before the template list is fetched below, so no nested call to
    // the manager happens while that reference is in use.
    for (const auto &child : node.children)
        collectSignalLocations(*child, KvFitChipLocation(child->name, child->index, location));
    // A node at "a[0]" with a signal parameter "x" adds "a[0].x". Queries compare these texts with
    // the name() of reachable ports, so both spellings must agree.
    const QString prefix = location.text + QLatin1Char('.');
    const auto &templates = environment->templateManager->templatesForLocation(*this, *locationRoot, *device, location);
    for (const personalities::KvPersonalityTemplateInfo *info : templates) {
        for (const auto &param : info->paramTemplates()) {
            // The kind number rather than a dynamic_cast: the template classes' type information lives in a library
            // that this one does not link.
            if (param->kind() == parameters::KvParamKind::Signal) {
                signalLocations.insert(prefix + param->id());
            } else if (param->kind() == parameters::KvParamKind::Mux) {
                // A mux contributes its common ports, not its own id. The kind check above is what
                // makes the static_cast valid.
                for (const QString &port : static_cast<const personalities::KvParamTemplateMux &>(*param).commonPorts())
                    signalLocations.insert(prefix + port);
            }
        }
    }
}

const KvSignalTargets &KvDesignDeviceData::signalTargets(const QString &location, const QString &allowedIp)
{
    const auto key = std::make_pair(location, allowedIp);
    const auto memo = signalTargetMemo.find(key);
    if (memo != signalTargetMemo.end())
        return memo->second;
    const KvFitChipPort *source = KvLocationNode::findByText(*locationRoot, location);
    if (!source)
        return emptyTargets();

    const ReachablePorts reachable = reachability(*routingGraph, source, allowedIp);
    // The smallest step count must be known before any target is categorised, hence two passes
    // over the ports. Only signal locations count, so a nearer port that no template offers does
    // not lower it. When none qualifies, the initial value is never used, as the second pass
    // creates no target either.
    int minimum = std::numeric_limits<int>::max();
    for (const auto &entry : reachable) {
        if (signalLocations.count(entry.first->name()))
            minimum = std::min(minimum, int(entry.second));
    }
    KvSignalTargets record;
    const bool digitalSource = source->signalType == KvFitSignalType::DIGITAL;
    for (const auto &entry : reachable) {
        if (signalLocations.count(entry.first->name()))
            record.targets.insert(targetOf(*entry.first, entry.second, minimum, digitalSource));
    }
    record.isDriver = drives(*source);
    // References to elements of an unordered_map survive rehashing, so records handed out earlier
    // stay valid as more are added. If targetOf throws, this line is not reached and nothing is
    // stored for the key.
    return signalTargetMemo.emplace(key, std::move(record)).first->second;
}

KvSignalTarget KvDesignDeviceData::targetOf(const KvFitChipPort &target, int steps, int minimum,
                                            bool digitalSource) const
{
    const KvLocationNode *block = KvLocationNode::find(*locationRoot, target.blockLocation);
    KvSignalTarget result;
    result.resource = target.name();
    if (block) {
        const QString &portName = target.portLocation.names.back();
        const auto bits = block->ports.find(portName);
        // A known block without the port means that the tree and the target disagree; the
        // exception ends the whole query, and signalTargetsOrError turns it into a failure.
        if (bits == block->ports.end())
            throw std::out_of_range(
                tr("The block '%1' has no port '%2'.").arg(target.blockLocation.text, portName).toStdString());
        // The index is shown only for ports of several bits: bit 2 of a four-bit port "D" reads
        // "D[2]", a single-bit port just "D". The block's display name goes in front.
        const QString bitText = bits->second.size() > 1
            ? QStringLiteral("%1[%2]").arg(target.displayName, QString::number(target.portLocation.indices.back()))
            : target.displayName;
        static const QString displayFormat = QStringLiteral("%1 %2");
        result.display = displayFormat.arg(block->displayName, bitText);
    } else {
        result.display = target.name();
    }
    // A locked block wins over any distance. Otherwise, with a minimum of 2 and a source that is
    // not digital, a target 2 steps away is PREFERRED and one 3 steps away is VALID; for a digital
    // source both are PREFERRED.
    if (lockedResources && lockedResources->isLocked(id, target.blockLocation))
        result.category = KvSignalTarget::CONSTRAINED;
    else if (!digitalSource && steps > minimum)
        result.category = KvSignalTarget::VALID;
    else
        result.category = KvSignalTarget::PREFERRED;
    return result;
}

KvResultOrError<const KvSignalTargets *> KvDesignDeviceData::signalTargetsOrError(const QString &location,
                                                                                  const QString &allowedIp)
{
    const auto failure = [&](const std::exception &exception) {
        return KvError(tr("%1: the signal targets of '%2' cannot be listed: %3")
                           .arg(failureFile(), location, QString::fromUtf8(exception.what())));
    };
    try {
        // The address points at the stored record or the shared empty one, not at a temporary.
        // Exceptions other than the two types caught below pass through to the caller.
        return &signalTargets(location, allowedIp);
    } catch (const KvFitChipLocationParseException &exception) {
        return failure(exception);
    } catch (const std::out_of_range &exception) {
        return failure(exception);
    }
}

bool KvDesignDeviceData::canReach(const QString &location, const QString &allowedIp) const
{
    const KvFitChipPort *source = KvLocationNode::findByText(*locationRoot, location);
    // Neither filtered by the signal locations nor stored, so this can be true where signalTargets
    // lists no target. The port test comes first, which keeps a null source from the reachability
    // function.
    return source && !reachability(*routingGraph, source, allowedIp).empty();
}

QString KvDesignDeviceData::failureFile() const
{
    return device ? device->wexelViewPath : id;
}

} // namespace orvia::config_toolkit::devicedb
