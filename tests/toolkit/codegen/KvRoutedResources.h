/*
 * Lets a test write down a routed device by hand, without a chip or a router. The factory methods
 * create resources, hand them to the object for keeping and return plain pointers, from which
 * route() builds the tree of a new connection and branch() extends it. The result gathers in the
 * public route map, which is passed to a code generator as it is. Map and trees hold bare pointers
 * to resources and connections owned here, so the object has to outlive whatever reads them.
 */
#pragma once

#include "toolkit/codegen/KvDesignRoutingData.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace orvia::test {

// Routing resources and routed connections built by hand, for contributors that only read routes.
class KvRoutedResources
{
public:
    using Resource = config_toolkit::fitter::fitlib::KvFitChipRoutingResource;
    using Port = config_toolkit::fitter::fitlib::KvFitChipPort;
    using Connection = config_toolkit::fitter::router::KvRoutingConnection;

    config_toolkit::fitter::fitlib::KvFitChipWire *wire(const QString &name, const QString &location = QString())
    {
        return keep(std::make_unique<config_toolkit::fitter::fitlib::KvFitChipWire>(name, location));
    }

    // "block[index].name[bit]"
    Port *port(const QString &block, int index, const QString &name, int bit = 0)
    {
        using namespace config_toolkit::fitter::fitlib;
        return keep(std::make_unique<KvFitChipPort>(KvFitChipLocation(block, index), name, bit, name,
                                                    KvFitSignalType::DIGITAL, KvFitDirection::IN_OUT, true));
    }

    // The controls are the register writes that belong to the switch. The location is the text of
    // the block that holds it, such as "blk[0]", and stays empty where a test does not depend on
    // it.
    config_toolkit::fitter::fitlib::KvFitChipSwitch *
    routeSwitch(const QString &name, std::vector<config_toolkit::fitter::fitlib::KvFitSwitchControl> controls,
                const QString &location = QString())
    {
        return keep(std::make_unique<config_toolkit::fitter::fitlib::KvFitChipSwitch>(
            name, location, true, nullptr, nullptr, std::move(controls)));
    }

    config_toolkit::fitter::fitlib::KvFitChipMux *mux(const QString &name, const std::vector<Resource *> &inputs,
                                                      const std::vector<Resource *> &outputs)
    {
        return keep(std::make_unique<config_toolkit::fitter::fitlib::KvFitChipMux>(name, QString(), true, false, 1,
                                                                                  inputs, outputs));
    }

    // A routed connection from source to targets whose tree is the given chain of resources, each following the
    // one before it; further branches can be added with branch().
    Connection *route(Port *source, std::vector<const Port *> targets,
                            std::initializer_list<const Resource *> chain)
    {
        m_connections.push_back(std::make_unique<Connection>());
        Connection *connection = m_connections.back().get();
        connection->source = source;
        connection->targets = std::move(targets);
        config_toolkit::config_hw::codegen::KvRouteTree &tree = routes[connection];
        // Null for the first resource, which follows nothing and so is entered as the root.
        const Resource *previous = nullptr;
        for (const Resource *resource : chain) {
            // Enters the resource with no followers yet, so that the last one of the chain becomes
            // a key too: { a, b, c } gives a: [b], b: [c], c: [].
            tree[resource];
            if (previous)
                tree[previous].push_back(resource);
            previous = resource;
        }
        return connection;
    }

    // Hangs one more follower on a resource, after those it already has. Either end is entered if
    // the tree lacks it, and a repeated call with the same pair lists the follower twice.
    void branch(const Connection *connection, const Resource *from, const Resource *to)
    {
        auto &tree = routes[connection];
        tree[from].push_back(to);
        tree[to];
    }

    config_toolkit::config_hw::codegen::KvDeviceRoutes routes;

private:
    // Takes ownership and returns the typed pointer, read before the move empties the argument. It
    // stays valid as the vector grows, since only the owning pointers move, not the objects.
    template<typename T>
    T *keep(std::unique_ptr<T> resource)
    {
        T *raw = resource.get();
        m_resources.push_back(std::move(resource));
        return raw;
    }

    std::vector<std::unique_ptr<Resource>> m_resources;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

} // namespace orvia::test
