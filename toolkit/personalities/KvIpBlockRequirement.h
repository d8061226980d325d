#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <unordered_map>

namespace orvia::config_toolkit::personalities {

// An IP block a personality template needs: the acceptable block names and the block parameter values required.
struct KvIpBlockRequirement
{
    KvIpBlockRequirement() = default;
    KvIpBlockRequirement(QStringList names, std::unordered_map<QString, int> params)
        : names(std::move(names))
        , params(std::move(params))
    {
    }

    QStringList names;
    std::unordered_map<QString, int> params;
};

} // namespace orvia::config_toolkit::personalities
