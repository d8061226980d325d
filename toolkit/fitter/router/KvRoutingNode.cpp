#include "toolkit/fitter/router/KvRoutingNode.h"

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
    presentCost = (1.0 + presentFactor * share) * (baseCost + historyFactor * double(history));
}

} // namespace orvia::config_toolkit::fitter::router
