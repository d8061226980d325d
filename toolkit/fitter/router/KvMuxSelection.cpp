/*
 * Translates the steps and crossings of a route into choices of mux, select field and select
 * value, and judges those choices against the fixed and barred values of a selection. A single
 * step is enough where a mux has one select field; with several, the output decides the field, so
 * the nodes on both sides of the mux are needed. Both ways end in the same test of one choice,
 * which the filters wrap for a route search.
 */
#include "toolkit/fitter/router/KvMuxSelection.h"

#include "toolkit/fitter/router/KvRoutingNode.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::router {

namespace {

// The edge of the list that joins the mux and the node, or null.
const KvRoutingEdge *edgeTo(const KvRoutingNode::EdgeList &edges, const KvRoutingNode *mux, const KvRoutingNode *node)
{
    const auto found = std::find_if(edges.begin(), edges.end(), [&](const KvRoutingEdge *edge) {
        return (edge->from == mux && edge->to == node) || (edge->to == mux && edge->from == node);
    });
    return found == edges.end() ? nullptr : *found;
}

// The one select field of a mux whose outputs have one.
const KvRoutingNode *onlyFieldOf(const KvRoutingNode *mux)
{
    // The first output edge can speak for the rest, because the caller has already turned away
    // muxes with several fields.
    return mux->muxOutputEdges.empty() ? nullptr : mux->muxOutputEdges.front()->selectField;
}

KvMuxSelection::Choice choiceAt(const KvRoutingNode *mux, const KvRoutingNode *input)
{
    if (mux->hasSeveralSelectFields)
        return {};
    // Only input edges are looked through, so a step over an output edge makes no choice.
    const KvRoutingEdge *edge = edgeTo(mux->muxInputEdges, mux, input);
    if (!edge)
        return {};
    return { mux, onlyFieldOf(mux), edge->selectValueOf(mux) };
}

} // namespace

KvMuxSelection::Choice KvMuxSelection::choiceOf(const KvRoutingNode *from, const KvRoutingNode *to)
{
    // The node stepped onto is tried first; the node left is tried after it, for a step that goes
    // from a mux out by one of its inputs.
    if (to->isMux) {
        const Choice choice = choiceAt(to, from);
        if (choice.mux)
            return choice;
    }
    if (from->isMux)
        return choiceAt(from, to);
    return {};
}

KvMuxSelection::Choice KvMuxSelection::crossingOf(const KvRoutingNode *before, const KvRoutingNode *mux,
                                                  const KvRoutingNode *after)
{
    if (!mux->isMux)
        return {};
    // Both directions are tried, as a route may enter a mux on its output side and leave by an
    // input.
    for (const auto &[input, output] : { std::make_pair(before, after), std::make_pair(after, before) }) {
        const KvRoutingEdge *inputEdge = edgeTo(mux->muxInputEdges, mux, input);
        const KvRoutingEdge *outputEdge = edgeTo(mux->muxOutputEdges, mux, output);
        if (inputEdge && outputEdge)
            return { mux, outputEdge->selectField, inputEdge->selectValueOf(mux) };
    }
    return {};
}

bool KvMuxSelection::allows(const Choice &choice) const
{
    const auto fixed = m_fixed.find(choice.key());
    // With a field fixed to input 5, a choice of input 7 there is refused, and input 5 passes
    // unless it is barred; a field not fixed is held only by the bars.
    if ((fixed != m_fixed.end() && fixed->second != choice.value) || m_barred.count(choice)) {
        if (m_refused)
            m_refused->insert(choice);
        return false;
    }
    return true;
}

bool KvMuxSelection::allows(const KvRoutingNode *from, const KvRoutingNode *to) const
{
    const Choice choice = choiceOf(from, to);
    return !choice.mux || allows(choice);
}

std::vector<KvMuxSelection::Choice> KvMuxSelection::choicesOf(const KvRoutingTree &tree)
{
    std::vector<Choice> choices;
    for (const auto &[node, followers] : tree.children) {
        for (KvRoutingNode *mux : followers) {
            if (!mux->isMux)
                continue;
            // A mux where the route ends has no node after it, so it is not crossed and sets no
            // field.
            const auto after = tree.children.find(mux);
            if (after == tree.children.end() || after->second.empty())
                continue;
            const Choice choice = crossingOf(node, mux, after->second.front());
            if (choice.mux)
                choices.push_back(choice);
        }
    }
    // Sorting by node ids rather than by pointers keeps the order the same from run to run; a null
    // field counts as -1.
    std::sort(choices.begin(), choices.end(), [](const Choice &a, const Choice &b) {
        const auto idOf = [](const KvRoutingNode *node) { return node ? node->id : -1; };
        return std::make_tuple(a.mux->id, idOf(a.field), a.value->id)
            < std::make_tuple(b.mux->id, idOf(b.field), b.value->id);
    });
    return choices;
}

KvMuxSelection::StepFilter KvMuxSelection::stepFilter() const
{
    if (isEmpty())
        return StepFilter();
    // The filter holds a copy, so a later fix or bar does not reach it, while the copied pointer
    // still reports refusals to the same set if that was given beforehand.
    return
        [selection = *this](const KvRoutingNode *from, const KvRoutingNode *to) { return selection.allows(from, to); };
}

KvMuxSelection::ChoiceFilter KvMuxSelection::choiceFilter() const
{
    if (isEmpty())
        return ChoiceFilter();
    return [selection = *this](const Choice &choice) { return selection.allows(choice); };
}

} // namespace orvia::config_toolkit::fitter::router
