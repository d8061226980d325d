/*
 * Searches a routing graph exhaustively for the legal routes of connections, and judges nets,
 * groups of nets and ready-made trees by them. stepsFrom decides which moves are possible;
 * walkFrom follows those moves for plain reachability, while extend and pathIsLegal add the path
 * rules of admits. forEachTree joins one path per target into trees and hands each tree's nodes
 * and mux selects to a callback, from which routesOf, judge and routableTogether draw their
 * verdicts. The searches are bounded by m_maxSteps, and a search cut short clears a complete flag,
 * so a negative answer is final only while that flag holds.
 */
#include "KvCompleteRouteReference.h"

#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace orvia::config_toolkit::fitter::router;
using orvia::config_toolkit::fitter::fitlib::KvFitChipMux;
using orvia::config_toolkit::fitter::fitlib::KvFitChipPort;

namespace orvia::test {

namespace {

// Output follows a directed edge from its from to its to, and input crosses it backwards. Any
// other value leaves the walk undecided until its first directed edge settles it.
constexpr int kReferenceInput = 0;
constexpr int kReferenceOutput = 1;

// Ignores which way the edge points, since a route may cross an edge from either end.
bool edgeJoins(const KvRoutingEdge *edge, const KvRoutingNode *a, const KvRoutingNode *b)
{
    return (edge->from == a && edge->to == b) || (edge->from == b && edge->to == a);
}

bool anyEdgeJoins(const KvRoutingNode::EdgeList &edges, const KvRoutingNode *a, const KvRoutingNode *b)
{
    return std::any_of(edges.begin(), edges.end(), [&](const KvRoutingEdge *edge) { return edgeJoins(edge, a, b); });
}

// Two ports on one node become a single target, so the tree search does not choose a path to the
// same node twice. The order of first appearance is kept.
std::vector<const KvRoutingNode *> uniqueNodes(const KvRoutingGraph &graph,
                                               const std::vector<const KvFitChipPort *> &ports)
{
    std::vector<const KvRoutingNode *> nodes;
    for (const KvFitChipPort *port : ports) {
        const KvRoutingNode *node = graph.nodeOf(port);
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back(node);
    }
    return nodes;
}

// The nodes of the connection's locked resources.
std::vector<const KvRoutingNode *> lockNodes(const KvRoutingGraph &graph, const KvRoutingConnection &connection)
{
    std::vector<const KvRoutingNode *> locks;
    for (const auto *resource : connection.requiredResources)
        locks.push_back(graph.nodeOf(resource));
    return locks;
}

// An empty list of locks is held by every set of nodes, so a connection without locks accepts all
// its routes.
bool holdsAll(const std::unordered_set<const KvRoutingNode *> &nodes, const std::vector<const KvRoutingNode *> &locks)
{
    return std::all_of(locks.begin(), locks.end(), [&](const KvRoutingNode *lock) { return nodes.count(lock) != 0; });
}

// One route of a connection being put together path by path: each node's parent, and the node a mux drives.
struct ReferenceTree
{
    // The source has no entry here, because a path records parents only from its second node on.
    std::unordered_map<const KvRoutingNode *, const KvRoutingNode *> parent;
    // Filled for mux nodes only; other nodes may branch to several children.
    std::unordered_map<const KvRoutingNode *, const KvRoutingNode *> muxChild;

    // Whether the path joins the tree as a branch: every node it shares with the tree has the same parent there,
    // and no mux comes to drive a second node.
    bool takes(const KvCompleteRouteReference::Path &path) const
    {
        // Starts at 1 because the first node is the source, which has no parent. With S A B in the
        // tree, S A C joins because A hangs from S in both, but S D A does not, because A would
        // get D as a second parent.
        for (std::size_t i = 1; i < path.size(); ++i) {
            const auto known = parent.find(path[i]);
            if (known != parent.end() && known->second != path[i - 1])
                return false;
            const auto driven = muxChild.find(path[i - 1]);
            if (path[i - 1]->isMux && driven != muxChild.end() && driven->second != path[i])
                return false;
        }
        return true;
    }

    // Overwrites without checking, so takes must have accepted the path against this same tree
    // first.
    void add(const KvCompleteRouteReference::Path &path)
    {
        for (std::size_t i = 1; i < path.size(); ++i) {
            parent[path[i]] = path[i - 1];
            if (path[i - 1]->isMux)
                muxChild[path[i - 1]] = path[i];
        }
    }
};

} // namespace

// Looks at each connection alone: their selects may still contradict each other, which
// NetVerdict's routable settles. A net without connections gives true.
bool KvCompleteRouteReference::NetVerdict::everyConnectionRoutable() const
{
    return std::all_of(connections.begin(), connections.end(),
                       [](const ConnectionRoutes &routes) { return !routes.lockedSelects.empty(); });
}

// The mux table may be null. Each input then counts as its own select, and all outputs of a mux
// share one field.
KvCompleteRouteReference::KvCompleteRouteReference(const KvRoutingGraph &graph, long maxSteps,
                                                   const KvRoutingGraph::MuxTable *muxTable)
    : m_graph(graph)
    , m_maxSteps(maxSteps)
    , m_muxTable(muxTable)
{
}

// Gives a node id that stands for the select, not the register value. Inputs with the same select
// value share the id of the first such input in the mux's list: if A and B both have value 3 and A
// comes first, both return A's id and do not conflict. Wherever the table cannot tell, the input's
// own id keeps it distinct.
int KvCompleteRouteReference::selectOf(const Node *mux, const Node *input) const
{
    if (!m_muxTable)
        return input->id;
    const auto entry = m_muxTable->find(mux->resource);
    const auto *chipMux = dynamic_cast<const KvFitChipMux *>(mux->resource);
    if (entry == m_muxTable->end() || !chipMux)
        return input->id;
    const auto value = entry->second.selectValues.find(input->resource);
    if (value == entry->second.selectValues.end())
        return input->id;
    for (const auto *other : chipMux->inputs) {
        const auto otherValue = entry->second.selectValues.find(other);
        if (otherValue != entry->second.selectValues.end() && otherValue->second == value->second)
            return m_graph.nodeOf(other)->id;
    }
    return input->id;
}

// Depends only on the last two nodes of the path and the direction, which is why a walk state
// needs no more than those. Neither enabled state nor repetition is looked at here; the callers
// filter for that.
std::vector<KvCompleteRouteReference::Step> KvCompleteRouteReference::stepsFrom(const Path &path, int direction) const
{
    const Node *node = path.back();
    const Node *previous = path.size() > 1 ? path[path.size() - 2] : nullptr;
    // Plain edges are open from every node, a mux included, whichever side it was entered from.
    std::vector<const KvRoutingNode::EdgeList *> lists { &node->plainEdges };
    if (node->isMux) {
        // A non-fixed mux is crossed from one side to the other.
        const bool enteredByInput = previous && anyEdgeJoins(node->muxInputEdges, previous, node);
        // A mux entered through an input edge leaves by its outputs. In every other case,
        // including a path that starts on the mux, it leaves by its inputs.
        lists.push_back(enteredByInput ? &node->muxOutputEdges : &node->muxInputEdges);
    } else {
        lists.push_back(&node->muxInputEdges);
        lists.push_back(&node->muxOutputEdges);
    }
    std::vector<Step> steps;
    for (const KvRoutingNode::EdgeList *edges : lists) {
        for (const KvRoutingEdge *edge : *edges) {
            if (!edge->from || !edge->to)
                continue;
            const Node *other = edge->from == node ? edge->to : edge->from;
            // An undirected edge carries the direction on unchanged; a directed one fixes it, and
            // from then on directed edges pointing the other way are closed.
            if (!edge->directed)
                steps.push_back({ other, direction });
            else if (edge->from == node && direction != kReferenceInput)
                steps.push_back({ edge->to, kReferenceOutput });
            else if (edge->to == node && direction != kReferenceOutput)
                steps.push_back({ edge->from, kReferenceInput });
        }
    }
    return steps;
}

// Ignores the rules against repeated nodes and reused cost owners, so it reaches at least
// everything a legal path can. A node it misses has no path; a node it reaches may still have no
// legal one. The starts belong to the result unchecked, even when one of them is the avoided node.
std::set<KvCompleteRouteReference::WalkState> KvCompleteRouteReference::walkFrom(const std::vector<WalkState> &starts,
                                                                                 const Node *avoid) const
{
    std::set<WalkState> reached(starts.begin(), starts.end());
    std::vector<WalkState> open(starts.begin(), starts.end());
    while (!open.empty()) {
        const auto [previous, node, direction] = open.back();
        open.pop_back();
        // Rebuilds just enough of the path for stepsFrom to know how a mux was entered.
        Path path;
        if (previous)
            path.push_back(previous);
        path.push_back(node);
        for (const Step &step : stepsFrom(path, direction)) {
            if (step.next == avoid || !step.next->costOwner->enabled)
                continue;
            // The previous node is kept only for a mux, where it decides the side to leave by.
            // Dropping it elsewhere merges states that would continue alike and keeps the set
            // small.
            const WalkState next { step.next->isMux ? node : nullptr, step.next, step.direction };
            if (reached.insert(next).second)
                open.push_back(next);
        }
    }
    return reached;
}

bool KvCompleteRouteReference::reaches(const std::set<WalkState> &reached, const Node *node)
{
    return std::any_of(reached.begin(), reached.end(),
                       [node](const WalkState &state) { return std::get<1>(state) == node; });
}

// True means that some lock cannot lie on a walk from the source to any target, so no route can
// hold it. This needs no path counting and so stands even when the step limit cuts the counting
// short. False proves nothing, since walks are looser than legal paths.
bool KvCompleteRouteReference::locksOffEveryWalk(const KvRoutingConnection &connection) const
{
    const Node *source = m_graph.nodeOf(connection.source);
    const std::vector<const Node *> targets = uniqueNodes(m_graph, connection.targets);
    for (const Node *lock : lockNodes(m_graph, connection)) {
        // The source is on every route, so a lock there is always held.
        if (lock == source)
            continue;
        // The steps onto the lock from what walks reach without it, and on from there without it again.
        std::vector<WalkState> atLock;
        for (const auto &[previous, node, direction] :
             walkFrom({ { nullptr, source, int(connection.source->direction) } }, lock)) {
            Path path;
            if (previous)
                path.push_back(previous);
            path.push_back(node);
            for (const Step &step : stepsFrom(path, direction)) {
                // The lock was kept out of the first walk, so its entry states are formed here by
                // the same rule as in walkFrom, keeping the node before it if it is a mux.
                if (step.next == lock && lock->costOwner->enabled)
                    atLock.push_back({ lock->isMux ? node : nullptr, lock, step.direction });
            }
        }
        // The result includes the entry states themselves, so a lock that is also a target counts
        // as reached. With no entry state it is empty and the lock is off every walk.
        const std::set<WalkState> onward = walkFrom(atLock, lock);
        if (std::none_of(targets.begin(), targets.end(), [&](const Node *target) { return reaches(onward, target); }))
            return true;
    }
    return false;
}

// A path never returns to a node, nor to a cost owner it has left. With owners A A B so far,
// another node of B is admitted but one of A is refused.
bool KvCompleteRouteReference::admits(const Path &path, const Node *next)
{
    if (!next->costOwner->enabled || std::find(path.begin(), path.end(), next) != path.end())
        return false;
    // Must come before the search below, which would otherwise refuse the next node of the owner
    // the path is on now.
    if (next->costOwner == path.back()->costOwner)
        return true;
    return std::none_of(path.begin(), path.end(), [&](const Node *on) { return on->costOwner == next->costOwner; });
}

// Depth-first search that grows one shared path and restores it before returning. The step count
// is shared by the whole recursion, so it bounds the total work and not the depth.
void KvCompleteRouteReference::extend(Path &path, int direction, const Node *target, std::vector<Path> &found,
                                      long &steps) const
{
    // Past the limit every further call returns at once, so the recursion unwinds with the paths
    // found so far.
    if (++steps > m_maxSteps)
        return;
    // A path ends at its first arrival on the target. A source that is its own target gives the
    // single path of one node.
    if (path.back() == target) {
        found.push_back(path);
        return;
    }
    for (const Step &step : stepsFrom(path, direction)) {
        if (!admits(path, step.next))
            continue;
        path.push_back(step.next);
        extend(path, step.direction, target, found, steps);
        path.pop_back();
    }
}

// Only ever clears complete, so one flag can be passed through many calls. The step count starts
// afresh for each target: with a limit of 1000, the 1000th call still counts as complete and the
// 1001st does not.
std::vector<KvCompleteRouteReference::Path>
KvCompleteRouteReference::legalPaths(const Node *source, int direction, const Node *target, bool &complete) const
{
    std::vector<Path> found;
    Path path { source };
    long steps = 0;
    extend(path, direction, target, found, steps);
    complete = complete && steps <= m_maxSteps;
    // Two edges between the same nodes give the same path twice.
    std::sort(found.begin(), found.end());
    // unique removes only neighbouring duplicates, so the sort has to come first. The sort
    // compares node pointers, so the order of the paths carries no meaning.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The first node is taken as given, without testing that it is enabled; a path of one node is
// legal and an empty one is not.
bool KvCompleteRouteReference::pathIsLegal(const Path &path, int direction) const
{
    // Tries every edge each step may cross: the direction after a step depends on the edge taken.
    struct Walk
    {
        const KvCompleteRouteReference &reference;
        const Path &path;

        bool holds(std::size_t length, int direction) const
        {
            if (length == path.size())
                return true;
            const Path prefix(path.begin(), path.begin() + std::ptrdiff_t(length));
            for (const Step &step : reference.stepsFrom(prefix, direction)) {
                // A match that fails further on does not end the loop, because another edge to the
                // same node may leave a direction with which the rest of the path holds.
                if (step.next == path[length] && admits(prefix, step.next) && holds(length + 1, step.direction))
                    return true;
            }
            return false;
        }
    };
    return !path.empty() && Walk { *this, path }.holds(1, direction);
}

// A route may cross a mux in either direction, so the input can be the node before or after it. If
// no input edge joins the node before, the node after is taken as the input.
const KvCompleteRouteReference::Node *KvCompleteRouteReference::inputBetween(const Node *mux, const Node *before,
                                                                             const Node *after)
{
    return anyEdgeJoins(mux->muxInputEdges, before, mux) ? before : after;
}

// Calls visit once for each fitting combination of paths, so equal nodes and selects can come up
// more than once. False means that some target got no path; if complete was cleared as well, the
// paths were merely not found within the limit.
bool KvCompleteRouteReference::forEachTree(const KvRoutingConnection &connection, const TreeVisit &visit,
                                           bool &complete) const
{
    const Node *source = m_graph.nodeOf(connection.source);
    const int direction = int(connection.source->direction);
    const std::vector<const Node *> targets = uniqueNodes(m_graph, connection.targets);
    // A target no walk reaches has no path, however many paths to the others there are to count.
    const std::set<WalkState> reached = walkFrom({ { nullptr, source, direction } });
    if (!std::all_of(targets.begin(), targets.end(), [&](const Node *target) { return reaches(reached, target); }))
        return false;
    std::vector<std::vector<Path>> pathsTo;
    for (const Node *target : targets) {
        pathsTo.push_back(legalPaths(source, direction, target, complete));
        if (pathsTo.back().empty())
            return false;
    }

    // Every tree: one path to each target, the paths joining as branches of one tree.
    long combinations = 0;
    // Points into pathsTo, which must not change while trees are being chosen.
    std::vector<const Path *> chosen;
    const auto record = [&]() {
        std::unordered_set<const Node *> nodes;
        Selects selects;
        for (const Path *path : chosen) {
            nodes.insert(path->begin(), path->end());
            // Skips both ends of the path, since a mux sets a select only when it is crossed, with
            // a neighbour on either side.
            for (std::size_t i = 1; i + 1 < path->size(); ++i) {
                if ((*path)[i]->isMux)
                    selects[keyBetween((*path)[i], (*path)[i - 1], (*path)[i + 1])]
                        = selectOf((*path)[i], inputBetween((*path)[i], (*path)[i - 1], (*path)[i + 1]));
            }
        }
        visit(nodes, selects);
    };
    // trees[i] joins the first i chosen paths. Each level writes only the next entry, so trying
    // another path needs no undoing; the extra entry holds the finished tree.
    std::vector<ReferenceTree> trees(targets.size() + 1);
    const auto choose = [&](const auto &self, std::size_t index) -> void {
        // Counts unfinished combinations too: two targets with 3 and 4 paths that all fit together
        // take 1 + 3 + 12 = 16 calls.
        if (++combinations > m_maxSteps) {
            complete = false;
            return;
        }
        if (index == targets.size()) {
            record();
            return;
        }
        for (const Path &path : pathsTo[index]) {
            if (!trees[index].takes(path))
                continue;
            trees[index + 1] = trees[index];
            trees[index + 1].add(path);
            chosen.push_back(&path);
            self(self, index + 1);
            chosen.pop_back();
        }
    };
    choose(choose, 0);
    return true;
}

// The route count and nodesOnRoutes cover all trees, also those that miss a lock; only
// lockedSelects is limited to trees holding every lock. A route that crosses no mux adds an empty
// select map, so an empty lockedSelects means no route and not a route without selects.
KvCompleteRouteReference::ConnectionRoutes
KvCompleteRouteReference::routesOf(const KvRoutingConnection &connection) const
{
    ConnectionRoutes result;
    const std::vector<const Node *> locks = lockNodes(m_graph, connection);
    const auto record = [&](const std::unordered_set<const Node *> &nodes, const Selects &selects) {
        ++result.routes;
        result.routableWithoutLocks = true;
        for (const Node *node : nodes)
            result.nodesOnRoutes.insert(node->id);
        if (holdsAll(nodes, locks))
            result.lockedSelects.insert(selects);
    };
    result.locksOffEveryWalk = locksOffEveryWalk(connection);
    forEachTree(connection, record, result.complete);
    return result;
}

// Picks one route per connection over all nets by backtracking, so that selects agree and no cost
// owner serves more nets than its capacity. False with complete cleared leaves the question open.
bool KvCompleteRouteReference::routableTogether(const std::vector<KvRoutingNet> &nets, bool &complete) const
{
    // Each connection's routes through its locks, told apart by their selects and the cost owners they use.
    struct Choice
    {
        std::size_t net;
        std::vector<std::pair<Selects, std::set<const Node *>>> routes;
    };
    std::vector<Choice> choices;
    for (std::size_t n = 0; n < nets.size(); ++n) {
        for (const KvRoutingConnection &connection : nets[n]) {
            const std::vector<const Node *> locks = lockNodes(m_graph, connection);
            std::set<std::pair<Selects, std::set<const Node *>>> routes;
            forEachTree(
                connection,
                [&](const std::unordered_set<const Node *> &nodes, const Selects &selects) {
                    if (!holdsAll(nodes, locks))
                        return;
                    std::set<const Node *> owners;
                    for (const Node *node : nodes)
                        owners.insert(node->costOwner);
                    // Routes with the same selects and owners are interchangeable in the search
                    // below, so the set keeps one of them.
                    routes.emplace(selects, std::move(owners));
                },
                complete);
            if (routes.empty())
                return false;
            choices.push_back({ n, { routes.begin(), routes.end() } });
        }
    }
    // A select field holds one value, whichever nets cross it.
    Selects held;
    // For each cost owner, how many chosen connections of each net use it. The size of the inner
    // map is the number of nets on the owner, which is what capacity limits.
    std::map<const Node *, std::map<std::size_t, int>> users;
    long tried = 0;
    // A net already on an owner may use it again at no cost. With capacity 1 and two connections
    // of net 0 there, the inner map has size 1: a third connection of net 0 fits, while net 1 is
    // refused.
    const auto fits = [&](std::size_t net, const std::set<const Node *> &owners) {
        return std::all_of(owners.begin(), owners.end(), [&](const Node *owner) {
            const auto &onOwner = users[owner];
            return onOwner.count(net) || int(onOwner.size()) < owner->capacity;
        });
    };
    const auto choose = [&](const auto &self, std::size_t index) -> bool {
        if (index == choices.size())
            return true;
        const std::size_t net = choices[index].net;
        for (const auto &[selects, owners] : choices[index].routes) {
            if (++tried > m_maxSteps) {
                complete = false;
                return false;
            }
            if (!agree({ held, selects }) || !fits(net, owners))
                continue;
            // A copy is kept because the insert merges with keys earlier routes already hold;
            // erasing this route's keys afterwards would drop theirs too.
            const Selects before = held;
            held.insert(selects.begin(), selects.end());
            for (const Node *owner : owners)
                ++users[owner][net];
            const bool routed = self(self, index + 1);
            for (const Node *owner : owners) {
                // The entry must go when its count reaches zero, or the net would still take up
                // capacity on the owner.
                if (--users[owner][net] == 0)
                    users[owner].erase(net);
            }
            held = before;
            if (routed)
                return true;
        }
        return false;
    };
    const bool routable = choose(choose, 0);
    // A routing found among some of the routes is a routing, however many were left uncounted.
    if (routable)
        complete = true;
    return routable;
}

// Judges one net by its selects alone; cost owner capacity plays no part here. Each connection's
// routes are gathered first, then combined. A net without connections is routable.
KvCompleteRouteReference::NetVerdict KvCompleteRouteReference::judge(const KvRoutingNet &net) const
{
    NetVerdict verdict;
    for (const KvRoutingConnection &connection : net) {
        verdict.connections.push_back(routesOf(connection));
        verdict.complete = verdict.complete && verdict.connections.back().complete;
    }
    // One route per connection, so that each mux keeps one input across the net.
    long tried = 0;
    const auto combine = [&](const auto &self, std::size_t index, const Selects &held) -> bool {
        if (index == verdict.connections.size())
            return true;
        for (const Selects &selects : verdict.connections[index].lockedSelects) {
            if (++tried > m_maxSteps) {
                verdict.complete = false;
                return false;
            }
            // Works on a copy, so a route that conflicts halfway leaves held untouched for the
            // next one.
            Selects joined = held;
            // insert keeps an entry that is already there, so a route fits if every select it
            // shares with the earlier ones is equal. Holding input 3 on a field, a route wanting 5
            // there is rejected.
            const bool fits = std::all_of(selects.begin(), selects.end(), [&](const auto &entry) {
                const auto [at, added] = joined.insert(entry);
                return added || at->second == entry.second;
            });
            if (fits && self(self, index + 1, joined))
                return true;
        }
        return false;
    };
    verdict.routable = combine(combine, 0, Selects());
    // A routing found among some of the routes is a routing, however many were left uncounted; a connection that
    // no route through its locks serves leaves the net none, however many routes of the others were.
    const bool oneWithout
        = std::any_of(verdict.connections.begin(), verdict.connections.end(), [](const ConnectionRoutes &routes) {
              return routes.lockedSelects.empty() && (routes.complete || routes.locksOffEveryWalk);
          });
    if (verdict.routable || oneWithout)
        verdict.complete = true;
    return verdict;
}

// Returns the first rule the tree breaks, or an empty string if it breaks none. The order matters:
// single parents are established before the climb from the leaves, and the climb yields the paths
// that the later checks use.
std::string KvCompleteRouteReference::problem(const KvRoutingTree &tree, const KvRoutingConnection &connection) const
{
    const Node *source = m_graph.nodeOf(connection.source);
    if (tree.sourceNode != source)
        return "the tree does not start at the source";
    if (!tree.children.count(tree.sourceNode))
        return "the source is not in the tree";
    std::unordered_map<const Node *, const Node *> parent;
    for (const auto &[node, followers] : tree.children) {
        if (node->isMux && followers.size() > 1)
            return "a mux drives two nodes: " + node->name.toStdString();
        for (const Node *follower : followers) {
            // Every node needs its own entry in children, leaves with an empty list, because the
            // checks below count and look up nodes by those entries.
            if (!tree.children.count(const_cast<Node *>(follower)))
                return "a child that is no node of the tree";
            // emplace also fails when the same parent lists a follower twice.
            if (follower == source || !parent.emplace(follower, node).second)
                return "a node with two parents: " + follower->name.toStdString();
        }
    }
    const std::vector<const Node *> targets = uniqueNodes(m_graph, connection.targets);
    std::vector<Path> paths;
    for (const auto &[node, followers] : tree.children) {
        if (!followers.empty())
            continue;
        // Only leaves must be targets; a target in the middle of a branch is fine.
        if (std::find(targets.begin(), targets.end(), node) == targets.end())
            return "a branch ends at " + node->name.toStdString() + ", which is no port of the connection";
        Path path { node };
        // A climb longer than the number of nodes must have repeated one. If leaf L hangs from A,
        // and A and B are each other's parent, a tree of four nodes stops at B A B A L, five long
        // and not at the source.
        while (path.front() != source && path.size() <= tree.children.size()) {
            const auto up = parent.find(path.front());
            if (up == parent.end())
                return "a node that hangs from no parent: " + path.front()->name.toStdString();
            path.insert(path.begin(), up->second);
        }
        if (path.front() != source)
            return "a loop in the tree";
        paths.push_back(std::move(path));
    }
    std::unordered_set<const Node *> onPaths;
    for (const Path &path : paths)
        onPaths.insert(path.begin(), path.end());
    // A closed loop without a leaf is never climbed, so it shows only as nodes missing from the
    // paths.
    if (onPaths.size() != tree.children.size())
        return "nodes that the source does not reach";
    for (const Node *target : targets) {
        if (!onPaths.count(target))
            return "the target " + target->name.toStdString() + " is not reached";
    }
    for (const auto *resource : connection.requiredResources) {
        if (!onPaths.count(m_graph.nodeOf(resource)))
            return "the locked " + m_graph.nodeOf(resource)->name.toStdString() + " is not on the route";
    }
    for (const Path &path : paths) {
        if (!pathIsLegal(path, int(connection.source->direction))) {
            std::string names;
            for (const Node *node : path)
                names += (names.empty() ? "" : " ") + node->name.toStdString();
            return "the path " + names + " breaks a rule";
        }
    }
    return {};
}

// Uses the same keys and select ids as forEachTree, so the result can be compared with enumerated
// routes through agree. A mux that is the source or a leaf is not crossed and gives no entry.
KvCompleteRouteReference::Selects KvCompleteRouteReference::selectsOf(const KvRoutingTree &tree) const
{
    Selects selects;
    for (const auto &[node, followers] : tree.children) {
        for (const Node *follower : followers) {
            if (!follower->isMux)
                continue;
            const auto after = tree.children.find(const_cast<Node *>(follower));
            if (after != tree.children.end() && after->second.size() == 1)
                selects[keyBetween(follower, node, after->second.front())]
                    = selectOf(follower, inputBetween(follower, node, after->second.front()));
        }
    }
    return selects;
}

// A key found in only one of the maps is no conflict; only two different selects for the same key
// are.
bool KvCompleteRouteReference::agree(const std::vector<Selects> &selects)
{
    Selects joined;
    for (const Selects &route : selects) {
        for (const auto &entry : route) {
            const auto [at, added] = joined.insert(entry);
            if (!added && at->second != entry.second)
                return false;
        }
    }
    return true;
}

// Tests the connections one at a time, so false does not promise a joint routing. If one
// connection's routes all need select 3 and another's all need 5 on the same field, holding 3
// fails the second, holding 5 fails the first, and the result is true.
bool KvCompleteRouteReference::holdingLeavesNoRouting(const NetVerdict &verdict, const Node *mux) const
{
    std::set<int> selects;
    // Takes whichever end of the edge is not the mux, as an edge may be stored either way round.
    for (const KvRoutingEdge *edge : mux->muxInputEdges)
        selects.insert(selectOf(mux, edge->from == mux ? edge->to : edge->from));
    std::set<int> fields;
    for (const KvRoutingEdge *edge : mux->muxOutputEdges)
        fields.insert(fieldOf(mux, edge->from == mux ? edge->to : edge->from));
    // Some select field of the mux, held to any one select, leaves the net no routing.
    return std::any_of(fields.begin(), fields.end(), [&](int field) {
        const std::pair<int, int> key { mux->id, field };
        return std::all_of(selects.begin(), selects.end(), [&](int held) {
            return std::any_of(verdict.connections.begin(), verdict.connections.end(),
                               [&](const ConnectionRoutes &routes) {
                                   return std::none_of(routes.lockedSelects.begin(), routes.lockedSelects.end(),
                                                       [&](const Selects &route) {
                                                           const auto at = route.find(key);
                                                           // A route that does not cross the field is
                                                           // unaffected by the held select and so still serves
                                                           // the connection.
                                                           return at == route.end() || at->second == held;
                                                       });
                               });
        });
    });
}

// The key pairs the mux with the field of its output, so outputs with separate select fields can
// carry different inputs. The output is the neighbour that inputBetween did not pick.
std::pair<int, int> KvCompleteRouteReference::keyBetween(const Node *mux, const Node *before, const Node *after) const
{
    const Node *input = inputBetween(mux, before, after);
    return { mux->id, fieldOf(mux, input == before ? after : before) };
}

// Names a field by the node id of the first output that shares its register, shift and mask: if X
// and Y match and X is listed first, both give X's id and must agree on one select. Outputs with
// no known field all give -1 and so count as one field.
int KvCompleteRouteReference::fieldOf(const Node *mux, const Node *output) const
{
    if (!m_muxTable)
        return -1;
    const auto entry = m_muxTable->find(mux->resource);
    const auto *chipMux = dynamic_cast<const KvFitChipMux *>(mux->resource);
    if (entry == m_muxTable->end() || !chipMux)
        return -1;
    // Gives an empty text unless register, shift and mask are all present, so incomplete entries
    // are never matched with each other.
    const auto fieldText = [&](const config_toolkit::fitter::fitlib::KvFitChipRoutingResource *wire) {
        const auto found = entry->second.outputRegisters.find(wire);
        if (found == entry->second.outputRegisters.end() || found->second.registerName.isEmpty()
            || found->second.shift.isEmpty() || found->second.mask.isEmpty())
            return QString();
        return found->second.registerName + QLatin1Char('|') + found->second.shift + QLatin1Char('|')
            + found->second.mask;
    };
    const QString field = fieldText(output->resource);
    if (field.isEmpty())
        return -1;
    for (const auto *other : chipMux->outputs) {
        if (fieldText(other) == field)
            return m_graph.nodeOf(other)->id;
    }
    return -1;
}

} // namespace orvia::test
