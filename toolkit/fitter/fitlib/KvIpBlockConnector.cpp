/*
 * Turns the signal connections of device layouts into wires shared by the connectors. A connection
 * is written out as a name, and the name finds or creates one wire in the resource table. A new
 * wire is attached to the port bit it names, or, when the connection has an index, grouped under
 * the wire of the same signal without the index. The tables are held by reference and must outlive
 * the connector, so that wires made by one connector are found by the next.
 */
#include "toolkit/fitter/fitlib/KvIpBlockConnector.h"

#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilder.h"

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

KvIpBlockConnector::KvIpBlockConnector(KvFitChipBuilder &builder, KvResourceTable &resources,
                                       devicedb::KvLocationNode::WirePorts &connections, KvConnectionGroups &groups)
    : builder(builder)
    , resources(resources)
    , connections(connections)
    , groups(groups)
{
}

KvIpBlockConnector::~KvIpBlockConnector() = default;

QString KvIpBlockConnector::signalText(const KvHwSignalConnection &connection, bool withIndex)
{
    QString text = QStringLiteral("%1[%2].%3[%4]")
                       .arg(connection.block)
                       .arg(connection.inst)
                       .arg(connection.signal)
                       .arg(connection.wire);
    // An index of -1 means none. Block "a", inst 0, signal "b", wire 3 and index 2 give
    // "a[0].b[3]:2", or "a[0].b[3]" without the index.
    if (withIndex && connection.connectionIndex != -1)
        text += QStringLiteral(":%1").arg(connection.connectionIndex);
    return text;
}

KvFitChipPort *KvIpBlockConnector::findBlockPort(const KvHwSignalConnection &connection) const
{
    const auto block = builder.blocks.find(connection.block);
    if (block == builder.blocks.end())
        return nullptr;
    const auto instance = block->second.find(connection.inst);
    if (instance == block->second.end())
        return nullptr;
    const auto &ports = instance->second->portsByName;
    const auto port = ports.find(connection.signal);
    // Both bounds are tested because the bit is then read with an unchecked operator[].
    if (port == ports.end() || connection.wire < 0 || connection.wire >= int(port->second.size()))
        return nullptr;
    return port->second[std::size_t(connection.wire)].get();
}

KvFitChipRoutingResource *KvIpBlockConnector::wireForSignal(const KvHwSignalConnection &connection,
                                                            const QString &suffix)
{
    KvFitChipPort *port = findBlockPort(connection);
    const bool routable = port && port->routable;
    QString name = signalText(connection, true);
    // The suffix keeps indexed variants of different connectors apart, as in "a[0].b[3]:2:PINS"; a
    // signal without an index has one wire for all of them.
    if (connection.connectionIndex != -1 && !suffix.isEmpty())
        name = QStringLiteral("%1:%2").arg(name, suffix);
    // A repeated request ends here, so a wire is attached or grouped only once by this method.
    if (KvFitChipRoutingResource *existing = resources.find(name))
        return existing;
    KvFitChipRoutingResource *wire = resources.insert(name, std::make_unique<KvFitChipWire>(name, QString()));
    if (connection.connectionIndex != -1) {
        // The recursion goes one level deep, since the copy has no index. It makes and attaches
        // the base wire if needed.
        KvHwSignalConnection base = connection;
        base.connectionIndex = -1;
        KvFitChipRoutingResource *baseWire = wireForSignal(base, suffix);
        // Variants of a routable port are grouped by suffix; those of other ports, or of signals
        // without a port, go under the empty name.
        groups[baseWire][routable ? suffix : QString()].push_back(wire);
    } else if (port) {
        connections[wire].push_back(port);
    }
    return wire;
}

devicedb::KvLocationNode *KvIpBlockConnector::instanceZero(const QString &block) const
{
    const auto found = builder.blocks.find(block);
    if (found == builder.blocks.end() || found->second.empty())
        return nullptr;
    return found->second.at(0).get();
}

KvFitChipRoutingResource *KvIpBlockConnector::addOwnWire(const QString &name)
{
    // insert() would quietly return the existing wire for a taken name, so the check has to come
    // first.
    if (resources.contains(name))
        throw KvFitChipBuilderException(KvError(tr("The wire '%1' is defined twice.").arg(name)));
    return resources.insert(name, std::make_unique<KvFitChipWire>(name, QString()));
}

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
