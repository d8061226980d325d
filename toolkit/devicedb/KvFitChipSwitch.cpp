/*
 * Stores the two joined resources and the register settings that control the connection. The wire
 * pointers are not owned, and the switch does not register itself with either wire.
 */
#include "toolkit/devicedb/KvFitChipSwitch.h"

#include <utility>

namespace orvia::config_toolkit::fitter::fitlib {

// The controls are taken by value and moved into the member, so a caller that passes a temporary
// or moves its vector avoids a copy.
KvFitChipSwitch::KvFitChipSwitch(const QString &name, const QString &locationText, bool switchWeight,
                                 KvFitChipRoutingResource *wireA, KvFitChipRoutingResource *wireB,
                                 std::vector<KvFitSwitchControl> controls)
    : KvFitChipRoutingResource(name, locationText)
    , isSwitchWeight(switchWeight)
    , wireA(wireA)
    , wireB(wireB)
    , controls(std::move(controls))
{
}

bool KvFitChipSwitch::switchWeight() const
{
    return isSwitchWeight;
}

QString KvFitChipSwitch::describe() const
{
    static const QString format = QStringLiteral("Switch: %1");
    return format.arg(name());
}

} // namespace orvia::config_toolkit::fitter::fitlib
