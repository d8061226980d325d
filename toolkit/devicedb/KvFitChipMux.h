#pragma once

#include "toolkit/devicedb/KvFitChipRoutingResource.h"

#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {

// One resource joining several inputs to several outputs; a fixed mux only carries signals from its inputs to its
// outputs, and at most capacity signals pass it at once.
class KvFitChipMux : public KvFitChipRoutingResource
{
public:
    KvFitChipMux(const QString &name, const QString &locationText, bool switchWeight, bool fixed, int capacity,
                 const std::vector<KvFitChipRoutingResource *> &inputs,
                 const std::vector<KvFitChipRoutingResource *> &outputs);

    bool switchWeight() const override;
    QString describe() const override;

    const bool isSwitchWeight;
    const bool fixed;
    const int capacity;
    const std::vector<KvFitChipRoutingResource *> inputs;
    const std::vector<KvFitChipRoutingResource *> outputs;
};

} // namespace orvia::config_toolkit::fitter::fitlib
