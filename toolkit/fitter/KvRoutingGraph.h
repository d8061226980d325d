#pragma once

#include <QString>

#include <boost/noncopyable.hpp>

namespace orvia::config_toolkit::fitter::router {

// The routing graph of one device; so far only an empty, named graph.
class KvRoutingGraph : private boost::noncopyable
{
public:
    explicit KvRoutingGraph(const QString &name)
        : name(name)
    {
    }

    QString name;
};

} // namespace orvia::config_toolkit::fitter::router
