/*
 * Adds the input and output lists and the capacity to the base resource, which keeps the names and
 * looks up the location. The lists are copied but not the resources in them: those are owned
 * elsewhere and must outlive any use through the mux.
 */
#include "toolkit/devicedb/KvFitChipMux.h"

namespace orvia::config_toolkit::fitter::fitlib {

KvFitChipMux::KvFitChipMux(const QString &name, const QString &locationText, bool switchWeight, bool fixed,
                           int capacity, const std::vector<KvFitChipRoutingResource *> &inputs,
                           const std::vector<KvFitChipRoutingResource *> &outputs)
    : KvFitChipRoutingResource(name, locationText)
    , isSwitchWeight(switchWeight)
    , fixed(fixed)
    , capacity(capacity)
    , inputs(inputs)
    , outputs(outputs)
{
}

bool KvFitChipMux::switchWeight() const
{
    return isSwitchWeight;
}

QString KvFitChipMux::describe() const
{
    static const QString format = QStringLiteral("Mux: %1");
    return format.arg(name());
}

} // namespace orvia::config_toolkit::fitter::fitlib
