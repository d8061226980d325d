#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvHwDsi.h"

#include <map>
#include <memory>

namespace orvia::config_toolkit::korpa_arch {

// A die's DSI layout, by DSI number.
struct KvHwUdbArray
{
    std::map<int, KvHwDsi> dsis;
};

KvResultOrError<std::shared_ptr<KvHwUdbArray>> readHwUdbArray(const QString &path, bool validate);

} // namespace orvia::config_toolkit::korpa_arch
