/*
 * Joins pads to the port bits of ioss instance 0 in two passes. The first walks the pads listed by
 * the package, makes a wire for each fixed function's signal, attaches HSIOM wires to their bits,
 * records pin functions in the builder's data and gathers AUX and HV wires for the aux muxes. The
 * second walks the device's pads that have a port number and ties their analog signals to their
 * analog bits. The builder's blocks must be filled beforehand, because the bits are looked up
 * there.
 */
#include "toolkit/fitter/fitlib/KvFixedFunctionConnector.h"

#include "base/KvStringUtils.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/devicedb/KvPinPackage.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilder.h"

#include <QDebug>

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

using korpa_arch::KvHwPad;
using korpa_arch::KvHwPadFunction;
using FunctionType = KvHwPadFunction::FunctionType;

namespace {

// The ioss port and bit a fixed function of the pin reaches; no port for the other kinds.
std::pair<QString, int> portBitOf(const KvHwPadFunction &function, int pinIndex)
{
    switch (function.type) {
    case FunctionType::ANALOG:
        return { QStringLiteral("analog"), pinIndex };
    case FunctionType::AUX:
        return { QStringLiteral("aux"), pinIndex };
    case FunctionType::HSIOM:
        // Each pin index owns 32 consecutive hsiom bits, picked by sel: index 26 with sel 3 gives
        // bit 26 * 32 + 3 = 835. A sel outside 0 to 31 would leave the pin's own range.
        return { QStringLiteral("hsiom"), pinIndex * 32 + function.sel };
    default:
        return { QString(), 0 };
    }
}

} // namespace

KvFixedFunctionConnector::KvFixedFunctionConnector(KvFitChipBuilder &builder,
                                                   devicedb::KvLocationNode::Resources &muxes,
                                                   KvResourceTable &resources,
                                                   devicedb::KvLocationNode::WirePorts &connections,
                                                   KvConnectionGroups &groups)
    : KvIpBlockConnector(builder, resources, connections, groups)
    , m_muxes(muxes)
{
}

// The connector lives only for this call; what it makes stays in the tables, which it holds by
// reference.
void runFixedFunctionConnector(KvFitChipBuilder &builder, KvFitChipBuildTables &tables)
{
    KvFixedFunctionConnector(builder, tables.muxes, tables.resources, tables.connections, tables.groups).connect();
}

void KvFixedFunctionConnector::connect()
{
    static const QString suffix = QStringLiteral("PINS");
    const auto view = builder.device->archView();
    const auto pinsResult = builder.device->hwPins();
    const auto packageResult = builder.device->pinPackage();
    // The three results hold different value types, so they are checked through their KvError
    // base, and the first failure throws before any value is read.
    for (const KvError *result : { static_cast<const KvError *>(&view), static_cast<const KvError *>(&pinsResult),
                                   static_cast<const KvError *>(&packageResult) }) {
        if (result->isFailure())
            throw KvFitChipBuilderException(*result);
    }
    const korpa_arch::KvHwPins &pins = *pinsResult.value();
    const devicedb::KvPinPackage &package = *packageResult.value();

    const auto iossBlock = builder.blocks.find(QStringLiteral("ioss"));
    if (iossBlock == builder.blocks.end())
        return;
    devicedb::KvLocationNode &ioss = *iossBlock->second.at(0);
    const QString pinFormat = view.value()->pinResourceType;

    // Maps a pad to all pads bonded to its package pin; emplace keeps the first pin when a pad is
    // listed under several. The map is ordered, so wires and muxes are created in pad-name order.
    std::map<QString, std::vector<QString>> pinOfPad;
    for (const korpa_arch::KvHwPackagePin &pin : package.pins()) {
        for (const QString &pad : pin.pads)
            pinOfPad.emplace(pad, pin.pads);
    }

    for (const auto &[padName, bondedPads] : pinOfPad) {
        const auto found = pins.pads.find(padName);
        if (found == pins.pads.end()) {
            qDebug().noquote() << QStringLiteral("Invalid SAS pin package data. '%1' not found.").arg(padName);
            continue;
        }
        const KvHwPad &pad = found->second;
        if (pad.port == -1)
            continue;
        const QString locationText = pinFormat.arg(QString::number(pad.port), QString::number(pad.port_pin));
        if (builder.woundings.isWounded(KvFitChipLocation::fromString(locationText)))
            continue;
        // Eight indexes are set aside per port: port 3, pin 2 gives 26. The same index selects the
        // bit on the analog and aux ports.
        const int pinIndex = pad.port * 8 + pad.port_pin;

        // A copy, because functions of bonded pads without a port are appended. Those pads are
        // skipped on their own turn, so their functions take effect through the pad they are
        // bonded to; a bonded pad with a port gets its own turn and is not merged.
        std::vector<KvHwPadFunction> functions = pad.functions;
        for (const QString &other : bondedPads) {
            if (other == padName)
                continue;
            const KvHwPad &otherPad = pins.pads.at(other);
            if (otherPad.port == -1)
                functions.insert(functions.end(), otherPad.functions.begin(), otherPad.functions.end());
        }

        std::vector<KvFitChipRoutingResource *> auxWires;
        for (const KvHwPadFunction &function : functions) {
            // Requested before the port checks below, so a function whose signal names no block
            // port still gets its wire, and AUX and HV wires still reach the mux.
            KvFitChipRoutingResource *wire = wireForSignal(function.connection, suffix);
            if (function.type == FunctionType::AUX || function.type == FunctionType::HV)
                auxWires.push_back(wire);
            if (!findBlockPort(function.connection))
                continue;
            const auto [portName, bitIndex] = portBitOf(function, pinIndex);
            if (portName.isEmpty())
                continue;
            // Both at() calls throw std::out_of_range when ioss lacks the port or the bit lies
            // beyond its width.
            KvFitChipPort *bit = ioss.portsByName.at(portName).at(std::size_t(bitIndex)).get();
            // Only HSIOM wires are attached to the ioss bit here: AUX wires reach theirs through
            // the mux, and the second pass attaches the analog signals of pads with a port.
            if (function.type == FunctionType::HSIOM)
                connections[wire].push_back(bit);
            // The first function recorded for a bit wins; emplace ignores a later one.
            if (!function.define.isEmpty())
                builder.data.pinFunctions.emplace(bit, KvPinFunction { function.define, locationText, function.type });
        }
        addAuxMux(ioss, pinIndex, auxWires);
    }

    const auto analog = ioss.portsByName.find(QStringLiteral("analog"));
    if (analog == ioss.portsByName.end())
        return;
    for (const auto &[padName, pad] : pins.pads) {
        if (pad.port == -1)
            continue;
        KvFitChipPort *bit = analog->second.at(std::size_t(pad.port * 8 + pad.port_pin)).get();
        // addOwnWire throws if the pad's identifier is already the name of a wire.
        connections[addOwnWire(toCIdentifier(padName))].push_back(bit);
        for (const KvHwPadFunction &function : pad.functions) {
            // A pad handled in the first pass gets its existing signal wire back. If that wire is
            // already attached to a block port, it now holds both that port and the pad's bit,
            // which joins the two.
            if (function.type == FunctionType::ANALOG)
                connections[wireForSignal(function.connection, suffix)].push_back(bit);
        }
    }
}

void KvFixedFunctionConnector::addAuxMux(devicedb::KvLocationNode &ioss, int pinIndex,
                                         const std::vector<KvFitChipRoutingResource *> &auxWires)
{
    // Returning before the lookup means that an ioss without an aux port matters only when a pad
    // has AUX or HV functions.
    if (auxWires.empty())
        return;
    KvFitChipPort *bit = ioss.portsByName.at(QStringLiteral("aux")).at(std::size_t(pinIndex)).get();
    // The output wire takes the bit's name, so a second aux mux for the same pin index makes
    // addOwnWire throw.
    KvFitChipRoutingResource *auxWire = addOwnWire(bit->name());
    connections[auxWire].push_back(bit);
    m_muxes.push_back(std::make_unique<KvFitChipMux>(bit->name(), QString(), true, false, 1, auxWires,
                                                     std::vector<KvFitChipRoutingResource *> { auxWire }));
}

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
