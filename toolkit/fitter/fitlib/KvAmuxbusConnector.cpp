/*
 * Builds the wires, port connections and switches of the analog mux bus from the device's hardware
 * layout. connect() makes one wire per segment, ties it to ioss port bits through the segment's
 * pads and adds switches to block signals, then hands each bridge to addBridge. Results go into
 * tables the caller owns and this class holds by reference. Segments must be done before bridges,
 * because a bridge finds its segment wires by name in the shared resource table.
 */
#include "toolkit/fitter/fitlib/KvAmuxbusConnector.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilder.h"

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

using korpa_arch::KvHwAmuxBus;
using korpa_arch::KvHwAmuxSegment;
using korpa_arch::KvHwAmuxSwitch;

KvResultOrError<const KvHwAmuxBus *> hwAmuxBusOf(const devicedb::KvDcDevice &device)
{
    // Static because its address is handed to the loader, and a pointer to it must stay valid
    // after this function returns.
    static const KvHwAmuxBus empty;
    return device.loadViaWexelDieView<KvHwAmuxBus>(
        device.wexelViewPath, false, [](const korpa_arch::KvHwKorpaWexelDieView &view) { return view.amuxBusFile; },
        korpa_arch::readHwKorpaWexelDieView, korpa_arch::readHwAmuxBus, &empty);
}

KvFitChipPort *amuxBusPortBit(devicedb::KvLocationNode &instance, char bus, int index)
{
    const QString name = bus == 'a' ? QStringLiteral("amuxa") : bus == 'b' ? QStringLiteral("amuxb") : QString();
    const auto port = instance.portsByName.find(name);
    // A letter other than a or b leaves the name empty and yields null. The end test has to stand
    // before the size test, which dereferences the iterator, and a negative index is refused
    // before the cast to an unsigned type.
    if (name.isEmpty() || port == instance.portsByName.end() || index < 0 || index >= int(port->second.size()))
        return nullptr;
    // The instance keeps ownership of the port; the caller gets a plain pointer.
    return port->second[std::size_t(index)].get();
}

KvAmuxbusConnector::KvAmuxbusConnector(KvFitChipBuilder &builder, devicedb::KvLocationNode::Resources &switches,
                                       KvResourceTable &resources, devicedb::KvLocationNode::WirePorts &connections,
                                       KvConnectionGroups &groups)
    : KvIpBlockConnector(builder, resources, connections, groups)
    , m_switches(switches)
{
}

void runAmuxbusConnector(KvFitChipBuilder &builder, KvFitChipBuildTables &tables)
{
    // The connector is a temporary that lives for this one call; what it builds remains in the
    // tables.
    KvAmuxbusConnector(builder, tables.switches, tables.resources, tables.connections, tables.groups).connect();
}

void KvAmuxbusConnector::connect()
{
    const KvHwAmuxBus *layout = valueOf(hwAmuxBusOf(*builder.device));
    const korpa_arch::KvHwPins *pins = valueOf(builder.device->hwPins());
    const QString pinFormat = builder.device->archView().value()->pinResourceType;
    // Without an ioss block there are no pad bits to tie to, and the method returns before it adds
    // any wire, switch or bridge.
    const auto iossBlock = builder.blocks.find(QStringLiteral("ioss"));
    if (iossBlock == builder.blocks.end())
        return;
    devicedb::KvLocationNode &ioss = *iossBlock->second.at(0);

    for (const KvHwAmuxSegment &segment : layout->segments) {
        // Registered before anything refers to it, so that a clashing name is refused while nothing is attached.
        KvFitChipRoutingResource *segmentWire = addOwnWire(segment.name);
        for (const auto &[number, padName] : segment.pads) {
            // A pad name missing from the pin layout makes at() throw, unlike a pad without a port
            // bit, which is skipped below.
            const korpa_arch::KvHwPad &pad = pins->pads.at(padName);
            const QString locationText = pinFormat.arg(QString::number(pad.port), QString::number(pad.port_pin));
            KvFitChipLocation::fromString(locationText);
            // Eight pins per port: port 9 pin 3 gives 75.
            const int index = pad.port * 8 + pad.port_pin;
            // Port and pin are tested apart from the index because a negative pin can hide behind
            // a valid sum: port 1 pin -1 gives 7, which is the bit of port 0 pin 7.
            KvFitChipPort *bit = index >= 0 && pad.port >= 0 && pad.port_pin >= 0
                ? amuxBusPortBit(ioss, segment.bus, index)
                : nullptr;
            if (!bit)
                continue;
            // Appending through operator[] creates the wire's list on first use, so a segment
            // whose pads all lack a bit gets no entry from this loop.
            connections[segmentWire].push_back(bit);
            builder.data.pinFunctions.emplace(
                bit, KvPinFunction { segment.define, locationText, korpa_arch::KvHwPadFunction::FunctionType::HSIOM });
        }
        for (const auto &[name, connection] : segment.connections) {
            KvFitChipRoutingResource *signalWire = wireForSignal(connection, QStringLiteral("ANALOG"));
            // The control list is empty here, whereas the bridge switches name a register and
            // mask.
            m_switches.push_back(std::make_unique<KvFitChipSwitch>(name, QString(), false, segmentWire, signalWire,
                                                                   std::vector<KvFitSwitchControl>()));
        }
    }
    for (const KvHwAmuxSwitch &bridge : layout->switches)
        addBridge(bridge);
}

// Each half of the bus runs from the left segment through the SL switch to a bridge wire, and from
// there through the SR switch to the right segment. Joining left to right therefore takes both
// switches. For bridge 0 the wires are AmuxA0_bridge and AmuxB0_bridge.
void KvAmuxbusConnector::addBridge(const KvHwAmuxSwitch &bridge)
{
    // Turns an unknown segment name into an exception, so that no switch is built on a null wire.
    const auto segmentWire = [this](const QString &name) {
        KvFitChipRoutingResource *wire = resources.find(name);
        if (!wire)
            throw std::out_of_range("invalid unordered_map<K, T> key");
        return wire;
    };
    // All four lookups come before the first addOwnWire, so an unknown segment stops the bridge
    // before any part of it is added.
    KvFitChipRoutingResource *leftA = segmentWire(bridge.leftA);
    KvFitChipRoutingResource *leftB = segmentWire(bridge.leftB);
    KvFitChipRoutingResource *rightA = segmentWire(bridge.rightA);
    KvFitChipRoutingResource *rightB = segmentWire(bridge.rightB);
    const QString number = QString::number(bridge.number);
    KvFitChipRoutingResource *wireA = addOwnWire(QStringLiteral("AmuxA%1_bridge").arg(number));
    KvFitChipRoutingResource *wireB = addOwnWire(QStringLiteral("AmuxB%1_bridge").arg(number));
    // All four switches share the bridge's register and differ in their mask, so each one can be
    // controlled separately.
    addBridgeSwitch(bridge.number, "AA_SL", leftA, wireA, bridge.registerName, bridge.leftAMask);
    addBridgeSwitch(bridge.number, "AA_SR", rightA, wireA, bridge.registerName, bridge.rightAMask);
    addBridgeSwitch(bridge.number, "BB_SL", leftB, wireB, bridge.registerName, bridge.leftBMask);
    addBridgeSwitch(bridge.number, "BB_SR", rightB, wireB, bridge.registerName, bridge.rightBMask);
}

void KvAmuxbusConnector::addBridgeSwitch(int number, const char *side, KvFitChipRoutingResource *segment,
                                         KvFitChipRoutingResource *bridgeWire, const QString &registerName,
                                         const QString &mask)
{
    std::vector<KvFitSwitchControl> controls { { KvFitRegisterControl::FIRMWARE, registerName, mask } };
    // The number and side form the name: bridge 2 with side AA_SL gives AMUXT2_AA_SL.
    m_switches.push_back(std::make_unique<KvFitChipSwitch>(
        QStringLiteral("AMUXT%1_%2").arg(number).arg(QLatin1String(side)), QString(), true, segment, bridgeWire,
        std::move(controls)));
}

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
