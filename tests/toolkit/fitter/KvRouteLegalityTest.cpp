#include "KvFitterTestSupport.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRouter.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>

using namespace orvia::test;
using namespace orvia::config_toolkit::fitter::router;

namespace {

constexpr int kLoopInput = 0;
constexpr int kLoopOutput = 1;

// A small chip of root wires joined by non-fixed muxes (and a few switches): one OUTPUT port drives a wire, INPUT
// ports listen on others.
struct LoopGraphShape
{
    struct Mux
    {
        std::vector<int> inputs;
        std::vector<int> outputs;
    };
    int wires = 0;
    std::vector<Mux> muxes;
    std::vector<std::pair<int, int>> switches;
    int source = 0;
    std::vector<int> targets;
};

struct LoopGraph
{
    explicit LoopGraph(const LoopGraphShape &shape)
    {
        std::vector<KvFitChipRoutingResource *> wires;
        for (int w = 0; w < shape.wires; ++w)
            wires.push_back(chip.wire(QStringLiteral("w%1").arg(w)));
        const auto wiresOf = [&](const std::vector<int> &indexes) {
            std::vector<KvFitChipRoutingResource *> result;
            for (const int index : indexes)
                result.push_back(wires[std::size_t(index)]);
            return result;
        };
        for (std::size_t m = 0; m < shape.muxes.size(); ++m)
            chip.mux(chip.root, QStringLiteral("m%1").arg(m), false, 1, wiresOf(shape.muxes[m].inputs),
                     wiresOf(shape.muxes[m].outputs));
        for (std::size_t s = 0; s < shape.switches.size(); ++s)
            chip.switchBetween(QStringLiteral("s%1").arg(s), wires[std::size_t(shape.switches[s].first)],
                               wires[std::size_t(shape.switches[s].second)]);
        KvLocationNode &src = chip.block(QStringLiteral("src"));
        KvLocationNode &dst = chip.block(QStringLiteral("dst"));
        source = chip.port(src, QStringLiteral("o"), 0, KvFitDirection::OUTPUT);
        chip.attach(wires[std::size_t(shape.source)], source);
        for (std::size_t t = 0; t < shape.targets.size(); ++t) {
            KvFitChipPort *target = chip.port(dst, QStringLiteral("i"), int(t), KvFitDirection::INPUT);
            chip.attach(wires[std::size_t(shape.targets[t])], target);
            targets.push_back(target);
        }
        graph = makeRoutingGraph(chip.root, {});
        for (const KvFitChipPort *target : targets)
            targetNodes.push_back(graph->nodeOf(target));
    }

    // The router's answer for the one connection.
    KvRoutingResult routeResult(std::size_t maxWorkUnits = KvRouteSearch::defaultMaxWorkUnits,
                                std::size_t maxRunWorkUnits = KvRouterOptions::defaultMaxRunWorkUnits) const
    {
        KvRoutingNet net;
        net.push_back(KvRoutingConnection { source->name(), source, {}, targets, {}, {} });
        const std::vector<KvRoutingNet> nets { net };
        KvRouterOptions options;
        options.maxWorkUnits = maxWorkUnits;
        options.maxRunWorkUnits = maxRunWorkUnits;
        KvRoutingResult result = KvRouter::routeNets(
            *graph, nets, [](const KvFitChipPort *port) { return port->name(); }, options);
        if (result.status == 0) {
            // The routes are keyed by the connection, which lives only here.
            KvRoutingTree tree = std::move(result.routes.begin()->second);
            result.routes.clear();
            result.routes[nullptr] = std::move(tree);
        }
        return result;
    }

    // The route the router finds for the one connection, or a null tree when it reports a failure.
    KvRoutingTree route() const
    {
        const KvRoutingResult result = routeResult();
        if (result.status != 0) {
            const QString failure = QStringLiteral("Cannot route net '%1'").arg(source->name());
            if (result.message != failure) {
                EXPECT_EQ(result.message, failure + boundText());
                ++stoppedAtBound;
            }
            return KvRoutingTree();
        }
        EXPECT_EQ(result.message, QStringLiteral("Success!"));
        return result.routes.at(nullptr);
    }

    static QString boundText()
    {
        return QStringLiteral(": the route search stopped at its bound of %1 work units (the setting "
                              "\"KvRouteSearch/maxWorkUnits\") before it found a route or showed that there is none.")
            .arg(KvRouteSearch::defaultMaxWorkUnits);
    }

    KvHandChip chip;
    mutable int stoppedAtBound = 0;
    KvFitChipPort *source = nullptr;
    std::vector<const KvFitChipPort *> targets;
    std::unique_ptr<KvRoutingGraph> graph;
    std::vector<KvRoutingNode *> targetNodes;
};

// Plain check of a route, written without the search's code: the tree hangs from the source, holds every target,
// ends in targets only, and along every path from the source each step follows an edge of the graph in the search
// direction, a non-fixed mux is crossed from one side to the other into one node after it, and a cost-owner group
// once left is never entered again.
class LoopRouteChecker
{
public:
    LoopRouteChecker(const KvRoutingGraph &graph, const KvRoutingTree &tree) : m_graph(graph), m_tree(tree) {}

    std::string problem(const std::vector<KvRoutingNode *> &targets) const
    {
        if (!m_tree.children.count(m_tree.sourceNode))
            return "the source is not in the tree";
        std::unordered_map<const KvRoutingNode *, int> parents;
        for (const auto &[node, followers] : m_tree.children) {
            for (const KvRoutingNode *follower : followers) {
                if (!m_tree.children.count(const_cast<KvRoutingNode *>(follower)))
                    return "a child that is no node of the tree";
                ++parents[follower];
            }
            if (followers.empty() && std::find(targets.begin(), targets.end(), node) == targets.end())
                return "a leaf that is no target";
        }
        for (const auto &entry : m_tree.children) {
            const int count = parents.count(entry.first) ? parents.at(entry.first) : 0;
            if (count != (entry.first == m_tree.sourceNode ? 0 : 1))
                return "a node without exactly one parent: " + entry.first->name.toStdString();
        }
        std::unordered_set<const KvRoutingNode *> reached;
        std::vector<const KvRoutingNode *> open { m_tree.sourceNode };
        while (!open.empty()) {
            const KvRoutingNode *node = open.back();
            open.pop_back();
            reached.insert(node);
            for (const KvRoutingNode *follower : m_tree.children.at(const_cast<KvRoutingNode *>(node)))
                open.push_back(follower);
        }
        if (reached.size() != m_tree.children.size())
            return "the tree is not connected to the source";
        for (const KvRoutingNode *target : targets) {
            if (!reached.count(target))
                return "a target is missing";
        }
        std::vector<const KvRoutingNode *> path { m_tree.sourceNode };
        if (!pathsHold(path, kLoopOutput))
            return "a path breaks a rule: " + m_failure;
        return {};
    }

private:
    static bool joins(const KvRoutingEdge *edge, const KvRoutingNode *a, const KvRoutingNode *b)
    {
        return (edge->from == a && edge->to == b) || (edge->from == b && edge->to == a);
    }

    static bool listJoins(const KvRoutingNode::EdgeList &edges, const KvRoutingNode *a, const KvRoutingNode *b)
    {
        return std::any_of(edges.begin(), edges.end(), [&](const KvRoutingEdge *edge) { return joins(edge, a, b); });
    }

    // The directions after each edge joining the last node of the path with next that the path may cross.
    std::vector<int> stepsTo(const std::vector<const KvRoutingNode *> &path, const KvRoutingNode *next,
                             int direction) const
    {
        const KvRoutingNode *node = path.back();
        std::vector<int> directions;
        for (const auto &owned : m_graph.edges()) {
            const KvRoutingEdge *edge = owned.get();
            if (!joins(edge, node, next))
                continue;
            if (node->isMux && path.size() > 1) {
                const bool cameByInput = listJoins(node->muxInputEdges, path[path.size() - 2], node);
                const auto &otherSide = cameByInput ? node->muxOutputEdges : node->muxInputEdges;
                if (std::find(otherSide.begin(), otherSide.end(), edge) == otherSide.end())
                    continue;
            }
            if (!edge->directed)
                directions.push_back(direction);
            else if (edge->from == node && direction != kLoopInput)
                directions.push_back(kLoopOutput);
            else if (edge->to == node && direction != kLoopOutput)
                directions.push_back(kLoopInput);
        }
        return directions;
    }

    bool pathsHold(std::vector<const KvRoutingNode *> &path, int direction) const
    {
        const KvRoutingNode *node = path.back();
        const auto &followers = m_tree.children.at(const_cast<KvRoutingNode *>(node));
        if (node->isMux && followers.size() > 1)
            return fail("a mux drives two nodes: " + node->name.toStdString());
        for (const KvRoutingNode *next : followers) {
            if (std::find(path.begin(), path.end(), next) != path.end())
                return fail("a node twice on a path");
            const bool reenters = next->costOwner != node->costOwner
                && std::any_of(path.begin(), path.end(),
                               [&](const KvRoutingNode *on) { return on->costOwner == next->costOwner; });
            if (reenters)
                return fail("a cost-owner group entered again: " + next->name.toStdString());
            const std::vector<int> directions = stepsTo(path, next, direction);
            if (directions.empty())
                return fail("no edge from " + node->name.toStdString() + " to " + next->name.toStdString());
            path.push_back(next);
            const bool holds = std::any_of(directions.begin(), directions.end(),
                                           [&](int after) { return pathsHold(path, after); });
            path.pop_back();
            if (!holds)
                return false;
        }
        return true;
    }

    bool fail(const std::string &why) const
    {
        m_failure = why;
        return false;
    }

    const KvRoutingGraph &m_graph;
    const KvRoutingTree &m_tree;
    mutable std::string m_failure;
};

// The route search as first designed, step by step: a child branch per branch, mux and side that persists for the
// whole search, and a node admissible only when no branch from its own up to the root has claimed it. Exponential on
// long chains of muxes, fine on small graphs; the router must route whatever this routes legally. Given a number of
// pops, it gives up after them.
class LoopReferenceSearch
{
public:
    LoopReferenceSearch(const KvRoutingGraph &graph, KvRoutingNode *source, long maxPops = -1)
        : m_graph(graph)
        , m_source(source)
        , m_popsLeft(maxPops)
    {
        start();
    }

    bool gaveUp() const { return m_gaveUp; }

    KvRoutingTree search(const std::vector<KvRoutingNode *> &targets)
    {
        std::unordered_set<KvRoutingNode *> remaining(targets.begin(), targets.end());
        while (!remaining.empty()) {
            m_gaveUp = m_popsLeft == 0;
            if (m_heap.empty() || m_gaveUp)
                return KvRoutingTree();
            if (m_popsLeft > 0)
                --m_popsLeft;
            KvRoutingNode *node = expandNext();
            if (remaining.erase(node))
                addReachedTarget(node);
        }
        KvRoutingTree tree;
        tree.sourceNode = m_source;
        std::unordered_set<KvRoutingNode *> inTree;
        for (KvRoutingNode *target : targets) {
            const std::vector<KvRoutingNode *> path = pathTo(target);
            if (inTree.count(target))
                continue;
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                tree.children[path[i + 1]].push_back(path[i]);
                if (!inTree.insert(path[i + 1]).second)
                    break;
            }
            inTree.insert(target);
            tree.children[target];
        }
        return tree;
    }

private:
    struct Record
    {
        bool enteredByInput = false;
        KvRoutingNode *mux = nullptr;
        Record *parent = nullptr;
        std::unordered_map<KvRoutingNode *, std::unique_ptr<Record>> byInput;
        std::unordered_map<KvRoutingNode *, std::unique_ptr<Record>> byOutput;
    };
    struct Entry
    {
        KvRoutingNode *node;
        KvRoutingNode *predecessor;
        int direction;
        Record *record;
        double cost;
    };

    void start()
    {
        push({ m_source, nullptr, kLoopOutput, &m_root, 0 });
        m_recordNodes[&m_root] = std::make_shared<std::unordered_set<KvRoutingNode *>>();
        m_recordNodes[&m_root]->insert(m_source);
        m_groupMembers[&m_root][m_source->costOwner].insert(m_source);
    }

    void push(const Entry &entry)
    {
        m_heap.push_back(entry);
        std::size_t hole = m_heap.size() - 1;
        while (hole > 0 && m_heap[(hole - 1) / 2].cost > entry.cost) {
            m_heap[hole] = m_heap[(hole - 1) / 2];
            hole = (hole - 1) / 2;
        }
        m_heap[hole] = entry;
    }

    Entry pop()
    {
        const Entry top = m_heap.front();
        const Entry last = m_heap.back();
        m_heap.pop_back();
        if (m_heap.empty())
            return top;
        std::size_t hole = 0;
        while (2 * hole + 1 < m_heap.size()) {
            const std::size_t left = 2 * hole + 1;
            const std::size_t right = left + 1;
            const std::size_t child = right < m_heap.size() && m_heap[right].cost <= m_heap[left].cost ? right : left;
            m_heap[hole] = m_heap[child];
            hole = child;
        }
        while (hole > 0 && m_heap[(hole - 1) / 2].cost > last.cost) {
            m_heap[hole] = m_heap[(hole - 1) / 2];
            hole = (hole - 1) / 2;
        }
        m_heap[hole] = last;
        return top;
    }

    static std::pair<KvRoutingNode *, int> crossing(const KvRoutingEdge *edge, const KvRoutingNode *node, int d)
    {
        if (!edge->directed)
            return { edge->from == node ? edge->to : edge->from, d };
        if (d == kLoopOutput)
            return { edge->to == node ? nullptr : edge->to, kLoopOutput };
        if (d == kLoopInput)
            return { edge->from == node ? nullptr : edge->from, kLoopInput };
        return edge->from == node ? std::make_pair(edge->to, kLoopOutput) : std::make_pair(edge->from, kLoopInput);
    }

    KvRoutingNode *expandNext()
    {
        const Entry e = pop();
        m_recordOfNode[e.node] = e.record;
        m_predecessors[e.record][e.node] = e.predecessor;
        for (const KvRoutingGraph::EdgeList *edges : m_graph.edgesOf(e.node, e.predecessor)) {
            for (const KvRoutingEdge *edge : *edges) {
                const auto [n, direction] = crossing(edge, e.node, e.direction);
                if (!n || !canEnter(e.node, e.record, n))
                    continue;
                Record *r = pathRecordFor(e.record, e.node, n);
                m_recordNodes.at(r)->insert(n);
                auto &group = m_groupMembers[r][n->costOwner];
                group.insert(n);
                const double step = group.size() == 1 ? n->costOwner->presentCost : 0.0;
                push({ n, e.node, direction, r, e.cost + step });
            }
        }
        return e.node;
    }

    bool canEnter(KvRoutingNode *current, Record *record, KvRoutingNode *n) const
    {
        for (Record *r = record; r; r = r->parent) {
            if (m_recordNodes.at(r)->count(n))
                return false;
        }
        for (Record *r = record; r; r = r->parent) {
            const auto groups = m_groupMembers.find(r);
            if (groups == m_groupMembers.end() || !groups->second.count(n->costOwner))
                continue;
            if (!groups->second.at(n->costOwner).count(current))
                return false;
            break;
        }
        const auto way = m_muxSelections.find(current);
        if (way != m_muxSelections.end())
            return way->second.second == n;
        const auto into = m_muxSelections.find(n);
        return into == m_muxSelections.end() || into->second.first == current;
    }

    Record *pathRecordFor(Record *record, KvRoutingNode *current, KvRoutingNode *n)
    {
        if (!n->isMux)
            return record;
        const bool byInput = std::any_of(n->muxInputEdges.begin(), n->muxInputEdges.end(), [&](const KvRoutingEdge *e) {
            return e->from == current || e->to == current;
        });
        const std::size_t sideCount = byInput ? n->muxInputEdges.size() : n->muxOutputEdges.size();
        auto &child = (byInput ? record->byInput : record->byOutput)[n];
        if (!child) {
            child = std::make_unique<Record>();
            child->enteredByInput = byInput;
            child->mux = n;
            child->parent = record;
        }
        if (!m_recordNodes.count(child.get()))
            m_recordNodes[child.get()] = sideCount < 2 ? m_recordNodes.at(record)
                                                       : std::make_shared<std::unordered_set<KvRoutingNode *>>();
        return child.get();
    }

    std::vector<KvRoutingNode *> pathTo(KvRoutingNode *node) const
    {
        std::vector<KvRoutingNode *> path;
        const Record *record = m_recordOfNode.at(node);
        for (;;) {
            path.push_back(node);
            if (node == m_source)
                return path;
            KvRoutingNode *previous = m_predecessors.at(record).at(node);
            if (node->isMux)
                record = record->parent;
            node = previous;
        }
    }

    void addReachedTarget(KvRoutingNode *target)
    {
        const std::vector<KvRoutingNode *> path = pathTo(target);
        bool fixed = false;
        for (std::size_t i = 1; i + 1 < path.size(); ++i) {
            if (path[i]->isMux) {
                m_muxSelections[path[i]] = { path[i + 1], path[i - 1] };
                fixed = true;
            }
        }
        if (fixed) {
            m_heap.clear();
            m_recordNodes.clear();
            m_groupMembers.clear();
            start();
        }
    }

    const KvRoutingGraph &m_graph;
    KvRoutingNode *m_source;
    Record m_root;
    std::unordered_map<const Record *, std::shared_ptr<std::unordered_set<KvRoutingNode *>>> m_recordNodes;
    std::unordered_map<const Record *, std::unordered_map<KvRoutingNode *, KvRoutingNode *>> m_predecessors;
    std::unordered_map<const Record *, std::unordered_map<KvRoutingNode *, std::unordered_set<KvRoutingNode *>>>
        m_groupMembers;
    std::unordered_map<KvRoutingNode *, Record *> m_recordOfNode;
    std::unordered_map<KvRoutingNode *, std::pair<KvRoutingNode *, KvRoutingNode *>> m_muxSelections;
    std::vector<Entry> m_heap;
    long m_popsLeft;
    bool m_gaveUp = false;
};

// The wires and muxes on the route from the source to the target, in order.
QStringList loopRouteThrough(const KvRoutingTree &tree, const KvRoutingNode *target)
{
    std::unordered_map<const KvRoutingNode *, const KvRoutingNode *> parentOf;
    for (const auto &[node, followers] : tree.children) {
        for (const KvRoutingNode *follower : followers)
            parentOf[follower] = node;
    }
    QStringList names;
    for (const KvRoutingNode *node = target; node; node = parentOf.count(node) ? parentOf.at(node) : nullptr) {
        if (!node->port)
            names.prepend(node->resource->name());
    }
    return names;
}

// Adds that many non-fixed muxes over the shape's wires, each with 1 to 3 wires on either side; gives the wires'
// order as the last draw left it, for the draws that follow.
std::vector<int> addRandomMuxes(LoopGraphShape &shape, int muxes, std::mt19937 &random)
{
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<int> order(std::size_t(shape.wires));
    for (int w = 0; w < shape.wires; ++w)
        order[std::size_t(w)] = w;
    for (int m = 0; m < muxes; ++m) {
        std::shuffle(order.begin(), order.end(), random);
        const int inputs = uniform(1, std::min(3, shape.wires - 1));
        const int outputs = uniform(1, std::min(3, shape.wires - inputs));
        shape.muxes.push_back({ std::vector<int>(order.begin(), order.begin() + inputs),
                               std::vector<int>(order.begin() + inputs, order.begin() + inputs + outputs) });
    }
    return order;
}

LoopGraphShape randomLoopGraph(std::mt19937 &random)
{
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    LoopGraphShape shape;
    shape.wires = uniform(3, 10);
    std::vector<int> order = addRandomMuxes(shape, uniform(1, 10), random);
    for (int s = uniform(0, 3) - 1; s > 0; --s) {
        std::shuffle(order.begin(), order.end(), random);
        shape.switches.emplace_back(order[0], order[1]);
    }
    shape.source = uniform(0, shape.wires - 1);
    for (int t = uniform(0, 3) == 0 ? 2 : 1; t > 0; --t)
        shape.targets.push_back(uniform(0, shape.wires - 1));
    return shape;
}

// A chain of `stages` stages of `width` wires after a first stage: each wire is fed by a non-fixed mux of the wires of
// the stage before, and from the third stage on one more mux leads from a stage's first wire back to the first wires
// of the two stages before, so that the muxes form loops. The source drives the first wire of the first stage, the
// targets listen on the first wire of the last stage and, with two targets, on the last wire of the middle stage:
// a straight route exists.
LoopGraphShape muxChainWithLoops(int stages, int width, int targets = 1)
{
    LoopGraphShape shape;
    shape.wires = (stages + 1) * width;
    const auto wire = [width](int stage, int index) { return stage * width + index; };
    for (int stage = 1; stage <= stages; ++stage) {
        std::vector<int> previous;
        for (int index = 0; index < width; ++index)
            previous.push_back(wire(stage - 1, index));
        for (int index = 0; index < width; ++index)
            shape.muxes.push_back({ previous, { wire(stage, index) } });
        if (stage >= 2)
            shape.muxes.push_back({ { wire(stage, 0) }, { wire(stage - 1, 0), wire(stage - 2, 0) } });
    }
    shape.source = wire(0, 0);
    shape.targets.push_back(wire(stages, 0));
    if (targets > 1)
        shape.targets.push_back(wire(stages / 2, width - 1));
    return shape;
}

// A random graph of 3 to maxWires wires and 1 to maxMuxes non-fixed muxes (1 to 3 wires on each side), a few switches
// and 1 to maxTargets targets.
LoopGraphShape randomLargeGraph(std::mt19937 &random, int maxWires, int maxMuxes, int maxTargets)
{
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    LoopGraphShape shape;
    shape.wires = uniform(3, maxWires);
    std::vector<int> order = addRandomMuxes(shape, uniform(1, maxMuxes), random);
    for (int s = uniform(0, shape.wires / 10); s > 0; --s) {
        std::shuffle(order.begin(), order.end(), random);
        shape.switches.emplace_back(order[0], order[1]);
    }
    shape.source = uniform(0, shape.wires - 1);
    for (int t = uniform(1, maxTargets); t > 0; --t)
        shape.targets.push_back(uniform(0, shape.wires - 1));
    return shape;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Small graphs with loops of muxes, on which a branch shared by all ways into a mux once came back through a mux or a
// wire it had already used.
TEST(KvRouteLegality, LoopsOfMuxesGiveLegalRoutes)
{
    const struct
    {
        const char *name;
        LoopGraphShape shape;
        const char *expected; // the wires and muxes on the way to each target, or empty when there is no route
    } cases[] = {
        { "back through a mux", { 4, { { { 1, 2 }, { 3 } }, { { 3 }, { 1 } }, { { 1, 3 }, { 0, 2 } } }, {}, 2, { 0 } },
          "w2 m0 w3 m2 w0" },
        { "cut off from the source", { 5, { { { 0, 3, 2 }, { 4, 1 } }, { { 0, 3 }, { 1, 2, 4 } } }, {}, 0, { 3 } },
          "w0 m1 w1 m0 w3" },
        { "one mux towards two targets", { 3, { { { 2, 1 }, { 0 } }, { { 1, 2 }, { 0 } } }, {}, 2, { 0, 1 } },
          "w2 m0 w0 | w2 m0 w0 m1 w1" },
        { "only a branch per way finds it",
          { 5, { { { 2 }, { 0 } }, { { 0 }, { 3, 1 } }, { { 4, 1, 0 }, { 2 } }, { { 1, 0, 4 }, { 2 } } }, {}, 1,
            { 3 } },
          "w1 m2 w2 m0 w0 m1 w3" },
        { "the way the first target fixed", { 3, { { { 0 }, { 1, 2 } } }, {}, 0, { 1, 2 } }, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LoopGraph chip(c.shape);
        const KvRoutingTree tree = chip.route();
        if (!*c.expected) {
            EXPECT_EQ(tree.sourceNode, nullptr);
            continue;
        }
        ASSERT_NE(tree.sourceNode, nullptr);
        const std::string problem = LoopRouteChecker(*chip.graph, tree).problem(chip.targetNodes);
        if (!problem.empty()) {
            ADD_FAILURE() << problem;
            continue;
        }
        QStringList ways;
        for (const KvRoutingNode *target : chip.targetNodes)
            ways << loopRouteThrough(tree, target).join(QLatin1Char(' '));
        EXPECT_EQ(ways.join(QStringLiteral(" | ")), QString::fromUtf8(c.expected));
    }
}

// Seeded random graphs of 3 to 10 wires and 1 to 10 muxes: every route the router gives is legal, and it routes every
// connection that the search as first designed routes legally.
TEST(KvRouteLegality, RandomGraphsGiveLegalRoutes)
{
    std::mt19937 random(20261215);
    int connections = 0, routed = 0, referenceRouted = 0, referenceIllegal = 0;
    std::map<std::string, int> referenceProblems;
    for (int graphIndex = 0; graphIndex < 4000; ++graphIndex) {
        const LoopGraphShape shape = randomLoopGraph(random);
        const LoopGraph chip(shape);
        ++connections;
        const KvRoutingTree tree = chip.route();
        if (tree.sourceNode) {
            ++routed;
            EXPECT_EQ(LoopRouteChecker(*chip.graph, tree).problem(chip.targetNodes), "") << "graph " << graphIndex;
        }
        const KvRoutingTree reference = LoopReferenceSearch(*chip.graph, chip.graph->nodeOf(chip.source))
                                            .search(chip.targetNodes);
        if (!reference.sourceNode)
            continue;
        const std::string referenceProblem = LoopRouteChecker(*chip.graph, reference).problem(chip.targetNodes);
        if (!referenceProblem.empty()) {
            ++referenceIllegal;
            ++referenceProblems[referenceProblem.substr(0, referenceProblem.rfind(':'))];
            continue;
        }
        ++referenceRouted;
        EXPECT_NE(tree.sourceNode, nullptr) << "graph " << graphIndex << " is routed by the reference search";
    }
    std::printf("connections %d, routed %d, routed legally by the reference %d, illegal reference routes %d\n",
                connections, routed, referenceRouted, referenceIllegal);
    for (const auto &[problem, count] : referenceProblems)
        std::printf("  reference: %d x %s\n", count, problem.c_str());
}

// Chains of muxes with loops, where the quick search loses its way: every connection is routed, legally, whatever
// the length and width, with one target and with two.
TEST(KvRouteLegality, ChainsOfMuxesWithLoopsAreRouted)
{
    const struct
    {
        int stages, width, targets;
    } cases[] = {
        { 12, 2, 1 }, { 16, 2, 1 }, { 40, 2, 1 }, { 64, 2, 1 }, { 10, 3, 1 }, { 20, 3, 1 }, { 8, 4, 1 },
        { 16, 4, 1 }, { 8, 8, 1 },  { 13, 8, 1 }, { 24, 8, 1 }, { 8, 16, 1 }, { 21, 16, 1 }, { 64, 16, 1 },
        { 12, 2, 2 }, { 16, 2, 2 }, { 10, 3, 2 }, { 8, 4, 2 },  { 24, 8, 2 }, { 64, 16, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.stages) + " x " + std::to_string(c.width) + ", targets "
                     + std::to_string(c.targets));
        const LoopGraph chip(muxChainWithLoops(c.stages, c.width, c.targets));
        const KvRoutingResult result = chip.routeResult();
        EXPECT_EQ(result.status, 0) << result.message.toStdString();
        if (result.status != 0)
            continue;
        EXPECT_EQ(LoopRouteChecker(*chip.graph, result.routes.at(nullptr)).problem(chip.targetNodes), "");
    }
}

// Seeded random graphs of up to 100 wires and 150 muxes, and up to 200 wires and 300 muxes, with one to three
// targets: every route is legal, and every connection that the search as first designed routes legally (within the
// pops it is given) is routed.
TEST(KvRouteLegality, LargeRandomGraphsRouteWhatTheReferenceRoutes)
{
    const struct
    {
        int maxWires, maxMuxes, graphs;
        unsigned seed;
    } sizes[] = { { 100, 150, 200, 4401 }, { 200, 300, 90, 4402 } };
    for (const auto &size : sizes) {
        SCOPED_TRACE(std::to_string(size.maxWires) + " wires, " + std::to_string(size.maxMuxes) + " muxes");
        std::mt19937 random(size.seed);
        int routed = 0, referenceRouted = 0, referenceGaveUp = 0, stoppedAtBound = 0;
        double slowest = 0, referenceSlowest = 0;
        for (int graphIndex = 0; graphIndex < size.graphs; ++graphIndex) {
            const LoopGraph chip(randomLargeGraph(random, size.maxWires, size.maxMuxes, 3));
            const auto start = std::chrono::steady_clock::now();
            const KvRoutingTree tree = chip.route();
            slowest = std::max(slowest, secondsSince(start));
            stoppedAtBound += chip.stoppedAtBound;
            if (tree.sourceNode) {
                ++routed;
                EXPECT_EQ(LoopRouteChecker(*chip.graph, tree).problem(chip.targetNodes), "") << "graph " << graphIndex;
            }
            const auto referenceStart = std::chrono::steady_clock::now();
            LoopReferenceSearch reference(*chip.graph, chip.graph->nodeOf(chip.source), 10000);
            const KvRoutingTree referenceTree = reference.search(chip.targetNodes);
            referenceSlowest = std::max(referenceSlowest, secondsSince(referenceStart));
            referenceGaveUp += reference.gaveUp() ? 1 : 0;
            if (!referenceTree.sourceNode
                || !LoopRouteChecker(*chip.graph, referenceTree).problem(chip.targetNodes).empty())
                continue;
            ++referenceRouted;
            EXPECT_NE(tree.sourceNode, nullptr) << "graph " << graphIndex << " is routed by the reference search";
        }
        std::printf("%d wires, %d muxes: %d connections, routed %d (stopped at the bound %d), routed legally by the "
                    "reference %d (gave up on %d); slowest connection %.3f s, reference %.3f s\n",
                    size.maxWires, size.maxMuxes, size.graphs, routed, stoppedAtBound, referenceRouted,
                    referenceGaveUp, slowest, referenceSlowest);
    }
}

// A search cut short at its work bound does not say that the net cannot be routed: the set is then decided as a
// whole within the run's bound, and where that too is cut short, the failure names the run's bound and its setting.
TEST(KvRouteLegality, ASearchStoppedAtItsBoundSaysSo)
{
    const LoopGraph chain(muxChainWithLoops(12, 2));
    const QString name = chain.source->name();
    const struct
    {
        std::size_t bound;
        std::size_t runBound;
        const char *message;
    } cases[] = {
        { KvRouteSearch::defaultMaxWorkUnits, KvRouterOptions::defaultMaxRunWorkUnits, "Success!" },
        { 100, KvRouterOptions::defaultMaxRunWorkUnits, "Success!" },
        { 100, 1000,
          "Cannot route net '%1': the router stopped at its bound of 1000 work units for one routing run (the "
          "setting \"KvRouter/maxRunWorkUnits\") before it found a route or showed that there is none." },
        { 200000, KvRouterOptions::defaultMaxRunWorkUnits, "Success!" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.bound) + " " + std::to_string(c.runBound));
        const KvRoutingResult result = chain.routeResult(c.bound, c.runBound);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message).arg(name));
    }

    // A net that cannot be routed at all keeps the plain message, however small the bound.
    LoopGraphShape cut = muxChainWithLoops(12, 2);
    cut.muxes.erase(cut.muxes.end() - 4, cut.muxes.end());
    const KvRoutingResult unroutable = LoopGraph(cut).routeResult(100000);
    EXPECT_EQ(unroutable.message, QStringLiteral("Cannot route net '%1'").arg(name));
}
