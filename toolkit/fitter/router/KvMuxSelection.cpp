#include "toolkit/fitter/router/KvMuxSelection.h"

#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::router {

namespace {

bool isInputOfMux(const KvRoutingNode *mux, const KvRoutingNode *node)
{
    return std::any_of(mux->muxInputEdges.begin(), mux->muxInputEdges.end(), [&](const KvRoutingEdge *edge) {
        return (edge->from == mux && edge->to == node) || (edge->to == mux && edge->from == node);
    });
}

} // namespace

KvMuxSelection::Choice KvMuxSelection::choiceOf(const KvRoutingNode *from, const KvRoutingNode *to)
{
    if (to->isMux && isInputOfMux(to, from))
        return { to, from };
    if (from->isMux && isInputOfMux(from, to))
        return { from, to };
    return { nullptr, nullptr };
}

bool KvMuxSelection::allows(const KvRoutingNode *from, const KvRoutingNode *to) const
{
    const Choice choice = choiceOf(from, to);
    if (!choice.first)
        return true;
    const auto fixed = m_fixed.find(choice.first);
    if (fixed != m_fixed.end() && fixed->second != choice.second)
        return false;
    return !m_barred.count(choice);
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
