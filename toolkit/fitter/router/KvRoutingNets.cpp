/*
 * Translates the nets and muxes of a design into connections that the router can work on, and
 * supplies the filters that keep a search on permitted resources. Locations are first resolved to
 * chip ports, then one port is chosen as source and the rest become targets. Name patterns, locked
 * resources and the bars around other users' ports are attached to the connection. Along the way
 * the caller's demand map counts how many nets and muxes require a resource. The filters refer to
 * data inside the finished connections, so these must outlive them.
 */
#include "toolkit/fitter/router/KvRoutingNets.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/devicedb/KvPortSwitches.h"
#include "toolkit/fitter/router/KvRoutingNode.h"
#include "base/KvSimplePattern.h"

#include <algorithm>
#include <optional>

namespace orvia::config_toolkit::fitter::router {

using projmgmt::KvDesignFileMuxData;
using projmgmt::KvDesignFileNetData;
using fitlib::KvFitChipLocation;
using fitlib::KvFitChipPort;
using fitlib::KvFitDirection;
using PortList = std::vector<const KvFitChipPort *>;
using Locations = std::set<KvFitChipLocation>;

namespace {

// Thrown by portAt to leave the nested loops of buildRoutingNets, which catches it and turns it
// into an error result. Calls to portAt therefore belong inside that try block.
struct MissingPort
{
    KvFitChipLocation location;
};

const KvFitChipPort *portAt(devicedb::KvLocationNode &root, const KvFitChipLocation &location)
{
    const KvFitChipPort *port = devicedb::KvLocationNode::findViaParent(root, location);
    if (!port)
        throw MissingPort { location };
    return port;
}

void removeFirst(PortList &ports, const KvFitChipPort *port)
{
    // Takes out a single occurrence, so a port listed twice stays in the list once. A port that is
    // not there is ignored.
    const auto found = std::find(ports.begin(), ports.end(), port);
    if (found != ports.end())
        ports.erase(found);
}

bool locationsBefore(const Locations &a, const Locations &b)
{
    // Compares terminal by terminal in the order of the sets: with A < B < C, {A, C} comes before
    // {B}, and {A} before {A, B}.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// The netlist hands its records over in no fixed order; routing must repeat exactly, so they are visited in the
// order of their terminals (nets) and names (muxes).
std::vector<KvDesignFileNetData *> orderedNets(const IKvRoutingNetlist &netlist)
{
    const auto records = netlist.netRecords();
    std::vector<KvDesignFileNetData *> nets(records.begin(), records.end());
    std::sort(nets.begin(), nets.end(), [](const KvDesignFileNetData *a, const KvDesignFileNetData *b) {
        return locationsBefore(a->ports, b->ports);
    });
    return nets;
}

std::vector<KvDesignFileMuxData *> orderedMuxes(const IKvRoutingNetlist &netlist)
{
    const auto records = netlist.muxRecords();
    std::vector<KvDesignFileMuxData *> muxes(records.begin(), records.end());
    std::sort(muxes.begin(), muxes.end(),
              [](const KvDesignFileMuxData *a, const KvDesignFileMuxData *b) { return a->name < b->name; });
    return muxes;
}

// The ports of every terminal the design assigns: the nets' ports, the mux arms' ports and the muxes' own terminals.
// A terminal without a port is left out here; building its routing net reports it.
PortList assignedPorts(devicedb::KvLocationNode &root, const IKvRoutingNetlist &netlist)
{
    PortList ports;
    const auto add = [&](const KvFitChipLocation &location) {
        if (const KvFitChipPort *port = devicedb::KvLocationNode::findViaParent(root, location))
            ports.push_back(port);
    };
    for (const KvDesignFileNetData *net : netlist.netRecords())
        std::for_each(net->ports.begin(), net->ports.end(), add);
    for (const KvDesignFileMuxData *mux : netlist.muxRecords()) {
        std::for_each(mux->commonLocations.begin(), mux->commonLocations.end(), add);
        for (const auto &entry : mux->arms)
            std::for_each(entry.second->ports.begin(), entry.second->ports.end(), add);
    }
    // Sorting by address serves to bring duplicates together for unique; a port used by a net and
    // again by a mux arm remains once.
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

// What a route among the own ports must not pass: the ports the design assigns to others and the switches at them,
// save what is at an own port too. All arms of a mux are one routing net, so congestion never keeps one arm's route
// off another arm's pin; without this bar a row could be routed over the pad of another row's electrode.
KvBarredResources barredResources(const PortList &assigned, const PortList &own,
                                  const devicedb::KvPortSwitches &switches)
{
    // Own ports and their switches go into one set, so a switch lying between an own port and a
    // foreign one stays open. With P1 own, P2 foreign, S1 at P1, S2 at P2 and S12 at both, the
    // bars are P2 and S2.
    std::unordered_set<const fitlib::KvFitChipRoutingResource *> ownResources(own.begin(), own.end());
    for (const KvFitChipPort *port : own)
        ownResources.insert(switches.switchesAt(port).begin(), switches.switchesAt(port).end());
    KvBarredResources barred;
    for (const KvFitChipPort *port : assigned) {
        if (ownResources.count(port))
            continue;
        // The value names the port that is in the way. For a switch at several foreign ports,
        // emplace keeps the first one.
        barred.emplace(port, port);
        for (const fitlib::KvFitChipSwitch *chipSwitch : switches.switchesAt(port)) {
            if (!ownResources.count(chipSwitch))
                barred.emplace(chipSwitch, port);
        }
    }
    return barred;
}

KvRoutingConnection makeConnection(const KvFitChipPort *source, const PortList &targets, const Locations &locations,
                                   const IKvRoutingNetlist &netlist, const KvResourceIndex &index)
{
    // The locations must cover all terminals including the source, since the locked route is
    // looked up by the whole set. The barred resources are left empty for the caller to fill in.
    KvRoutingConnection connection;
    connection.name = source->name();
    connection.source = source;
    connection.allowedPatterns
        = KvRoutingNets::compileAllowedPatterns(KvRoutingNets::collectAllowedPatterns(source, targets, netlist));
    connection.targets = targets;
    connection.requiredResources = KvRoutingNets::collectRequiredResources(locations, netlist, index);
    return connection;
}

} // namespace

KvResultOrError<std::vector<KvRoutingNet>> KvRoutingNets::buildRoutingNets(devicedb::KvLocationNode &chipRoot,
                                                                          const IKvRoutingNetlist &netlist,
                                                                          const KvResourceIndex &index,
                                                                          KvResourceDemand &demand)
{
    std::vector<KvRoutingNet> nets;
    // The switch table and the assigned ports are worked out once for the whole design, because
    // the bars of one net depend on the ports of all the others.
    const devicedb::KvPortSwitches switches(chipRoot);
    const PortList assigned = assignedPorts(chipRoot, netlist);
    try {
        for (const KvDesignFileNetData *net : orderedNets(netlist)) {
            PortList ports;
            Locations locations;
            for (const KvFitChipLocation &location : net->ports) {
                ports.push_back(portAt(chipRoot, location));
                // The location is taken from the port that was found, not from the netlist record,
                // so the lookup of the locked route uses the chip's own form.
                locations.insert(ports.back()->portLocation);
            }
            // This has to happen while the list still holds the source; after removeFirst the
            // source would count as foreign and be barred from its own net.
            const KvBarredResources barred = barredResources(assigned, ports, switches);
            const KvFitChipPort *source = selectSourcePort(ports);
            // A net without an output or bidirectional port has nothing to drive it and is skipped
            // without an error, as is a net whose source is its only port.
            if (!source)
                continue;
            removeFirst(ports, source);
            if (ports.empty())
                continue;
            nets.emplace_back();
            nets.back().push_back(makeConnection(source, ports, locations, netlist, index));
            nets.back().back().barredResources = barred;
            countResourceDemand(nets.back().back().requiredResources, demand);
        }

        for (const KvDesignFileMuxData *mux : orderedMuxes(netlist)) {
            KvRoutingNet connections;
            KvResourceSet demandUnion;
            Locations locations;
            std::vector<const KvFitChipPort *> commons;
            for (const KvFitChipLocation &location : mux->commonLocations)
                commons.push_back(portAt(chipRoot, location));
            // Name order, unlike address order, repeats from run to run, and it brings entries for
            // the same port together for unique.
            std::sort(commons.begin(), commons.end(), [](const KvFitChipPort *a, const KvFitChipPort *b) {
                return a->qualifiedName() < b->qualifiedName();
            });
            commons.erase(std::unique(commons.begin(), commons.end()), commons.end());

            // One connection is built per pair of arm and common port: 3 arms and 2 commons give
            // up to 6 connections, all in one routing net.
            for (const auto &[armIndex, arm] : mux->arms) {
                PortList armPorts;
                for (const KvFitChipLocation &location : arm->ports) {
                    armPorts.push_back(portAt(chipRoot, location));
                    locations.insert(armPorts.back()->portLocation);
                }
                // All commons count as own, not just the one being joined, so an arm is barred
                // from the pins of the other arms but not from the mux's other common ports.
                PortList own = armPorts;
                own.insert(own.end(), commons.begin(), commons.end());
                const KvBarredResources barred = barredResources(assigned, own, switches);
                for (const KvFitChipPort *common : commons) {
                    // The arm's list is reused for each common port and must hold just the arm's
                    // ports again at the end of the turn. With arm E and common C as source, it
                    // goes from {E, C} to {E} as targets, back to {E, C}, and to {E}.
                    armPorts.push_back(common);
                    locations.insert(common->portLocation);
                    if (const KvFitChipPort *source = selectSourcePort(armPorts)) {
                        removeFirst(armPorts, source);
                        if (!armPorts.empty()) {
                            connections.push_back(makeConnection(source, armPorts, locations, netlist, index));
                            connections.back().barredResources = barred;
                            // Collected as a set over all arms, so a resource that several
                            // connections of this mux require adds one to the demand, not one per
                            // connection.
                            demandUnion.insert(connections.back().requiredResources.begin(),
                                               connections.back().requiredResources.end());
                        }
                        armPorts.push_back(source);
                    }
                    removeFirst(armPorts, common);
                    locations.erase(common->portLocation);
                }
                // The next arm looks up its own locked route, so no terminal of this arm may
                // remain in the set.
                locations.clear();
            }
            // A mux without a usable connection still adds an empty net, whereas a plain net
            // without one adds nothing. Code walking the result must cope with empty nets.
            nets.push_back(std::move(connections));
            countResourceDemand(demandUnion, demand);
        }
    } catch (const MissingPort &missing) {
        // The nets built so far are dropped, but the demand counted for them stays in the caller's
        // map.
        return KvError(-1, tr("Could not find port for %1").arg(missing.location.text, 0, QLatin1Char(' ')));
    }
    return nets;
}

const KvFitChipPort *KvRoutingNets::selectSourcePort(const PortList &ports)
{
    // Direction goes before position: from a bidirectional port followed by an output, the output
    // is chosen. Among ports of the same direction the first in the list wins, and null means that
    // none can drive.
    for (const KvFitDirection wanted : { KvFitDirection::OUTPUT, KvFitDirection::IN_OUT }) {
        const auto found = std::find_if(ports.begin(), ports.end(),
                                        [wanted](const KvFitChipPort *port) { return port->direction == wanted; });
        if (found != ports.end())
            return *found;
    }
    return nullptr;
}

std::set<QString> KvRoutingNets::collectAllowedPatterns(const KvFitChipPort *source, const PortList &targets,
                                                        const IKvRoutingNetlist &netlist)
{
    // The set drops a pattern shared by several terminals and fixes the order. Different patterns
    // all remain, and a node then has to match every one of them.
    std::set<QString> patterns;
    PortList ports = targets;
    ports.push_back(source);
    for (const KvFitChipPort *port : ports) {
        const QString pattern = netlist.allowedPatternOf(port->portLocation.text);
        if (!pattern.isEmpty())
            patterns.insert(pattern);
    }
    return patterns;
}

std::vector<QRegularExpression> KvRoutingNets::compileAllowedPatterns(const std::set<QString> &patterns)
{
    std::vector<QRegularExpression> compiled;
    for (const QString &pattern : patterns) {
        if (!pattern.isEmpty())
            compiled.emplace_back(pattern);
    }
    return compiled;
}

KvResourceSet KvRoutingNets::collectRequiredResources(const Locations &locations, const IKvRoutingNetlist &netlist,
                                                      const KvResourceIndex &index)
{
    KvResourceSet resources;
    const projmgmt::KvDesignFileLockedRouteData *route = netlist.lockedRouteFor(locations);
    // Without a locked route for exactly this lookup the connection simply has no required
    // resources.
    if (!route)
        return resources;
    for (const QString &name : route->switches) {
        const auto entry = index.find(name);
        // Names that the index does not know are skipped silently, here and for the other
        // resources below; one name may also stand for several resources.
        if (entry == index.end())
            continue;
        for (const fitlib::KvFitChipRoutingResource *resource : entry->second) {
            resources.insert(resource);
            if (const auto *chipSwitch = dynamic_cast<const fitlib::KvFitChipSwitch *>(resource)) {
                // Requiring a switch also requires the wires on both its sides, so the route has
                // to reach both of them. The other resources below are added without neighbours.
                resources.insert(chipSwitch->wireA);
                resources.insert(chipSwitch->wireB);
            }
        }
    }
    for (const QString &name : route->otherResources) {
        const auto entry = index.find(name);
        if (entry != index.end())
            resources.insert(entry->second.begin(), entry->second.end());
    }
    return resources;
}

QString KvRoutingNets::resourceKey(const QString &qualifiedName)
{
    // One pass over an ASCII name; a name with other characters takes Unicode's full lower-case mapping.
    QString key(qualifiedName.size(), Qt::Uninitialized);
    QChar *out = key.data();
    for (const QChar c : qualifiedName) {
        const ushort code = c.unicode();
        // The partly written key is thrown away and the whole name is done again, because full
        // lower-casing can change the length and would not fit a buffer of the name's size.
        if (code >= 0x80) {
            key = qualifiedName;
            key.replace(QLatin1Char('.'), QLatin1Char('_'));
            key.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            return key.toLower();
        }
        if (code == '[' || code == ']')
            continue;
        *out++ = code == '.' ? QChar(u'_') : code >= 'A' && code <= 'Z' ? QChar(ushort(code + ('a' - 'A'))) : c;
    }
    // Dropped brackets leave unused characters at the end: "TOP.Bus[3]" has 10 characters, its key
    // "top_bus3" has 8.
    key.truncate(int(out - key.constData()));
    return key;
}

void KvRoutingNets::countResourceDemand(const KvResourceSet &resources, KvResourceDemand &demand)
{
    // Called once per routed net and once per mux, so the numbers count users, not connections.
    for (const fitlib::KvFitChipRoutingResource *resource : resources)
        ++demand[resource];
}

bool KvRoutingNets::isNodeAllowedForNet(const QString &graphName, const std::vector<QRegularExpression> &patterns,
                                        const KvRoutingNode *node)
{
    if (!node->resource)
        return true;
    const QString &text = node->resource->qualifiedName();
    // The patterns apply just to resources inside blocks. Names that begin with the graph's name
    // or contain no dot pass whatever the patterns say.
    if (text.startsWith(graphName) || !text.contains(QLatin1Char('.')))
        return true;
    // Every pattern has to match, not just one; an empty list lets everything pass.
    return std::all_of(patterns.begin(), patterns.end(),
                       [&text](const QRegularExpression &pattern) { return patternMatches(pattern, text); });
}

std::function<bool(const KvRoutingNode *)>
KvRoutingNets::nodeFilter(const QString &graphName, const std::vector<QRegularExpression> &patterns)
{
    if (patterns.empty())
        return [](const KvRoutingNode *) { return true; };
    // Both arguments are captured by reference, so the graph name and the pattern list must
    // outlive the returned filter; temporaries must not be passed in.
    return [&graphName, &patterns](const KvRoutingNode *node) {
        return isNodeAllowedForNet(graphName, patterns, node);
    };
}

std::function<bool(const KvRoutingNode *)> KvRoutingNets::nodeFilter(const QString &graphName,
                                                                     const KvRoutingConnection &connection)
{
    auto allowed = nodeFilter(graphName, connection.allowedPatterns);
    if (connection.barredResources.empty())
        return allowed;
    // The bar is checked first and holds even for names the patterns would let pass. The filter
    // refers to the connection's own map, so the connection must stay in place while the filter is
    // used.
    return [allowed = std::move(allowed), &barred = connection.barredResources](const KvRoutingNode *node) {
        return !(node->resource && barred.count(node->resource)) && allowed(node);
    };
}

} // namespace orvia::config_toolkit::fitter::router
