/*
 * Provides a set of chip locations in which hash and equality both look at the text alone, so of
 * several locations with the same text the first one inserted stays.
 */
#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

#include <QHash>

#include <unordered_set>

namespace orvia::config_toolkit::parameters {

struct KvLocationTextHash
{
    // Must use no field that the equality ignores, otherwise equal locations could land in
    // different buckets and both be stored.
    std::size_t operator()(const fitter::fitlib::KvFitChipLocation &location) const { return qHash(location.text); }
};

struct KvLocationTextEqual
{
    bool operator()(const fitter::fitlib::KvFitChipLocation &a, const fitter::fitlib::KvFitChipLocation &b) const
    {
        return a.text == b.text;
    }
};

// Locations told apart by their text.
using KvLocationTextSet
    = std::unordered_set<fitter::fitlib::KvFitChipLocation, KvLocationTextHash, KvLocationTextEqual>;

} // namespace orvia::config_toolkit::parameters
