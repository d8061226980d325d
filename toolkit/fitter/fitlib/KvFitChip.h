#pragma once

#include "toolkit/devicedb/KvDeviceWoundings.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/fitlib/KvFitChipData.h"

#include <memory>

namespace orvia::config_toolkit::fitter::fitlib {

// The chip model of one device: the location tree that owns every routing resource, the lookup tables and the
// device's unavailable resources. Moving it keeps every resource in place.
struct KvFitChip
{
    KvFitChip(std::unique_ptr<devicedb::KvLocationNode> &&root, const KvFitChipData &data,
              const devicedb::KvDeviceWoundings &woundings)
        : root(std::move(root))
        , data(data)
        , woundings(woundings)
    {
    }
    KvFitChip(KvFitChip &&) = default;
    KvFitChip(const KvFitChip &) = delete;
    KvFitChip &operator=(const KvFitChip &) = delete;

    std::unique_ptr<devicedb::KvLocationNode> root;
    KvFitChipData data;
    devicedb::KvDeviceWoundings woundings;
};

} // namespace orvia::config_toolkit::fitter::fitlib
