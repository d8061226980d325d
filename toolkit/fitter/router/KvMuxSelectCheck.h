#pragma once

#include "base/KvError.h"
#include "toolkit/fitter/router/KvRouter.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"

#include <QCoreApplication>
#include <QString>

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipMux;
}

namespace orvia::config_toolkit::fitter::router {

// A mux that is not fixed joins its outputs to one input at a time, by the one select value the generated code
// writes. The connections of one net each pass such a mux on their own route, and usage counts them as one user,
// so two connections of a net that cross it from different inputs would each be legal while the hardware can
// only join one of them. The router keeps a net to one input per mux while it routes (KvMuxSelection); when no
// routing of the net does, this names a mux and two inputs that the connections' own routes take.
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
    // Success, or "Cannot route net '%1'" when the net has a clash, naming the mux and both inputs; the routes are
    // keyed by the addresses of the net's connections.
    static KvError checkNet(const KvRoutingNet &net, const KvRoutes &routes, const KvPortNameFunction &portName);
};

} // namespace orvia::config_toolkit::fitter::router
