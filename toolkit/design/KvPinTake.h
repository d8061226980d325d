#pragma once

#include <QString>

#include <tuple>

namespace orvia::config_toolkit {

// A pin that one arm of a personality took from the arm of another of its muxes, named by the arms' parameter ids
// (the mux id, "#MUX#" and the index): writing the pin onto the arm it was taken from, then onto the arm that took
// it, makes the design take it again.
struct KvPinTake
{
    QString location;
    QString takenArm;
    QString holderArm;
    QString pin;

    bool operator<(const KvPinTake &other) const
    {
        return std::tie(location, takenArm, holderArm, pin)
            < std::tie(other.location, other.takenArm, other.holderArm, other.pin);
    }
    bool operator==(const KvPinTake &other) const
    {
        return std::tie(location, takenArm, holderArm, pin)
            == std::tie(other.location, other.takenArm, other.holderArm, other.pin);
    }
};

} // namespace orvia::config_toolkit
