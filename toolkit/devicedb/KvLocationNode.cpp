/*
 * Builds the device's location tree and resolves locations to nodes and ports. Nodes own their
 * children, ports and routing resources through unique_ptr, while lookups hand out raw pointers
 * that last as long as the tree. Each port is held twice, owned in portsByName and viewed in
 * ports, and the two must keep the same names and bit positions. A node lookup walks down from the
 * root by name and index and is remembered in the root's cache; a port lookup first finds the
 * parent node, then picks the bit from its view. The display functions sit on top and fall back to
 * the text they were given.
 */
#include "toolkit/devicedb/KvLocationNode.h"

#include <QDebug>

#include <optional>
#include <utility>

namespace orvia::config_toolkit::devicedb {

namespace {

// Turns the parse exception into an empty result, so that a malformed text costs the display
// functions a log line instead of ending the caller's work.
std::optional<KvFitChipLocation> parsedOrLogged(const QString &text)
{
    try {
        return KvFitChipLocation::fromString(text);
    } catch (const fitter::fitlib::KvFitChipLocationParseException &) {
        qDebug().noquote() << QStringLiteral("Invalid location id ") + text;
        return std::nullopt;
    }
}

} // namespace

KvLocationNode::KvLocationNode(const QString &name, int index, const QString &displayName)
    : name(name)
    , index(index)
    , displayName(displayName)
{
}

KvLocationNode::KvLocationNode(const KvFitChipLocation &location, const QString &displayName,
                               const QString &displayPath, OwnedPorts &&portsByName, Children &&children,
                               Resources &&muxes, Resources &&switches, Resources &&wires, WirePorts &&wirePorts,
                               std::vector<KvFitSwitchControl> &&registerControls)
    : name(location.names.empty() ? QString() : location.names.back())
    , index(location.indices.empty() ? 0 : location.indices.back())
    , location(location)
    , displayName(displayName)
    , displayPath(displayPath)
    , portsByName(std::exchange(portsByName, {}))
    , children(std::exchange(children, {}))
    , muxes(std::exchange(muxes, {}))
    , switches(std::exchange(switches, {}))
    , wires(std::exchange(wires, {}))
    , wirePorts(std::exchange(wirePorts, {}))
    , registerControls(std::exchange(registerControls, {}))
{
    // The pointer view can be made only once portsByName has taken over the ports.
    indexPorts();
}

KvLocationNode::KvLocationNode(const QString &deviceName, Children &&children, Resources &&muxes,
                               Resources &&switches, Resources &&wires, WirePorts &&connections,
                               const Dependencies &forwardDependencies, const Dependencies &reverseDependencies)
    : name(deviceName)
    , index(0)
    , location(deviceName, 0)
    , children(std::exchange(children, {}))
    , muxes(std::exchange(muxes, {}))
    , switches(std::exchange(switches, {}))
    , wires(std::exchange(wires, {}))
    , wirePorts(std::exchange(connections, {}))
    , forwardDependencies(forwardDependencies)
    , reverseDependencies(reverseDependencies)
{
}

void KvLocationNode::indexPorts()
{
    ports.clear();
    for (const auto &[portName, bits] : portsByName) {
        // The entry is made even for a port name without bits, and a null owner gives a null in
        // the view, so bit numbers match in both maps.
        auto &view = ports[portName];
        view.reserve(bits.size());
        for (const auto &bit : bits)
            view.push_back(bit.get());
    }
}

KvLocationNode *KvLocationNode::addChild(const QString &childName, int childIndex, const QString &childDisplayName)
{
    children.push_back(std::make_unique<KvLocationNode>(childName, childIndex, childDisplayName));
    // The children vector may move its unique_ptrs as it grows, but the nodes stay where they are,
    // so the returned pointer remains valid. Duplicates are not refused; find returns the first
    // child that matches.
    return children.back().get();
}

KvFitChipPort *KvLocationNode::addPort(std::unique_ptr<KvFitChipPort> port, const QString &portName, int bit)
{
    if (bit < 0 || !port)
        return nullptr;
    auto &owned = portsByName[portName];
    auto &bits = ports[portName];
    // Bits may arrive in any order. Adding bit 3 to a new port name makes both vectors 4 long,
    // with bits 0 to 2 null until they are added.
    if (bit >= int(owned.size())) {
        owned.resize(std::size_t(bit) + 1);
        bits.resize(std::size_t(bit) + 1, nullptr);
    }
    // The port already there stays; the new one is destroyed when the parameter goes out of scope.
    if (owned[std::size_t(bit)])
        return nullptr;
    owned[std::size_t(bit)] = std::move(port);
    bits[std::size_t(bit)] = owned[std::size_t(bit)].get();
    return bits[std::size_t(bit)];
}

KvLocationNode *KvLocationNode::find(KvLocationNode &root, const KvFitChipLocation &location)
{
    // The iterator tells a remembered miss, stored as null, from a text not looked up yet.
    const auto cached = root.m_lookupCache.constFind(location.text);
    if (cached != root.m_lookupCache.constEnd())
        return *cached;
    KvLocationNode *node = &root;
    // The walk starts at the root's children, so the root's own name is not matched. Two segments
    // go down two levels, a location without segments gives the root, and a level without a match
    // ends the loop with null. Names and indices are read in parallel and must be equally long.
    for (std::size_t i = 0; node && i < location.names.size(); ++i) {
        KvLocationNode *next = nullptr;
        for (const auto &child : node->children) {
            if (child->index == location.indices[i] && child->name == location.names[i]) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    root.m_lookupCache.insert(location.text, node);
    return node;
}

std::pair<KvLocationNode *, KvFitChipPort *>
KvLocationNode::findWithParent(KvLocationNode &root, const KvFitChipLocation &parent, const KvFitChipLocation &location)
{
    KvLocationNode *node = find(root, parent);
    if (!node || location.names.empty())
        return { node, nullptr };
    const auto bits = node->ports.find(location.names.back());
    if (bits == node->ports.end())
        return { node, nullptr };
    // The last segment names the port and its index is the bit. The result can still hold a null
    // port next to a valid node, either here or because the bit's slot is empty.
    const int bit = location.indices.back();
    if (bit < 0 || bit >= int(bits->second.size()))
        return { node, nullptr };
    return { node, bits->second[std::size_t(bit)] };
}

KvFitChipPort *KvLocationNode::findViaParent(KvLocationNode &root, const KvFitChipLocation &location)
{
    return findWithParent(root, location.parent(), location).second;
}

KvFitChipPort *KvLocationNode::findViaParent(KvLocationNode &root, const KvFitChipLocation &parent,
                                             const KvFitChipLocation &location)
{
    return findWithParent(root, parent, location).second;
}

KvFitChipPort *KvLocationNode::findByText(KvLocationNode &root, const QString &text)
{
    return findViaParent(root, KvFitChipLocation::fromString(text));
}

QString locationDisplayName(KvLocationNode &root, const QString &text)
{
    const auto location = parsedOrLogged(text);
    if (!location)
        return text;
    const KvLocationNode *node = KvLocationNode::find(root, *location);
    return node ? node->displayName : text;
}

QString locationDisplayPath(KvLocationNode &root, const QString &text)
{
    const auto location = parsedOrLogged(text);
    if (!location)
        return text;
    const auto found = KvLocationNode::findWithParent(root, location->parent(), *location);
    // Both parts are needed: a known block with an unknown port also falls back to the text. A
    // block shown as "A" and a port shown as "B" give "A B".
    if (found.first && found.second)
        return found.first->displayName + QLatin1Char(' ') + found.second->displayName;
    return text;
}

} // namespace orvia::config_toolkit::devicedb
