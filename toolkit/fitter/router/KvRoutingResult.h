#pragma once

#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingTree.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

// What the router's searches, checks and steps hand on: the routes by connection, and how the design names a port in
// the texts of a refusal; what a routing run gives back, with the work it did.
using KvRoutes = std::unordered_map<const KvRoutingConnection *, KvRoutingTree>;
using KvPortNameFunction = std::function<QString(const fitlib::KvFitChipPort *)>;

// How much work a routing run did: its iterations, the route searches of each, and the work it spent from its bound.
struct KvRoutingStatistics
{
    int iterations = 0;
    std::vector<int> searches;
    std::size_t work = 0;
};

struct KvRoutingResult
{
    std::int32_t status = 0;
    QString message;
    KvRoutes routes;
};

} // namespace orvia::config_toolkit::fitter::router
