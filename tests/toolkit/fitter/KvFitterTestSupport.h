/*
 * Lets fitter tests build a small chip model in a few lines and gives them readable QString output
 * on failure. A test creates blocks first, then ports and wires in them, then the switches and
 * muxes that take those wires as ends, and finally attaches wires to ports. Everything is stored
 * in the tree under one root node, which a test can hand to the routing graph builder. The methods
 * return references or plain pointers into that tree for use in later calls.
 */
#pragma once

#include "tests/common/KvTestSupport.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/devicedb/KvLocationNode.h"

#include <QString>

#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in QString's own
// namespace, the global one. Without it, failures would show strings through the generic printer.
inline void PrintTo(const QString &text, std::ostream *stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace orvia::test {

using config_toolkit::devicedb::KvLocationNode;
using config_toolkit::fitter::fitlib::KvFitChipLocation;
using config_toolkit::fitter::fitlib::KvFitChipMux;
using config_toolkit::fitter::fitlib::KvFitChipPort;
using config_toolkit::fitter::fitlib::KvFitChipRoutingResource;
using config_toolkit::fitter::fitlib::KvFitChipSwitch;
using config_toolkit::fitter::fitlib::KvFitChipWire;
using config_toolkit::fitter::fitlib::KvFitDirection;
using config_toolkit::fitter::fitlib::KvFitSignalType;

// A location from its text, for tables of expected locations.
inline KvFitChipLocation at(const char *text)
{
    return KvFitChipLocation::fromString(QString::fromUtf8(text));
}

// A chip model made by hand: a root with blocks, ports, wires, switches and muxes, as the chip build leaves it.
class KvHandChip
{
public:
    explicit KvHandChip(const QString &name = QStringLiteral("chip"))
    {
        root.name = name;
        root.location = KvFitChipLocation(name, 0);
    }

    // The node is held by a unique_ptr, so the returned reference stays valid when further
    // children are added to the same parent.
    KvLocationNode &block(KvLocationNode &parent, const QString &type, int index)
    {
        auto node = std::make_unique<KvLocationNode>();
        node->name = type;
        node->index = index;
        // The root is left out of its children's paths: "io" 0 under it is "io[0]", not
        // "chip[0].io[0]", and a "port" 3 inside that is "io[0].port[3]". The root is recognised
        // by address, so the parent must belong to this same chip.
        node->location
            = &parent == &root ? KvFitChipLocation(type, index) : KvFitChipLocation(type, index, parent.location);
        parent.children.push_back(std::move(node));
        return *parent.children.back();
    }
    KvLocationNode &block(const QString &type, int index = 0) { return block(root, type, index); }

    // The name is also passed as the port's second text, and the signal type is always ANALOG.
    // Unlike a wire, a port added to the root would carry the root's own location.
    KvFitChipPort *port(KvLocationNode &block, const QString &name, int bit, KvFitDirection direction)
    {
        return block.addPort(std::make_unique<KvFitChipPort>(block.location, name, bit, name, KvFitSignalType::ANALOG,
                                                             direction, true),
                             name, bit);
    }

    // A wire of the block; of the root, it has no location.
    KvFitChipWire *wire(KvLocationNode &block, const QString &name)
    {
        block.wires.push_back(std::make_unique<KvFitChipWire>(name, &block == &root ? QString() : block.location.text));
        // The list hands out the base type; the cast holds because the last element is the wire
        // just added.
        return static_cast<KvFitChipWire *>(block.wires.back().get());
    }
    KvFitChipWire *wire(const QString &name) { return wire(root, name); }

    // The ends are passed on as plain pointers and the control list is left empty. Only this
    // overload can set the weight; the shorter one leaves it true.
    KvFitChipSwitch *switchBetween(KvLocationNode &block, const QString &name, KvFitChipRoutingResource *a,
                                   KvFitChipRoutingResource *b, bool weight = true)
    {
        block.switches.push_back(std::make_unique<KvFitChipSwitch>(
            name, &block == &root ? QString() : block.location.text, weight, a, b,
            std::vector<config_toolkit::fitter::fitlib::KvFitSwitchControl>()));
        return static_cast<KvFitChipSwitch *>(block.switches.back().get());
    }
    KvFitChipSwitch *switchBetween(const QString &name, KvFitChipRoutingResource *a, KvFitChipRoutingResource *b)
    {
        return switchBetween(root, name, a, b);
    }

    // The weight is true for every mux made here. With fixed false the mux has to select among its
    // inputs.
    KvFitChipMux *mux(KvLocationNode &block, const QString &name, bool fixed, int capacity,
                      const std::vector<KvFitChipRoutingResource *> &inputs,
                      const std::vector<KvFitChipRoutingResource *> &outputs)
    {
        block.muxes.push_back(std::make_unique<KvFitChipMux>(name, &block == &root ? QString() : block.location.text,
                                                             true, fixed, capacity, inputs, outputs));
        return static_cast<KvFitChipMux *>(block.muxes.back().get());
    }

    // One wire can have several ports, and each call appends one. The block only decides which
    // node's table holds the entry; the port may sit in another block, as when a root wire is
    // attached to a port of "io".
    void attach(KvLocationNode &block, KvFitChipRoutingResource *wire, KvFitChipRoutingResource *port)
    {
        block.wirePorts[wire].push_back(port);
    }
    void attach(KvFitChipRoutingResource *wire, KvFitChipRoutingResource *port) { attach(root, wire, port); }

    // Owns the blocks, wires, switches and muxes made above, so the chip must outlive any use of
    // the pointers to them.
    KvLocationNode root;
};

} // namespace orvia::test
