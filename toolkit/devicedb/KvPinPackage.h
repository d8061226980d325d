#pragma once

#include "toolkit/devicedb/KvHwPad.h"
#include "toolkit/devicedb/KvHwPinPackage.h"

#include <QString>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {

using korpa_arch::KvHwPackagePin;
using korpa_arch::KvHwPad;
using korpa_arch::KvHwPadFunction;
using korpa_arch::KvHwPinPackage;

// The package a device is sold in: its pins and, for each, the die pads it bonds. Made and owned by the
// device-database cache.
class KvPinPackage
{
public:
    KvPinPackage(const KvHwPinPackage *package, std::map<QString, KvHwPad> &&pads);
    KvPinPackage(const KvPinPackage &) = delete;
    KvPinPackage &operator=(const KvPinPackage &) = delete;

    virtual const std::vector<KvHwPackagePin> &pins() const;
    virtual QString name() const;
    virtual KvHwPinPackage::LayoutType layout() const;
    virtual std::pair<int, int> size() const;
    // The fixed functions of the pin's pads, in pad order.
    virtual std::vector<KvHwPadFunction> padFunctions(const KvHwPackagePin &pin) const;
    virtual std::set<int> padTypes(const KvHwPackagePin &pin) const;
    // (port, port pin) of each of the pin's pads that has a port.
    virtual std::vector<std::pair<int, int>> portPins(const KvHwPackagePin &pin) const;
    // The pins that bring out the pad at the port pin, in natural order joined by "/"; with "(pad: ...)" when a
    // matching pin bonds more than one port pad; empty when none does.
    virtual QString padDisplayName(int port, int portPin) const;
    virtual ~KvPinPackage();

    // The empty package of a die without a pins file.
    static const KvPinPackage &emptyPackage();

protected:
    const KvHwPad *findPad(const QString &name) const;

    const KvHwPinPackage *package;
    std::map<QString, KvHwPad> pads;
};

} // namespace orvia::config_toolkit::devicedb
