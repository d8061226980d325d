#pragma once

#include "tests/toolkit/fitter/KvRouteFamilies.h"

#include <algorithm>
#include <random>
#include <vector>

// Chips unlike the seeded families' regular ones: wires joined at random by muxes of two to four inputs and one to
// three outputs, a third of them fixed, some with select values shared by several inputs or outputs written in
// several fields, and switches; pins that drive and listen beside fixed muxes; and one net of one to three
// connections, each locked to one to three resources (often a fixed mux the cheapest walk meets against the signal),
// or a second net of its own beside it. Every value is drawn in a statement of its own, so that a seed is the same
// shape whichever compiler builds the draws.
namespace orvia::test {

class KvTangledMuxFamily
{
public:
    explicit KvTangledMuxFamily(unsigned seed)
        : m_random(seed)
    {
    }

    // A chip of muxCount muxes (wires about one and a third per mux) with one net, or with twoNets a second net of
    // one connection beside it.
    KvRouteShape draw(int muxCount, bool twoNets)
    {
        KvRouteShape shape;
        shape.wires = std::max(6, muxCount * 4 / 3);
        for (int m = 0; m < muxCount; ++m)
            shape.muxes.push_back(randomMux(shape.wires));
        const int switchCount = uniform(muxCount / 4, muxCount / 3 + 1);
        for (int s = 0; s < switchCount; ++s) {
            const int first = uniform(0, shape.wires - 1);
            const int second = otherWire(shape.wires, first);
            shape.switches.emplace_back(first, second);
        }
        KvRouteShape::Net net;
        const int connections = uniform(1, 3);
        for (int c = 0; c < connections; ++c)
            net.push_back(lockedConnection(shape));
        shape.nets.push_back(net);
        if (twoNets) {
            KvRouteShape::Connection other;
            other.source = uniform(0, shape.wires - 1);
            other.targets.push_back(otherWire(shape.wires, other.source));
            shape.nets.push_back({ other });
        }
        return shape;
    }

private:
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return uniform(1, 100) <= percent; }

    int otherWire(int wires, int except)
    {
        const int drawn = uniform(0, wires - 2);
        return drawn >= except ? drawn + 1 : drawn;
    }

    std::vector<int> distinctWires(int count, int wires)
    {
        std::vector<int> picked;
        while (int(picked.size()) < count) {
            const int wire = uniform(0, wires - 1);
            if (std::find(picked.begin(), picked.end(), wire) == picked.end())
                picked.push_back(wire);
        }
        return picked;
    }

    KvRouteShape::Mux randomMux(int wires)
    {
        KvRouteShape::Mux mux;
        if (chance(33)) {
            mux.fixed = true;
            const int outputs = uniform(1, 2);
            const std::vector<int> ends = distinctWires(1 + outputs, wires);
            mux.inputs.assign(ends.begin(), ends.begin() + 1);
            mux.outputs.assign(ends.begin() + 1, ends.end());
            return mux;
        }
        const int inputs = uniform(2, 4);
        const int outputs = uniform(1, 3);
        const std::vector<int> ends = distinctWires(inputs + outputs, wires);
        mux.inputs.assign(ends.begin(), ends.begin() + inputs);
        mux.outputs.assign(ends.begin() + inputs, ends.end());
        if (chance(20)) {
            for (int i = 0; i < inputs; ++i)
                mux.values.push_back(uniform(0, 2));
        }
        if (outputs > 1 && chance(40)) {
            for (int o = 0; o < outputs; ++o)
                mux.fields.push_back(uniform(0, 2));
        }
        return mux;
    }

    KvRouteShape::Connection lockedConnection(const KvRouteShape &shape)
    {
        KvRouteShape::Connection connection;
        connection.inOut = chance(50);
        connection.source = uniform(0, shape.wires - 1);
        const int targets = uniform(1, 2);
        for (int t = 0; t < targets; ++t)
            connection.targets.push_back(otherWire(shape.wires, connection.source));
        std::sort(connection.targets.begin(), connection.targets.end());
        connection.targets.erase(std::unique(connection.targets.begin(), connection.targets.end()),
                                 connection.targets.end());
        const int locks = uniform(1, 3);
        for (int l = 0; l < locks; ++l) {
            KvRouteShape::Lock lock;
            lock.mux = shape.switches.empty() || chance(70);
            const int count = lock.mux ? int(shape.muxes.size()) : int(shape.switches.size());
            lock.index = uniform(0, count - 1);
            const bool known = std::any_of(connection.locks.begin(), connection.locks.end(), [&](const auto &held) {
                return held.mux == lock.mux && held.index == lock.index;
            });
            if (!known)
                connection.locks.push_back(lock);
        }
        return connection;
    }

    std::mt19937 m_random;
};

} // namespace orvia::test
