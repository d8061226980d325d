#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvHwPad.h"
#include "toolkit/devicedb/KvHwPinPackage.h"

#include <QString>

#include <map>
#include <memory>

namespace orvia::config_toolkit::korpa_arch {

// A die's pins layout: every pad by name and every package by name.
struct KvHwPins
{
    std::map<QString, KvHwPad> pads;
    std::map<QString, KvHwPinPackage> packages;
};

KvResultOrError<std::shared_ptr<KvHwPins>> readHwPins(const QString &path, bool validate);

} // namespace orvia::config_toolkit::korpa_arch
