#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipPort;
class KvFitChipRoutingResource;
} // namespace orvia::config_toolkit::fitter::fitlib

namespace orvia::config_toolkit::fitter::router {

struct KvRoutingEdge;
struct KvRoutingNet;

// One routing resource in the routing graph: its base cost, its capacity and the congestion state the router keeps
// on it. Nodes that are joined without a switching element share one cost owner, which alone carries the usage and
// the price of the group.
class KvRoutingNode
{
public:
    using EdgeList = std::vector<KvRoutingEdge *>;

    KvRoutingNode(const QString &name, fitlib::KvFitChipRoutingResource *resource, int baseCost, int capacity,
                  int id);
    KvRoutingNode(const KvRoutingNode &) = delete;
    KvRoutingNode &operator=(const KvRoutingNode &) = delete;

    void reset();
    // The list the node enters the first time its congestion state changes after a reset, so that the graph
    // resets only what a run touched; none for a node on its own.
    void setTouchedList(std::vector<KvRoutingNode *> *list) { touchedList = list; }
    void addUser(const KvRoutingNet *net);
    void removeUser(const KvRoutingNet *net);
    // presentCost = (1 + presentFactor * occupancy / capacity) * (baseCost + historyFactor * history).
    void updateCost(double historyFactor, double presentFactor);
    // The number of distinct nets using the node.
    int occupancy() const { return int(users.size()); }
    bool overused() const { return occupancy() > capacity; }
    // Whether the nets using the owner cross a mux of its group by one select field with two values, which the
    // hardware cannot do however many nets the mux lets pass; cleared by a reset, and where a net leaves the owner
    // and those left agree (KvCongestion::ripUpConnection).
    void setSelectClash(bool value);
    // Beyond its capacity, or asked for two values of a select field.
    bool congested() const { return overused() || selectClash; }
    void setEnabled(bool value) { enabled = value; }
    void setCostOwner(KvRoutingNode *owner) { costOwner = owner; }

    bool enabled = true;
    QString name;
    double baseCost = 0;
    double presentCost = 0;
    std::int32_t capacity = 1;
    std::map<const KvRoutingNet *, std::int32_t> users;
    std::int32_t history = 0;
    bool selectClash = false;
    fitlib::KvFitChipRoutingResource *resource = nullptr;
    KvRoutingNode *costOwner = nullptr;

    // Position in the graph's node list, and the node's edges by layer: plain edges, and the edges to the inputs
    // and to the outputs of a non-fixed mux.
    int id = 0;
    bool isMux = false;
    // A non-fixed mux whose outputs are written in more than one select field: a route's choice there depends on the
    // output it takes as well as the input.
    bool hasSeveralSelectFields = false;
    // The resource as a port, or null when it is none.
    const fitlib::KvFitChipPort *port = nullptr;
    EdgeList plainEdges;
    EdgeList muxInputEdges;
    EdgeList muxOutputEdges;

private:
    void markTouched();

    std::vector<KvRoutingNode *> *touchedList = nullptr;
    bool touched = false;
};

// A physical connection between two nodes; a directed edge carries the signal from `from` to `to` only. The `to`
// end may be empty where a mux input had no node when the edge was made.
struct KvRoutingEdge
{
    KvRoutingNode *from = nullptr;
    KvRoutingNode *to = nullptr;
    bool directed = false;
    // On an input edge of a non-fixed mux: the input that stands for the select value joining this edge's input,
    // the first input of the mux with the same value; null when the input's value is its own.
    const KvRoutingNode *sameSelectAs = nullptr;
    // On an output edge of a non-fixed mux: the output that stands for the select field this edge's output is
    // written in, the first output of the mux written in the same register field (register, shift and mask); null
    // for the mux's one select, which every output without a field of its own takes.
    const KvRoutingNode *selectField = nullptr;

    // On an input edge of the mux: its input end (null where it has none), and the input that stands for the
    // select value that input joins.
    const KvRoutingNode *inputOf(const KvRoutingNode *mux) const { return from == mux ? to : from; }
    // On an output edge of the mux: its output end.
    const KvRoutingNode *outputOf(const KvRoutingNode *mux) const { return from == mux ? to : from; }
    const KvRoutingNode *selectValueOf(const KvRoutingNode *mux) const
    {
        return sameSelectAs ? sameSelectAs : inputOf(mux);
    }
    // The node across the edge from current in the direction of a search (a KvFitDirection), and the direction
    // from there on; null when the edge cannot be crossed that way.
    std::pair<KvRoutingNode *, int> crossFrom(const KvRoutingNode *current, int direction) const;
};

} // namespace orvia::config_toolkit::fitter::router
