#pragma once

#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingResult.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <functional>
#include <set>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvMuxSelection;
class KvRoutingNode;

// A mux that is not fixed joins the outputs written in one select register field to the inputs of one select value
// at a time, by the one value the generated code writes in that field. The connections of one net each pass such a
// mux on their own route, and usage counts them as one user, so two connections of a net that cross it towards
// outputs of one field by inputs of different values would each be legal while the hardware can only join one of
// them. The router keeps a net to one value per mux while it routes
// (KvMuxSelection); this finds where routes of their own disagree, and says why a net that has none is refused.
class KvMuxSelectCheck
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::fitter::router::KvMuxSelectCheck)

public:
    // A mux a net's routes take by inputs of different select values, and the connection that takes the second.
    struct Clash
    {
        const KvRoutingNode *mux = nullptr;
        const KvRoutingConnection *connection = nullptr;
    };

    // The first clash among the net's routed connections, in connection order; none when every mux that is not
    // fixed takes one value across the net.
    static Clash findClash(const KvRoutingNet &net, const KvRoutes &routes);
    // A mux one of whose select fields the routes of a set take with two values, and the nets that cross it by
    // such a field.
    struct SetClash
    {
        const KvRoutingNode *mux = nullptr;
        std::set<const KvRoutingNet *> nets;
    };
    // A select field holds one value whatever the nets that cross it: a mux of capacity 2 or more lets several nets
    // pass, each by an output of its own, but outputs written in one field join one input. The clashes of the routed
    // connections of the nets (those in routes), in the order of the muxes' node numbers; none where every field
    // takes one value across the set.
    static std::vector<SetClash> findSetClashes(const std::vector<const KvRoutingNet *> &nets, const KvRoutes &routes);
    // Whether the net's connection (by its index in the net) has a route that keeps to the selection, which holds a
    // select field of a mux to one value: the caller searches. A search cut short, which has not shown that the value
    // leaves the connection no route, counts as a route.
    using RoutesUnder = std::function<bool(std::size_t connection, const KvMuxSelection &selection)>;
    // "Cannot route net '%1'" for a net whose connections each have a route of their own (routes) but have no
    // routing together. A mux held to any one value that leaves some connection without a route is the cause, named
    // with the inputs the connections need of it; without such a mux the text names the disputed muxes, those the
    // search found the connections could not agree on. A connection whose route of its own keeps to a held value
    // needs no search; the others are asked of routesUnder, once for each value.
    static QString describeRefusal(const KvRoutingNet &net, const KvRoutes &routes,
                                   const std::vector<const KvRoutingNode *> &disputed,
                                   const KvPortNameFunction &portName, const RoutesUnder &routesUnder);
};

} // namespace orvia::config_toolkit::fitter::router
