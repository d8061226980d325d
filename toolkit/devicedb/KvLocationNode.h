#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvFitChipPort.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {

using fitter::fitlib::KvFitChipLocation;
using fitter::fitlib::KvFitChipPort;

// One node of a device's location tree: a block instance or sub-block with its display name, children and ports.
// The root stands for the device; it owns the lookup cache, which is never cleared, so the tree must be complete
// before the first lookup.
class KvLocationNode
{
public:
    KvLocationNode() = default;
    KvLocationNode(const QString &name, int index, const QString &displayName);
    KvLocationNode(const KvLocationNode &) = delete;
    KvLocationNode &operator=(const KvLocationNode &) = delete;

    // Tree building, for the device context and the chip builder.
    KvLocationNode *addChild(const QString &name, int index, const QString &displayName);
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
    QString displayName;
    std::vector<std::unique_ptr<KvLocationNode>> children;
    std::map<QString, std::vector<KvFitChipPort *>> ports;

private:
    QHash<QString, KvLocationNode *> m_lookupCache;
    std::vector<std::unique_ptr<KvFitChipPort>> m_ownedPorts;
};

// The display name of the node at the text, or the text itself.
QString locationDisplayName(KvLocationNode &root, const QString &text);
// The display name of the port's block node, a blank and the port's signal name, or the text itself.
QString locationDisplayPath(KvLocationNode &root, const QString &text);

} // namespace orvia::config_toolkit::devicedb
