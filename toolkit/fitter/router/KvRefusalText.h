#pragma once

#include "toolkit/fitter/router/KvRoutingConnection.h"
#include "toolkit/fitter/router/KvRoutingResult.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <set>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

// The words in which the router refuses a set of nets: the name of the net a connection stands for, and the texts
// that name a net without a route or the owners the nets' routes overuse together.
class KvRefusalText
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::fitter::router::KvRefusalText)

public:
    // The net's name: an output source's own, else that of its shallowest port in the block tree (the first by name
    // among equals), as the design names it.
    static QString netDisplayName(const KvPortNameFunction &portName, const KvRoutingConnection &connection);
    // "Cannot route net '%1'", the net named by the connection.
    static QString cannotRoute(const KvPortNameFunction &portName, const KvRoutingConnection &connection);
    // "Resources '%1' are overused between nets '%2'" for the named resources, between the nets of the connections,
    // names in text order (KvCongestion::describeOveruse words a set's overuse so).
    static QString overuseBetween(const KvPortNameFunction &portName, const std::set<QString> &resourceNames,
                                  const std::vector<const KvRoutingConnection *> &connections);
    // What follows a refusal's text where a bound stopped the router before it decided, naming the bound and its
    // setting, so that the user learns which to raise: the run's bound, before a route of a net was found (or
    // shown not to exist) or, with ofNetsTogether, a routing of the nets together; or the bound of one search.
    static QString stoppedAtRunBound(std::size_t bound, bool ofNetsTogether);
    static QString stoppedAtSearchBound(std::size_t bound);
};

} // namespace orvia::config_toolkit::fitter::router
