/*
 * Tracks which nets take each cost owner and what that does to its price. Ripping up and
 * committing a route both go through updateRouteUsage, which changes the owners' users and
 * reprices them. History grows from the congestion marked so far, so select clashes count there
 * only once markSelectClashes has marked them. overuseOf works apart from this stored state: it
 * counts again from the nets and the route table, and describeOveruse turns its answer into text.
 */
#include "toolkit/fitter/router/KvCongestion.h"

#include "toolkit/devicedb/KvFitChipRoutingResource.h"
#include "toolkit/fitter/router/KvMuxSelectCheck.h"
#include "toolkit/fitter/router/KvRefusalText.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>
#include <unordered_map>

namespace orvia::config_toolkit::fitter::router {

void KvCongestion::ripUpConnection(const KvRoutingConnection &connection, const KvRoutingNet &net, KvRoutes &routes,
                                   double historyFactor, double presentFactor)
{
    const auto existing = routes.find(&connection);
    if (existing == routes.end())
        return;
    // The tree is moved out because the erase destroys the entry. The entry must be gone before
    // usersClash reads the table below, or the departing route would still count in the clash.
    const KvRoutingTree tree = std::move(existing->second);
    routes.erase(existing);
    updateRouteUsage(tree, net, historyFactor, presentFactor, false);
    // A select clash is marked where a round ends; once a net that took part leaves, the nets left on the owner may
    // agree, and a mark kept until the round's end would have them all leave it, as if it were still overused.
    for (const auto &entry : tree.children) {
        KvRoutingNode *owner = entry.first->costOwner;
        if (owner->selectClash && !usersClash(owner, routes))
            owner->setSelectClash(false);
    }
}

// Changes the usage only; the caller keeps the route table. The tree stored there must be this
// one, since ripUpConnection later takes the net off the owners it finds in the table.
void KvCongestion::commitConnectionRoute(const KvRoutingTree &tree, const KvRoutingNet &net, double historyFactor,
                                         double presentFactor)
{
    updateRouteUsage(tree, net, historyFactor, presentFactor, true);
}

void KvCongestion::updateRouteUsage(const KvRoutingTree &tree, const KvRoutingNet &net, double historyFactor,
                                    double presentFactor, bool add)
{
    // A route may pass several nodes of one owner, and the set makes it count there once: three
    // nodes with the same owner add the net a single time, and ripping up removes it a single
    // time.
    for (KvRoutingNode *owner : costOwnersOf(tree)) {
        if (add)
            owner->addUser(&net);
        else
            owner->removeUser(&net);
        // The price depends on the occupancy, so it is computed after the change. With
        // presentFactor 0.5, baseCost 1, capacity 1 and no history, a second net raises it from
        // 1.5 to 2.
        owner->updateCost(historyFactor, presentFactor);
    }
}

bool KvCongestion::routeIsCongested(const KvRoutingTree &tree)
{
    return std::any_of(tree.children.begin(), tree.children.end(),
                       [](const auto &entry) { return entry.first->costOwner->congested(); });
}

bool KvCongestion::updateHistoryCosts(const KvRoutes &routes)
{
    // Collected before anything is added, since many routes can meet at one owner. An owner with
    // occupancy 2 and history 3 goes to 5, however many routes pass it.
    std::unordered_set<KvRoutingNode *> overused;
    for (const auto &route : routes) {
        for (const auto &entry : route.second.children) {
            if (entry.first->costOwner->congested())
                overused.insert(entry.first->costOwner);
        }
    }
    // Only the history changes here; it enters the price at the owner's next updateCost.
    for (KvRoutingNode *owner : overused)
        owner->history += owner->occupancy();
    return !overused.empty();
}

void KvCongestion::markSelectClashes(const std::vector<const KvRoutingNet *> &nets, const KvRoutes &routes)
{
    // Old marks are cleared before the new ones are set; the other way round, this loop would wipe
    // out the marks just found.
    for (const auto &[connection, tree] : routes) {
        for (const auto &entry : tree.children) {
            if (entry.first->costOwner->selectClash)
                entry.first->costOwner->setSelectClash(false);
        }
    }
    for (const KvMuxSelectCheck::SetClash &clash : KvMuxSelectCheck::findSetClashes(nets, routes))
        clash.mux->costOwner->setSelectClash(true);
}

KvCongestion::Overuse KvCongestion::overuseOf(const std::vector<const KvRoutingNet *> &nets, const KvRoutes &routes)
{
    // Sets of nets, so that two connections of one net on an owner count as one user and do not
    // overuse a capacity of 1.
    std::unordered_map<const KvRoutingNode *, std::unordered_set<const KvRoutingNet *>> netsOf;
    for (const KvRoutingNet *net : nets) {
        for (const KvRoutingConnection &connection : *net) {
            if (const auto route = routes.find(&connection); route != routes.end()) {
                for (KvRoutingNode *owner : costOwnersOf(route->second))
                    netsOf[owner].insert(net);
            }
        }
    }
    // Each owner with the nets it is overused between.
    std::unordered_map<const KvRoutingNode *, std::set<const KvRoutingNet *>> between;
    for (const auto &[owner, users] : netsOf) {
        if (int(users.size()) > owner->capacity)
            between[owner].insert(users.begin(), users.end());
    }
    // A clash can make an owner overused while it is within its capacity, so its nets are added
    // whatever the count above said.
    for (const KvMuxSelectCheck::SetClash &clash : KvMuxSelectCheck::findSetClashes(nets, routes))
        between[clash.mux->costOwner].insert(clash.nets.begin(), clash.nets.end());

    Overuse overuse;
    for (const KvRoutingNet *net : nets) {
        for (const KvRoutingConnection &connection : *net) {
            const auto route = routes.find(&connection);
            if (route == routes.end())
                continue;
            bool taken = false;
            for (KvRoutingNode *owner : costOwnersOf(route->second)) {
                const auto found = between.find(owner);
                // The net itself must take part. If A, B and C share an owner of capacity 3 and
                // only A and B clash, the connections of C are left out.
                if (found == between.end() || !found->second.count(net))
                    continue;
                // The loop goes on after the first hit so that every overused owner of the route
                // is collected, while the flag lists the connection once.
                taken = true;
                overuse.owners.insert(owner);
            }
            if (taken)
                overuse.connections.push_back(&connection);
        }
    }
    return overuse;
}

QString KvCongestion::describeOveruse(const KvPortNameFunction &portName, const Overuse &overuse)
{
    if (overuse.connections.empty())
        return QString();
    std::set<QString> resourceNames;
    for (const KvRoutingNode *owner : overuse.owners)
        resourceNames.insert(owner->resource ? owner->resource->name() : owner->name);
    return KvRefusalText::overuseBetween(portName, resourceNames, overuse.connections);
}

bool KvCongestion::usersClash(const KvRoutingNode *owner, const KvRoutes &routes)
{
    if (owner->users.size() < 2)
        return false;
    std::vector<const KvRoutingNet *> users;
    for (const auto &user : owner->users)
        users.push_back(user.first);
    // The search covers the users' whole routes and may report muxes elsewhere, so only clashes on
    // this owner count.
    const std::vector<KvMuxSelectCheck::SetClash> clashes = KvMuxSelectCheck::findSetClashes(users, routes);
    return std::any_of(clashes.begin(), clashes.end(),
                       [owner](const KvMuxSelectCheck::SetClash &clash) { return clash.mux->costOwner == owner; });
}

double KvCongestion::connectionNodeCost(const std::unordered_set<const fitlib::KvFitChipRoutingResource *> &required,
                                        const KvRoutingNode *node)
{
    // A locked resource keeps its fixed low price however congested its owner is, so rising prices
    // do not drive the connection away from it.
    if (node->resource && required.count(node->resource))
        return KvRouteShares::requiredResourceCost;
    return node->costOwner->presentCost;
}

std::unordered_set<KvRoutingNode *> KvCongestion::costOwnersOf(const KvRoutingTree &tree)
{
    std::unordered_set<KvRoutingNode *> owners;
    // The keys of children are the tree's nodes, with leaves present under an empty list, so the
    // owners at the ends of a route are counted too.
    for (const auto &entry : tree.children)
        owners.insert(entry.first->costOwner);
    return owners;
}

} // namespace orvia::config_toolkit::fitter::router
