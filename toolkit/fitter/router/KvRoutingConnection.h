#pragma once

#include <QRegularExpression>
#include <QString>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipPort;
class KvFitChipRoutingResource;
} // namespace orvia::config_toolkit::fitter::fitlib

namespace orvia::config_toolkit::fitter::router {

// Resources a route must not pass, each with the terminal of another user it would reach: the terminal's port and
// the switches at it (a pin's pad switches).
using KvBarredResources = std::unordered_map<const fitlib::KvFitChipRoutingResource *, const fitlib::KvFitChipPort *>;

// One connection to route: from the source port, in its direction, to every target port and required resource,
// using block-internal resources only where every allowed pattern matches their qualified name, and none of the
// barred resources.
struct KvRoutingConnection
{
    QString name;
    const fitlib::KvFitChipPort *source = nullptr;
    std::vector<QRegularExpression> allowedPatterns;
    std::vector<const fitlib::KvFitChipPort *> targets;
    std::unordered_set<const fitlib::KvFitChipRoutingResource *> requiredResources;
    KvBarredResources barredResources;
};

// The connections of one design net or mux. The router tells nets and connections apart by their addresses, so the
// nets must stay in place while their routes are in use.
struct KvRoutingNet : std::vector<KvRoutingConnection>
{
    using std::vector<KvRoutingConnection>::vector;
};

} // namespace orvia::config_toolkit::fitter::router
