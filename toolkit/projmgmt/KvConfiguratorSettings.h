#pragma once

#include <QString>

#include <map>

namespace orvia::config_toolkit::projmgmt {

// One parameter a configurator tool stored in the design; both texts are kept as given.
struct KvConfiguratorParamEntry
{
    QString value;
    QString type;

    bool operator==(const KvConfiguratorParamEntry &other) const
    {
        return value == other.value && type == other.type;
    }
};

// What one configurator tool stored in the design: named parameters and named blocks of free text.
struct KvConfiguratorSettings
{
    std::map<QString, KvConfiguratorParamEntry> params;
    std::map<QString, QString> customBlocks;
};

} // namespace orvia::config_toolkit::projmgmt
