#pragma once

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/fitter/KvRoutingGraph.h"

#include <QString>

#include <cstdint>
#include <unordered_map>

namespace orvia::config_toolkit::fitter::router {

// The ports a port can reach, each with the number of switching elements on the way.
using KvReachablePorts = std::unordered_map<const fitlib::KvFitChipPort *, std::int32_t>;

// The ports reachable from the port; a non-empty pattern is a regular expression that restricts the search.
KvReachablePorts reachablePorts(const KvRoutingGraph &graph, const fitlib::KvFitChipPort *port, const QString &pattern);

} // namespace orvia::config_toolkit::fitter::router
