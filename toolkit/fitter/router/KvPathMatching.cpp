#include "toolkit/fitter/router/KvPathMatching.h"

#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/filtered_graph.hpp>
#include <boost/graph/max_cardinality_matching.hpp>
#include <cstdint>

namespace orvia::config_toolkit::fitter::router {

namespace {

using MatchedGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                           boost::property<boost::edge_index_t, std::size_t>>;
using Vertex = boost::graph_traits<MatchedGraph>::vertex_descriptor;
const Vertex kUnmatched = boost::graph_traits<MatchedGraph>::null_vertex();

// What the path does at a node: passes it or not, must pass it, or ends there (the start).
enum class Role : std::uint8_t { Optional, Through, End };

// When a vertex of the matched graph takes part in a question.
enum class VertexKind : std::uint8_t {
    // The end of an edge at a node, and the one end every end of a question leads to: always.
    Always,
    // A vertex of a class of the node (or the first of a node whose edges are each a class of their own): when the
    // node is usable.
    Usable,
    // The second vertex of a node whose edges are each a class of their own: when the path does not end there.
    NotAnEnd,
    // The absorber that leaves one class vertex instead of two: when the path ends there.
    AtAnEnd,
    // The partner of a node's only class vertex: when the path may leave the node out.
    Optional,
};

// When an edge of the matched graph takes part in a question.
enum class EdgeKind : std::uint8_t {
    // An edge's two ends, and absorbers and partners with their vertices (which decide): always.
    Always,
    // An edge's end with its node's vertex: when the path may use the edge (for a virtual edge to the common end:
    // when its node is an end of the question).
    Used,
    // Two vertices of one node that leave it unused: when the path may leave the node out.
    Unused,
    // An edge's two ends, which leave the edge unused: unless the path must use the edge.
    Idle,
};

// What a search for a passing path holds of an edge: free, barred from the path, or kept on it.
enum class Force : std::uint8_t { Free, Barred, Kept };

constexpr int kInputSide = 0;
constexpr int kOutputSide = 1;
constexpr int kOwnClass = 2;

} // namespace

class KvPathMatching::Gadgets
{
public:
    Gadgets(const KvRoutingGraph &graph, const std::vector<const KvRoutingNode *> &possibleEnds)
        : m_graph(graph)
        , m_nodeEdges(graph.nodes().size())
        , m_virtualOf(graph.nodes().size(), -1)
        , m_classes(graph.nodes().size(), 0)
        , m_usable(graph.nodes().size(), 0)
        , m_role(graph.nodes().size(), Role::Optional)
    {
        // Per node, the ends of its edges with their classes.
        std::vector<std::vector<std::pair<int, Vertex>>> ends(graph.nodes().size());
        for (const auto &edge : graph.edges()) {
            if (!edge->from || !edge->to || edge->from == edge->to)
                continue;
            const int layer = layerOf(*edge);
            const int fromClass = classOf(*edge->from, layer);
            addEdge(edge.get(), edge->from->id, fromClass, edge->to->id, classOf(*edge->to, layer), ends);
        }
        for (const KvRoutingNode *end : possibleEnds) {
            if (m_virtualOf[std::size_t(end->id)] < 0) {
                m_virtualOf[std::size_t(end->id)] = int(m_edges.size());
                addEdge(nullptr, end->id, kOwnClass + int(m_edges.size()), -1, 0, ends);
            }
        }
        m_sink = addVertex(VertexKind::Always, -1);
        for (const int index : m_sinkEdges)
            join(m_sink, m_edges[std::size_t(index)].secondEnd, EdgeKind::Used, index);
        for (std::size_t node = 0; node < ends.size(); ++node)
            addNodeGadget(int(node), ends[node]);
        // The first question starts from the matching that uses no edge and leaves every node out.
        m_mate.assign(boost::num_vertices(m_matched), kUnmatched);
        m_mateEdge.assign(boost::num_vertices(m_matched), kNoEdge);
        for (const auto &[a, b] : m_unusedPairs) {
            m_mate[a] = b;
            m_mate[b] = a;
        }
        m_unusedPairs.clear();
        m_edgeUsable.assign(m_edges.size(), 0);
        m_force.assign(m_edges.size(), Force::Free);
        noteMateEdges();
    }

    bool mayEndAt(const KvRoutingNode *node) const { return m_virtualOf[std::size_t(node->id)] >= 0; }

    KvSearchOutcome findPath(const Question &question, std::vector<const KvRoutingNode *> &path, std::size_t &work,
                             std::size_t workCap)
    {
        path.clear();
        if (!ask(question))
            return KvSearchOutcome::NoneExists;
        const KvSearchOutcome matched = match(work, workCap);
        if (matched != KvSearchOutcome::Found)
            return matched;
        std::vector<int> edges;
        followPath(question.start->id, path, edges);
        return KvSearchOutcome::Found;
    }

    KvSearchOutcome findPassingPath(const Question &question, const BrokenStep &brokenStep,
                                    std::vector<const KvRoutingNode *> &path, std::size_t &work, std::size_t maxWork,
                                    std::size_t workCap)
    {
        path.clear();
        if (!ask(question))
            return KvSearchOutcome::NoneExists;
        const KvSearchOutcome answer = branch(question, brokenStep, path, work, maxWork, workCap);
        std::fill(m_force.begin(), m_force.end(), Force::Free);
        return answer;
    }

private:
    static constexpr std::size_t kNoEdge = ~std::size_t(0);

    // The search of findPassingPath under the edges barred and kept so far.
    KvSearchOutcome branch(const Question &question, const BrokenStep &brokenStep,
                           std::vector<const KvRoutingNode *> &path, std::size_t &work, std::size_t maxWork,
                           std::size_t workCap)
    {
        if (work > maxWork)
            return KvSearchOutcome::Stopped;
        const KvSearchOutcome matched = match(work, workCap);
        if (matched != KvSearchOutcome::Found)
            return matched;
        std::vector<int> edges;
        path.clear();
        followPath(question.start->id, path, edges);
        // The edges one of which every path wanted lacks: a cycle with a node to pass, or the path up to the step
        // that breaks a rule.
        std::vector<int> lacking = cycleThroughOneOf(question.through, path);
        if (lacking.empty()) {
            const std::size_t broken = brokenStep(path);
            if (broken == 0)
                return KvSearchOutcome::Found;
            lacking.assign(edges.begin(), edges.begin() + std::ptrdiff_t(std::min(broken, edges.size())));
        }
        std::vector<Force> before;
        for (const int edge : lacking)
            before.push_back(m_force[std::size_t(edge)]);
        KvSearchOutcome answer = KvSearchOutcome::NoneExists;
        for (std::size_t i = 0; i < lacking.size() && answer == KvSearchOutcome::NoneExists; ++i) {
            const std::size_t edge = std::size_t(lacking[i]);
            if (m_force[edge] == Force::Kept)
                continue;
            m_force[edge] = Force::Barred;
            answer = branch(question, brokenStep, path, work, maxWork, workCap);
            m_force[edge] = Force::Kept;
        }
        for (std::size_t i = 0; i < lacking.size(); ++i)
            m_force[std::size_t(lacking[i])] = before[i];
        return answer;
    }

    // The edges of a cycle of the matching that passes one of the nodes but not the path; empty when the path passes
    // them all.
    std::vector<int> cycleThroughOneOf(const std::vector<const KvRoutingNode *> &nodes,
                                       const std::vector<const KvRoutingNode *> &path) const
    {
        std::vector<int> cycle;
        for (const KvRoutingNode *node : nodes) {
            if (std::find(path.begin(), path.end(), node) != path.end())
                continue;
            int at = node->id;
            int came = -1;
            do {
                const int next = usedEdgeAt(at, came);
                if (next < 0)
                    return {};
                cycle.push_back(next);
                came = next;
                const Edge &edge = m_edges[std::size_t(next)];
                at = edge.first == at ? edge.second : edge.first;
            } while (at != node->id && cycle.size() <= m_edges.size());
            return cycle;
        }
        return cycle;
    }

    // A used edge at the node other than `came`, or -1.
    int usedEdgeAt(int node, int came) const
    {
        for (const int index : m_nodeEdges[std::size_t(node)]) {
            const Edge &edge = m_edges[std::size_t(index)];
            if (index != came && m_mate[edge.firstEnd] != edge.secondEnd)
                return index;
        }
        return -1;
    }

    // Matches every vertex of the question as it is switched, from the matching before where it still holds: Found
    // where every vertex is matched, NoneExists where that cannot be, Stopped where a round over the graph would take
    // work past workCap, the matching kept as far as it went (every matching is a start for the next).
    KvSearchOutcome match(std::size_t &work, std::size_t workCap)
    {
        const std::size_t size = boost::num_vertices(m_matched) + boost::num_edges(m_matched);
        if (size > workCap - std::min(workCap, work))
            return KvSearchOutcome::Stopped;
        work += size;
        // The matching of the last question where it still holds.
        std::size_t unmatched = 0;
        for (Vertex v = 0; v < m_mate.size(); ++v) {
            if (!vertexOn(v)) {
                m_mate[v] = kUnmatched;
                continue;
            }
            const Vertex mate = m_mate[v];
            if (mate != kUnmatched && (!vertexOn(mate) || !edgeOn(m_mateEdge[v]) || m_mate[mate] != v))
                m_mate[v] = kUnmatched;
            unmatched += m_mate[v] == kUnmatched ? 1 : 0;
        }
        if (unmatched % 2 != 0)
            return KvSearchOutcome::NoneExists;
        using Filtered = boost::filtered_graph<MatchedGraph, EdgeOn, VertexOn>;
        const Filtered filtered(m_matched, EdgeOn { this }, VertexOn { this });
        boost::edmonds_augmenting_path_finder<Filtered, Vertex *,
                                              boost::property_map<Filtered, boost::vertex_index_t>::const_type>
            finder(filtered, &m_mate[0], boost::get(boost::vertex_index, filtered));
        bool cut = false;
        while (unmatched > 0) {
            cut = size > workCap - std::min(workCap, work);
            if (cut)
                break;
            work += size;
            if (!finder.augment_matching())
                break;
            unmatched -= 2;
        }
        finder.get_current_matching(&m_mate[0]);
        noteMateEdges();
        if (cut)
            return KvSearchOutcome::Stopped;
        return unmatched == 0 ? KvSearchOutcome::Found : KvSearchOutcome::NoneExists;
    }

    struct VertexOn
    {
        const Gadgets *gadgets = nullptr;
        bool operator()(Vertex v) const { return gadgets->vertexOn(v); }
    };
    struct EdgeOn
    {
        const Gadgets *gadgets = nullptr;
        bool operator()(const boost::graph_traits<MatchedGraph>::edge_descriptor &e) const
        {
            return gadgets->edgeOn(boost::get(boost::edge_index, gadgets->m_matched, e));
        }
    };

    // An edge of the routing graph (or a virtual one from a possible end to the common end, second -1) and the
    // vertices of its two ends.
    struct Edge
    {
        const KvRoutingEdge *edge = nullptr;
        int first = -1;
        int second = -1;
        Vertex firstEnd = 0;
        Vertex secondEnd = 0;
    };

    // The layer an edge lies in at both its ends: 1 a mux's inputs, 2 its outputs, 0 plain.
    static int layerOf(const KvRoutingEdge &edge)
    {
        const auto holds = [&edge](const KvRoutingNode::EdgeList &list) {
            return std::find(list.begin(), list.end(), &edge) != list.end();
        };
        return holds(edge.from->muxInputEdges) ? 1 : holds(edge.from->muxOutputEdges) ? 2 : 0;
    }

    int classOf(const KvRoutingNode &node, int layer) const
    {
        if (node.isMux && layer == 1)
            return kInputSide;
        if (node.isMux && layer == 2)
            return kOutputSide;
        return kOwnClass + int(m_edges.size());
    }

    Vertex addVertex(VertexKind kind, int node)
    {
        m_vertexKind.push_back(kind);
        m_vertexNode.push_back(node);
        return boost::add_vertex(m_matched);
    }

    void join(Vertex a, Vertex b, EdgeKind kind, int ref)
    {
        boost::add_edge(a, b, m_edgeKind.size(), m_matched);
        m_edgeKind.push_back(kind);
        m_edgeRef.push_back(ref);
        m_edgeJoins.emplace_back(a, b);
    }

    void addEdge(const KvRoutingEdge *routingEdge, int first, int firstClass, int second, int secondClass,
                 std::vector<std::vector<std::pair<int, Vertex>>> &ends)
    {
        const int index = int(m_edges.size());
        Edge edge { routingEdge, first, second, addVertex(VertexKind::Always, -1), addVertex(VertexKind::Always, -1) };
        join(edge.firstEnd, edge.secondEnd, EdgeKind::Idle, index);
        m_unusedPairs.emplace_back(edge.firstEnd, edge.secondEnd);
        ends[std::size_t(first)].emplace_back(firstClass, edge.firstEnd);
        m_nodeEdges[std::size_t(first)].push_back(index);
        if (second >= 0) {
            ends[std::size_t(second)].emplace_back(secondClass, edge.secondEnd);
            m_nodeEdges[std::size_t(second)].push_back(index);
        } else {
            m_sinkEdges.push_back(index);
        }
        m_edges.push_back(edge);
    }

    // The vertices that let the node pass the path by two edges of different classes, end it by one or be left out.
    void addNodeGadget(int node, std::vector<std::pair<int, Vertex>> &ends)
    {
        if (ends.empty())
            return;
        std::sort(ends.begin(), ends.end());
        std::vector<Vertex> classVertices;
        bool eachOnItsOwn = true;
        for (std::size_t i = 1; i < ends.size(); ++i) {
            if (ends[i].first == ends[i - 1].first)
                eachOnItsOwn = false;
        }
        if (eachOnItsOwn) {
            // Every edge a class of its own: two vertices for the two edges of the path, one at an end.
            m_classes[std::size_t(node)] = int(ends.size());
            const Vertex first = addVertex(VertexKind::Usable, node);
            const Vertex second = addVertex(VertexKind::NotAnEnd, node);
            for (const auto &end : ends) {
                join(first, end.second, EdgeKind::Used, edgeAt(node, end.second));
                join(second, end.second, EdgeKind::Used, edgeAt(node, end.second));
            }
            join(first, second, EdgeKind::Unused, node);
            m_unusedPairs.emplace_back(first, second);
            return;
        }
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (i == 0 || ends[i].first != ends[i - 1].first)
                classVertices.push_back(addVertex(VertexKind::Usable, node));
            join(classVertices.back(), ends[i].second, EdgeKind::Used, edgeAt(node, ends[i].second));
        }
        const int count = int(classVertices.size());
        m_classes[std::size_t(node)] = count;
        // Absorbers leave two class vertices for the path, one where it ends.
        for (int a = 0; a < count - 1; ++a) {
            const Vertex absorber = addVertex(a < count - 2 ? VertexKind::Usable : VertexKind::AtAnEnd, node);
            for (const Vertex vertex : classVertices)
                join(absorber, vertex, EdgeKind::Always, node);
            if (a < count - 2)
                m_unusedPairs.emplace_back(absorber, classVertices[std::size_t(a)]);
        }
        if (count == 1) {
            const Vertex partner = addVertex(VertexKind::Optional, node);
            join(classVertices.front(), partner, EdgeKind::Always, node);
            m_unusedPairs.emplace_back(classVertices.front(), partner);
        }
        for (std::size_t i = 0; i < classVertices.size(); ++i) {
            for (std::size_t j = i + 1; j < classVertices.size(); ++j)
                join(classVertices[i], classVertices[j], EdgeKind::Unused, node);
        }
        if (count >= 2)
            m_unusedPairs.emplace_back(classVertices[std::size_t(count - 2)], classVertices[std::size_t(count - 1)]);
    }

    // The edge whose end at the node the vertex is.
    int edgeAt(int node, Vertex end) const
    {
        for (const int index : m_nodeEdges[std::size_t(node)]) {
            const Edge &edge = m_edges[std::size_t(index)];
            if ((edge.first == node && edge.firstEnd == end) || (edge.second == node && edge.secondEnd == end))
                return index;
        }
        return -1;
    }

    bool vertexOn(Vertex v) const
    {
        const int node = m_vertexNode[v];
        switch (m_vertexKind[v]) {
        case VertexKind::Always:
            return true;
        case VertexKind::Usable:
            return m_usable[std::size_t(node)] != 0;
        case VertexKind::NotAnEnd:
            return m_usable[std::size_t(node)] != 0 && m_role[std::size_t(node)] != Role::End;
        case VertexKind::AtAnEnd:
            return m_usable[std::size_t(node)] != 0 && m_role[std::size_t(node)] == Role::End;
        case VertexKind::Optional:
            return m_usable[std::size_t(node)] != 0 && m_role[std::size_t(node)] == Role::Optional;
        }
        return false;
    }

    bool edgeOn(std::size_t e) const
    {
        if (e == kNoEdge)
            return false;
        switch (m_edgeKind[e]) {
        case EdgeKind::Always:
            return true;
        case EdgeKind::Used:
            return m_edgeUsable[std::size_t(m_edgeRef[e])] != 0 && m_force[std::size_t(m_edgeRef[e])] != Force::Barred;
        case EdgeKind::Unused:
            return m_role[std::size_t(m_edgeRef[e])] == Role::Optional;
        case EdgeKind::Idle:
            return m_force[std::size_t(m_edgeRef[e])] != Force::Kept;
        }
        return false;
    }

    // Sets the question's switches; false when it has no answer on its face.
    bool ask(const Question &question)
    {
        const int start = question.start->id;
        for (const auto &node : m_graph.nodes()) {
            m_usable[std::size_t(node->id)] = node->id == start || question.usable(node.get()) ? 1 : 0;
            m_role[std::size_t(node->id)] = node->id == start ? Role::End : Role::Optional;
        }
        bool possible = m_classes[std::size_t(start)] > 0;
        for (const KvRoutingNode *node : question.through) {
            m_role[std::size_t(node->id)] = Role::Through;
            possible = possible && node->id != start && m_usable[std::size_t(node->id)] != 0
                && m_classes[std::size_t(node->id)] >= 2;
        }
        const auto leavesStart = [&question](const KvRoutingEdge *edge) {
            return std::find(question.startEdges.begin(), question.startEdges.end(), edge) != question.startEdges.end();
        };
        for (std::size_t e = 0; e < m_edges.size(); ++e) {
            const Edge &edge = m_edges[e];
            const KvRoutingNode *a = edge.edge ? edge.edge->from : nullptr;
            const KvRoutingNode *b = edge.edge ? edge.edge->to : nullptr;
            m_edgeUsable[e] = edge.edge && m_usable[std::size_t(a->id)] && m_usable[std::size_t(b->id)]
                    && ((a->id != start && b->id != start) || leavesStart(edge.edge))
                    && (!question.mayCross || question.mayCross(a, b))
                ? 1
                : 0;
        }
        bool anEnd = false;
        for (const KvRoutingNode *end : question.ends) {
            const int index = m_virtualOf[std::size_t(end->id)];
            if (index >= 0 && end->id != start && m_usable[std::size_t(end->id)]) {
                m_edgeUsable[std::size_t(index)] = 1;
                anEnd = true;
            }
        }
        return possible && anEnd;
    }

    // Keeps the edge of each matched pair, so that the next question can tell whether the pair still holds.
    void noteMateEdges()
    {
        for (Vertex v = 0; v < m_mate.size(); ++v) {
            const Vertex mate = m_mate[v];
            if (mate == kUnmatched) {
                m_mateEdge[v] = kNoEdge;
                continue;
            }
            const std::size_t known = m_mateEdge[v];
            if (known != kNoEdge
                && (m_edgeJoins[known] == std::make_pair(v, mate) || m_edgeJoins[known] == std::make_pair(mate, v)))
                continue;
            m_mateEdge[v] = kNoEdge;
            for (const auto &e : boost::make_iterator_range(boost::out_edges(v, m_matched))) {
                if (boost::target(e, m_matched) == mate && edgeOn(boost::get(boost::edge_index, m_matched, e))) {
                    m_mateEdge[v] = boost::get(boost::edge_index, m_matched, e);
                    break;
                }
            }
        }
    }

    // The path of the matching from the start, along the used edges, to the end it reaches, and the edges it takes.
    void followPath(int start, std::vector<const KvRoutingNode *> &path, std::vector<int> &edges) const
    {
        int at = start;
        int came = -1;
        path.push_back(m_graph.nodes()[std::size_t(at)].get());
        while (path.size() <= m_graph.nodes().size()) {
            const int next = usedEdgeAt(at, came);
            if (next < 0 || m_edges[std::size_t(next)].second < 0)
                return;
            const Edge &edge = m_edges[std::size_t(next)];
            edges.push_back(next);
            came = next;
            at = edge.first == at ? edge.second : edge.first;
            path.push_back(m_graph.nodes()[std::size_t(at)].get());
        }
    }

    const KvRoutingGraph &m_graph;
    MatchedGraph m_matched;
    std::vector<VertexKind> m_vertexKind;
    // Per vertex: the routing node whose gadget it belongs to, or -1.
    std::vector<int> m_vertexNode;
    std::vector<EdgeKind> m_edgeKind;
    // Per matched edge: the edge (Used) or the node (Unused) that switches it, and its two vertices.
    std::vector<int> m_edgeRef;
    std::vector<std::pair<Vertex, Vertex>> m_edgeJoins;
    std::vector<Edge> m_edges;
    std::vector<std::vector<int>> m_nodeEdges;
    // Per node: its virtual edge to the common end, or -1.
    std::vector<int> m_virtualOf;
    std::vector<int> m_sinkEdges;
    Vertex m_sink = 0;
    // Per node: the classes of its edges.
    std::vector<int> m_classes;
    // While the gadgets are made: the pairs of the matching that uses no edge.
    std::vector<std::pair<Vertex, Vertex>> m_unusedPairs;

    // The question: per node, whether the path may pass it and its role; per edge, whether the path may use it.
    std::vector<std::uint8_t> m_usable;
    std::vector<Role> m_role;
    std::vector<std::uint8_t> m_edgeUsable;
    // Per edge: what the search for a passing path holds of it; free outside that search.
    std::vector<Force> m_force;
    // The matching of the last question and the edge of each pair.
    std::vector<Vertex> m_mate;
    std::vector<std::size_t> m_mateEdge;
};

KvPathMatching::KvPathMatching(const KvRoutingGraph &graph, const std::vector<const KvRoutingNode *> &possibleEnds)
    : m_gadgets(std::make_unique<Gadgets>(graph, possibleEnds))
{
}

KvPathMatching::~KvPathMatching() = default;

bool KvPathMatching::mayEndAt(const KvRoutingNode *node) const
{
    return m_gadgets->mayEndAt(node);
}

KvSearchOutcome KvPathMatching::findPath(const Question &question, std::vector<const KvRoutingNode *> &path,
                                         std::size_t &work, std::size_t workCap)
{
    return m_gadgets->findPath(question, path, work, workCap);
}

KvSearchOutcome KvPathMatching::findPassingPath(const Question &question, const BrokenStep &brokenStep,
                                                std::vector<const KvRoutingNode *> &path, std::size_t &work,
                                                std::size_t maxWork, std::size_t workCap)
{
    return m_gadgets->findPassingPath(question, brokenStep, path, work, maxWork, workCap);
}

} // namespace orvia::config_toolkit::fitter::router
