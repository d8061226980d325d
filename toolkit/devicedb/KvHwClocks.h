#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvHwSignalConnection.h"

#include <map>
#include <memory>
#include <vector>

namespace orvia::config_toolkit::korpa_arch {

// One kind of peripheral clock divider.
struct KvHwClockDivider
{
    int intSize = 0;
    int fractSize = 0;
    int count = 0;
};

// The peripheral clocks: dividers by kind, and output number -> the block signal it drives.
struct KvHwClockPeri
{
    std::vector<KvHwClockDivider> dividers;
    std::map<int, KvHwSignalConnection> outputs;
};

// A die's clock layout: root clocks (keyed as srss signals) with the block signals they drive, and peripheral clocks.
struct KvHwClocks
{
    std::map<KvHwSignalConnection, std::vector<KvHwSignalConnection>> roots;
    KvHwClockPeri peri;
};

KvResultOrError<std::shared_ptr<KvHwClocks>> readHwClocks(const QString &path, bool validate);

} // namespace orvia::config_toolkit::korpa_arch
