#include "toolkit/devicedb/KvLocationNode.h"

#include <QDebug>

#include <optional>

namespace orvia::config_toolkit::devicedb {

namespace {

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

KvLocationNode *KvLocationNode::addChild(const QString &childName, int childIndex, const QString &childDisplayName)
{
    children.push_back(std::make_unique<KvLocationNode>(childName, childIndex, childDisplayName));
    return children.back().get();
}

KvFitChipPort *KvLocationNode::addPort(std::unique_ptr<KvFitChipPort> port, const QString &portName, int bit)
{
    auto &bits = ports[portName];
    if (bit >= int(bits.size()))
        bits.resize(std::size_t(bit) + 1, nullptr);
    bits[std::size_t(bit)] = port.get();
    m_ownedPorts.push_back(std::move(port));
    return m_ownedPorts.back().get();
}

KvLocationNode *KvLocationNode::find(KvLocationNode &root, const KvFitChipLocation &location)
{
    const auto cached = root.m_lookupCache.constFind(location.text);
    if (cached != root.m_lookupCache.constEnd())
        return *cached;
    KvLocationNode *node = &root;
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
    if (found.first && found.second)
        return found.first->displayName + QLatin1Char(' ') + found.second->signalName;
    return text;
}

} // namespace orvia::config_toolkit::devicedb
