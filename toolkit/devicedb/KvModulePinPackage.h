#pragma once

#include "toolkit/devicedb/KvHwModulePinPackage.h"
#include "toolkit/devicedb/KvPinPackage.h"

namespace orvia::config_toolkit::devicedb {

using korpa_orvia::KvHwModulePinPackage;

// A module device's package: the module's external pins, each bonded to the die pads of the inner package
// pins it joins.
class KvModulePinPackage : public KvPinPackage
{
public:
    KvModulePinPackage(const KvHwPinPackage *innerPackage, std::map<QString, KvHwPad> &&pads,
                       const KvHwModulePinPackage *module);

    const std::vector<KvHwPackagePin> &pins() const override;
    QString name() const override;
    KvHwPinPackage::LayoutType layout() const override;
    std::pair<int, int> size() const override;
    // The die pads' types plus the module connection of the external pin at the pin's position.
    std::set<int> padTypes(const KvHwPackagePin &pin) const override;
    ~KvModulePinPackage() override;

private:
    void buildModulePins();

    const KvHwModulePinPackage *module;
    std::vector<KvHwPackagePin> externalPins;
};

} // namespace orvia::config_toolkit::devicedb
