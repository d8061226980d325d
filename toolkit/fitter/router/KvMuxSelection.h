#pragma once

#include "toolkit/fitter/router/KvRoutingTree.h"

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

class KvRoutingNode;

// The select values that the connections of one net may give the non-fixed muxes they cross. Such a mux joins its
// outputs to the inputs of one select value at a time, so every connection of a net that crosses it must come in or
// go out by an input of the same value: the same input, or where the mux table gives several inputs one value (the
// wires of a multi-bit input), any of them. A choice names the value by the first input that has it. A selection
// fixes the value of some muxes and bars some values of others; a route search keeps to it step by step, as it keeps
// to the graph's edges.
class KvMuxSelection
{
public:
    // A non-fixed mux node and the input node that stands for one of its select values.
    using Choice = std::pair<const KvRoutingNode *, const KvRoutingNode *>;
    using StepFilter = std::function<bool(const KvRoutingNode *, const KvRoutingNode *)>;

    // Whether a route may step from one node to the next: a step across a mux's input edge takes that input.
    bool allows(const KvRoutingNode *from, const KvRoutingNode *to) const;
    // The choice the step makes, or a null mux when it crosses no input edge of a non-fixed mux.
    static Choice choiceOf(const KvRoutingNode *from, const KvRoutingNode *to);
    // The choices of a route, one per non-fixed mux it crosses, in the order of the muxes' node ids.
    static std::vector<Choice> choicesOf(const KvRoutingTree &tree);

    void fix(const Choice &choice) { m_fixed[choice.first] = choice.second; }
    void bar(const Choice &choice) { m_barred.insert(choice); }
    bool isEmpty() const { return m_fixed.empty() && m_barred.empty(); }
    // The selection as a step filter for the route search; an empty one when it restricts nothing.
    StepFilter stepFilter() const;
    // From now on the filter adds the choice of every step it refuses to the set, which must outlive the searches:
    // what a search that found nothing was kept from.
    void reportRefusalsTo(std::set<Choice> *refused) { m_refused = refused; }

private:
    std::map<const KvRoutingNode *, const KvRoutingNode *> m_fixed;
    std::set<Choice> m_barred;
    std::set<Choice> *m_refused = nullptr;
};

} // namespace orvia::config_toolkit::fitter::router
