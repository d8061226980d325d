#pragma once

#include <QString>

#include <tuple>

namespace orvia::config_toolkit::config_hw {

// Who reserved a routing resource and why; both texts are empty when nobody did.
struct KvLockOwner
{
    QString owner;
    QString reason;

    bool operator<(const KvLockOwner &other) const
    {
        return std::tie(owner, reason) < std::tie(other.owner, other.reason);
    }
    bool operator==(const KvLockOwner &other) const { return owner == other.owner && reason == other.reason; }
};

} // namespace orvia::config_toolkit::config_hw
