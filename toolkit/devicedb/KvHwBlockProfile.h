#pragma once

#include <QHash>
#include <QString>

#include <boost/container_hash/hash.hpp>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvia::config_toolkit::devicedb {

// One hardware-block profile (resource category) of a family's arch view.
struct KvHwBlockProfile
{
    int purpose = 0; // 1 for a "ROUTING" profile
    QString fileName;
    QString displayName;
    QString description;
    int evalPriority = 0;
    int displayPriority = 0;
    std::optional<int> diagramType; // ANALOG 0, PACKAGE 1, CLOCKS 2, SMARTIO 3

    // The profile of resources that no profile pattern matches: "Other".
    static KvHwBlockProfile defaultProfile();

    bool operator==(const KvHwBlockProfile &other) const;
    bool operator!=(const KvHwBlockProfile &other) const { return !(*this == other); }
};

} // namespace orvia::config_toolkit::devicedb

// Profiles key the device contexts' per-profile tables. Integers enter the hash sign-extended to 64 bits, the
// texts' Qt hashes zero-extended; an absent diagram type adds nothing, so it differs from type 0 only through ==.
namespace std {
template<> struct hash<orvia::config_toolkit::devicedb::KvHwBlockProfile>
{
    std::size_t operator()(const orvia::config_toolkit::devicedb::KvHwBlockProfile &profile) const
    {
        std::size_t seed = 0;
        boost::hash_combine(seed, static_cast<std::int64_t>(profile.purpose));
        boost::hash_combine(seed, static_cast<std::uint64_t>(qHash(profile.fileName, 0)));
        boost::hash_combine(seed, static_cast<std::uint64_t>(qHash(profile.displayName, 0)));
        boost::hash_combine(seed, static_cast<std::uint64_t>(qHash(profile.description, 0)));
        boost::hash_combine(seed, static_cast<std::int64_t>(profile.evalPriority));
        boost::hash_combine(seed, static_cast<std::int64_t>(profile.displayPriority));
        if (profile.diagramType)
            boost::hash_combine(seed, static_cast<std::int64_t>(*profile.diagramType));
        return seed;
    }
};
} // namespace std
