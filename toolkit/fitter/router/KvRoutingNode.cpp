/*
 * Keeps the congestion state of a routing node and decides how a search crosses an edge. Changes
 * to users, clash or price go through markTouched, which lists the node once until its next reset.
 * A change of users leaves the price as it was until updateCost runs.
 */
#include "toolkit/fitter/router/KvRoutingNode.h"

#include "toolkit/devicedb/KvFitEnums.h"

namespace orvia::config_toolkit::fitter::router {

KvRoutingNode::KvRoutingNode(const QString &name, fitlib::KvFitChipRoutingResource *resource, int baseCost,
                             int capacity, int id)
    : name(name)
    , baseCost(baseCost)
    , capacity(capacity)
    , resource(resource)
    , costOwner(this)
    , id(id)
{
    reset();
}

// Leaves enabled, costOwner and the touched list alone; with touched cleared, the next change
// lists the node again.
void KvRoutingNode::reset()
{
    presentCost = baseCost;
    users.clear();
    history = 0;
    selectClash = false;
    touched = false;
}

void KvRoutingNode::markTouched()
{
    if (touched)
        return;
    touched = true;
    if (touchedList)
        touchedList->push_back(this);
}

void KvRoutingNode::addUser(const KvRoutingNet *net)
{
    markTouched();
    // A net added twice counts once in occupancy and stays a user until it is removed twice.
    ++users[net];
}

void KvRoutingNode::removeUser(const KvRoutingNet *net)
{
    const auto found = users.find(net);
    if (found == users.end())
        return;
    markTouched();
    if (found->second <= 1)
        users.erase(found);
    else
        --found->second;
}

void KvRoutingNode::setSelectClash(bool value)
{
    markTouched();
    selectClash = value;
}

void KvRoutingNode::updateCost(double historyFactor, double presentFactor)
{
    markTouched();
    // A node without capacity (a trigger mux without outputs) is priced as if it had one, not by a division by 0.
    const double share = double(occupancy()) / double(capacity > 0 ? capacity : 1);
    // With base cost 1, history 1, both factors 0.5, two users and capacity 1, this gives (1 + 0.5
    // * 2) * (1 + 0.5 * 1) = 3.
    presentCost = (1.0 + presentFactor * share) * (baseCost + historyFactor * double(history));
}

std::pair<KvRoutingNode *, int> KvRoutingEdge::crossFrom(const KvRoutingNode *current, int direction) const
{
    constexpr int input = int(fitlib::KvFitDirection::INPUT);
    constexpr int output = int(fitlib::KvFitDirection::OUTPUT);
    if (!directed)
        return { from == current ? to : from, direction };
    if (direction == output)
        return { to == current ? nullptr : to, output };
    if (direction == input)
        return { from == current ? nullptr : from, input };
    // A search with neither direction yet takes it from the end it leaves by.
    if (from == current)
        return { to, output };
    return { from, input };
}

} // namespace orvia::config_toolkit::fitter::router
