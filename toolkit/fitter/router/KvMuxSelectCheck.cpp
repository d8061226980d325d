#include "toolkit/fitter/router/KvMuxSelectCheck.h"

#include "toolkit/devicedb/KvFitChipMux.h"

#include <algorithm>
#include <map>

namespace orvia::config_toolkit::fitter::router {

using fitlib::KvFitChipMux;
using fitlib::KvFitChipRoutingResource;

namespace {

const KvFitChipMux *selectedMux(const KvFitChipRoutingResource *resource)
{
    const auto *mux = dynamic_cast<const KvFitChipMux *>(resource);
    return mux && !mux->fixed ? mux : nullptr;
}

bool isInputOf(const KvFitChipMux &mux, const KvFitChipRoutingResource *resource)
{
    return std::find(mux.inputs.begin(), mux.inputs.end(), resource) != mux.inputs.end();
}

// Calls the function with each mux that is not fixed and each input the tree joins to it, whichever way the tree
// crosses the mux. Neighbours are visited in the tree's order of children after the tree's resources in name order,
// so that the clash reported is the same on every run.
template<typename Function> void forEachSelectedInput(const KvRoutingTree &tree, Function function)
{
    std::vector<const KvFitChipRoutingResource *> resources;
    resources.reserve(tree.resourceChildren.size());
    for (const auto &entry : tree.resourceChildren)
        resources.push_back(entry.first);
    std::sort(resources.begin(), resources.end(), fitlib::KvResourceByName());
    for (const KvFitChipRoutingResource *resource : resources) {
        const auto &children = tree.resourceChildren.at(const_cast<KvFitChipRoutingResource *>(resource));
        if (const KvFitChipMux *mux = selectedMux(resource)) {
            for (const KvFitChipRoutingResource *child : children) {
                if (isInputOf(*mux, child))
                    function(mux, child);
            }
        }
        for (const KvFitChipRoutingResource *child : children) {
            const KvFitChipMux *mux = selectedMux(child);
            if (mux && isInputOf(*mux, resource))
                function(mux, resource);
        }
    }
}

} // namespace

KvMuxSelectCheck::Clash KvMuxSelectCheck::findClash(const KvRoutingNet &net, const KvRoutes &routes)
{
    std::map<const KvFitChipMux *, const KvFitChipRoutingResource *> selected;
    Clash clash;
    for (const KvRoutingConnection &connection : net) {
        const auto route = routes.find(&connection);
        if (route == routes.end())
            continue;
        forEachSelectedInput(route->second, [&](const KvFitChipMux *mux, const KvFitChipRoutingResource *input) {
            if (clash.mux)
                return;
            const auto [entry, added] = selected.emplace(mux, input);
            if (!added && entry->second != input)
                clash = Clash { mux, entry->second, input, &connection };
        });
        if (clash.mux)
            return clash;
    }
    return clash;
}

KvError KvMuxSelectCheck::checkNet(const KvRoutingNet &net, const KvRoutes &routes, const KvPortNameFunction &portName)
{
    const Clash clash = findClash(net, routes);
    if (!clash.mux)
        return KvError::success();
    const QString netName = KvRouter::netDisplayName(portName, *clash.connection);
    return KvError(-1,
                   tr("Cannot route net '%1': mux '%2' selects one input at a time, and the net needs both "
                      "'%3' and '%4'")
                       .arg(netName, clash.mux->qualifiedName(), clash.firstInput->qualifiedName(),
                            clash.secondInput->qualifiedName()));
}

} // namespace orvia::config_toolkit::fitter::router
