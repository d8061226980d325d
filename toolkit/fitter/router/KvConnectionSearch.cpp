/*
 * Turns a routing connection into a request for the route search and decides in which order
 * connections and nets are searched. Resources and ports are mapped to graph nodes, and the
 * filters and the price are handed over as callbacks. Both orders rest on one sort key, built by
 * placeOf from cost owner ids and sorted by orderOfKeys, so that the order in which a caller lists
 * things matters only between equal keys.
 */
#include "toolkit/fitter/router/KvConnectionSearch.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/fitter/router/KvCongestion.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace orvia::config_toolkit::fitter::router {

using fitlib::KvFitChipPort;
using fitlib::KvFitChipRoutingResource;

namespace {

std::vector<KvRoutingNode *> portNodes(const KvRoutingGraph &graph, const KvRoutingConnection &connection)
{
    std::vector<KvRoutingNode *> nodes;
    for (const KvFitChipPort *port : connection.targets)
        nodes.push_back(graph.nodeOf(port));
    return nodes;
}

// Where a connection lies: its locks, its direction and the cost owners of its source, targets and locked resources,
// each list in owner order.
using Place = std::tuple<bool, int, int, std::vector<int>, std::vector<int>>;

// Tuples compare from the left, and false sorts before true, so a connection with locked resources
// comes before one without, whatever their ids. After that the direction decides, then the
// source's owner, then the two lists.
Place placeOf(const KvRoutingGraph &graph, const KvRoutingConnection &connection)
{
    const auto ownerIds = [&graph](const auto &resources) {
        std::vector<int> ids;
        for (const auto *resource : resources)
            ids.push_back(graph.nodeOf(resource)->costOwner->id);
        // The required resources come from an unordered set and the targets in the caller's order;
        // sorting makes equal sets give equal keys. Lists then compare item by item: 3, 7 comes
        // before 3, 9.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    return Place(connection.requiredResources.empty(), int(connection.source->direction),
                 graph.nodeOf(connection.source)->costOwner->id, ownerIds(connection.targets),
                 ownerIds(connection.requiredResources));
}

// The indices of the keys in the order of the keys, those of equal keys in their own order.
template<typename Key> std::vector<std::size_t> orderOfKeys(const std::vector<Key> &keys)
{
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorts indices and leaves the keys in place, so the result can index the caller's own list.
    // Keys 5, 2, 5 give the order 1, 0, 2: the stable sort keeps the two equal keys as they were.
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

} // namespace

KvRouteRequest KvConnectionSearch::connectionRequest(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                                                     const KvMuxSelection &selection, std::size_t maxWorkUnits,
                                                     std::size_t workCap)
{
    KvRouteRequest request;
    request.source = graph.nodeOf(connection.source);
    request.direction = int(connection.source->direction);
    for (const KvFitChipRoutingResource *resource : orderedRequired(connection))
        request.required.push_back(graph.nodeOf(resource));
    request.ports = portNodes(graph, connection);
    request.filter = KvRoutingNets::nodeFilter(graph.name(), connection);
    request.step = selection.stepFilter();
    request.choice = selection.choiceFilter();
    // The connection is captured by reference, which is why it must outlive the request. The price
    // is read when the search asks for it, not when the request is built.
    request.cost = [&connection](const KvRoutingNode *node) {
        return KvCongestion::connectionNodeCost(connection.requiredResources, node);
    };
    request.maxWork = maxWorkUnits;
    request.workCap = workCap;
    return request;
}

KvRoutingTree KvConnectionSearch::findConnectionPath(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                                                     const KvMuxSelection &selection, std::size_t maxWorkUnits,
                                                     std::size_t *workDone, std::size_t workCap)
{
    // The request is a temporary that ends with this call, so the connection it refers to is still
    // alive throughout the search.
    return KvRouteSearch::searchRoute(graph, connectionRequest(graph, connection, selection, maxWorkUnits, workCap),
                                      workDone);
}

std::vector<const KvFitChipRoutingResource *> KvConnectionSearch::orderedRequired(const KvRoutingConnection &connection)
{
    std::vector<const KvFitChipRoutingResource *> required(connection.requiredResources.begin(),
                                                           connection.requiredResources.end());
    std::sort(required.begin(), required.end(), [](const auto *a, const auto *b) {
        // The address decides only between equal names, which gives two distinct resources a
        // definite order.
        return a->qualifiedName() != b->qualifiedName() ? a->qualifiedName() < b->qualifiedName() : a < b;
    });
    return required;
}

// Returns positions in the net, not connections: places is filled in the net's order, so index i
// stands for its connection i.
std::vector<std::size_t> KvConnectionSearch::searchOrder(const KvRoutingGraph &graph, const KvRoutingNet &net)
{
    std::vector<Place> places;
    for (const KvRoutingConnection &connection : net)
        places.push_back(placeOf(graph, connection));
    return orderOfKeys(places);
}

std::vector<const KvRoutingNet *> KvConnectionSearch::placeOrder(const KvRoutingGraph &graph,
                                                                 const std::vector<KvRoutingNet> &nets)
{
    std::vector<std::vector<Place>> places;
    for (const KvRoutingNet &net : nets) {
        places.emplace_back();
        for (const KvRoutingConnection &connection : net)
            places.back().push_back(placeOf(graph, connection));
        // Sorting a net's own places first makes its key independent of how its connections are
        // listed. It also puts a locked connection at the front, so nets that have one come before
        // nets without. A net with no connections has an empty key and sorts first of all.
        std::sort(places.back().begin(), places.back().end());
    }
    std::vector<const KvRoutingNet *> ordered;
    // The pointers lead into the caller's vector, which must stay alive and must not reallocate
    // while the result is in use.
    for (const std::size_t index : orderOfKeys(places))
        ordered.push_back(&nets[index]);
    return ordered;
}

} // namespace orvia::config_toolkit::fitter::router
