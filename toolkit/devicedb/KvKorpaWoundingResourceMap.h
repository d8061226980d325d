#pragma once

#include "base/KvResultOrError.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::devicedb {

// A family's resource woundings: per device parameter name, the resource keys that the parameter's value
// makes unavailable.
struct KvKorpaWoundingResourceMap
{
    using Blocks = std::vector<QString>;

    std::unordered_map<QString, Blocks> booleanWoundings;
    std::unordered_map<QString, Blocks> naWoundings;
    std::unordered_map<QString, Blocks> removeListWoundings;
    std::unordered_map<QString, std::unordered_map<int, Blocks>> indexResourceWoundings;
};

KvResultOrError<std::shared_ptr<KvKorpaWoundingResourceMap>> readKorpaWoundingResourceMap(const QString &path,
                                                                                          bool validate);

} // namespace orvia::config_toolkit::devicedb
