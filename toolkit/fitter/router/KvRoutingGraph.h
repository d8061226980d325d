#pragma once

#include "toolkit/fitter/fitlib/KvFitChipData.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvLocationNode;
}

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipPort;
class KvFitChipRoutingResource;
} // namespace orvia::config_toolkit::fitter::fitlib

namespace orvia::config_toolkit::fitter::router {

// The routing graph of one device: one node per routing resource of the chip model and one edge per physical
// connection, directed along the signal flow where it can only flow one way. Edges of non-fixed muxes lie in two
// layers of their own (inputs, outputs) so that a path crosses such a mux from one side to the other only. The
// chip model owns the resources and must outlive the graph.
class KvRoutingGraph
{
public:
    using EdgeList = KvRoutingNode::EdgeList;
    using ResourceNodes = std::unordered_map<const fitlib::KvFitChipRoutingResource *, KvRoutingNode *>;
    using MuxTable = std::unordered_map<const fitlib::KvFitChipRoutingResource *, fitlib::KvMuxRegisters>;

    // Builds the nodes and edges of the chip, merges its fixed connections and takes the select values of its mux
    // table (empty for a chip without one).
    KvRoutingGraph(const devicedb::KvLocationNode &root, const MuxTable &muxes);
    KvRoutingGraph(const KvRoutingGraph &) = delete;
    KvRoutingGraph &operator=(const KvRoutingGraph &) = delete;
    ~KvRoutingGraph();

    // The edge lists a search at the node, coming from previous, may continue through.
    std::vector<const EdgeList *> edgesOf(const KvRoutingNode *node, const KvRoutingNode *previous) const;

    // Resets the congestion state of the nodes whose state changed since the last reset, and only those.
    void resetNodes();

    // The node of the resource; throws std::out_of_range when it has none.
    KvRoutingNode *nodeOf(const fitlib::KvFitChipRoutingResource *resource) const;
    const ResourceNodes &nodeOfResource() const { return m_nodeOfResource; }
    const std::unordered_set<const fitlib::KvFitChipPort *> &terminalPorts() const { return m_terminalPorts; }
    const QString &name() const { return m_name; }
    const std::vector<std::unique_ptr<KvRoutingNode>> &nodes() const { return m_nodes; }
    const std::vector<std::unique_ptr<KvRoutingEdge>> &edges() const { return m_edges; }
    bool isMuxNode(const KvRoutingNode *node) const { return node && node->isMux; }

private:
    // The nodes and edges of the block, after those of its children.
    void buildFromChip(const devicedb::KvLocationNode &block);
    // Gives every group of nodes joined without switching elements one cost owner.
    void mergeFixedConnections();
    // The select values of the muxes in the mux table: inputs of one mux that one value joins (the wires of a
    // multi-bit input, or values spelled apart that the register write holds alike, KvSelectValue) take one
    // select, so that a net may cross the mux by any of them. A mux without an entry keeps one select per input.
    void takeSelectValues(const MuxTable &muxes);
    // The select fields of a mux's outputs: outputs written in one register field take one select value, and
    // outputs written in fields of their own may each take another.
    void takeSelectFields(KvRoutingNode *mux, const fitlib::KvMuxRegisters &registers);

    KvRoutingNode *addNode(const QString &name, fitlib::KvFitChipRoutingResource *resource, int baseCost,
                           int capacity);
    KvRoutingNode *addQualifiedNode(const QString &prefix, const QString &blockText,
                                    fitlib::KvFitChipRoutingResource *resource, int baseCost, int capacity);
    // Kind 0: directed from second to first; 1: directed from first to second; 2: undirected. Layer 1 holds mux
    // input edges, layer 2 mux output edges, any other value plain edges.
    void addEdge(KvRoutingNode *first, KvRoutingNode *second, int kind, int layer);
    // Throws std::out_of_range when either resource has no node.
    void connectResources(const fitlib::KvFitChipRoutingResource *a, const fitlib::KvFitChipRoutingResource *b,
                          int kind, int layer);

    QString m_name;
    std::vector<std::unique_ptr<KvRoutingNode>> m_nodes;
    std::vector<std::unique_ptr<KvRoutingEdge>> m_edges;
    ResourceNodes m_nodeOfResource;
    std::vector<KvRoutingNode *> m_touchedNodes;
    std::unordered_set<const fitlib::KvFitChipPort *> m_terminalPorts;
};

std::unique_ptr<KvRoutingGraph> makeRoutingGraph(const devicedb::KvLocationNode &root,
                                                 const KvRoutingGraph::MuxTable &muxes);

} // namespace orvia::config_toolkit::fitter::router
