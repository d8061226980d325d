/*
 * Turns the block tree of a chip into a graph of nodes and edges that a route search can walk. The
 * constructor runs three passes in a fixed order. The first walks the tree bottom-up and makes
 * nodes and edges, the second groups nodes joined without switching elements under one cost owner,
 * and the third marks which mux edges share a select value or register field. The later passes
 * read the node ids, edge lists and mux flags left by the first. Afterwards a search asks for the
 * edges to follow at a node, and the congestion state is reset between runs through a list shared
 * with the nodes.
 */
#include "toolkit/fitter/router/KvRoutingGraph.h"

#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/fitlib/KvFitBitName.h"
#include "toolkit/fitter/fitlib/KvSelectValue.h"
#include "toolkit/fitter/router/KvRouteShares.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <numeric>
#include <stdexcept>
#include <tuple>

namespace orvia::config_toolkit::fitter::router {

using fitlib::KvFitChipMux;
using fitlib::KvFitChipPort;
using fitlib::KvFitChipRoutingResource;
using fitlib::KvFitChipSwitch;
using fitlib::KvFitChipWire;
using fitlib::KvSelectValue;

namespace {

[[noreturn]] void throwMissingKey()
{
    throw std::out_of_range("invalid unordered_map<K, T> key");
}

// The port's own last name and last index, without the blocks above it, so that it can be compared
// with the wire names of the block. Both lists of the location must hold at least one entry.
QString bitName(const KvFitChipPort &port)
{
    return fitlib::bitName(port.portLocation.names.back(), port.portLocation.indices.back());
}

// Depth of a dotted name: "a.b.c" has two dots and so three parts. Empty text counts as 0, not 1.
int partCount(const QString &text)
{
    return text.isEmpty() ? 0 : int(text.count(QLatin1Char('.'))) + 1;
}

bool isWire(const KvRoutingNode *node)
{
    return node->resource && dynamic_cast<const KvFitChipWire *>(node->resource);
}

// A wire owns a group before anything else; among wires the one highest in the block hierarchy, then the
// smallest name.
bool preferAsCostOwner(const KvRoutingNode *x, const KvRoutingNode *current)
{
    // If a resource is missing or just one of the two is a wire, the names are not compared: x
    // wins only by being a wire, and otherwise the current owner stays.
    if (!x->resource || !current->resource || isWire(x) != isWire(current))
        return isWire(x);
    const QString &a = x->resource->qualifiedName();
    const QString &b = current->resource->qualifiedName();
    const int partsA = partCount(a);
    const int partsB = partCount(b);
    // Fewer parts means higher in the hierarchy: "TOP.n1" with 2 parts wins over "TOP.BLK.a" with
    // 3, although its last name sorts later.
    if (partsA != partsB)
        return partsA < partsB;
    return a < b;
}

// Union-find with path compression and union by rank.
class DisjointSets
{
public:
    explicit DisjointSets(std::size_t size)
        : m_parent(size)
        , m_rank(size, 0)
    {
        std::iota(m_parent.begin(), m_parent.end(), 0);
    }

    int find(int x)
    {
        // The first loop finds the root, the second hangs every element passed on the way directly
        // below it. The exchange writes the root into the parent slot and steps x on to the old
        // parent.
        int root = x;
        while (m_parent[std::size_t(root)] != root)
            root = m_parent[std::size_t(root)];
        while (m_parent[std::size_t(x)] != root)
            x = std::exchange(m_parent[std::size_t(x)], root);
        return root;
    }

    void unite(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        // The set of lower rank goes below the other, which keeps the paths short. Only a tie
        // raises a rank: uniting the fresh sets 0 and 1 makes 1 the parent of 0 and gives 1 the
        // rank 1.
        if (m_rank[std::size_t(a)] < m_rank[std::size_t(b)])
            m_parent[std::size_t(a)] = b;
        else if (m_rank[std::size_t(a)] > m_rank[std::size_t(b)])
            m_parent[std::size_t(b)] = a;
        else {
            m_parent[std::size_t(a)] = b;
            ++m_rank[std::size_t(b)];
        }
    }

private:
    std::vector<int> m_parent;
    std::vector<int> m_rank;
};

// The wires, switches, multiplexers and ports of the block and all blocks below it.
std::size_t resourceCountOf(const devicedb::KvLocationNode &block)
{
    // An upper bound, not the exact number of nodes: empty port bits and mux entries that
    // buildFromChip skips are counted too. That is enough for reserving room.
    std::size_t count = block.wires.size() + block.switches.size() + block.muxes.size();
    for (const auto &entry : block.portsByName)
        count += entry.second.size();
    for (const auto &child : block.children)
        count += resourceCountOf(*child);
    return count;
}

} // namespace

KvRoutingGraph::KvRoutingGraph(const devicedb::KvLocationNode &root, const MuxTable &muxes)
    : m_name(root.name)
{
    // Room for a node per resource up front, so that the tables do not grow step by step (the resource map is only
    // ever searched, never walked, so its bucket count shows nowhere).
    const std::size_t resources = resourceCountOf(root);
    m_nodes.reserve(resources);
    m_nodeOfResource.reserve(resources);
    buildFromChip(root);
    mergeFixedConnections();
    takeSelectValues(muxes);
}

KvRoutingGraph::~KvRoutingGraph() = default;

void KvRoutingGraph::takeSelectValues(const MuxTable &muxes)
{
    for (const auto &[resource, registers] : muxes) {
        // Table entries for fixed muxes are passed over here, since buildFromChip sets isMux just
        // for muxes that are not fixed.
        const auto found = m_nodeOfResource.find(resource);
        if (found == m_nodeOfResource.end() || !found->second->isMux)
            continue;
        // The first input of each value stands for the others, in the order of the mux's input edges.
        std::map<KvSelectValue, const KvRoutingNode *> firstOfValue;
        for (KvRoutingEdge *edge : found->second->muxInputEdges) {
            const KvRoutingNode *input = edge->inputOf(found->second);
            if (!input || !input->resource)
                continue;
            const auto value = registers.selectValues.find(input->resource);
            if (value == registers.selectValues.end())
                continue;
            // emplace leaves an existing entry alone, so the map keeps the first input of a value.
            // With inputs a, b, c and values 1, 1, 2, the edges of a and c get null and the edge
            // of b gets a.
            const auto [first, added] = firstOfValue.emplace(KvSelectValue(value->second), input);
            edge->sameSelectAs = added ? nullptr : first->second;
        }
        takeSelectFields(found->second, registers);
    }
}

void KvRoutingGraph::takeSelectFields(KvRoutingNode *mux, const fitlib::KvMuxRegisters &registers)
{
    // The first output of each register field stands for the others, in the order of the mux's output edges; an
    // output without a field of its own takes the mux's one select. A field's shift and mask are numbers of the
    // register write, compared as its select values are.
    std::map<std::tuple<QString, KvSelectValue, KvSelectValue>, const KvRoutingNode *> firstOfField;
    bool withoutField = false;
    for (KvRoutingEdge *edge : mux->muxOutputEdges) {
        const KvRoutingNode *output = edge->outputOf(mux);
        // Both ways of having no field, an output without a resource and one without an entry, end
        // in the same end iterator, so one test below covers them.
        const auto field = output && output->resource ? registers.outputRegisters.find(output->resource)
                                                      : registers.outputRegisters.end();
        // A field counts only if register name, shift and mask are all filled in; blanks alone are
        // as good as nothing. The edge's selectField is then left as it was.
        if (field == registers.outputRegisters.end() || field->second.registerName.trimmed().isEmpty()
            || field->second.shift.trimmed().isEmpty() || field->second.mask.trimmed().isEmpty()) {
            withoutField = true;
            continue;
        }
        const auto key = std::make_tuple(field->second.registerName.trimmed(), KvSelectValue(field->second.shift),
                                         KvSelectValue(field->second.mask));
        // Unlike sameSelectAs, the first output of a field refers to itself here rather than to
        // null, so all outputs of one field carry the same pointer.
        edge->selectField = firstOfField.emplace(key, output).first->second;
    }
    // All outputs without a field count together as one more select. Two outputs in one field give
    // 1 and false; adding an output without a field gives 2 and true.
    mux->hasSeveralSelectFields = firstOfField.size() + (withoutField ? 1 : 0) > 1;
}

std::unique_ptr<KvRoutingGraph> makeRoutingGraph(const devicedb::KvLocationNode &root,
                                                 const KvRoutingGraph::MuxTable &muxes)
{
    return std::make_unique<KvRoutingGraph>(root, muxes);
}

KvRoutingNode *KvRoutingGraph::addNode(const QString &name, KvFitChipRoutingResource *resource, int baseCost,
                                       int capacity)
{
    // The id is the size before the insertion and therefore the node's index in m_nodes.
    // mergeFixedConnections uses ids as indices, so nodes must not be removed or reordered.
    m_nodes.push_back(std::make_unique<KvRoutingNode>(name, resource, baseCost, capacity, int(m_nodes.size())));
    // The node keeps a pointer to a member of this graph, so the graph must stay at its address
    // for as long as its nodes live.
    m_nodes.back()->setTouchedList(&m_touchedNodes);
    KvRoutingNode *node = m_nodes.back().get();
    node->port = dynamic_cast<const KvFitChipPort *>(resource);
    m_nodeOfResource[resource] = node;
    return node;
}

KvRoutingNode *KvRoutingGraph::addQualifiedNode(const QString &prefix, const QString &blockText,
                                                KvFitChipRoutingResource *resource, int baseCost, int capacity)
{
    // Written into one string of its exact size: a graph names a few thousand nodes.
    const QString &resourceName = resource->name();
    // The characters start out uninitialized, so the size must match exactly what the copies below
    // write: "w:", "TOP.B1" and "n5" need 2 + 6 + 1 + 2 = 11.
    QString name(prefix.size() + blockText.size() + 1 + resourceName.size(), Qt::Uninitialized);
    QChar *out = std::copy(prefix.constBegin(), prefix.constEnd(), name.data());
    out = std::copy(blockText.constBegin(), blockText.constEnd(), out);
    *out++ = QLatin1Char('.');
    std::copy(resourceName.constBegin(), resourceName.constEnd(), out);
    return addNode(name, resource, baseCost, capacity);
}

void KvRoutingGraph::addEdge(KvRoutingNode *first, KvRoutingNode *second, int kind, int layer)
{
    auto edge = std::make_unique<KvRoutingEdge>();
    // Kind 0 swaps the ends, so that a directed edge runs from "from" to "to" whichever way the
    // caller named them.
    if (kind == 0) {
        edge->from = second;
        edge->to = first;
        edge->directed = true;
    } else {
        edge->from = first;
        edge->to = second;
        edge->directed = kind == 1;
    }
    EdgeList KvRoutingNode::*list = layer == 1 ? &KvRoutingNode::muxInputEdges
        : layer == 2                           ? &KvRoutingNode::muxOutputEdges
                                               : &KvRoutingNode::plainEdges;
    // Both ends list the edge, even a directed one, so whoever walks the lists has to check the
    // direction. An end may be null; the edge is then listed at the other end alone.
    if (first)
        (first->*list).push_back(edge.get());
    if (second)
        (second->*list).push_back(edge.get());
    m_edges.push_back(std::move(edge));
}

KvRoutingNode *KvRoutingGraph::nodeOf(const KvFitChipRoutingResource *resource) const
{
    const auto found = m_nodeOfResource.find(resource);
    // A null entry counts as missing as well: the lookup of mux inputs in buildFromChip leaves one
    // behind for an input that has no node yet.
    if (found == m_nodeOfResource.end() || !found->second)
        throwMissingKey();
    return found->second;
}

void KvRoutingGraph::connectResources(const KvFitChipRoutingResource *a, const KvFitChipRoutingResource *b,
                                      int kind, int layer)
{
    addEdge(nodeOf(a), nodeOf(b), kind, layer);
}

void KvRoutingGraph::buildFromChip(const devicedb::KvLocationNode &block)
{
    // Children come first because the block's wires, switches and muxes may connect to resources
    // inside them, and nodeOf throws for a resource whose node is not made yet.
    for (const auto &child : block.children)
        buildFromChip(*child);

    const QString &blockText = block.location.text;
    // The block's wire nodes by wire name: every node name here is "w:", the block text, "." and the wire's name.
    QHash<QString, KvRoutingNode *> wireNodes;
    wireNodes.reserve(int(block.wires.size()));
    for (const auto &wire : block.wires) {
        KvRoutingNode *node = addQualifiedNode(QStringLiteral("w:"), blockText, wire.get(), KvRouteShares::wireCost, 1);
        wireNodes.insert(wire->name(), node);
    }

    // Names of the wires and mux terminals that something in this block connects to. The port loop
    // at the end uses them to tell ports wired up inside the block from plain terminals.
    QSet<QString> linked;
    for (const auto &[wire, ports] : block.wirePorts) {
        for (const KvFitChipRoutingResource *port : ports) {
            const auto *chipPort = dynamic_cast<const KvFitChipPort *>(port);
            // The number behind the port's direction serves directly as the edge kind, so the
            // direction values must agree with the kinds of addEdge. Resources other than ports
            // are joined undirected.
            connectResources(port, wire, chipPort ? int(chipPort->direction) : 2, 0);
        }
        linked.insert(wire->name());
    }

    for (const auto &resource : block.switches) {
        addQualifiedNode(QStringLiteral("s:"), blockText, resource.get(), KvRouteShares::elementCost, 1);
        // An entry of another type still gets its node but no edges here.
        if (const auto *chipSwitch = dynamic_cast<const KvFitChipSwitch *>(resource.get())) {
            connectResources(chipSwitch, chipSwitch->wireA, 2, 0);
            connectResources(chipSwitch, chipSwitch->wireB, 2, 0);
            linked.insert(chipSwitch->wireA->name());
            linked.insert(chipSwitch->wireB->name());
        }
    }

    for (const auto &resource : block.muxes) {
        const auto *mux = dynamic_cast<const KvFitChipMux *>(resource.get());
        // In contrast to the switches above, an entry that is no KvFitChipMux gets no node at all.
        if (!mux)
            continue;
        KvRoutingNode *muxNode = addQualifiedNode(QStringLiteral("m:"), blockText, resource.get(),
                                                  KvRouteShares::elementCost, mux->capacity);
        for (KvFitChipRoutingResource *input : mux->inputs) {
            // A fixed mux is wired like plain connections, directed from its inputs to its
            // outputs, and its node never gets isMux. Other muxes get undirected edges in layers 1
            // and 2, from which edgesOf picks the side to leave by.
            if (mux->fixed) {
                connectResources(mux, input, 0, 0);
            } else {
                addEdge(muxNode, m_nodeOfResource[input], 2, 1);
                muxNode->isMux = true;
            }
            linked.insert(input->name());
        }
        for (KvFitChipRoutingResource *output : mux->outputs) {
            if (mux->fixed) {
                connectResources(mux, output, 1, 0);
            } else {
                addEdge(muxNode, nodeOf(output), 2, 2);
                muxNode->isMux = true;
            }
            linked.insert(output->name());
        }
    }

    // A block without contents has nothing its ports could be tied to, so they all become
    // terminals.
    const bool bare = block.wires.empty() && block.switches.empty() && block.muxes.empty() && block.children.empty();
    for (const auto &[portName, bits] : block.portsByName) {
        bool tied = false;
        if (!bare) {
            // One linked bit ties the whole port. Every bit present then needs a wire of its own
            // name in this block, or the lookup below throws.
            tied = std::any_of(bits.begin(), bits.end(),
                               [&](const auto &port) { return port && linked.contains(bitName(*port)); });
        }
        for (const auto &port : bits) {
            if (!port)
                continue;
            KvRoutingNode *portNode
                = addQualifiedNode(QStringLiteral("p:"), QString(), port.get(), KvRouteShares::elementCost, 1);
            if (!tied) {
                m_terminalPorts.insert(port.get());
                continue;
            }
            const auto wireNode = wireNodes.constFind(bitName(*port));
            if (wireNode == wireNodes.constEnd())
                throwMissingKey();
            // Here the wire comes first and the port second, the reverse of the wirePorts loop.
            // For kind 0 that loop leads from the outer wire to the port, and this edge from the
            // port on to the inner wire, so a signal passes through.
            addEdge(*wireNode, portNode, int(port->direction), 0);
        }
    }
}

void KvRoutingGraph::mergeFixedConnections()
{
    // Edges may have a null end, hence the first test. A resource with a switch weight other than
    // zero stays in a set of its own, so that no group reaches across it.
    const auto takesPart
        = [](const KvRoutingNode *node) { return node && node->resource && !node->resource->switchWeight(); };
    DisjointSets sets(m_nodes.size());
    for (const auto &edge : m_edges) {
        if (takesPart(edge->from) && takesPart(edge->to))
            sets.unite(edge->from->id, edge->to->id);
    }
    std::vector<KvRoutingNode *> owner(m_nodes.size(), nullptr);
    for (const auto &node : m_nodes) {
        // The slot of the set's root holds the best owner so far. A node that was joined with
        // nothing is alone in its set and becomes its own owner.
        KvRoutingNode *&choice = owner[std::size_t(sets.find(node->id))];
        if (!choice || preferAsCostOwner(node.get(), choice))
            choice = node.get();
    }
    // A second pass is needed because the owner of a group is known only after all its members
    // have been compared.
    for (const auto &node : m_nodes)
        node->setCostOwner(owner[std::size_t(sets.find(node->id))]);
}

std::vector<const KvRoutingGraph::EdgeList *> KvRoutingGraph::edgesOf(const KvRoutingNode *node,
                                                                     const KvRoutingNode *previous) const
{
    // The result points at the node's own lists rather than copying them, so it is valid only
    // while the node exists. Plain edges are offered at muxes too.
    std::vector<const EdgeList *> lists { &node->plainEdges };
    if (node->isMux) {
        // Arriving over an input edge leads on to the outputs; any other arrival, also over a
        // plain edge, leads to the inputs. Both orientations are compared because mux edges are
        // undirected.
        const bool fromInput
            = std::any_of(node->muxInputEdges.begin(), node->muxInputEdges.end(), [&](const KvRoutingEdge *edge) {
                  return (edge->from == previous && edge->to == node) || (edge->to == previous && edge->from == node);
              });
        lists.push_back(fromInput ? &node->muxOutputEdges : &node->muxInputEdges);
    } else {
        // A node that is no mux itself, such as a wire, can be the output of one mux and the input
        // of the next, so both layers are open.
        lists.push_back(&node->muxInputEdges);
        lists.push_back(&node->muxOutputEdges);
    }
    return lists;
}

void KvRoutingGraph::resetNodes()
{
    // Nothing in this class adds to the list; entries arrive through the pointer that addNode
    // hands to each node. Clearing it afterwards starts the next run with an empty record.
    for (KvRoutingNode *node : m_touchedNodes)
        node->reset();
    m_touchedNodes.clear();
}

} // namespace orvia::config_toolkit::fitter::router
