#include "toolkit/fitter/router/KvJointNetSearch.h"

#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouter.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::router {

KvJointNetSearch::KvJointNetSearch(const KvRoutingGraph &graph, const KvRoutingNet &net, std::size_t maxWork)
    : m_graph(graph)
    , m_net(net)
    , m_maxWork(maxWork)
    , m_routes(net.size())
{
}

KvJointNetSearch::Outcome KvJointNetSearch::search()
{
    if (routeFrom(0, KvMuxSelection()))
        return Outcome::Routed;
    return m_stopped ? Outcome::StoppedAtBound : Outcome::NoRoute;
}

bool KvJointNetSearch::routeFrom(std::size_t index, const KvMuxSelection &selection)
{
    if (index == m_net.size())
        return true;
    if (spent()) {
        m_stopped = true;
        return false;
    }
    ++m_searches;
    // Every search costs at least a look at the graph, so that the number of searches is bounded too.
    std::size_t work = 0;
    KvRoutingTree tree = KvRouter::findConnectionPath(m_graph, m_net[index], selection, m_maxWork - m_work, &work);
    m_work += std::max(work, m_graph.nodes().size());
    if (!tree.sourceNode) {
        m_stopped = m_stopped || tree.searchStoppedAtBound;
        return false;
    }
    std::vector<KvMuxSelection::Choice> taken = KvMuxSelection::choicesOf(tree);
    taken.erase(std::remove_if(taken.begin(), taken.end(),
                               [&](const KvMuxSelection::Choice &choice) { return selection.isFixed(choice.first); }),
                taken.end());
    m_routes[index] = std::move(tree);

    KvMuxSelection keeping = selection;
    for (const KvMuxSelection::Choice &choice : taken)
        keeping.fix(choice);
    if (routeFrom(index + 1, keeping))
        return true;
    // The routes of the later connections need another input of one of the muxes this route took: keep the
    // inputs before it and bar that one, which makes this connection take another way.
    KvMuxSelection other = selection;
    for (const KvMuxSelection::Choice &choice : taken) {
        if (m_stopped)
            return false;
        KvMuxSelection barring = other;
        barring.bar(choice);
        if (routeFrom(index, barring))
            return true;
        other.fix(choice);
    }
    return false;
}

} // namespace orvia::config_toolkit::fitter::router
