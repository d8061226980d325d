#pragma once

#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace orvia::test {

// Every legal route of a small graph, by enumeration, written from the rules alone and without the router's code:
// the yardstick the router's answers are compared with. A path from the source crosses an edge of the graph in the
// search direction at each step (a non-fixed mux from one side to the other), passes no node twice and never enters
// again a cost-owner group it has left; a route of a connection is a tree of such paths, one per target port, in
// which a non-fixed mux drives one node only and every locked resource lies; a net is routable when its connections
// have routes that join each non-fixed mux to one input across the net. Connections' allowed patterns are not
// looked at: the graphs it is meant for have no blocks of their own. Exponential: meant for graphs of a dozen or
// two nodes, and it says when it stopped at its limit instead of answering. On larger graphs it still answers where
// walks decide: a walk takes the steps a path takes but may pass a node again, so a target no walk from the source
// reaches, or a lock no such walk passes once on its way to a target, leaves a connection no route however many
// there are.
class KvCompleteRouteReference
{
public:
    using Node = config_toolkit::fitter::router::KvRoutingNode;
    using Path = std::vector<const Node *>;
    // The select each select field of a non-fixed mux on a route is joined to (selectOf), by the mux's node number
    // and the field's (fieldOf): what the select registers must hold.
    using Selects = std::map<std::pair<int, int>, int>;

    // What a connection can do on its own.
    struct ConnectionRoutes
    {
        // The selects of every legal route that passes the connection's locks.
        std::set<Selects> lockedSelects;
        // Whether some legal route exists when the locks are left out, and the nodes of those routes by number.
        bool routableWithoutLocks = false;
        std::set<int> nodesOnRoutes;
        long routes = 0;
        bool complete = true;
        // Some lock lies on no walk from the source that passes it once on its way to a target: no route passes the
        // locks, however many routes were left uncounted.
        bool locksOffEveryWalk = false;
    };

    struct NetVerdict
    {
        std::vector<ConnectionRoutes> connections;
        // Some choice of one route per connection joins each mux to one input.
        bool routable = false;
        bool complete = true;

        bool everyConnectionRoutable() const;
    };

    // With a mux table, inputs of one mux that it gives one value are one select.
    explicit KvCompleteRouteReference(const config_toolkit::fitter::router::KvRoutingGraph &graph,
                                      long maxSteps = 2000000,
                                      const config_toolkit::fitter::router::KvRoutingGraph::MuxTable *muxTable
                                      = nullptr);

    NetVerdict judge(const config_toolkit::fitter::router::KvRoutingNet &net) const;
    ConnectionRoutes routesOf(const config_toolkit::fitter::router::KvRoutingConnection &connection) const;
    // Whether the nets can be routed at once: a legal route through its locks for every connection, each select field
    // of a mux joined to one select across every net, and no cost owner used by more nets than its capacity (two
    // connections of one net count once). complete is cleared when the limit stopped the search before it answered.
    bool routableTogether(const std::vector<config_toolkit::fitter::router::KvRoutingNet> &nets, bool &complete) const;
    // Every legal path from the source in the direction to the target; complete is cleared when the limit stopped
    // the enumeration.
    std::vector<Path> legalPaths(const Node *source, int direction, const Node *target, bool &complete) const;

    // Why the tree is not a legal route of the connection passing its locks; empty when it is one.
    std::string problem(const config_toolkit::fitter::router::KvRoutingTree &tree,
                        const config_toolkit::fitter::router::KvRoutingConnection &connection) const;
    // The selects of a tree the router returned.
    Selects selectsOf(const config_toolkit::fitter::router::KvRoutingTree &tree) const;
    // Whether the selects of several routes join each mux to one input.
    static bool agree(const std::vector<Selects> &selects);
    // Whether the net has no routing once the non-fixed mux is held to one select, whichever, and every other mux
    // may select for each connection on its own.
    bool holdingLeavesNoRouting(const NetVerdict &verdict, const Node *mux) const;

private:
    struct Step
    {
        const Node *next;
        int direction;
    };

    // The steps a path may take from its last node, moving in the direction: the node across each edge the path
    // may cross there, whatever nodes the path holds.
    std::vector<Step> stepsFrom(const Path &path, int direction) const;
    // Where a walk stands: the node before (only at a mux, whose side it came in by says where it goes on), the
    // node and the direction.
    using WalkState = std::tuple<const Node *, const Node *, int>;
    // Every state a walk reaches from the starts without stepping onto `avoid`. A walk takes the steps a path takes
    // but may pass a node again, so a node no walk reaches lies on no path.
    std::set<WalkState> walkFrom(const std::vector<WalkState> &starts, const Node *avoid = nullptr) const;
    static bool reaches(const std::set<WalkState> &reached, const Node *node);
    // Whether some lock of the connection lies on no walk that passes it once: from the source to the lock without
    // it, and on from there without it to one of the targets, as the path of a route that passes it goes.
    bool locksOffEveryWalk(const config_toolkit::fitter::router::KvRoutingConnection &connection) const;
    // Whether the path may go on to next: next is not on it, and it leaves no group it must enter again.
    static bool admits(const Path &path, const Node *next);
    bool pathIsLegal(const Path &path, int direction) const;
    void extend(Path &path, int direction, const Node *target, std::vector<Path> &found, long &steps) const;
    // Calls visit with the nodes and selects of every legal tree of the connection (passing its locks or not);
    // false when some target has no path at all. complete is cleared when the limit stopped the enumeration.
    using TreeVisit = std::function<void(const std::unordered_set<const Node *> &, const Selects &)>;
    bool forEachTree(const config_toolkit::fitter::router::KvRoutingConnection &connection, const TreeVisit &visit,
                     bool &complete) const;
    // The input the mux is joined to between its neighbours on a path.
    static const Node *inputBetween(const Node *mux, const Node *before, const Node *after);
    // The select key of the mux crossed between its neighbours: the mux and the field of the output crossed.
    std::pair<int, int> keyBetween(const Node *mux, const Node *before, const Node *after) const;
    // The number of the select field the output is written in: that of the mux's first output written in the same
    // register field (register, shift and mask) in the mux table, or -1, the mux's one select, for an output without
    // a field of its own.
    int fieldOf(const Node *mux, const Node *output) const;
    // The number of the select that joins the input to the mux: that of the mux's first input of the same value in
    // the mux table, or the input's own.
    int selectOf(const Node *mux, const Node *input) const;

    const config_toolkit::fitter::router::KvRoutingGraph &m_graph;
    const long m_maxSteps;
    const config_toolkit::fitter::router::KvRoutingGraph::MuxTable *m_muxTable;
};

} // namespace orvia::test
