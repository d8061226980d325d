#include "toolkit/fitter/router/KvExactRouteSearch.h"

#include "toolkit/fitter/router/KvPathMatching.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

namespace orvia::config_toolkit::fitter::router {

namespace {

constexpr int kStatesPerNode = 6;
constexpr int kInOut = 2;

// Calls visit with each edge list a walk at the node may go on through: a non-fixed mux is crossed from one side to
// the other.
template<typename Visit> void forEachOnwardEdgeList(const KvRoutingNode &node, bool cameByInputs, const Visit &visit)
{
    visit(node.plainEdges);
    if (node.isMux) {
        visit(cameByInputs ? node.muxOutputEdges : node.muxInputEdges);
    } else {
        visit(node.muxInputEdges);
        visit(node.muxOutputEdges);
    }
}

bool contains(const std::vector<int> &values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

// Whether two paths that share no node lead from a node, one to a start and one to an end, over the nodes `usable`
// admits, each edge taken either way and a non-fixed mux crossed from one side to the other, leaving directions and
// cost-owner groups aside: every route that passes the node on its way from a start to an end has them, so a node
// without them lies on no such route. A maximum flow of two units from the node into a start and an end, each
// other node carrying one unit; a mux is two lanes of one unit, one from its inputs to its outputs and one back.
// From a non-fixed mux the two paths leave by its two sides, one each, as a route passes it from one side to the
// other: its two lanes are the first units of the two paths, one unit each, so that a mux whose one side leads
// nowhere lies on no route.
class KvExactRouteSearch::DisjointPaths
{
public:
    using Nodes = std::vector<std::unique_ptr<KvRoutingNode>>;

    explicit DisjointPaths(const Nodes &nodes)
        : m_nodes(nodes)
        , m_laneBase(nodes.size(), kNone)
    {
        int units = int(nodes.size());
        for (const auto &node : nodes) {
            if (node->isMux) {
                m_laneBase[std::size_t(node->id)] = units;
                m_laneMux.push_back(node.get());
                m_laneMux.push_back(node.get());
                units += 2;
            }
        }
        m_next.assign(std::size_t(units), kNone);
        m_previous.assign(std::size_t(units), kNone);
        m_seen.assign(2 * std::size_t(units) + 3, 0);
        m_parent.assign(2 * std::size_t(units) + 3, -1);
    }

    // usable: whether a node may carry a unit; mayCross: whether a unit may step from one node to the next (either
    // way, the search's step filter). Cut short (false, and cutShort()) where the states looked at reach mostSteps.
    template<typename Usable, typename MayCross, typename IsStart, typename IsEnd>
    bool exist(const KvRoutingNode *from, const Usable &usable, const MayCross &mayCross, const IsStart &isStart,
               const IsEnd &isEnd, std::size_t mostSteps)
    {
        m_mostSteps = mostSteps;
        m_cutShort = false;
        m_from = from->id;
        m_fromNext.clear();
        m_into[0] = m_into[1] = kNone;
        m_fromMux = from->isMux;
        const bool found = augment(usable, mayCross, isStart, isEnd) && augment(usable, mayCross, isStart, isEnd);
        for (const int id : m_touched) {
            m_next[std::size_t(id)] = kNone;
            m_previous[std::size_t(id)] = kNone;
        }
        m_touched.clear();
        return found;
    }

    // The states looked at since the last call, as work of the search.
    std::size_t takeSteps() { return std::exchange(m_steps, 0); }
    bool cutShort() const { return m_cutShort; }

private:
    static constexpr int kNone = -1;
    // The next of a unit that goes into a start, or into an end.
    static constexpr int kToStart = -2;
    static constexpr int kToEnd = -3;

    int units() const { return int(m_next.size()); }
    int sinkState(int sink) const { return 2 * units() + (sink == kToStart ? 0 : 1); }
    // Where the paths from a mux start: before its two lanes.
    int rootState() const { return 2 * units() + 2; }
    int &into(int sink) { return m_into[sink == kToStart ? 0 : 1]; }
    bool isLane(int unit) const { return unit >= int(m_nodes.size()); }
    // The unit a walk enters stepping from a node onto another across an edge: the lane of a mux that goes on to
    // the other side.
    int unitEntered(const KvRoutingNode *other, bool acrossInputEdge) const
    {
        if (!other->isMux || other->id == m_from)
            return other->id;
        return m_laneBase[std::size_t(other->id)] + (acrossInputEdge ? 0 : 1);
    }

    // Whether a unit goes from one unit to the next (a unit, kToStart or kToEnd).
    bool flows(int unit, int next) const
    {
        if (unit == m_from)
            return std::find(m_fromNext.begin(), m_fromNext.end(), next) != m_fromNext.end();
        return m_next[std::size_t(unit)] == next;
    }

    void setNext(int unit, int next)
    {
        if (unit == m_from) {
            if (next != kNone)
                m_fromNext.push_back(next);
            return;
        }
        m_touched.push_back(unit);
        m_next[std::size_t(unit)] = next;
    }

    // Calls step(node left, other node, unit entered) for each node the unit leaves to: a lane to the far side of
    // its mux, a node to its neighbours.
    template<typename Step> void forEachOnward(int unit, const Step &step) const
    {
        if (isLane(unit)) {
            const KvRoutingNode *mux = m_laneMux[std::size_t(unit - int(m_nodes.size()))];
            const bool fromInputs = (unit - m_laneBase[std::size_t(mux->id)]) == 0;
            for (const KvRoutingEdge *edge : fromInputs ? mux->muxOutputEdges : mux->muxInputEdges) {
                const KvRoutingNode *other = edge->from == mux ? edge->to : edge->from;
                if (other)
                    step(mux, other, other->id);
            }
            return;
        }
        const KvRoutingNode *node = m_nodes[std::size_t(unit)].get();
        for (const KvRoutingNode::EdgeList *edges :
             { &node->plainEdges, &node->muxInputEdges, &node->muxOutputEdges }) {
            for (const KvRoutingEdge *edge : *edges) {
                const KvRoutingNode *other = edge->from == node ? edge->to : edge->from;
                if (other)
                    step(node, other, unitEntered(other, edges == &node->muxInputEdges));
            }
        }
    }

    // One augmenting path in the remaining capacities, taken when found. States: 2 * unit entering a unit, 2 * unit
    // + 1 leaving it, then the start sink and the end sink, each of capacity one, and the root of the paths from a
    // mux.
    template<typename Usable, typename MayCross, typename IsStart, typename IsEnd>
    bool augment(const Usable &usable, const MayCross &mayCross, const IsStart &isStart, const IsEnd &isEnd)
    {
        if (++m_round == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0);
            m_round = 1;
        }
        std::vector<int> queue;
        const auto visit = [&](int state, int parent) {
            if (m_seen[std::size_t(state)] == m_round)
                return;
            m_seen[std::size_t(state)] = m_round;
            m_parent[std::size_t(state)] = parent;
            queue.push_back(state);
        };
        visit(m_fromMux ? rootState() : 2 * m_from + 1, -1);
        int last = -1;
        for (std::size_t head = 0; head < queue.size() && last < 0; ++head) {
            if (m_steps >= m_mostSteps) {
                m_cutShort = true;
                return false;
            }
            ++m_steps;
            const int state = queue[head];
            if (state == rootState()) {
                // Into a lane of the mux that no path has taken yet.
                for (const int lane : { m_laneBase[std::size_t(m_from)], m_laneBase[std::size_t(m_from)] + 1 }) {
                    if (m_previous[std::size_t(lane)] == kNone)
                        visit(2 * lane, state);
                }
                continue;
            }
            if (state >= 2 * units()) {
                // A sink: free, or its unit taken back from the one that sends it.
                const int sink = state == sinkState(kToStart) ? kToStart : kToEnd;
                if (into(sink) == kNone)
                    last = state;
                else
                    visit(2 * into(sink) + 1, state);
                continue;
            }
            const int unit = state / 2;
            if (state % 2 == 0) {
                const int previous = m_previous[std::size_t(unit)];
                if (previous == kNone)
                    visit(state + 1, state);
                else if (previous != m_from)
                    visit(2 * previous + 1, state);
                continue;
            }
            if (!isLane(unit) && unit != m_from && !flows(unit, kToEnd) && isEnd(m_nodes[std::size_t(unit)].get()))
                visit(sinkState(kToEnd), state);
            forEachOnward(unit, [&](const KvRoutingNode *node, const KvRoutingNode *other, int entered) {
                if (other->id == m_from || flows(unit, entered) || !mayCross(node, other))
                    return;
                if (isStart(other)) {
                    if (!flows(unit, kToStart))
                        visit(sinkState(kToStart), state);
                } else if (usable(other)) {
                    visit(2 * entered, state);
                }
            });
            if (unit != m_from && m_previous[std::size_t(unit)] != kNone)
                visit(state - 1, state);
        }
        if (last < 0)
            return false;
        std::vector<int> path;
        for (int state = last; state >= 0; state = m_parent[std::size_t(state)])
            path.push_back(state);
        std::reverse(path.begin(), path.end());
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const int from = path[i];
            const int to = path[i + 1];
            if (from == rootState()) {
                // A lane of the mux now carries a path; none leads back before it.
                m_touched.push_back(to / 2);
                m_previous[std::size_t(to / 2)] = m_from;
            } else if (to >= 2 * units()) {
                // Into a sink: the unit now sends there.
                const int sink = to == sinkState(kToStart) ? kToStart : kToEnd;
                setNext(from / 2, sink);
                if (i + 2 == path.size())
                    into(sink) = from / 2;
            } else if (from >= 2 * units()) {
                // Out of a taken sink: what the unit sent there is taken back, and the new sender sends it.
                const int sink = from == sinkState(kToStart) ? kToStart : kToEnd;
                setNext(to / 2, kNone);
                into(sink) = path[i - 1] / 2;
            } else if (from / 2 != to / 2) {
                const int a = from / 2;
                const int b = to / 2;
                if (from % 2 == 1) {
                    // Along an edge: a unit now flows from a to b.
                    setNext(a, b);
                    m_touched.push_back(b);
                    m_previous[std::size_t(b)] = a;
                } else {
                    // Back along an edge: the unit from b to a is taken back.
                    if (m_next[std::size_t(b)] == a)
                        setNext(b, kNone);
                    if (m_previous[std::size_t(a)] == b)
                        m_previous[std::size_t(a)] = kNone;
                }
            }
        }
        return true;
    }

    const Nodes &m_nodes;
    // Per mux node: the first of its two lanes (from its inputs, from its outputs); per lane: its mux.
    std::vector<int> m_laneBase;
    std::vector<const KvRoutingNode *> m_laneMux;
    int m_from = kNone;
    std::vector<int> m_fromNext;
    // Whether the node the paths lead from is a non-fixed mux: they then start in its lanes, one in each.
    bool m_fromMux = false;
    // The unit that sends into the start sink and into the end sink.
    int m_into[2] = { kNone, kNone };
    std::vector<int> m_next;
    std::vector<int> m_previous;
    std::vector<std::uint32_t> m_seen;
    std::vector<int> m_parent;
    std::uint32_t m_round = 0;
    std::size_t m_steps = 0;
    std::size_t m_mostSteps = SIZE_MAX;
    bool m_cutShort = false;
    std::vector<int> m_touched;
};

// The legal ways from the tree to one of the targets, cheapest first. The ways still to be looked at are kept as parts,
// each a set of ways that share a start and first steps and avoid some next steps, with a lower bound of their
// cost: the cheapest walk of the part, which keeps every rule but the two a walk cannot see.
class KvExactRouteSearch::Ways
{
public:
    // start: the tree node every way leaves from; -1: any tree node.
    // bars: nodes no way may pass.
    Ways(KvExactRouteSearch &search, std::vector<const KvRoutingNode *> targets, int start = -1,
         std::vector<const KvRoutingNode *> bars = {})
        : m_search(search)
        , m_targets(std::move(targets))
        , m_start(start)
        , m_bars(std::move(bars))
    {
        auto first = std::make_unique<Part>();
        first->start = start;
        add(std::move(first));
    }

    // The next legal way, or false when there is none left or the work bound is reached.
    bool next(Way &way)
    {
        m_search.m_wayBars = m_bars;
        while (!m_parts.empty() && !m_search.m_stopped) {
            std::unique_ptr<Part> part = takeCheapest();
            if (!part->evaluated) {
                if (evaluate(*part))
                    add(std::move(part));
                continue;
            }
            const std::size_t broken = firstBrokenStep(*part);
            const std::size_t steps = broken ? broken : part->walk.states.size() - 1;
            split(*part, steps);
            if (broken) {
                // Walks that keep coming back may hide that there is no way at all, or a way far from the cheapest
                // walks: once they are many, and before any way was handed out, that is decided on its own, and the
                // way that decides it is handed out first.
                if (++m_broken == KvRouteShares::brokenWalksBeforeProof && m_handedOut == 0) {
                    if (!m_search.legalWayExists(m_targets, m_start, &m_proven))
                        m_parts.clear();
                    else if (!m_search.m_stopped) {
                        ++m_handedOut;
                        way = m_proven;
                        return true;
                    }
                }
                continue;
            }
            way.start = startOf(*part);
            way.states = part->prefix;
            way.states.insert(way.states.end(), part->walk.states.begin() + 1, part->walk.states.end());
            // The way handed out already when it was proved.
            if (way.start == m_proven.start && way.states == m_proven.states)
                continue;
            ++m_handedOut;
            return true;
        }
        return false;
    }

private:
    struct Part
    {
        // The tree node the ways leave from; -1: any tree node but those of startsBarred.
        int start = -1;
        std::vector<int> startsBarred;
        // The states every way of the part takes first, the states none takes right after them, and their cost.
        std::vector<int> prefix;
        std::vector<int> nextBarred;
        double prefixCost = 0;
        double bound = 0;
        // Once evaluated, the part's cheapest walk, from the end of the prefix (or the start) to the target.
        bool evaluated = false;
        Walk walk;
        std::uint64_t order = 0;
    };

    static bool later(const std::unique_ptr<Part> &a, const std::unique_ptr<Part> &b)
    {
        return a->bound != b->bound ? a->bound > b->bound : a->order > b->order;
    }

    void add(std::unique_ptr<Part> part)
    {
        part->order = m_added++;
        m_parts.push_back(std::move(part));
        std::push_heap(m_parts.begin(), m_parts.end(), later);
    }

    std::unique_ptr<Part> takeCheapest()
    {
        std::pop_heap(m_parts.begin(), m_parts.end(), later);
        std::unique_ptr<Part> part = std::move(m_parts.back());
        m_parts.pop_back();
        return part;
    }

    int startOf(const Part &part) const
    {
        return part.start >= 0 ? part.start
                               : m_search.m_treeIndex[std::size_t(nodeId(m_search.nodeOf(part.walk.start)))];
    }

    // The nodes of the tree path to the part's start and of its prefix, source first.
    std::vector<const KvRoutingNode *> fixedNodes(const Part &part, int start) const
    {
        std::vector<const KvRoutingNode *> nodes;
        for (const int treeNode : m_search.treePathTo(start))
            nodes.push_back(m_search.nodeOf(m_search.m_tree[std::size_t(treeNode)].state));
        for (const int state : part.prefix)
            nodes.push_back(m_search.nodeOf(state));
        return nodes;
    }

    // Finds the part's cheapest walk, with the tree barred and, below a fixed start, the prefix and the groups the
    // way has left; false when the part holds no walk at all.
    bool evaluate(Part &part)
    {
        KvExactRouteSearch &s = m_search;
        s.barTreeAndWayBars();
        std::vector<int> starts;
        if (part.start < 0) {
            for (std::size_t i = 0; i < s.m_tree.size(); ++i) {
                if (s.canStartAt(int(i)) && !contains(part.startsBarred, int(i)))
                    starts.push_back(s.m_tree[i].state);
            }
        } else {
            const std::vector<const KvRoutingNode *> fixed = fixedNodes(part, part.start);
            s.spend(fixed.size());
            const KvRoutingNode *current = fixed.back();
            for (const KvRoutingNode *node : fixed) {
                s.barNode(node);
                if (node->costOwner != current->costOwner)
                    s.barGroup(node->costOwner);
            }
            starts.push_back(part.prefix.empty() ? s.m_tree[std::size_t(part.start)].state : part.prefix.back());
        }
        part.evaluated = true;
        if (!s.cheapestWalk(starts, m_targets, part.nextBarred, part.walk))
            return false;
        part.bound = part.prefixCost + part.walk.costs.back();
        return true;
    }

    // The first step of the walk that comes back to a node of the way or into a group the way has left; 0 when
    // there is none.
    std::size_t firstBrokenStep(const Part &part) const
    {
        KvExactRouteSearch &s = m_search;
        s.newBarRound();
        const std::vector<const KvRoutingNode *> fixed = fixedNodes(part, startOf(part));
        s.spend(fixed.size() + part.walk.states.size());
        for (const KvRoutingNode *node : fixed) {
            s.barNode(node);
            s.barGroup(node->costOwner);
        }
        const std::vector<int> &states = part.walk.states;
        const KvRoutingNode *current = s.nodeOf(states.front());
        for (std::size_t i = 1; i < states.size(); ++i) {
            const KvRoutingNode *node = s.nodeOf(states[i]);
            const bool returns = s.m_nodeBar[std::size_t(nodeId(node))] == s.m_barRound;
            const bool reenters = node->costOwner != current->costOwner
                && s.m_groupBar[std::size_t(nodeId(node->costOwner))] == s.m_barRound;
            if (returns || reenters)
                return i;
            s.barNode(node);
            s.barGroup(node->costOwner);
            current = node;
        }
        return 0;
    }

    // Replaces the part by the parts of its ways that leave the walk within its first `steps` steps (and, for a
    // part of any start, the ways from other starts); the ways that follow the walk further are gone: they break
    // a rule, or, when steps covers the whole walk, they are the walk itself.
    void split(const Part &part, std::size_t steps)
    {
        const int start = startOf(part);
        if (part.start < 0) {
            auto others = std::make_unique<Part>();
            others->startsBarred = part.startsBarred;
            others->startsBarred.push_back(start);
            others->bound = part.bound;
            add(std::move(others));
        }
        const std::vector<int> &states = part.walk.states;
        for (std::size_t j = 0; j < steps; ++j) {
            auto child = std::make_unique<Part>();
            child->start = start;
            child->prefix = part.prefix;
            child->prefix.insert(child->prefix.end(), states.begin() + 1, states.begin() + std::ptrdiff_t(j) + 1);
            if (j == 0 && part.start >= 0)
                child->nextBarred = part.nextBarred;
            child->nextBarred.push_back(states[j + 1]);
            child->prefixCost = part.prefixCost + part.walk.costs[j];
            child->bound = part.bound;
            // Each part is copied and kept in the heap: work as much as the walks it saves. Once the search is
            // stopped, the parts are not kept.
            if (!m_search.spend(child->prefix.size() + child->nextBarred.size() + 1))
                return;
            add(std::move(child));
        }
    }

    KvExactRouteSearch &m_search;
    const std::vector<const KvRoutingNode *> m_targets;
    const int m_start;
    const std::vector<const KvRoutingNode *> m_bars;
    int m_broken = 0;
    int m_handedOut = 0;
    // The way that proved there is one.
    Way m_proven;
    std::vector<std::unique_ptr<Part>> m_parts;
    std::uint64_t m_added = 0;
};

// The search for one legal way, step by step over the ways' own nodes, as legalWayExists describes it.
class KvExactRouteSearch::WayProof
{
public:
    // via: nodes the way takes, in any order, before it ends at a target (at most
    // KvRouteShares::requiredNodesOfOneWay).
    // matching: whether the matching of a path (KvPathMatching) has its say at every node.
    WayProof(KvExactRouteSearch &search, const std::vector<const KvRoutingNode *> &targets,
             std::vector<const KvRoutingNode *> via = {}, bool matching = true)
        : m_search(search)
        , m_targets(targets)
        , m_via(std::move(via))
        , m_matching(matching)
        , m_onWay(search.m_graph.nodes().size(), 0)
        , m_leftGroups(search.m_graph.nodes().size(), 0)
    {
    }

    // The states of the way found last, after its start.
    const std::vector<int> &found() const { return m_found; }

    bool existsFrom(int treeNode)
    {
        const std::vector<int> path = m_search.treePathTo(treeNode);
        const KvRoutingNode *start = m_search.nodeOf(m_search.m_tree[std::size_t(path.back())].state);
        std::vector<const KvRoutingNode *> left;
        for (const int index : path) {
            const KvRoutingNode *owner = m_search.nodeOf(m_search.m_tree[std::size_t(index)].state)->costOwner;
            if (owner != start->costOwner && std::find(left.begin(), left.end(), owner) == left.end())
                left.push_back(owner);
        }
        for (const KvRoutingNode *owner : left)
            leave(owner);
        const bool exists = throughDominators(m_search.m_tree[std::size_t(path.back())].state);
        for (std::size_t i = 0; i < left.size(); ++i)
            comeBack();
        return exists;
    }

private:
    // Whether a way leads on from the state. Every way to a single target passes the nodes that every walk to it
    // passes, though not always in the order of the walk, since a way may pass a node in another state than the walk
    // does; so when no way leads on from one of them, with the way so far and the node it leaves from passed (and not
    // the others, which a way may pass after it), there is none from here. Those searches are small from the last
    // ones, and often settle it at once.
    bool throughDominators(int state)
    {
        KvExactRouteSearch &s = m_search;
        KvRoutingNode *node = s.nodeOf(state);
        if (m_targets.size() != 1 || !m_via.empty() || isTarget(node))
            return extend(state);
        bool decided = false;
        const bool matched = matchedWay(state, decided);
        if (decided || s.m_stopped)
            return matched || s.m_stopped;
        const std::vector<const KvRoutingNode *> dominators = dominatorsFrom(state);
        barAround(node);
        Walk all;
        s.cheapestWalk({ state }, {}, {}, all);
        std::vector<std::vector<int>> statesOf;
        for (const KvRoutingNode *dominator : dominators)
            statesOf.push_back(s.statesReachedOf(dominator));
        for (std::size_t i = dominators.size(); i-- > 0 && !s.m_stopped;) {
            if (!wayOnFrom(node, dominators[i], statesOf[i]) && !s.m_stopped)
                return false;
        }
        return s.m_stopped || extend(state);
    }

    // The nodes every walk from the state to the target passes, in the order of the walk.
    std::vector<const KvRoutingNode *> dominatorsFrom(int state)
    {
        KvExactRouteSearch &s = m_search;
        const KvRoutingNode *node = s.nodeOf(state);
        barAround(node);
        Walk walk;
        std::vector<const KvRoutingNode *> dominators;
        if (!s.cheapestWalk({ state }, m_targets, {}, walk))
            return dominators;
        for (std::size_t i = 1; i + 1 < walk.states.size(); ++i) {
            const KvRoutingNode *candidate = s.nodeOf(walk.states[i]);
            barAround(node);
            s.barNode(candidate);
            Walk around;
            if (!s.cheapestWalk({ state }, m_targets, {}, around) && !s.m_stopped)
                dominators.push_back(candidate);
        }
        return dominators;
    }

    // Whether a way leads on from the dominator at, entered in one of its states, with the way so far and the node
    // passed.
    bool wayOnFrom(const KvRoutingNode *node, const KvRoutingNode *at, const std::vector<int> &states)
    {
        WayProof beyond(m_search, m_targets, {}, m_matching);
        for (const KvRoutingNode *onWay : m_way) {
            ++beyond.m_onWay[std::size_t(nodeId(onWay))];
            beyond.m_way.push_back(onWay);
        }
        for (const KvRoutingNode *owner : m_left)
            beyond.leave(owner);
        if (node->costOwner != at->costOwner)
            beyond.leave(node->costOwner);
        return std::any_of(states.begin(), states.end(), [&](int entered) { return beyond.extend(entered); });
    }

    // A barred part of the graph from which a state had no way: its barred nodes and groups next to the reach.
    struct Dead
    {
        std::vector<int> nodes;
        std::vector<int> groups;
    };

    bool isTarget(const KvRoutingNode *node) const
    {
        return std::find(m_targets.begin(), m_targets.end(), node) != m_targets.end();
    }

    bool extend(int state)
    {
        KvExactRouteSearch &s = m_search;
        KvRoutingNode *node = s.nodeOf(state);
        if (isTarget(node)) {
            if (m_takenMask + 1 != std::uint64_t(1) << m_via.size())
                return false;
            m_found = m_states;
            return true;
        }
        if (!s.spend(1))
            return true;
        barAround(node);
        const std::uint64_t key = (std::uint64_t(state) << KvRouteShares::requiredNodesOfOneWay) | m_takenMask;
        if (isKnownDead(key))
            return false;
        // The way on as the cheapest walk goes, to the next node to take, is tried first.
        Walk walk;
        const bool allTaken = m_takenMask + 1 == std::uint64_t(1) << m_via.size();
        if (!(allTaken ? s.cheapestWalk({ state }, m_targets, {}, walk) : viaStillPossible(state, walk))) {
            if (s.m_stopped)
                return true;
            remember(key);
            return false;
        }
        // With every node taken, a cheapest walk to a target that keeps the rules is the way.
        if (allTaken && takes(state, walk))
            return true;
        bool decided = false;
        const bool matched = matchedWay(state, decided);
        if (s.m_stopped)
            return true;
        if (decided) {
            if (!matched)
                remember(key);
            return matched;
        }
        const int first = walk.states.size() > 1 ? walk.states[1] : -1;
        bool found = false;
        const auto visit = [&](const KvRoutingNode::EdgeList &edges, bool firstOnly) {
            for (const KvRoutingEdge *edge : edges) {
                if (found || s.m_stopped)
                    return;
                const auto [next, direction] = edge->crossFrom(node, directionOf(state));
                if (!next || !mayStep(node, next))
                    continue;
                if (!s.mayLeave(state, next))
                    continue;
                const int nextState = s.entryState(next, direction, node);
                if ((nextState == first) == firstOnly)
                    found = stepInto(node, next, nextState);
            }
        };
        for (const bool firstOnly : { true, false })
            forEachOnwardEdgeList(*node, cameByInput(state), [&](const auto &edges) { visit(edges, firstOnly); });
        if (found || s.m_stopped)
            return true;
        // Every way on failed: the bars around the node, as they stand here, leave it none.
        barAround(node);
        Walk all;
        s.cheapestWalk({ state }, {}, {}, all);
        if (!s.m_stopped)
            remember(key);
        return false;
    }

    // Whether a matching of a path over what the state reaches (KvPathMatching), leaving the node as a way at the
    // state may and passing the nodes still to take, decides the way on: none (no way on, decided), or a path that
    // passes them all and keeps the rules (the way found, decided). Otherwise the search goes on step by step. Leaves
    // the bars around the node and the walk over its reach, so that a way found missing is remembered by them.
    bool matchedWay(int state, bool &decided)
    {
        KvExactRouteSearch &s = m_search;
        if (!m_matching)
            return false;
        const KvRoutingNode *node = s.nodeOf(state);
        barAround(node);
        Walk all;
        s.cheapestWalk({ state }, {}, {}, all);
        if (s.m_stopped)
            return false;
        KvPathMatching::Question question;
        question.start = node;
        forEachOnwardEdgeList(*node, cameByInput(state), [&](const KvRoutingNode::EdgeList &edges) {
            question.startEdges.insert(question.startEdges.end(), edges.begin(), edges.end());
        });
        question.ends = m_targets;
        for (std::size_t i = 0; i < m_via.size(); ++i) {
            if (!(m_takenMask & (std::uint64_t(1) << i)))
                question.through.push_back(m_via[i]);
        }
        KvPathMatching &matching = s.pathMatching();
        if (!std::all_of(m_targets.begin(), m_targets.end(),
                         [&matching](const KvRoutingNode *target) { return matching.mayEndAt(target); }))
            return false;
        question.usable = [&s](const KvRoutingNode *other) { return !s.isBarred(other) && s.mayEnter(other); };
        question.mayCross = [&s](const KvRoutingNode *a, const KvRoutingNode *b) { return s.mayCrossEitherWay(a, b); };
        std::vector<const KvRoutingNode *> path;
        std::size_t work = 0;
        const std::size_t capLeft = s.capLeft();
        bool matched = false;
        if (question.through.empty()) {
            const KvSearchOutcome answer = matching.findPath(question, path, work, capLeft);
            matched = answer == KvSearchOutcome::Found;
            if (answer == KvSearchOutcome::Stopped) {
                s.stopAt(work);
                return false;
            }
        } else {
            // Nodes to pass that a matching leaves on cycles apart from its path are made to lie on it, and so are
            // paths that break a rule: the matching decides at once.
            const auto brokenStep = [&](const std::vector<const KvRoutingNode *> &candidate) {
                std::vector<int> states;
                std::size_t broken = 0;
                follows(state, candidate, states, &broken);
                return broken;
            };
            const std::size_t left = s.m_maxWork > s.m_work ? s.m_maxWork - s.m_work : 0;
            const KvSearchOutcome answer = matching.findPassingPath(question, brokenStep, path, work, left, capLeft);
            matched = answer == KvSearchOutcome::Found;
            if (answer == KvSearchOutcome::Stopped) {
                s.stopAt(work);
                return false;
            }
        }
        if (!s.spend(work))
            return false;
        if (!matched) {
            decided = true;
            return false;
        }
        std::vector<int> states;
        if (!follows(state, path, states))
            return false;
        decided = true;
        shorten(state, states);
        m_found = m_states;
        m_found.insert(m_found.end(), states.begin(), states.end());
        return true;
    }

    // A matching takes any path, however long. Between the state, the nodes to take and the target, in the order
    // the path passes them, each stretch is replaced by the cheapest walk between its two ends that keeps out of the
    // rest of the path, wherever the path with it still keeps the rules and costs less.
    void shorten(int state, std::vector<int> &states)
    {
        KvExactRouteSearch &s = m_search;
        std::vector<const KvRoutingNode *> path { s.nodeOf(state) };
        for (const int next : states)
            path.push_back(s.nodeOf(next));
        const auto isAnchor = [&](std::size_t i) {
            return i == 0 || i + 1 == path.size() || std::find(m_via.begin(), m_via.end(), path[i]) != m_via.end();
        };
        for (std::size_t from = 0; from + 1 < path.size() && !s.m_stopped;) {
            std::size_t to = from + 1;
            while (!isAnchor(to))
                ++to;
            double cost = 0;
            for (std::size_t i = from; i < to; ++i)
                cost += s.stepCost(path[i], path[i + 1]);
            barAround(path.front());
            for (std::size_t i = 0; i < path.size(); ++i) {
                if (i < from || i > to)
                    s.barNode(path[i]);
            }
            Walk walk;
            const int at = from == 0 ? state : states[from - 1];
            if (s.cheapestWalk({ at }, { path[to] }, {}, walk) && walk.costs.back() < cost) {
                std::vector<const KvRoutingNode *> shorter(path.begin(), path.begin() + std::ptrdiff_t(from));
                for (const int walked : walk.states)
                    shorter.push_back(s.nodeOf(walked));
                shorter.insert(shorter.end(), path.begin() + std::ptrdiff_t(to) + 1, path.end());
                std::vector<int> shorterStates;
                if (follows(state, shorter, shorterStates)) {
                    to = from + walk.states.size() - 1;
                    path = std::move(shorter);
                    states = std::move(shorterStates);
                }
            }
            from = to;
        }
    }

    // Whether the walk from the state is a way on that keeps the rules; then it is the way found.
    bool takes(int state, const Walk &walk)
    {
        std::vector<const KvRoutingNode *> path;
        for (const int walked : walk.states)
            path.push_back(m_search.nodeOf(walked));
        std::vector<int> states;
        if (!follows(state, path, states))
            return false;
        m_found = m_states;
        m_found.insert(m_found.end(), states.begin(), states.end());
        return true;
    }

    // Whether the path of nodes from the state is a way on that keeps the rules, ends at a target and passes every
    // node still to take; states: its states after the first. broken, when given, receives the first step that
    // breaks a rule, the last one when the path does not end as a way must, or 0.
    bool follows(int state, const std::vector<const KvRoutingNode *> &path, std::vector<int> &states,
                 std::size_t *broken = nullptr)
    {
        KvExactRouteSearch &s = m_search;
        std::uint64_t taken = m_takenMask;
        std::size_t left = 0;
        bool keeps = true;
        for (std::size_t i = 1; i < path.size() && keeps; ++i) {
            const KvRoutingNode *node = path[i - 1];
            const KvRoutingNode *next = path[i];
            int nextState = -1;
            if (mayStep(node, next)) {
                forEachOnwardEdgeList(*node, cameByInput(state), [&](const KvRoutingNode::EdgeList &edges) {
                    for (const KvRoutingEdge *edge : edges) {
                        const auto [reached, direction] = edge->crossFrom(node, directionOf(state));
                        if (nextState < 0 && reached == next && s.mayLeave(state, next))
                            nextState = s.entryState(next, direction, node);
                    }
                });
            }
            keeps = nextState >= 0 && (!isTarget(next) || i + 1 == path.size());
            if (!keeps)
                break;
            if (next->costOwner != node->costOwner) {
                leave(node->costOwner);
                ++left;
            }
            ++m_onWay[std::size_t(nodeId(next))];
            const auto via = std::find(m_via.begin(), m_via.end(), next);
            if (via != m_via.end())
                taken |= std::uint64_t(1) << (via - m_via.begin());
            states.push_back(nextState);
            state = nextState;
        }
        for (std::size_t i = 0; i < states.size(); ++i)
            --m_onWay[std::size_t(nodeId(path[i + 1]))];
        for (; left > 0; --left)
            comeBack();
        const bool way
            = keeps && path.size() > 1 && isTarget(path.back()) && taken + 1 == std::uint64_t(1) << m_via.size();
        if (broken)
            *broken = way ? 0 : !keeps ? states.size() + 1 : std::max<std::size_t>(path.size() - 1, 1);
        return way;
    }

    // With nodes still to take: whether a walk from the state reaches each of them and a target, and each has two
    // ways that share no node, back to this node and on to a target; walk: the cheapest walk to one of them. The
    // bars around the node stand.
    bool viaStillPossible(int state, Walk &walk)
    {
        KvExactRouteSearch &s = m_search;
        std::vector<const KvRoutingNode *> open;
        for (std::size_t i = 0; i < m_via.size(); ++i) {
            if (!(m_takenMask & (std::uint64_t(1) << i)))
                open.push_back(m_via[i]);
        }
        // The walk over everything the node reaches first, so that a failure is remembered with its bars.
        Walk all;
        s.cheapestWalk({ state }, {}, {}, all);
        const auto reached = [&](const KvRoutingNode *other) { return !s.statesReachedOf(other).empty(); };
        if (s.m_stopped || !std::all_of(open.begin(), open.end(), reached)
            || !std::any_of(m_targets.begin(), m_targets.end(), reached))
            return false;
        const KvRoutingNode *node = s.nodeOf(state);
        for (const KvRoutingNode *next : open) {
            const bool passed = s.disjointPaths().exist(
                next, [&](const KvRoutingNode *other) { return !s.isBarred(other) && s.mayEnter(other); },
                [&](const KvRoutingNode *a, const KvRoutingNode *b) { return s.mayCrossEitherWay(a, b); },
                [&](const KvRoutingNode *other) { return other == node; },
                [&](const KvRoutingNode *other) { return isTarget(other); }, s.capLeft());
            if (s.disjointPaths().cutShort()) {
                s.stopAtCap();
                return false;
            }
            if (!passed)
                return false;
        }
        return s.cheapestWalk({ state }, open, {}, walk);
    }

    bool mayStep(const KvRoutingNode *node, const KvRoutingNode *next)
    {
        KvExactRouteSearch &s = m_search;
        if (s.isTreeNode(next) || m_onWay[std::size_t(nodeId(next))] != 0)
            return false;
        if (next->costOwner != node->costOwner && m_leftGroups[std::size_t(nodeId(next->costOwner))] != 0)
            return false;
        return s.mayEnter(next) && (!s.m_step || s.m_step(node, next));
    }

    bool stepInto(const KvRoutingNode *node, const KvRoutingNode *next, int nextState)
    {
        const bool leaves = next->costOwner != node->costOwner;
        ++m_onWay[std::size_t(nodeId(next))];
        m_way.push_back(next);
        m_states.push_back(nextState);
        if (leaves)
            leave(node->costOwner);
        const auto via = std::find(m_via.begin(), m_via.end(), next);
        const std::uint64_t taken = via == m_via.end() ? 0 : std::uint64_t(1) << (via - m_via.begin());
        m_takenMask |= taken;
        const bool found = extend(nextState);
        m_takenMask &= ~taken;
        if (leaves)
            comeBack();
        m_states.pop_back();
        m_way.pop_back();
        --m_onWay[std::size_t(nodeId(next))];
        return found;
    }

    void leave(const KvRoutingNode *owner)
    {
        ++m_leftGroups[std::size_t(nodeId(owner))];
        m_left.push_back(owner);
    }

    void comeBack()
    {
        --m_leftGroups[std::size_t(nodeId(m_left.back()))];
        m_left.pop_back();
    }

    // Bars the tree, the way and the groups it has left but the node's own, for a walk from the node.
    void barAround(const KvRoutingNode *node)
    {
        KvExactRouteSearch &s = m_search;
        s.barTreeAndWayBars();
        for (const KvRoutingNode *onWay : m_way)
            s.barNode(onWay);
        for (const KvRoutingNode *owner : m_left) {
            if (owner != node->costOwner)
                s.barGroup(owner);
        }
    }

    bool isKnownDead(std::uint64_t state) const
    {
        const KvExactRouteSearch &s = m_search;
        const auto known = m_dead.find(state);
        if (known == m_dead.end())
            return false;
        return std::any_of(known->second.begin(), known->second.end(), [&](const Dead &dead) {
            return std::all_of(dead.nodes.begin(), dead.nodes.end(),
                               [&](int id) { return s.m_nodeBar[std::size_t(id)] == s.m_barRound; })
                && std::all_of(dead.groups.begin(), dead.groups.end(),
                               [&](int id) { return s.m_groupBar[std::size_t(id)] == s.m_barRound; });
        });
    }

    // Keeps what barred the walk just made from the state: a later state the same with at least these bars has no
    // way either, since a walk from it cannot leave the same reach.
    void remember(std::uint64_t state)
    {
        const KvExactRouteSearch &s = m_search;
        Dead dead;
        const auto note = [&](const KvRoutingNode *node) {
            if (s.m_nodeBar[std::size_t(nodeId(node))] == s.m_barRound)
                dead.nodes.push_back(nodeId(node));
            if (s.m_groupBar[std::size_t(nodeId(node->costOwner))] == s.m_barRound)
                dead.groups.push_back(nodeId(node->costOwner));
        };
        const auto noteEnds = [&](const KvRoutingNode::EdgeList &edges) {
            for (const KvRoutingEdge *edge : edges) {
                if (edge->from)
                    note(edge->from);
                if (edge->to)
                    note(edge->to);
            }
        };
        for (const int walked : s.m_walked) {
            const KvRoutingNode *node = s.nodeOf(walked);
            note(node);
            noteEnds(node->plainEdges);
            noteEnds(node->muxInputEdges);
            noteEnds(node->muxOutputEdges);
        }
        for (std::vector<int> *ids : { &dead.nodes, &dead.groups }) {
            std::sort(ids->begin(), ids->end());
            ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
        }
        m_dead[state].push_back(std::move(dead));
    }

    KvExactRouteSearch &m_search;
    const std::vector<const KvRoutingNode *> &m_targets;
    const std::vector<const KvRoutingNode *> m_via;
    const bool m_matching;
    // Per node: on the way; per cost owner: the way or the tree path to its start has left the group.
    std::vector<int> m_onWay;
    std::vector<int> m_leftGroups;
    std::vector<const KvRoutingNode *> m_way;
    std::vector<const KvRoutingNode *> m_left;
    std::unordered_map<std::uint64_t, std::vector<Dead>> m_dead;
    // The nodes of via the way has taken, one bit each.
    std::uint64_t m_takenMask = 0;
    std::vector<int> m_states;
    std::vector<int> m_found;
};

bool KvExactRouteSearch::wayThroughRequired(int start, Way &way)
{
    const NodeList ports = portsOutside();
    const NodeList required = requiredOutside();
    // Node by node as the cheapest walks lead first, which finds the short ways where they are easy to find; when that
    // has not decided within its share, again with the matching of a path deciding at every node.
    const std::size_t bound = m_maxWork;
    m_maxWork = std::min(bound, m_work + KvRouteShares::exactSearchBeforeMatching);
    WayProof walks(*this, ports, required, false);
    bool exists = walks.existsFrom(start);
    way.states = walks.found();
    m_maxWork = bound;
    if (m_stopped && m_work <= bound) {
        m_stopped = false;
        WayProof matched(*this, ports, required);
        exists = matched.existsFrom(start);
        way.states = matched.found();
    }
    way.start = start;
    return exists && !m_stopped;
}

KvExactRouteSearch::DisjointPaths &KvExactRouteSearch::disjointPaths()
{
    if (!m_disjointPaths)
        m_disjointPaths = std::make_unique<DisjointPaths>(m_graph.nodes());
    return *m_disjointPaths;
}

KvPathMatching &KvExactRouteSearch::pathMatching()
{
    if (!m_pathMatching)
        m_pathMatching = std::make_unique<KvPathMatching>(m_graph, m_possibleEnds);
    return *m_pathMatching;
}

bool KvExactRouteSearch::legalWayExists(const std::vector<const KvRoutingNode *> &targets, int start, Way *found)
{
    WayProof proof(*this, targets);
    for (std::size_t i = start >= 0 ? std::size_t(start) : 0; i < m_tree.size(); ++i) {
        if ((start >= 0 || canStartAt(int(i))) && proof.existsFrom(int(i))) {
            if (found)
                *found = { int(i), proof.found() };
            return true;
        }
        if (start >= 0)
            break;
    }
    return false;
}

KvExactRouteSearch::KvExactRouteSearch(const KvRoutingGraph &graph, KvRoutingNode *source, int direction, Filter filter,
                                       StepFilter step, ChoiceFilter choice, Cost cost, std::size_t maxWork,
                                       std::size_t workCap)
    : m_graph(graph)
    , m_source(source)
    , m_direction(direction == 0 || direction == 1 ? direction : kInOut)
    , m_filter(std::move(filter))
    , m_step(std::move(step))
    , m_choice(std::move(choice))
    , m_cost(std::move(cost))
    , m_maxWork(maxWork)
    , m_workCap(workCap)
    , m_scratch(KvExactRouteSearchScratch::take(graph.nodes().size()))
{
    const std::size_t nodes = graph.nodes().size();
    // A mux with several select fields has a block of states per value it is entered by, or per field.
    for (const auto &node : graph.nodes()) {
        if (!node->hasSeveralSelectFields)
            continue;
        MuxClasses &classes = m_muxClasses[node.get()];
        for (const KvRoutingEdge *edge : node->muxInputEdges) {
            if (edge->inputOf(node.get())
                && std::find(classes.values.begin(), classes.values.end(), edge->selectValueOf(node.get()))
                    == classes.values.end())
                classes.values.push_back(edge->selectValueOf(node.get()));
        }
        for (const KvRoutingEdge *edge : node->muxOutputEdges) {
            if (std::find(classes.fields.begin(), classes.fields.end(), edge->selectField) == classes.fields.end())
                classes.fields.push_back(edge->selectField);
        }
        m_firstExtraBlock[std::size_t(node->id)] = int(nodes + m_extraBlocks.size());
        for (int cls = 1; cls < classCountOf(node.get()); ++cls)
            m_extraBlocks.emplace_back(node->id, cls);
    }
    m_scratch->holdStates((nodes + m_extraBlocks.size()) * kStatesPerNode);
}

KvExactRouteSearch::~KvExactRouteSearch()
{
    KvExactRouteSearchScratch::giveBack(std::move(m_scratch));
}

KvExactRouteSearch::Result KvExactRouteSearch::search(const std::vector<KvRoutingNode *> &ports,
                                                      const std::vector<KvRoutingNode *> &required)
{
    m_ports = ports;
    m_required = required;
    m_possibleEnds.assign(ports.begin(), ports.end());
    m_possibleEnds.insert(m_possibleEnds.end(), required.begin(), required.end());
    // The route through the required nodes at once, in the order a route can pass them. Only when there is none do
    // the ports alone tell whether the required nodes are what stands in the way.
    const bool routed = growFromSource();
    bool portsJoined = false;
    if (!routed && !m_stopped && !required.empty()) {
        m_required.clear();
        portsJoined = growFromSource();
    }
    Result result;
    if (routed) {
        result.outcome = KvSearchOutcome::Found;
        result.tree = takeTree();
    } else if (m_stopped) {
        result.outcome = KvSearchOutcome::Stopped;
    } else {
        result.requiredOffEveryRoute = portsJoined;
    }
    return result;
}

KvSearchOutcome KvExactRouteSearch::settleByWalks(const std::vector<KvRoutingNode *> &ports,
                                                               const std::vector<KvRoutingNode *> &required)
{
    m_ports = ports;
    m_required.clear();
    m_possibleEnds.assign(ports.begin(), ports.end());
    plantSource();
    if (!reachesAll(m_ports))
        return m_stopped ? KvSearchOutcome::Stopped : KvSearchOutcome::NoneExists;
    if (required.empty())
        return KvSearchOutcome::Found;
    m_required = required;
    m_possibleEnds.insert(m_possibleEnds.end(), required.begin(), required.end());
    if (requiredStillPossible())
        return KvSearchOutcome::Found;
    return m_stopped ? KvSearchOutcome::Stopped : KvSearchOutcome::NoneExists;
}

void KvExactRouteSearch::plantSource()
{
    for (const TreeNode &node : m_tree)
        m_treeIndex[std::size_t(nodeId(nodeOf(node.state)))] = -1;
    m_tree.clear();
    m_tree.push_back({ stateOf(m_source, m_direction, entersByInput(m_source, nullptr)), -1, 0 });
    m_treeIndex[std::size_t(nodeId(m_source))] = 0;
}

bool KvExactRouteSearch::growFromSource()
{
    plantSource();
    return grow();
}

bool KvExactRouteSearch::grow()
{
    bool grown = false;
    if (!m_required.empty() && growThroughRequired(grown))
        return grown;
    KvRoutingNode *port = firstOutside(m_ports);
    if (!port)
        return isComplete();
    // A port that no legal way from the tree reaches ends this tree at once, before any way to another is tried.
    const bool several
        = std::count_if(m_ports.begin(), m_ports.end(), [this](const KvRoutingNode *t) { return !isTreeNode(t); }) > 1;
    if (several && (!reachesAll(m_ports) || !forksHold() || !hasWayToEach(m_ports, port)))
        return false;
    return growFrom({ port }, -1);
}

bool KvExactRouteSearch::growThroughRequired(bool &grown)
{
    if (!requiredStillPossible())
        return true;
    const int leaf = requiredLeaf();
    // Where the rest of the route is one way, from the required node ending the only branch (or from the source
    // alone) through the required nodes outside to the one port left, it is searched node by node at once.
    const std::vector<const KvRoutingNode *> required = requiredOutside();
    const bool oneWayLeft = portsOutside().size() == 1 && !required.empty()
        && (leaf >= 0 ? requiredLeaves().size() == 1 : m_tree.size() == 1);
    if (oneWayLeft && required.size() <= KvRouteShares::requiredNodesOfOneWay) {
        Way way;
        if (!wayThroughRequired(std::max(leaf, 0), way))
            return true;
        addWay(way);
        grown = isComplete();
        if (!grown)
            removeWay(way);
        return true;
    }
    // A required node ending a branch goes on before anything else is grown: to the next required node or a port.
    if (leaf >= 0) {
        // A way that ends at a port leaves one port fewer for the branches that still need one: the other required
        // leaves, and the required nodes outside.
        std::vector<const KvRoutingNode *> targets = required;
        const std::vector<const KvRoutingNode *> ports = portsOutside();
        const std::size_t stillNeeded = requiredLeaves().size() - 1 + (targets.empty() ? 0 : 1);
        if (ports.size() > stillNeeded) {
            targets.insert(targets.end(), ports.begin(), ports.end());
            grown = growFrom(targets, leaf);
        } else {
            grown = growFrom(targets, leaf, requiredLeaves().size() >= ports.size() ? portGates(targets) : NodeList());
        }
        return true;
    }
    // The required nodes first, whichever a way meets first, so that the route takes them in the order a route can.
    if (!required.empty() && firstOutside(m_ports)) {
        const bool lastBranch = requiredLeaves().size() + 1 >= portsOutside().size();
        grown = growFrom(required, -1, lastBranch ? portGates(required) : NodeList());
        return true;
    }
    return false;
}

bool KvExactRouteSearch::growFrom(const std::vector<const KvRoutingNode *> &targets, int start,
                                  const std::vector<const KvRoutingNode *> &bars)
{
    Ways ways(*this, targets, start, bars);
    Way way;
    while (ways.next(way)) {
        addWay(way);
        if (grow())
            return true;
        removeWay(way);
        if (m_stopped)
            return false;
    }
    return false;
}

bool KvExactRouteSearch::isComplete()
{
    return !firstOutside(m_required) && requiredLeaf() < 0;
}

KvRoutingNode *KvExactRouteSearch::firstOutside(const std::vector<KvRoutingNode *> &nodes) const
{
    const auto outside
        = std::find_if(nodes.begin(), nodes.end(), [this](const KvRoutingNode *t) { return !isTreeNode(t); });
    return outside == nodes.end() ? nullptr : *outside;
}

std::vector<const KvRoutingNode *> KvExactRouteSearch::outside(const std::vector<KvRoutingNode *> &nodes) const
{
    std::vector<const KvRoutingNode *> result;
    for (const KvRoutingNode *node : nodes) {
        if (!isTreeNode(node))
            result.push_back(node);
    }
    return result;
}

KvExactRouteSearch::NodeList KvExactRouteSearch::portGates(const NodeList &targets)
{
    NodeList gates;
    const auto isGate
        = [&](const KvRoutingNode *node) { return std::find(gates.begin(), gates.end(), node) != gates.end(); };
    for (const KvRoutingNode *port : portsOutside()) {
        // The chain of nodes each with a single way on, from the port outwards.
        const KvRoutingNode *previous = nullptr;
        for (const KvRoutingNode *at = port; at;) {
            if (!isGate(at))
                gates.push_back(at);
            const KvRoutingNode *onward = nullptr;
            int count = 0;
            for (const KvRoutingNode::EdgeList *edges : { &at->plainEdges, &at->muxInputEdges, &at->muxOutputEdges }) {
                for (const KvRoutingEdge *edge : *edges) {
                    const KvRoutingNode *other = edge->from == at ? edge->to : edge->from;
                    if (!other || other == previous || other == onward || isTreeNode(other) || !mayEnter(other))
                        continue;
                    onward = other;
                    ++count;
                }
            }
            previous = at;
            const bool target = std::find(targets.begin(), targets.end(), onward) != targets.end();
            at = count == 1 && !target && !isGate(onward) ? onward : nullptr;
        }
    }
    return gates;
}

std::vector<const KvRoutingNode *> KvExactRouteSearch::requiredLeaves() const
{
    std::vector<const KvRoutingNode *> leaves;
    for (const TreeNode &treeNode : m_tree) {
        const KvRoutingNode *node = nodeOf(treeNode.state);
        if (treeNode.children == 0 && isRequired(node) && !isPort(node))
            leaves.push_back(node);
    }
    return leaves;
}

int KvExactRouteSearch::requiredLeaf() const
{
    for (const KvRoutingNode *node : m_required) {
        const int index = m_treeIndex[std::size_t(nodeId(node))];
        if (index >= 0 && m_tree[std::size_t(index)].children == 0
            && std::find(m_ports.begin(), m_ports.end(), node) == m_ports.end())
            return index;
    }
    return -1;
}

bool KvExactRouteSearch::requiredStillPossible()
{
    const std::vector<const KvRoutingNode *> ports = portsOutside();
    const int leaf = requiredLeaf();
    const std::vector<const KvRoutingNode *> outside = requiredOutside();
    if (leaf < 0 && outside.empty())
        return true;
    if (ports.empty())
        return false;
    if (leaf >= 0 && !walkReaches({ m_tree[std::size_t(leaf)].state }, ports))
        return false;
    // One walk from every tree node a way may leave from must reach each required node outside the tree and, where
    // several ports are left, each of them (one port left is reached on from a required node below), or the tree is
    // given up; at the source alone this settles what walks decide before any way is tried.
    std::vector<int> starts;
    for (std::size_t i = 0; i < m_tree.size(); ++i) {
        if (canStartAt(int(i)))
            starts.push_back(m_tree[i].state);
    }
    std::vector<const KvRoutingNode *> targets = outside;
    if (ports.size() > 1)
        targets.insert(targets.end(), ports.begin(), ports.end());
    Walk each;
    barTree();
    if (!targets.empty() && !cheapestWalk(starts, targets, {}, each, true))
        return false;
    if (!eachLeadsOn(outside, ports)) {
        // The walk stopped once it had met each node, not each state of it, and a way may enter a required node
        // only in a dearer state from which it leads on (against a directed edge, by a mux's other side): every
        // state the tree reaches decides.
        barTree();
        Walk all;
        cheapestWalk(starts, {}, {}, all);
        if (m_stopped || !eachLeadsOn(outside, ports))
            return false;
    }
    return outside.empty() || requiredCanBePassed(outside, ports);
}

bool KvExactRouteSearch::eachLeadsOn(const std::vector<const KvRoutingNode *> &nodes,
                                     const std::vector<const KvRoutingNode *> &ports)
{
    std::vector<std::vector<int>> statesOf;
    for (const KvRoutingNode *node : nodes)
        statesOf.push_back(statesReachedOf(node));
    return std::all_of(statesOf.begin(), statesOf.end(),
                       [&](const std::vector<int> &states) { return walkReaches(states, ports); });
}

bool KvExactRouteSearch::requiredCanBePassed(const std::vector<const KvRoutingNode *> &outside,
                                             const std::vector<const KvRoutingNode *> &ports)
{
    // Every branch ends at a port of its own: with as many branches ending at required nodes as ports left, a
    // required node can only be taken on the way on from one of those.
    const std::vector<const KvRoutingNode *> leaves = requiredLeaves();
    std::vector<const KvRoutingNode *> starts;
    for (std::size_t i = 0; i < m_tree.size(); ++i) {
        if (canStartAt(int(i)))
            starts.push_back(nodeOf(m_tree[i].state));
    }
    if (leaves.size() > ports.size())
        return false;
    if (leaves.size() == ports.size())
        starts = leaves;
    const auto isIn = [](const std::vector<const KvRoutingNode *> &nodes, const KvRoutingNode *node) {
        return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
    };
    for (const KvRoutingNode *node : outside) {
        if (isPort(node))
            continue;
        const bool passed = disjointPaths().exist(
            node, [&](const KvRoutingNode *other) { return !isTreeNode(other) && mayEnter(other); },
            [&](const KvRoutingNode *a, const KvRoutingNode *b) { return mayCrossEitherWay(a, b); },
            [&](const KvRoutingNode *other) { return isIn(starts, other); },
            [&](const KvRoutingNode *other) { return isIn(ports, other); }, capLeft());
        if (disjointPaths().cutShort()) {
            stopAtCap();
            return false;
        }
        if (!spend(disjointPaths().takeSteps()) || !passed)
            return false;
    }
    return true;
}

void KvExactRouteSearch::barTreeAndWayBars()
{
    barTree();
    for (const KvRoutingNode *node : m_wayBars)
        barNode(node);
}

void KvExactRouteSearch::barTree()
{
    newBarRound();
    for (const TreeNode &node : m_tree)
        barNode(nodeOf(node.state));
}

std::vector<const KvRoutingNode *> KvExactRouteSearch::dominatorsOf(const KvRoutingNode *target,
                                                                    const std::vector<int> &starts)
{
    std::vector<const KvRoutingNode *> dominators;
    barTree();
    Walk walk;
    if (!cheapestWalk(starts, { target }, {}, walk))
        return dominators;
    for (std::size_t i = 1; i + 1 < walk.states.size() && !m_stopped; ++i) {
        const KvRoutingNode *candidate = nodeOf(walk.states[i]);
        barTree();
        barNode(candidate);
        Walk around;
        if (!cheapestWalk(starts, { target }, {}, around) && !m_stopped)
            dominators.push_back(candidate);
    }
    return dominators;
}

bool KvExactRouteSearch::forksHold()
{
    std::vector<int> starts;
    for (std::size_t i = 0; i < m_tree.size(); ++i) {
        if (canStartAt(int(i)))
            starts.push_back(m_tree[i].state);
    }
    // For each mux, the ports outside the tree that every walk to them passes it.
    std::vector<std::pair<const KvRoutingNode *, std::vector<const KvRoutingNode *>>> behindMux;
    for (const KvRoutingNode *port : portsOutside()) {
        for (const KvRoutingNode *dominator : dominatorsOf(port, starts)) {
            if (!dominator->isMux)
                continue;
            auto entry = std::find_if(behindMux.begin(), behindMux.end(),
                                      [&](const auto &known) { return known.first == dominator; });
            if (entry == behindMux.end())
                entry = behindMux.insert(behindMux.end(), { dominator, {} });
            entry->second.push_back(port);
        }
    }
    for (const auto &[mux, ports] : behindMux) {
        if (ports.size() < 2 || m_stopped)
            continue;
        barTree();
        Walk all;
        cheapestWalk(starts, {}, {}, all);
        const std::vector<int> entries = statesReachedOf(mux);
        bool oneNodeReachesAll = false;
        for (const int entered : entries) {
            const KvRoutingNode::EdgeList &exits = cameByInput(entered) ? mux->muxOutputEdges : mux->muxInputEdges;
            for (const KvRoutingEdge *edge : exits) {
                const auto [next, direction] = edge->crossFrom(mux, directionOf(entered));
                if (oneNodeReachesAll || !next || isTreeNode(next) || !mayEnter(next) || (m_step && !m_step(mux, next))
                    || !mayLeave(entered, next))
                    continue;
                barTree();
                barNode(mux);
                Walk onward;
                cheapestWalk({ entryState(next, direction, mux) }, {}, {}, onward);
                oneNodeReachesAll = std::all_of(ports.begin(), ports.end(), [&](const KvRoutingNode *port) {
                    return !statesReachedOf(port).empty();
                });
            }
        }
        if (!oneNodeReachesAll && !m_stopped)
            return false;
    }
    return true;
}

bool KvExactRouteSearch::walkReaches(const std::vector<int> &startStates,
                                     const std::vector<const KvRoutingNode *> &nodes)
{
    newBarRound();
    for (const TreeNode &node : m_tree)
        barNode(nodeOf(node.state));
    Walk walk;
    return cheapestWalk(startStates, nodes, {}, walk);
}

std::vector<int> KvExactRouteSearch::statesReachedOf(const KvRoutingNode *node) const
{
    std::vector<int> states;
    for (int cls = 0; cls < classCountOf(node); ++cls) {
        const int first = stateOf(node, 0, false, cls);
        for (int state = first; state < first + kStatesPerNode; ++state) {
            if (m_walkStamp[std::size_t(state)] == m_walkRound)
                states.push_back(state);
        }
    }
    return states;
}

bool KvExactRouteSearch::hasWayToEach(const std::vector<KvRoutingNode *> &targets, const KvRoutingNode *except)
{
    Way way;
    return std::all_of(targets.begin(), targets.end(), [&](const KvRoutingNode *target) {
        return target == except || isTreeNode(target) || Ways(*this, { target }).next(way);
    });
}

bool KvExactRouteSearch::reachesAll(const std::vector<KvRoutingNode *> &targets)
{
    newBarRound();
    std::vector<int> starts;
    for (std::size_t i = 0; i < m_tree.size(); ++i) {
        barNode(nodeOf(m_tree[i].state));
        if (canStartAt(int(i)))
            starts.push_back(m_tree[i].state);
    }
    Walk none;
    if (!cheapestWalk(starts, {}, {}, none))
        return false;
    return std::all_of(targets.begin(), targets.end(), [this](const KvRoutingNode *target) {
        return isTreeNode(target) || !statesReachedOf(target).empty();
    });
}

void KvExactRouteSearch::addWay(const Way &way)
{
    int parent = way.start;
    for (const int state : way.states) {
        const int index = int(m_tree.size());
        m_tree.push_back({ state, parent, 0 });
        ++m_tree[std::size_t(parent)].children;
        m_treeIndex[std::size_t(nodeId(nodeOf(state)))] = index;
        parent = index;
    }
}

void KvExactRouteSearch::removeWay(const Way &way)
{
    for (std::size_t i = 0; i < way.states.size(); ++i) {
        const TreeNode node = m_tree.back();
        m_tree.pop_back();
        m_treeIndex[std::size_t(nodeId(nodeOf(node.state)))] = -1;
        --m_tree[std::size_t(node.parent)].children;
    }
}

KvRoutingTree KvExactRouteSearch::takeTree() const
{
    KvRoutingTree tree;
    tree.sourceNode = m_source;
    for (const TreeNode &node : m_tree)
        tree.children[nodeOf(node.state)];
    for (const TreeNode &node : m_tree) {
        if (node.parent >= 0)
            tree.children[nodeOf(m_tree[std::size_t(node.parent)].state)].push_back(nodeOf(node.state));
    }
    tree.fillResourceChildren();
    return tree;
}

int KvExactRouteSearch::nodeId(const KvRoutingNode *node)
{
    return node->id;
}

int KvExactRouteSearch::stateOf(const KvRoutingNode *node, int direction, bool fromInput, int cls) const
{
    const int block = cls == 0 ? nodeId(node) : m_firstExtraBlock[std::size_t(nodeId(node))] + cls - 1;
    return block * kStatesPerNode + direction * 2 + (fromInput ? 1 : 0);
}

int KvExactRouteSearch::classOf(int state) const
{
    const std::size_t block = std::size_t(state / kStatesPerNode);
    return block < m_graph.nodes().size() ? 0 : m_extraBlocks[block - m_graph.nodes().size()].second;
}

int KvExactRouteSearch::classCountOf(const KvRoutingNode *node) const
{
    const auto classes = m_muxClasses.find(node);
    return classes == m_muxClasses.end() ? 1
                                         : int(std::max(classes->second.values.size(), classes->second.fields.size()));
}

int KvExactRouteSearch::entryState(const KvRoutingNode *node, int direction, const KvRoutingNode *previous) const
{
    const bool fromInput = entersByInput(node, previous);
    const auto classes = m_muxClasses.find(node);
    if (classes == m_muxClasses.end())
        return stateOf(node, direction, fromInput);
    // Across a mux with several select fields, the state keeps the value the way came in by, or the field.
    const auto &reps = fromInput ? classes->second.values : classes->second.fields;
    const KvRoutingNode *rep = sideEnd(node, previous, fromInput);
    const auto at = std::find(reps.begin(), reps.end(), rep);
    return stateOf(node, direction, fromInput, at == reps.end() ? 0 : int(at - reps.begin()));
}

const KvRoutingNode *KvExactRouteSearch::sideEnd(const KvRoutingNode *mux, const KvRoutingNode *node, bool input)
{
    for (const KvRoutingEdge *edge : input ? mux->muxInputEdges : mux->muxOutputEdges) {
        if ((edge->from == mux && edge->to == node) || (edge->to == mux && edge->from == node))
            return input ? edge->selectValueOf(mux) : edge->selectField;
    }
    return nullptr;
}

bool KvExactRouteSearch::mayLeave(int state, const KvRoutingNode *next) const
{
    const KvRoutingNode *node = nodeOf(state);
    if (!m_choice || !node->hasSeveralSelectFields)
        return true;
    const auto classes = m_muxClasses.find(node);
    const int cls = classOf(state);
    KvMuxSelection::Choice choice { node, nullptr, nullptr };
    if (cameByInput(state)) {
        choice.value = classes->second.values[std::size_t(cls)];
        choice.field = sideEnd(node, next, false);
    } else {
        choice.field = classes->second.fields[std::size_t(cls)];
        choice.value = sideEnd(node, next, true);
    }
    return !choice.value || m_choice(choice);
}

KvRoutingNode *KvExactRouteSearch::nodeOf(int state) const
{
    const std::size_t block = std::size_t(state / kStatesPerNode);
    const std::size_t nodes = m_graph.nodes().size();
    return m_graph.nodes()[block < nodes ? block : std::size_t(m_extraBlocks[block - nodes].first)].get();
}

bool KvExactRouteSearch::entersByInput(const KvRoutingNode *node, const KvRoutingNode *previous)
{
    if (!node->isMux)
        return false;
    return std::any_of(node->muxInputEdges.begin(), node->muxInputEdges.end(), [&](const KvRoutingEdge *edge) {
        return (edge->from == previous && edge->to == node) || (edge->to == previous && edge->from == node);
    });
}

bool KvExactRouteSearch::mayEnter(const KvRoutingNode *node)
{
    std::int8_t &allowed = m_allowed[std::size_t(nodeId(node))];
    if (allowed < 0)
        allowed = m_filter(node) && node->costOwner->enabled ? 1 : 0;
    return allowed != 0;
}

double KvExactRouteSearch::stepCost(const KvRoutingNode *from, const KvRoutingNode *to)
{
    // A group is paid once, where the way enters it.
    if (to->costOwner == from->costOwner)
        return 0.0;
    const std::size_t id = std::size_t(nodeId(to));
    if (!m_entryCostKnown[id]) {
        m_entryCost[id] = m_cost(to);
        m_entryCostKnown[id] = true;
    }
    return m_entryCost[id];
}

bool KvExactRouteSearch::mayCrossEitherWay(const KvRoutingNode *a, const KvRoutingNode *b) const
{
    return !m_step || m_step(a, b) || m_step(b, a);
}

bool KvExactRouteSearch::canStartAt(int treeNode) const
{
    // A non-fixed mux leads on to one node only.
    const TreeNode &node = m_tree[std::size_t(treeNode)];
    return !nodeOf(node.state)->isMux || node.children == 0;
}

std::vector<int> KvExactRouteSearch::treePathTo(int treeNode) const
{
    std::vector<int> path;
    for (int i = treeNode; i >= 0; i = m_tree[std::size_t(i)].parent)
        path.push_back(i);
    std::reverse(path.begin(), path.end());
    return path;
}

void KvExactRouteSearch::newBarRound()
{
    if (++m_barRound == 0) {
        std::fill(m_nodeBar.begin(), m_nodeBar.end(), 0);
        std::fill(m_groupBar.begin(), m_groupBar.end(), 0);
        m_barRound = 1;
    }
}

bool KvExactRouteSearch::isBarred(const KvRoutingNode *node) const
{
    return m_nodeBar[std::size_t(nodeId(node))] == m_barRound
        || m_groupBar[std::size_t(nodeId(node->costOwner))] == m_barRound;
}

void KvExactRouteSearch::stopAt(std::size_t units)
{
    m_work += units;
    m_stopped = true;
}

void KvExactRouteSearch::stopAtCap()
{
    // The paths' steps are counted with the next look at whether the required nodes can be passed, those of the
    // looks in between among them: up to the cap where one is cut off.
    stopAt(std::min(disjointPaths().takeSteps(), capLeft()));
}

bool KvExactRouteSearch::spend(std::size_t units)
{
    m_work += units;
    if (m_work > m_maxWork)
        m_stopped = true;
    return !m_stopped;
}

bool KvExactRouteSearch::cheapestWalk(const std::vector<int> &startStates,
                                      const std::vector<const KvRoutingNode *> &targets,
                                      const std::vector<int> &firstStepBarred, Walk &walk, bool untilEach)
{
    if (++m_walkRound == 0) {
        std::fill(m_walkStamp.begin(), m_walkStamp.end(), 0);
        std::fill(m_targetMark.begin(), m_targetMark.end(), 0);
        m_walkRound = 1;
    }
    std::size_t targetsLeft = 0;
    for (const KvRoutingNode *target : targets) {
        std::uint32_t &mark = m_targetMark[std::size_t(nodeId(target))];
        if (untilEach && mark != m_walkRound)
            ++targetsLeft;
        mark = m_walkRound;
    }
    using Open = std::pair<double, int>;
    std::vector<Open> &open = m_scratch->open;
    open.clear();
    const auto reach = [&](int state, double distance, int previous) {
        const std::size_t at = std::size_t(state);
        if (m_walkStamp[at] == m_walkRound && m_distance[at] <= distance)
            return;
        m_walkStamp[at] = m_walkRound;
        m_distance[at] = distance;
        m_previous[at] = previous;
        open.emplace_back(distance, state);
        std::push_heap(open.begin(), open.end(), std::greater<Open>());
    };
    m_walked.clear();
    for (const int state : startStates)
        reach(state, 0.0, -1);
    const int singleStart = startStates.size() == 1 ? startStates.front() : -1;

    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), std::greater<Open>());
        // Named apart: a lambda below uses both, and a structured binding cannot be captured before C++20.
        const double distance = open.back().first;
        const int state = open.back().second;
        open.pop_back();
        if (distance > m_distance[std::size_t(state)])
            continue;
        // Stopped: the states still open are left, not looked at one by one.
        if (!spend(1))
            break;
        m_walked.push_back(state);
        KvRoutingNode *node = nodeOf(state);
        if (m_targetMark[std::size_t(nodeId(node))] == m_walkRound) {
            if (!untilEach) {
                walk.states.clear();
                for (int s = state; s >= 0; s = m_previous[std::size_t(s)])
                    walk.states.push_back(s);
                std::reverse(walk.states.begin(), walk.states.end());
                walk.costs.clear();
                for (const int s : walk.states)
                    walk.costs.push_back(m_distance[std::size_t(s)]);
                walk.start = walk.states.front();
                return true;
            }
            // A target passed on the way to the others: the walk goes on beyond it.
            m_targetMark[std::size_t(nodeId(node))] = 0;
            if (--targetsLeft == 0)
                return true;
        }
        const auto visit = [&](const KvRoutingNode::EdgeList &edges) {
            for (const KvRoutingEdge *edge : edges) {
                if (!spend(1))
                    return;
                const auto [next, direction] = edge->crossFrom(node, directionOf(state));
                if (!next || isBarred(next) || !mayEnter(next) || (m_step && !m_step(node, next))
                    || !mayLeave(state, next))
                    continue;
                const int nextState = entryState(next, direction, node);
                if (state == singleStart && contains(firstStepBarred, nextState))
                    continue;
                reach(nextState, distance + stepCost(node, next), state);
            }
        };
        forEachOnwardEdgeList(*node, cameByInput(state), visit);
    }
    return targets.empty() && !m_stopped;
}

} // namespace orvia::config_toolkit::fitter::router
