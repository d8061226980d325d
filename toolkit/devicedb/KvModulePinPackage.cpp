/*
 * Presents a module's external pins through the KvPinPackage interface. The constructor builds the
 * pin list once by gathering the pads of the inner pins that each external pin joins; the base
 * class's pad lookups then work on these pins because pins() is overridden. The inner package
 * supplies only pads, while name, layout and size come from the module record, which is not owned
 * and must outlive this object.
 */
#include "toolkit/devicedb/KvModulePinPackage.h"

#include <QHash>

namespace orvia::config_toolkit::devicedb {

KvModulePinPackage::KvModulePinPackage(const KvHwPinPackage *innerPackage, std::map<QString, KvHwPad> &&pads,
                                       const KvHwModulePinPackage *module)
    : KvPinPackage(innerPackage, std::move(pads))
    , module(module)
{
    buildModulePins();
}

KvModulePinPackage::~KvModulePinPackage() = default;

void KvModulePinPackage::buildModulePins()
{
    // The pointers lead into package->pins and are used only during this call. If two inner pins
    // share a position, the later one wins.
    QHash<QString, const KvHwPackagePin *> innerByPosition;
    for (const KvHwPackagePin &pin : package->pins) {
        if (!pin.position.isEmpty())
            innerByPosition.insert(pin.position, &pin);
    }
    for (const auto &entry : module->externalPins) {
        const auto &external = entry.second;
        KvHwPackagePin pin { external.position, external.name, external.position2, {} };
        for (const QString &position : external.innerPins) {
            // A position without an inner pin is skipped, so an external pin can end up with fewer
            // pads or none.
            if (const KvHwPackagePin *inner = innerByPosition.value(position, nullptr))
                pin.pads.insert(pin.pads.end(), inner->pads.begin(), inner->pads.end());
        }
        externalPins.push_back(std::move(pin));
    }
}

const std::vector<KvHwPackagePin> &KvModulePinPackage::pins() const
{
    return externalPins;
}

QString KvModulePinPackage::name() const
{
    return module->name;
}

KvHwPinPackage::LayoutType KvModulePinPackage::layout() const
{
    return module->layout;
}

std::pair<int, int> KvModulePinPackage::size() const
{
    return { module->x, module->y };
}

std::set<int> KvModulePinPackage::padTypes(const KvHwPackagePin &pin) const
{
    std::set<int> types = KvPinPackage::padTypes(pin);
    // externalPins is searched by position2, not by position; a pin without an entry there keeps
    // just its pads' types.
    const auto found = module->externalPins.find(pin.position2);
    if (found != module->externalPins.end() && found->second.hasModuleConnection)
        types.insert(int(found->second.moduleConnection));
    return types;
}

} // namespace orvia::config_toolkit::devicedb
