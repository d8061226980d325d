#pragma once

#include "toolkit/schematic/KvPinPackageSchematicGenerator.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace orvia::config_toolkit::schematic {

// The package drawing of a device, with the layout its package asks for: grid, the ring module, or perimeter
// for everything else. Empty when drawing fails; failure, when given, then receives the reason.
std::unique_ptr<KvPinPackageSchematicGenerator>
makePinPackageGenerator(const std::string &deviceName, const KvPinPackage *package,
                        std::function<std::string(int, int)> pinResourceName,
                        std::function<std::string(int)> portResourceName, QString *failure = nullptr);

} // namespace orvia::config_toolkit::schematic
