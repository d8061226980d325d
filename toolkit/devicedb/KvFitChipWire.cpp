/*
 * Gives the abstract resource its plainest concrete form: both constructors only forward to the
 * base, and no state is added.
 */
#include "toolkit/devicedb/KvFitChipWire.h"

namespace orvia::config_toolkit::fitter::fitlib {

KvFitChipWire::KvFitChipWire(const QString &name, const QString &locationText)
    : KvFitChipRoutingResource(name, locationText)
{
}

KvFitChipWire::KvFitChipWire(const QString &name, const QString &locationText, const QString &qualifiedName)
    : KvFitChipRoutingResource(name, locationText, qualifiedName)
{
}

// Constant because a wire carries signals without switching them; unlike a mux or switch, it takes
// no flag at construction.
bool KvFitChipWire::switchWeight() const
{
    return false;
}

QString KvFitChipWire::describe() const
{
    static const QString format = QStringLiteral("Wire: %1");
    return format.arg(name());
}

} // namespace orvia::config_toolkit::fitter::fitlib
