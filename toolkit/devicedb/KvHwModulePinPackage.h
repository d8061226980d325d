#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvHwPad.h"
#include "toolkit/devicedb/KvHwPinPackage.h"
#include "toolkit/devicedb/KvHwSignalConnection.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::korpa_orvia {

using korpa_arch::KvHwPad;
using korpa_arch::KvHwPinPackage;
using korpa_arch::KvHwSignalConnection;
using korpa_arch::readHwSignalConnection;

// One external pin of a module: the inner package pins it joins and an optional connection of the module itself.
struct KvHwExternalPin
{
    QString position;
    QString name;
    QString position2;
    std::vector<QString> pads;
    std::vector<QString> innerPins;
    bool hasModuleConnection = false;
    KvHwPad::PadType moduleConnection = KvHwPad::PadType::GND;
};

// A module package file: a die in its inner package, brought out to the module's own pins.
class KvHwModulePinPackage
{
public:
    KvHwModulePinPackage() = default;
    KvHwModulePinPackage(const KvHwPinPackage &header, const QString &innerPackage,
                         QHash<KvHwSignalConnection, std::vector<QString>> &&internalPins,
                         std::unordered_map<QString, KvHwExternalPin> &&externalPins);

    QString name;
    KvHwPinPackage::LayoutType layout = KvHwPinPackage::LayoutType::PERIMETER_4_SIDE_OUTER;
    int x = 0;
    int y = 0;
    QString innerPackage;
    QHash<KvHwSignalConnection, std::vector<QString>> internalPins;
    std::unordered_map<QString, KvHwExternalPin> externalPins;
};

KvResultOrError<std::shared_ptr<KvHwModulePinPackage>> readHwModulePinPackage(const QString &path, bool validate);

} // namespace orvia::config_toolkit::korpa_orvia
