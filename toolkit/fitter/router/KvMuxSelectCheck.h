#pragma once

#include "shell/KvError.h"
#include "toolkit/fitter/router/KvRouter.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"

#include <QCoreApplication>
#include <QString>

#include <unordered_set>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipMux;
}

namespace orvia::config_toolkit::fitter::router {

// A mux that is not fixed joins its outputs to one input at a time, by the one select value the generated code
// writes. The connections of one net each pass such a mux on their own route, and usage counts them as one user,
// so two connections of a net that cross it from different inputs would each be legal while the hardware can
// only join one of them: the net needs two selects at once and cannot be routed.
class KvMuxSelectCheck
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::fitter::router::KvMuxSelectCheck)

public:
    // Two inputs of one mux that a net's routes take, and the connection that takes the second.
    struct Clash
    {
        const fitlib::KvFitChipMux *mux = nullptr;
        const fitlib::KvFitChipRoutingResource *firstInput = nullptr;
        const fitlib::KvFitChipRoutingResource *secondInput = nullptr;
        const KvRoutingConnection *connection = nullptr;
    };

    // The first clash among the net's routed connections, in connection order; none when every mux that is not
    // fixed takes one input across the net.
    static Clash findClash(const KvRoutingNet &net, const KvRoutes &routes);
    // The inputs that the net's routed connections other than the given one leave unselected on the selecting
    // muxes they pass: a route of that connection through one of them would clash.
    static std::unordered_set<const fitlib::KvFitChipRoutingResource *>
    unselectedInputs(const KvRoutingNet &net, const KvRoutingConnection &connection, const KvRoutes &routes);
    // Success, or "Cannot route net '%1'" for the first net with a clash, naming the mux and both inputs.
    static KvError checkNets(const std::vector<KvRoutingNet> &nets, const KvRoutes &routes,
                             const KvPortNameFunction &portName);
};

} // namespace orvia::config_toolkit::fitter::router
