#pragma once

#include "toolkit/devicedb/KvFitChipRoutingResource.h"

namespace orvia::config_toolkit::fitter::fitlib {

// A named wire inside a block or between blocks.
class KvFitChipWire : public KvFitChipRoutingResource
{
public:
    KvFitChipWire(const QString &name, const QString &locationText);
    KvFitChipWire(const QString &name, const QString &locationText, const QString &qualifiedName);

    bool switchWeight() const override;
    QString describe() const override;
};

} // namespace orvia::config_toolkit::fitter::fitlib
