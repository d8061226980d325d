#include "toolkit/fitter/router/KvOwnerRefutation.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipRoutingResource.h"
#include "toolkit/fitter/router/KvConnectionSearch.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteBudget.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRouteStates.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"
#include "toolkit/fitter/router/KvStateDominators.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace orvia::config_toolkit::fitter::router {

namespace {

using Choice = KvMuxSelection::Choice;
using FieldKey = std::pair<const KvRoutingNode *, const KvRoutingNode *>;

// What every route of one connection must pass: cost owners, and the select values it must take.
struct MustPass
{
    std::unordered_set<const KvRoutingNode *> owners;
    std::vector<Choice> choices;
};

// The states of the node, none where it has none.
std::vector<int> statesOf(const KvRouteStates &states, const KvRoutingNode *node)
{
    std::vector<int> found;
    for (int state = states.firstStateOf(std::size_t(node->id)); state >= 0; state = states.state(state).nextOfNode)
        found.push_back(state);
    return found;
}

// The states walks reach from the given ones, forwards over the steps marked (a flag per step) or backwards, never
// passing a state of the node left: they reach its states but go no further. The steps looked at are added to work.
std::vector<char> reachedWithout(const KvRouteStates &states, const std::vector<char> &steps,
                                 const std::vector<int> &from, const KvRoutingNode *left, bool forwards,
                                 std::size_t &work)
{
    std::vector<char> reached(std::size_t(states.stateCount()), 0);
    std::vector<int> open;
    const auto reach = [&](int step, int state) {
        if ((step >= 0 && !steps[std::size_t(step)]) || reached[std::size_t(state)])
            return;
        reached[std::size_t(state)] = 1;
        if (states.state(state).node != left)
            open.push_back(state);
    };
    for (const int state : from)
        reach(-1, state);
    while (!open.empty()) {
        const int state = open.back();
        open.pop_back();
        if (forwards) {
            for (int step = states.firstStepOut(state); step < states.endStepOut(state); ++step, ++work)
                reach(step, states.step(step).head);
        } else {
            for (const int step : states.stepsInto(state)) {
                ++work;
                reach(step, states.step(step).tail);
            }
        }
    }
    return reached;
}

// The one choice every route that crosses the mux takes there, by the node before it and the node after: a route
// comes to the mux from the source without passing it before and goes on to a port without coming back to it. A null
// mux where such routes take several choices, or pass the mux other than from an input to an output.
Choice onlyCrossing(const KvRouteStates &states, const std::vector<char> &steps, const std::vector<int> &portStates,
                    const KvRoutingNode *mux, std::size_t &work)
{
    const std::vector<char> before = reachedWithout(states, steps, { 0 }, mux, true, work);
    const std::vector<char> after = reachedWithout(states, steps, portStates, mux, false, work);
    Choice only;
    bool any = false;
    for (const int state : statesOf(states, mux)) {
        for (const int into : states.stepsInto(state)) {
            const int tail = states.step(into).tail;
            if (!steps[std::size_t(into)] || !before[std::size_t(tail)] || states.state(tail).node == mux)
                continue;
            for (int out = states.firstStepOut(state); out < states.endStepOut(state); ++out) {
                const int head = states.step(out).head;
                if (!steps[std::size_t(out)] || !after[std::size_t(head)] || states.state(head).node == mux)
                    continue;
                const Choice crossing
                    = KvMuxSelection::crossingOf(states.state(tail).node, mux, states.state(head).node);
                if (!crossing.mux || (any && crossing != only))
                    return Choice();
                only = crossing;
                any = true;
            }
        }
    }
    return only;
}

// The nets that must pass each owner.
using NetsOfOwner = std::unordered_map<const KvRoutingNode *, std::unordered_set<const KvRoutingNet *>>;

// Whether other nets than the net fill the owner to its capacity whatever their routes, by what their connections'
// ends and locks make them pass (endsUsers): a routing of the set where the net passes the owner overuses it.
bool fullByOthers(const NetsOfOwner &endsUsers, const KvRoutingNet *net, const KvRoutingNode *owner)
{
    const auto found = endsUsers.find(owner);
    return found != endsUsers.end() && int(found->second.size() - found->second.count(net)) >= owner->capacity;
}

// Adds to what the connection must pass the nodes every walk of its states passes from the source to each of its
// ports and locks, and from each lock on to a port without coming back to it: a route holds a walk of each kind, and
// each of its nodes once. The work, the states and steps built and the steps the walks look at, is added to work.
// None of it goes past cap: the building stops there, and a walk that could take the work past it is not begun, what
// the walks before it found being what the connection must pass as far as they tell.
void addNodesEveryWalkPasses(const KvRoutingGraph &graph, const KvRoutingConnection &connection,
                             const KvRoutingNet *net, const NetsOfOwner &endsUsers, MustPass &must, std::size_t cap,
                             std::size_t &work)
{
    std::size_t walked = 0;
    const KvRouteRequest request = KvConnectionSearch::connectionRequest(graph, connection, KvMuxSelection(), 0);
    KvRouteStates states(graph, request);
    const bool built = states.build(cap);
    work += std::size_t(states.stateCount() + states.stepCount());
    if (!built)
        return;
    // A walk looks at each step once at most, the dominators' at each state and step a few times.
    const std::size_t size = std::size_t(states.stateCount() + states.stepCount());
    const auto fits = [&](std::size_t steps) {
        return work + (walked + steps) / KvRouteShares::walkStepsPerUnit <= cap;
    };
    const std::size_t dominatorSteps = KvRouteShares::dominatorStepsPerStep * size;
    if (!fits(dominatorSteps))
        return;
    // A route leaves the source's group of nodes joined without a switching element once and for all: a step into it
    // from outside is on no route. Nor is a step into an owner that other nets fill whatever their routes (their
    // sources, ports and locks): a routing of the set never passes it there.
    const KvRoutingNode *sourceOwner = request.source->costOwner;
    const auto stepsOnARoute = [&](bool offFullOwners) {
        std::vector<char> marks(std::size_t(states.stepCount()), 1);
        for (int step = 0; step < states.stepCount(); ++step) {
            const KvRouteStates::Step &taken = states.step(step);
            const KvRoutingNode *headOwner = states.state(taken.head).node->costOwner;
            marks[std::size_t(step)]
                = (headOwner != sourceOwner || states.state(taken.tail).node->costOwner == sourceOwner)
                && !(offFullOwners && fullByOthers(endsUsers, net, headOwner));
        }
        return marks;
    };
    const std::vector<char> steps = stepsOnARoute(true);
    // A target or lock that no walk reaches but through an owner other nets fill leaves the set without a routing, and
    // those walks, reaching nothing, name nothing there: the walks that may pass such owners tell what every route to
    // it passes, an owner the others fill among them where every route passes the same one.
    std::vector<char> anySteps;
    const auto throughFullOwners = [&]() -> const std::vector<char> & {
        if (anySteps.empty())
            anySteps = stepsOnARoute(false);
        return anySteps;
    };
    std::unordered_set<const KvRoutingNode *> passed;
    const auto take = [&states, &passed](const std::vector<int> &found) {
        for (const int state : found)
            passed.insert(states.state(state).node);
    };
    const KvStateDominators fromSource(states, steps, { 0 });
    std::vector<const KvRoutingNode *> beyondFullOwners;
    for (const KvRoutingNode *target : states.targets()) {
        const std::vector<int> targetStates = statesOf(states, target);
        if (fromSource.reachesAny(targetStates))
            take(fromSource.passedOnTheWayTo(targetStates));
        else
            beyondFullOwners.push_back(target);
    }
    walked += fromSource.work();
    if (!beyondFullOwners.empty() && fits(dominatorSteps)) {
        const KvStateDominators fromSourceThroughFullOwners(states, throughFullOwners(), { 0 });
        for (const KvRoutingNode *target : beyondFullOwners)
            take(fromSourceThroughFullOwners.passedOnTheWayTo(statesOf(states, target)));
        walked += fromSourceThroughFullOwners.work();
    }
    std::vector<int> portStates;
    for (const KvRoutingNode *port : request.ports) {
        const std::vector<int> found = statesOf(states, port);
        portStates.insert(portStates.end(), found.begin(), found.end());
    }
    // The walks on from a lock to the ports over the steps marked, from the lock's states that a walk from the source
    // reaches without passing the lock before; whether they reach a port.
    const auto walkOnFromLock = [&](const std::vector<char> &marks, const KvRoutingNode *lock) {
        const std::vector<char> reached = reachedWithout(states, marks, { 0 }, lock, true, walked);
        std::vector<int> entered;
        for (const int state : statesOf(states, lock)) {
            if (reached[std::size_t(state)])
                entered.push_back(state);
        }
        const KvStateDominators fromLock(states, marks, entered, lock);
        walked += fromLock.work();
        take(fromLock.passedOnTheWayTo(portStates));
        return fromLock.reachesAny(portStates);
    };
    for (const KvRoutingNode *lock : request.required) {
        if (!fits(size + dominatorSteps))
            break;
        if (!walkOnFromLock(steps, lock) && fits(size + dominatorSteps))
            walkOnFromLock(throughFullOwners(), lock);
    }
    for (const KvRoutingNode *node : passed) {
        must.owners.insert(node->costOwner);
        // A mux that serves one net at a time is refuted by its owner where two nets must pass it.
        if (node->isMux && node->costOwner->capacity > 1 && fits(2 * size)) {
            const Choice crossing = onlyCrossing(states, steps, portStates, node, walked);
            if (crossing.mux)
                must.choices.push_back(crossing);
        }
    }
    work += walked / KvRouteShares::walkStepsPerUnit;
}

// Where a connection lies: the numbers of the cost owners of its source, its ports and its locks, each list in order,
// and then of the nodes of its source and ports. The owners (the wires and elements the ends sit on; a port on no
// wire is its own) come first, as a chip may number its ports' own nodes in the order its nets are listed; the nodes
// keep apart connections whose ends share their owners.
using WalkPlace = std::tuple<int, std::vector<int>, std::vector<int>, int, std::vector<int>>;

WalkPlace walkPlaceOf(const KvRoutingGraph &graph, const KvRoutingConnection &connection)
{
    const auto idsOf = [&graph](const auto &resources, bool owners) {
        std::vector<int> ids;
        for (const auto *resource : resources) {
            const KvRoutingNode *node = graph.nodeOf(resource);
            ids.push_back(owners ? node->costOwner->id : node->id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const KvRoutingNode *source = graph.nodeOf(connection.source);
    return WalkPlace(source->costOwner->id, idsOf(connection.targets, true), idsOf(connection.requiredResources, true),
                     source->id, idsOf(connection.targets, false));
}

// What every route of the connection must pass whatever the graph: the owners of its source, its ports and its
// locks. None for a connection without ports, which has nothing to route.
MustPass ownersOfEnds(const KvRoutingGraph &graph, const KvRoutingConnection &connection)
{
    MustPass must;
    if (connection.targets.empty())
        return must;
    must.owners.insert(graph.nodeOf(connection.source)->costOwner);
    for (const auto *port : connection.targets)
        must.owners.insert(graph.nodeOf(port)->costOwner);
    for (const auto *resource : connection.requiredResources)
        must.owners.insert(graph.nodeOf(resource)->costOwner);
    return must;
}

// Who must pass each owner by what each connection of the nets must pass (one entry each, in the order of the nets and
// of their connections).
NetsOfOwner netsOfOwners(const std::vector<const KvRoutingNet *> &nets, const std::vector<MustPass> &must)
{
    NetsOfOwner netsOfOwner;
    auto connectionMust = must.begin();
    for (const KvRoutingNet *net : nets) {
        for (std::size_t c = 0; c < net->size(); ++c, ++connectionMust) {
            for (const KvRoutingNode *owner : connectionMust->owners)
                netsOfOwner[owner].insert(net);
        }
    }
    return netsOfOwner;
}

// The nets that must take each value of a select field.
using ValuesOfField = std::map<const KvRoutingNode *, std::unordered_set<const KvRoutingNet *>>;

// Whether two nets must take the field with two values: two values, and two nets between them.
bool netsDisagree(const ValuesOfField &values)
{
    if (values.size() < 2)
        return false;
    std::unordered_set<const KvRoutingNet *> nets;
    for (const auto &entry : values)
        nets.insert(entry.second.begin(), entry.second.end());
    return nets.size() > 1;
}

QString resourceNameOf(const KvRoutingNode *node)
{
    return node->resource ? node->resource->name() : QString();
}

// The refusal of the nets by what each of their connections must pass (one entry each, in the order of the nets and
// of their connections).
KvOwnerRefutation::Refusal refusalOf(const std::vector<const KvRoutingNet *> &nets, const std::vector<MustPass> &must)
{
    const NetsOfOwner netsOfOwner = netsOfOwners(nets, must);
    std::map<FieldKey, ValuesOfField> fields;
    auto connectionMust = must.begin();
    for (const KvRoutingNet *net : nets) {
        for (std::size_t c = 0; c < net->size(); ++c, ++connectionMust) {
            for (const Choice &choice : connectionMust->choices)
                fields[choice.key()][choice.value].insert(net);
        }
    }
    KvOwnerRefutation::Refusal refusal;
    connectionMust = must.begin();
    for (const KvRoutingNet *net : nets) {
        for (const KvRoutingConnection &connection : *net) {
            bool refused = false;
            for (const KvRoutingNode *owner : connectionMust->owners) {
                if (int(netsOfOwner.at(owner).size()) <= owner->capacity)
                    continue;
                refused = true;
                refusal.resourceNames.insert(resourceNameOf(owner));
            }
            for (const Choice &choice : connectionMust->choices) {
                if (!netsDisagree(fields.at(choice.key())))
                    continue;
                refused = true;
                refusal.resourceNames.insert(resourceNameOf(choice.mux));
            }
            if (refused)
                refusal.connections.push_back(&connection);
            ++connectionMust;
        }
    }
    refusal.resourceNames.erase(QString());
    return refusal;
}

// What each connection of the nets must pass at its ends and locks, one entry each, in the order of the nets and of
// their connections.
std::vector<MustPass> ownersOfEndsOf(const KvRoutingGraph &graph, const std::vector<const KvRoutingNet *> &nets)
{
    std::vector<MustPass> must;
    for (const KvRoutingNet *net : nets) {
        for (const KvRoutingConnection &connection : *net)
            must.push_back(ownersOfEnds(graph, connection));
    }
    return must;
}

} // namespace

KvOwnerRefutation::Refusal KvOwnerRefutation::refuteByEnds(const KvRoutingGraph &graph,
                                                           const std::vector<const KvRoutingNet *> &nets)
{
    return refusalOf(nets, ownersOfEndsOf(graph, nets));
}

KvOwnerRefutation::Refusal KvOwnerRefutation::refute(const KvRoutingGraph &graph,
                                                     const std::vector<const KvRoutingNet *> &nets,
                                                     KvRouteBudget &budget)
{
    // The owners of the connections' ends first, which need no walk and refute many a set of locks on their own;
    // then what the walks add, within their share of the run and while its bound lasts. A connection without ports has
    // nothing to walk to.
    std::vector<MustPass> must = ownersOfEndsOf(graph, nets);
    Refusal refusal = refusalOf(nets, must);
    // One net alone passes every owner as one user and takes each select field with its own values.
    if (!refusal.connections.empty() || nets.size() < 2)
        return refusal;
    // The walks go over the connections in an order of where they lie, so that which of them the share leaves
    // unwalked does not depend on the order the caller lists them in.
    std::vector<std::pair<WalkPlace, std::size_t>> order;
    std::vector<const KvRoutingConnection *> connections;
    std::vector<const KvRoutingNet *> netOf;
    for (const KvRoutingNet *net : nets) {
        for (const KvRoutingConnection &connection : *net) {
            order.emplace_back(walkPlaceOf(graph, connection), connections.size());
            connections.push_back(&connection);
            netOf.push_back(net);
        }
    }
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const std::size_t until = budget.spent() + KvRouteShares::ownerWalks;
    const NetsOfOwner endsUsers = netsOfOwners(nets, must);
    for (const auto &[place, index] : order) {
        if (budget.boundSpent() || budget.spent() >= until)
            break;
        std::size_t work = 0;
        addNodesEveryWalkPasses(graph, *connections[index], netOf[index], endsUsers, must[index], budget.boundLeft(),
                                work);
        budget.spend(work);
    }
    return refusalOf(nets, must);
}

} // namespace orvia::config_toolkit::fitter::router
