#include "toolkit/fitter/router/KvMuxSelection.h"

#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::router {

namespace {

// The input edge of the mux that joins the node, or null.
const KvRoutingEdge *inputEdgeTo(const KvRoutingNode *mux, const KvRoutingNode *node)
{
    const auto found = std::find_if(mux->muxInputEdges.begin(), mux->muxInputEdges.end(), [&](const KvRoutingEdge *edge) {
        return (edge->from == mux && edge->to == node) || (edge->to == mux && edge->from == node);
    });
    return found == mux->muxInputEdges.end() ? nullptr : *found;
}

KvMuxSelection::Choice choiceAt(const KvRoutingNode *mux, const KvRoutingNode *input)
{
    const KvRoutingEdge *edge = inputEdgeTo(mux, input);
    if (!edge)
        return { nullptr, nullptr };
    return { mux, edge->selectValueOf(mux) };
}

} // namespace

KvMuxSelection::Choice KvMuxSelection::choiceOf(const KvRoutingNode *from, const KvRoutingNode *to)
{
    if (to->isMux) {
        const Choice choice = choiceAt(to, from);
        if (choice.first)
            return choice;
    }
    if (from->isMux)
        return choiceAt(from, to);
    return { nullptr, nullptr };
}

bool KvMuxSelection::allows(const KvRoutingNode *from, const KvRoutingNode *to) const
{
    const Choice choice = choiceOf(from, to);
    if (!choice.first)
        return true;
    const auto fixed = m_fixed.find(choice.first);
    if ((fixed != m_fixed.end() && fixed->second != choice.second) || m_barred.count(choice)) {
        if (m_refused)
            m_refused->insert(choice);
        return false;
    }
    return true;
}

std::vector<KvMuxSelection::Choice> KvMuxSelection::choicesOf(const KvRoutingTree &tree)
{
    std::vector<Choice> choices;
    for (const auto &[node, followers] : tree.children) {
        for (const KvRoutingNode *follower : followers) {
            const Choice choice = choiceOf(node, follower);
            if (choice.first)
                choices.push_back(choice);
        }
    }
    std::sort(choices.begin(), choices.end(), [](const Choice &a, const Choice &b) {
        return a.first->id != b.first->id ? a.first->id < b.first->id : a.second->id < b.second->id;
    });
    return choices;
}

KvMuxSelection::StepFilter KvMuxSelection::stepFilter() const
{
    if (isEmpty())
        return StepFilter();
    return
        [selection = *this](const KvRoutingNode *from, const KvRoutingNode *to) { return selection.allows(from, to); };
}

} // namespace orvia::config_toolkit::fitter::router
