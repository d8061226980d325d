#include "toolkit/fitter/router/KvPathMatching.h"

#include "KvCompleteRouteReference.h"
#include "KvRouteFamilies.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace orvia::test;
using namespace orvia::config_toolkit::fitter::router;

namespace {

using Nodes = std::vector<const KvRoutingNode *>;

// Every edge of the node.
std::vector<const KvRoutingEdge *> edgesOf(const KvRoutingNode *node)
{
    std::vector<const KvRoutingEdge *> edges;
    for (const KvRoutingNode::EdgeList *list : { &node->plainEdges, &node->muxInputEdges, &node->muxOutputEdges })
        edges.insert(edges.end(), list->begin(), list->end());
    return edges;
}

// A path from the start to one of the ends through the nodes to pass, over every node but the barred ones.
KvPathMatching::Question question(const KvRoutingNode *start, Nodes ends, Nodes through = {},
                                  std::set<const KvRoutingNode *> barred = {})
{
    KvPathMatching::Question asked;
    asked.start = start;
    asked.startEdges = edgesOf(start);
    asked.ends = std::move(ends);
    asked.through = std::move(through);
    asked.usable = [barred](const KvRoutingNode *node) { return barred.count(node) == 0; };
    return asked;
}

// Why the nodes are not a path the question asks for, crossing every non-fixed mux from one side to the other, each
// edge taken either way; empty when they are one.
std::string pathProblem(const Nodes &path, const KvPathMatching::Question &asked)
{
    if (path.empty() || path.front() != asked.start)
        return "the path does not leave the start";
    if (std::find(asked.ends.begin(), asked.ends.end(), path.back()) == asked.ends.end())
        return "the path ends at no end";
    if (std::set<const KvRoutingNode *>(path.begin(), path.end()).size() != path.size())
        return "the path passes a node twice";
    const KvRoutingEdge *came = nullptr;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const KvRoutingNode *node = path[i];
        const KvRoutingNode *next = path[i + 1];
        if (i > 0 && !asked.usable(node))
            return "the path passes a barred node";
        const KvRoutingEdge *edge = nullptr;
        for (const KvRoutingEdge *candidate : edgesOf(node)) {
            const bool joins = (candidate->from == node && candidate->to == next)
                || (candidate->to == node && candidate->from == next);
            const bool sides = !came || !node->isMux
                || (std::count(node->muxInputEdges.begin(), node->muxInputEdges.end(), came)
                    != std::count(node->muxInputEdges.begin(), node->muxInputEdges.end(), candidate));
            const bool leavesStart = i > 0
                || std::find(asked.startEdges.begin(), asked.startEdges.end(), candidate) != asked.startEdges.end();
            if (joins && sides && leavesStart && candidate != came)
                edge = candidate;
        }
        if (!edge)
            return "no edge crosses from " + node->name.toStdString() + " to " + next->name.toStdString();
        came = edge;
    }
    return {};
}

// A route of the connection along the path: each node followed by the next.
KvRoutingTree treeOf(const Nodes &path)
{
    KvRoutingTree tree;
    tree.sourceNode = const_cast<KvRoutingNode *>(path.front());
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto &followers = tree.children[const_cast<KvRoutingNode *>(path[i])];
        if (i + 1 < path.size())
            followers.push_back(const_cast<KvRoutingNode *>(path[i + 1]));
    }
    tree.fillResourceChildren();
    return tree;
}

bool passes(const Nodes &path, const Nodes &nodes)
{
    return std::all_of(nodes.begin(), nodes.end(), [&path](const KvRoutingNode *node) {
        return std::find(path.begin(), path.end(), node) != path.end();
    });
}

} // namespace

// Small graphs whose answers are known: a matching exists where a path crosses every mux from one side to the
// other, not where only walks that come back reach the end, and a node to pass that lies on a cycle apart from the
// path is not passed.
TEST(KvPathMatching, HandWorkedGraphs)
{
    using Lock = KvRouteShape::Lock;
    const struct
    {
        const char *name;
        KvRouteShape shape;
        bool matched;
        bool passesLocks;
    } cases[] = {
        { "a straight way",
          { 3, { { { 0 }, { 1 } }, { { 1 }, { 2 } } }, {}, {}, { { { 0, { 2 }, {} } } } },
          true,
          true },
        { "a mux joins its inputs to its outputs, not to each other",
          { 3, { { { 0, 1 }, { 2 } } }, {}, {}, { { { 0, { 1 }, {} } } } },
          false,
          true },
        { "every way turns back through a mux it crossed",
          { 5, { { { 0, 3 }, { 1, 2 } }, { { 1 }, { 2 } }, { { 3 }, { 4 } } }, {}, {}, { { { 0, { 4 }, {} } } } },
          false,
          true },
        { "a switch on the only way",
          { 3, {}, { { 0, 1 }, { 1, 2 } }, {}, { { { 0, { 2 }, { Lock { false, 1 } } } } } },
          true,
          true },
        { "a switch at a dead end beside the way",
          { 4, {}, { { 0, 1 }, { 1, 2 }, { 1, 3 } }, {}, { { { 0, { 2 }, { Lock { false, 2 } } } } } },
          false,
          false },
        { "a switch on a ring apart from the way",
          { 5, {}, { { 0, 1 }, { 2, 3 }, { 3, 4 }, { 4, 2 } }, {}, { { { 0, { 1 }, { Lock { false, 1 } } } } } },
          true,
          false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KvRouteFamilyChip chip(c.shape);
        const KvRoutingConnection &connection = chip.nets.front().front();
        Nodes through;
        for (const auto *resource : connection.requiredResources)
            through.push_back(chip.graph->nodeOf(resource));
        const KvRoutingNode *end = chip.graph->nodeOf(connection.targets.front());
        KvPathMatching matching(*chip.graph, { end });
        const KvPathMatching::Question asked = question(chip.graph->nodeOf(connection.source), { end }, through);
        Nodes path;
        std::size_t work = 0;
        ASSERT_EQ(matching.findPath(asked, path, work) == KvSearchOutcome::Found, c.matched);
        EXPECT_GT(work, 0u);
        if (!c.matched)
            continue;
        EXPECT_EQ(pathProblem(path, asked), "");
        EXPECT_EQ(passes(path, through), c.passesLocks);
    }
}

// Random graphs of one connection, against the complete reference: without links, whose groups a path may not
// enter again, a matching exists exactly when the connection has a legal route, and its path is one; with links it
// exists at least then. A matching through a locked switch exists wherever a legal route passes the switch, not
// for every switch of a routable connection, and a path of it that passes the switch is a legal route through it.
TEST(KvPathMatching, AnswersAsTheReferenceOnRandomGraphs)
{
    KvRouteFamilies families(6401);
    int routable = 0, unroutable = 0, throughLocks = 0, lockedOff = 0;
    for (int g = 0; g < 300; ++g) {
        KvRouteShape shape = families.singleConnectionGraph();
        shape.nets.front().front().targets.resize(1);
        const KvRouteFamilyChip chip(shape);
        SCOPED_TRACE(shape.text());
        const KvCompleteRouteReference reference(*chip.graph);
        const KvRoutingConnection &connection = chip.nets.front().front();
        const KvRoutingNode *source = chip.graph->nodeOf(connection.source);
        const KvRoutingNode *end = chip.graph->nodeOf(connection.targets.front());
        KvPathMatching matching(*chip.graph, { end });
        const KvCompleteRouteReference::ConnectionRoutes routes = reference.routesOf(connection);
        ASSERT_TRUE(routes.complete);
        Nodes path;
        std::size_t work = 0;
        const KvPathMatching::Question free = question(source, { end });
        const bool matched = matching.findPath(free, path, work) == KvSearchOutcome::Found;
        (routes.routableWithoutLocks ? routable : unroutable) += 1;
        if (shape.links.empty()) {
            EXPECT_EQ(matched, routes.routableWithoutLocks);
            if (matched) {
                EXPECT_EQ(reference.problem(treeOf(path), connection), "");
            }
        } else if (routes.routableWithoutLocks) {
            EXPECT_TRUE(matched);
        }
        for (std::size_t s = 0; s < chip.switches.size(); ++s) {
            SCOPED_TRACE("through switch " + std::to_string(s));
            KvRoutingConnection locked = connection;
            locked.requiredResources = { chip.switches[s] };
            const bool lockedRoutable = !reference.routesOf(locked).lockedSelects.empty();
            const Nodes through { chip.graph->nodeOf(chip.switches[s]) };
            const KvPathMatching::Question asked = question(source, { end }, through);
            const bool matchedThrough = matching.findPath(asked, path, work) == KvSearchOutcome::Found;
            if (lockedRoutable) {
                EXPECT_TRUE(matchedThrough);
            }
            lockedOff += routes.routableWithoutLocks && !matchedThrough ? 1 : 0;
            if (matchedThrough && shape.links.empty() && passes(path, through)) {
                ++throughLocks;
                EXPECT_EQ(reference.problem(treeOf(path), locked), "");
            }
        }
    }
    EXPECT_GT(routable, 0);
    EXPECT_GT(unroutable, 0);
    EXPECT_GT(throughLocks, 0);
    // Switches that no path passes, though the connection has routes: a node to pass is passed.
    EXPECT_GT(lockedOff, 0);
}

// One matching asked many questions in a row (other starts, ends, nodes to pass and barred nodes) starts each from
// the matching of the last: it answers each as a matching made for that question alone does, with a path the
// question asks for.
TEST(KvPathMatching, AnswersEachQuestionAsIfItWereTheFirst)
{
    KvRouteFamilies families(6402);
    for (int g = 0; g < 6; ++g) {
        KvRouteShape shape = families.selectingGridOf(KvRouteFamilies::GridSize::Small);
        const KvRouteFamilyChip chip(shape);
        SCOPED_TRACE(shape.text());
        const auto &nodes = chip.graph->nodes();
        Nodes ports;
        for (const auto &node : nodes) {
            if (node->port)
                ports.push_back(node.get());
        }
        KvPathMatching kept(*chip.graph, ports);
        for (int q = 0; q < 60; ++q) {
            const KvRoutingNode *start = ports[std::size_t(families.uniform(0, int(ports.size()) - 1))];
            Nodes ends;
            for (int e = families.uniform(1, 3); e > 0; --e) {
                const KvRoutingNode *end = ports[std::size_t(families.uniform(0, int(ports.size()) - 1))];
                if (end != start)
                    ends.push_back(end);
            }
            Nodes through;
            std::set<const KvRoutingNode *> barred;
            for (const auto &node : nodes) {
                if (node.get() == start || node->port)
                    continue;
                if (families.chance(8))
                    barred.insert(node.get());
                else if (through.size() < 2 && families.chance(2))
                    through.push_back(node.get());
            }
            SCOPED_TRACE("question " + std::to_string(q));
            const KvPathMatching::Question asked = question(start, ends, through, barred);
            KvPathMatching fresh(*chip.graph, ports);
            Nodes keptPath, freshPath;
            std::size_t work = 0;
            const KvSearchOutcome answer = kept.findPath(asked, keptPath, work);
            ASSERT_EQ(answer, fresh.findPath(asked, freshPath, work));
            if (answer == KvSearchOutcome::Found) {
                EXPECT_EQ(pathProblem(keptPath, asked), "");
            }
        }
    }
}
