#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvHwSignalConnection.h"

#include <map>
#include <memory>

namespace orvia::config_toolkit::korpa_arch {

// One interrupt line: the block signal that drives it and its deep-sleep flag.
struct KvHwInterrupt
{
    KvHwSignalConnection connection;
    bool deepSleep = false;
};

// A die's interrupt layout, by interrupt number.
struct KvHwInterrupts
{
    std::map<int, KvHwInterrupt> interrupts;
};

KvResultOrError<std::shared_ptr<KvHwInterrupts>> readHwInterrupts(const QString &path, bool validate);

} // namespace orvia::config_toolkit::korpa_arch
