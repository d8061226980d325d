#pragma once

#include "toolkit/fitter/router/KvRoutingTree.h"

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingNode;

// The select values that the connections of one net may give the non-fixed muxes they cross. Such a mux joins each
// output to the inputs of one select value at a time, by the value written in the output's select field, so every
// connection of a net that crosses it towards outputs of one field must come in or go out by an input of the same
// value: the same input, or where the mux table gives several inputs one value (the wires of a multi-bit input), any
// of them. Outputs written in different register fields may take different values. A choice names the field by the
// first output written in it (none for a mux's one select) and the value by the first input that has it. A
// selection fixes the value of some fields and bars some values of others; a route search keeps to it step by step,
// as it keeps to the graph's edges, and across a mux whose outputs have several fields, crossing by crossing.
class KvMuxSelection
{
public:
    struct Choice
    {
        // A non-fixed mux, the output that stands for one of its select fields (null: its one select) and the input
        // that stands for one of its select values.
        const KvRoutingNode *mux = nullptr;
        const KvRoutingNode *field = nullptr;
        const KvRoutingNode *value = nullptr;

        // The field a value is written in: the mux and its field.
        std::pair<const KvRoutingNode *, const KvRoutingNode *> key() const { return { mux, field }; }
        bool operator<(const Choice &other) const
        {
            return std::tie(mux, field, value) < std::tie(other.mux, other.field, other.value);
        }
        bool operator==(const Choice &other) const
        {
            return mux == other.mux && field == other.field && value == other.value;
        }
        bool operator!=(const Choice &other) const { return !(*this == other); }
    };
    using StepFilter = std::function<bool(const KvRoutingNode *, const KvRoutingNode *)>;
    using ChoiceFilter = std::function<bool(const Choice &)>;

    // Whether a route may step from one node to the next: a step across an input edge of a mux with one select field
    // takes that input. A step at a mux with several fields is judged by the crossing (allows(Choice)).
    bool allows(const KvRoutingNode *from, const KvRoutingNode *to) const;
    // Whether a route may cross a mux by the choice.
    bool allows(const Choice &choice) const;
    // The choice a step makes, or a null mux when it crosses no input edge of a non-fixed mux with one select field.
    static Choice choiceOf(const KvRoutingNode *from, const KvRoutingNode *to);
    // The choice of crossing the mux from one of its neighbours to another, or a null mux when they are not on its
    // two sides.
    static Choice crossingOf(const KvRoutingNode *before, const KvRoutingNode *mux, const KvRoutingNode *after);
    // The choices of a route, one per non-fixed mux it crosses, in the order of the muxes' node ids.
    static std::vector<Choice> choicesOf(const KvRoutingTree &tree);

    void fix(const Choice &choice) { m_fixed[choice.key()] = choice.value; }
    void bar(const Choice &choice) { m_barred.insert(choice); }
    bool isEmpty() const { return m_fixed.empty() && m_barred.empty(); }
    // The selection as a step filter and as a filter of crossings for the route search; empty ones when it
    // restricts nothing.
    StepFilter stepFilter() const;
    ChoiceFilter choiceFilter() const;
    // From now on the filters add the choice of every step or crossing they refuse to the set, which must outlive the
    // searches: what a search that found nothing was kept from.
    void reportRefusalsTo(std::set<Choice> *refused) { m_refused = refused; }

private:
    std::map<std::pair<const KvRoutingNode *, const KvRoutingNode *>, const KvRoutingNode *> m_fixed;
    std::set<Choice> m_barred;
    std::set<Choice> *m_refused = nullptr;
};

} // namespace orvia::config_toolkit::fitter::router
