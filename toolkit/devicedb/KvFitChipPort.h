#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvFitChipRoutingResource.h"
#include "toolkit/devicedb/KvFitEnums.h"

#include <QString>

namespace orvia::config_toolkit::fitter::fitlib {

// One bit of one port of a block instance. Its name and qualified name are its location text
// ("block.port[bit]"); its own resource location stays empty, the block's is blockLocation.
class KvFitChipPort : public KvFitChipRoutingResource
{
public:
    KvFitChipPort(const KvFitChipLocation &blockLocation, const QString &portName, int bit, const QString &displayName,
                  KvFitSignalType signalType, KvFitDirection direction, bool routable);

    const QString &name() const override;
    const QString &qualifiedName() const override;
    bool switchWeight() const override;
    QString describe() const override;

    const KvFitChipLocation blockLocation;
    const KvFitChipLocation portLocation;
    const QString displayName;
    const KvFitSignalType signalType;
    const KvFitDirection direction;
    const bool routable;
    const QString locationText;
};

} // namespace orvia::config_toolkit::fitter::fitlib
