#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipRoutingResource.h"
#include "toolkit/devicedb/KvFitSwitchControl.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {

using fitter::fitlib::KvFitChipLocation;
using fitter::fitlib::KvFitChipPort;
using fitter::fitlib::KvFitChipRoutingResource;
using fitter::fitlib::KvFitSwitchControl;

// One node of a device's location tree: a block instance or sub-block with its display texts, children, ports and
// the routing resources it owns. The root stands for the device; it owns the lookup cache, which is never cleared,
// so the tree must be complete before the first lookup.
class KvLocationNode
{
public:
    using OwnedPorts = std::map<QString, std::vector<std::unique_ptr<KvFitChipPort>>>;
    using Children = std::vector<std::unique_ptr<KvLocationNode>>;
    using Resources = std::vector<std::unique_ptr<KvFitChipRoutingResource>>;
    using WirePorts = std::map<KvFitChipRoutingResource *, std::vector<KvFitChipRoutingResource *>,
                               fitter::fitlib::KvResourceByName>;
    using Dependencies = std::map<KvLocationNode *, std::vector<KvLocationNode *>>;

    KvLocationNode() = default;
    KvLocationNode(const QString &name, int index, const QString &displayName);
    // A block: name and index are the location's last segment; every container is taken over.
    KvLocationNode(const KvFitChipLocation &location, const QString &displayName, const QString &displayPath,
                   OwnedPorts &&portsByName, Children &&children, Resources &&muxes, Resources &&switches,
                   Resources &&wires, WirePorts &&wirePorts, std::vector<KvFitSwitchControl> &&registerControls);
    // The device root at (device name, 0), keeping copies of the block dependency maps.
    KvLocationNode(const QString &deviceName, Children &&children, Resources &&muxes, Resources &&switches,
                   Resources &&wires, WirePorts &&connections, const Dependencies &forwardDependencies,
                   const Dependencies &reverseDependencies);
    KvLocationNode(const KvLocationNode &) = delete;
    KvLocationNode &operator=(const KvLocationNode &) = delete;

    // Tree building, for the device context and the chip builder.
    KvLocationNode *addChild(const QString &name, int index, const QString &displayName);
    // Null, and the port dropped, for a negative bit or a bit that already has its port.
    KvFitChipPort *addPort(std::unique_ptr<KvFitChipPort> port, const QString &portName, int bit);

    static KvLocationNode *find(KvLocationNode &root, const KvFitChipLocation &location);
    static std::pair<KvLocationNode *, KvFitChipPort *>
    findWithParent(KvLocationNode &root, const KvFitChipLocation &parent, const KvFitChipLocation &location);
    static KvFitChipPort *findViaParent(KvLocationNode &root, const KvFitChipLocation &location);
    static KvFitChipPort *findViaParent(KvLocationNode &root, const KvFitChipLocation &parent,
                                        const KvFitChipLocation &location);
    // Throws KvFitChipLocationParseException when the text does not parse.
    static KvFitChipPort *findByText(KvLocationNode &root, const QString &text);

    QString name;
    int index = 0;
    KvFitChipLocation location;
    QString displayName;
    QString displayPath;
    OwnedPorts portsByName;
    Children children;
    Resources muxes;
    Resources switches;
    Resources wires;
    WirePorts wirePorts;
    std::vector<KvFitSwitchControl> registerControls;
    Dependencies forwardDependencies;
    Dependencies reverseDependencies;
    // The bits of portsByName by port name, null where a bit has no port; the lookups read this view.
    std::map<QString, std::vector<KvFitChipPort *>> ports;

private:
    void indexPorts();

    QHash<QString, KvLocationNode *> m_lookupCache;
};

// The display name of the node at the text, or the text itself.
QString locationDisplayName(KvLocationNode &root, const QString &text);
// The display name of the port's block node, a blank and the port's signal name, or the text itself.
QString locationDisplayPath(KvLocationNode &root, const QString &text);

} // namespace orvia::config_toolkit::devicedb
