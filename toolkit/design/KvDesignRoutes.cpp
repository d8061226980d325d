/*
 * Lists a device's routes for display and applies a user's locked route. When routing succeeded,
 * the routes come from the router's trees, split into locked and unlocked resources; otherwise
 * they are built from the nets and muxes of the netlist, with locked resources alone. Reserved
 * groups are appended in both cases. An update parses the route's id back into terminals, stores
 * the lock in the netlist, then resets the device's routes and generates again, so routeId() and
 * routeTerminals() must keep to the same separator.
 */
#include "toolkit/design/KvDesignRoutes.h"

#include "base/KvXmlCharacters.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/design/KvDeviceRouting.h"
#include "toolkit/design/KvPreplacedFitter.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <QStringList>

#include <algorithm>

namespace orvia::config_toolkit::config_hw {

using fitter::fitlib::KvFitChipLocation;
using fitter::fitlib::KvFitChipRoutingResource;
using fitter::fitlib::KvFitChipSwitch;
using fitter::fitlib::KvFitChipWire;
using fitter::fitlib::KvFitSignalType;
using projmgmt::KvDesignFileLockedRouteData;

namespace {

// Gathers resources from both forms the tree keeps, nodes and plain resources. The set merges a
// resource that occurs as a parent, a child or in both forms. It is ordered by address, so callers
// must not rely on its order.
std::set<const KvFitChipRoutingResource *> treeResources(const fitter::router::KvRoutingTree &tree)
{
    std::set<const KvFitChipRoutingResource *> resources;
    const auto addNode = [&resources](const fitter::router::KvRoutingNode *node) {
        if (node && node->resource)
            resources.insert(node->resource);
    };
    addNode(tree.sourceNode);
    for (const auto &[node, next] : tree.children) {
        addNode(node);
        std::for_each(next.begin(), next.end(), addNode);
    }
    for (const auto &[resource, next] : tree.resourceChildren) {
        resources.insert(resource);
        resources.insert(next.begin(), next.end());
    }
    // The plain resource entries are inserted without a null check, so a null is removed once
    // here; sortResources() dereferences what it is given.
    resources.erase(nullptr);
    return resources;
}

// Sorts switches and wires by name form into the two sets; other kinds of resources are not shown.
template<typename ResourceRange>
void sortResources(const ResourceRange &resources, std::set<QString> &switches, std::set<QString> &wires)
{
    for (const KvFitChipRoutingResource *resource : resources) {
        // Both sets use the same name form as the rest of the class, which lets locked and used
        // resources be compared as texts.
        const QString name = KvDesignRoutes::resourceName(resource->qualifiedName());
        if (dynamic_cast<const KvFitChipSwitch *>(resource))
            switches.insert(name);
        else if (dynamic_cast<const KvFitChipWire *>(resource))
            wires.insert(name);
    }
}

std::set<QString> locationTexts(const std::set<KvFitChipLocation> &locations)
{
    std::set<QString> texts;
    for (const KvFitChipLocation &location : locations)
        texts.insert(location.text);
    return texts;
}

} // namespace

KvDesignRouteResult KvDesignRoutes::routes(const fitter::KvDeviceRouting &routing, const KvDesignNetlist &netlist,
                                           devicedb::KvLocationNode *chip, const ReservedResources *reserved)
{
    const DisplayPath displayPath = [chip](const QString &terminal) {
        return chip ? devicedb::locationDisplayPath(*chip, terminal) : terminal;
    };
    KvDesignRouteResult result;
    // Success here concerns the routing alone. On failure the error is passed on together with the
    // netlist's routes, so the result can hold an error and routes at once.
    if (routing.error.isSuccess()) {
        result.error = routing.error;
        result.routes = routedRoutes(
            routing.routes, [&netlist](const Locations &terminals) { return netlist.lockedRouteFor(terminals); },
            displayPath);
    } else {
        // Borrowed pointers into the netlist element, used within this call. A netlist without an
        // element leaves both lists empty.
        std::vector<const projmgmt::KvDesignFileNetData *> nets;
        std::vector<const projmgmt::KvDesignFileMuxData *> muxes;
        if (const auto *element = netlist.netlistElement()) {
            for (const auto &net : element->nets())
                nets.push_back(net.get());
            for (const auto &mux : element->muxes())
                muxes.push_back(mux.get());
        }
        result = netlistRoutes(nets, muxes, displayPath, routing.error);
    }
    if (!reserved)
        return result;
    // Added after the list is complete, so reserved groups come last and take no part in the
    // sorting by id. A group without an owner is left out.
    for (const auto &[owner, resources] : *reserved) {
        if (!owner.owner.isEmpty())
            result.routes.push_back(
                reservedRoute(owner.owner, owner.reason, Resources(resources.begin(), resources.end())));
    }
    return result;
}

KvError KvDesignRoutes::updateRoutes(KvDesignNetlist &netlist, fitter::KvPreplacedFitter &fitter,
                                     const std::string &deviceId, const KvDesignRouteUpdate &update,
                                     const Notices &allNotices)
{
    // The id, wires and switches are screened together, so one refused name rejects the whole
    // update before the netlist or the fitter is touched.
    QStringList names { update.id };
    for (const QString &name : update.wires)
        names << name;
    for (const QString &name : update.switches)
        names << name;
    const QString refused = KvXmlCharacters::refusal(names);
    if (!refused.isEmpty())
        return KvError(-1, tr("The route %1 was not stored: %2").arg(update.id, refused));
    // Parsed before the netlist is changed: if a part of the id is not a location and parsing
    // throws, the stored route stays as it was.
    const Locations terminals = routeTerminals(update.id);
    netlist.applyRoute(terminals, lockedRoute(update));
    // The reset comes after the lock is stored and before generating, so the new run starts
    // without the device's earlier routes. An empty notices callback stands for no notices.
    fitter.resetRoutes(deviceId);
    return fitter.generate(allNotices ? allNotices() : std::vector<personalities::KvDesignNotice>());
}

QString KvDesignRoutes::resourceName(const QString &qualifiedName)
{
    return fitter::resourceKey(qualifiedName);
}

// The set's order makes the id independent of the order in which terminals were found: "P1" and
// "P0" give "P0;P1" either way.
QString KvDesignRoutes::routeId(const std::set<QString> &terminals)
{
    return QStringList(terminals.begin(), terminals.end()).join(QLatin1Char(';'));
}

// Fills in the parts common to routed and netlist routes. The unlocked sets stay empty here, and
// without locked data so do the locked ones. Display paths follow the order of the terminals, so
// they line up with the id.
KvDesignRoute KvDesignRoutes::terminalRoute(const std::set<QString> &terminals, const DisplayPath &displayPath,
                                            const KvDesignFileLockedRouteData *locked)
{
    KvDesignRoute route;
    route.terminals = terminals;
    route.id = routeId(terminals);
    QStringList paths;
    for (const QString &terminal : terminals)
        paths.append(displayPath ? displayPath(terminal) : terminal);
    route.displayName = paths.join(QStringLiteral(", "));
    if (locked) {
        route.lockedWires = locked->otherResources;
        route.lockedSwitches = locked->switches;
    }
    return route;
}

std::vector<KvDesignRoute> KvDesignRoutes::routedRoutes(const fitter::router::KvRoutes &routes,
                                                        const LockedRouteOf &lockedRouteOf,
                                                        const DisplayPath &displayPath)
{
    std::vector<KvDesignRoute> records;
    for (const auto &[connection, tree] : routes) {
        // Connections without a source have no terminal to start from, and those whose source is
        // not analog are left out of the list.
        if (!connection || !connection->source || connection->source->signalType != KvFitSignalType::ANALOG)
            continue;
        // Two sets are kept in step: the locations find the locked route in the netlist, and the
        // texts form the id and display name.
        Locations locations { connection->source->portLocation };
        std::set<QString> terminals { connection->source->locationText };
        for (const auto *target : connection->targets) {
            if (!target)
                continue;
            locations.insert(target->portLocation);
            terminals.insert(target->locationText);
        }
        const KvDesignFileLockedRouteData *locked = lockedRouteOf ? lockedRouteOf(locations) : nullptr;
        KvDesignRoute route = terminalRoute(terminals, displayPath, locked);
        std::set<QString> switches;
        std::set<QString> wires;
        sortResources(treeResources(tree), switches, wires);
        // Both ranges must be sorted alike, which the string sets guarantee. If the tree uses S1,
        // S2 and S3 and S2 is locked, S1 and S3 become unlocked. A locked switch that the tree
        // does not use stays in the locked set.
        std::set_difference(switches.begin(), switches.end(), route.lockedSwitches.begin(), route.lockedSwitches.end(),
                            std::inserter(route.unlockedSwitches, route.unlockedSwitches.end()));
        std::set_difference(wires.begin(), wires.end(), route.lockedWires.begin(), route.lockedWires.end(),
                            std::inserter(route.unlockedWires, route.unlockedWires.end()));
        records.push_back(std::move(route));
    }
    // The router keeps its connections unordered; the list is shown in a stable order.
    std::stable_sort(records.begin(), records.end(),
                     [](const KvDesignRoute &a, const KvDesignRoute &b) { return a.id < b.id; });
    return records;
}

KvDesignRouteResult KvDesignRoutes::netlistRoutes(const std::vector<const projmgmt::KvDesignFileNetData *> &nets,
                                                  const std::vector<const projmgmt::KvDesignFileMuxData *> &muxes,
                                                  const DisplayPath &displayPath, const KvError &routingError)
{
    KvDesignRouteResult result;
    result.error = routingError;
    for (const auto *net : nets) {
        if (net)
            result.routes.push_back(terminalRoute(locationTexts(net->ports), displayPath, net->lockedRoute.get()));
    }
    QStringList muxesWithoutTerminals;
    for (const auto *mux : muxes) {
        if (!mux)
            continue;
        // Such a mux gives no routes; its name is collected so that one message can report them
        // together while the others are still listed.
        if (mux->commonLocations.empty()) {
            muxesWithoutTerminals.append(mux->name);
            continue;
        }
        // Gives one route for each pair of common location and arm: two common locations and three
        // arms make six routes. A null arm still makes a route, with the common terminal alone.
        for (const KvFitChipLocation &terminal : mux->commonLocations) {
            for (const auto &[index, arm] : mux->arms) {
                std::set<QString> terminals { terminal.text };
                if (arm) {
                    const auto armTerminals = locationTexts(arm->ports);
                    terminals.insert(armTerminals.begin(), armTerminals.end());
                }
                // A lock stored for this very terminal and arm is preferred; failing that, the
                // lock stored for the arm under an empty location is used. A terminal without
                // names goes straight to the second lookup.
                auto locked = mux->lockedRoutes.end();
                if (!terminal.names.empty())
                    locked = mux->lockedRoutes.find({ terminal, index });
                if (locked == mux->lockedRoutes.end())
                    locked = mux->lockedRoutes.find({ KvFitChipLocation(), index });
                const KvDesignFileLockedRouteData *route
                    = locked == mux->lockedRoutes.end() ? nullptr : locked->second.get();
                result.routes.push_back(terminalRoute(terminals, displayPath, route));
            }
        }
    }
    if (!muxesWithoutTerminals.isEmpty()) {
        // Replaces the routing error passed in, but keeps the routes already listed.
        result.error = KvError(-1, tr("There are muxes in the design that do not have common ports: %1.")
                                       .arg(muxesWithoutTerminals.join(QLatin1Char(','))));
    }
    return result;
}

// The id comes from the owner and not from terminals, which stay empty. The resources are listed
// as locked, since the group is withheld from routing choices.
KvDesignRoute KvDesignRoutes::reservedRoute(const QString &owner, const QString &reason, const Resources &resources)
{
    KvDesignRoute route;
    route.id = tr("ReservedBy%1").arg(owner);
    route.displayName = route.id;
    sortResources(resources, route.lockedSwitches, route.lockedWires);
    route.reserved = true;
    route.reservedReason = reason;
    return route;
}

// The inverse of routeId(). Empty parts are skipped, so "P0;;P1" gives two locations and an empty
// id gives none; repeated locations merge in the set. Parts that parse to a location without names
// are dropped.
KvDesignRoutes::Locations KvDesignRoutes::routeTerminals(const QString &routeId)
{
    Locations locations;
    for (const QString &part : routeId.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        KvFitChipLocation location = KvFitChipLocation::fromString(part);
        if (!location.names.empty())
            locations.insert(std::move(location));
    }
    return locations;
}

std::unique_ptr<KvDesignFileLockedRouteData> KvDesignRoutes::lockedRoute(const KvDesignRouteUpdate &update)
{
    auto route = std::make_unique<KvDesignFileLockedRouteData>();
    route->switches = update.switches;
    return route;
}

} // namespace orvia::config_toolkit::config_hw
