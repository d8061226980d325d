#pragma once

#include "toolkit/schematic/KvPinPackageSchematicGenerator.h"

#include <functional>
#include <memory>
#include <string>

namespace orvia::config_toolkit::schematic {

// The package drawing of a device, with the layout its package asks for: grid, the ring module, or perimeter
// for everything else. Empty when drawing fails; the reason is not kept.
std::unique_ptr<KvPinPackageSchematicGenerator>
makePinPackageGenerator(const std::string &deviceName, const KvPinPackage *package,
                        std::function<std::string(int, int)> pinResourceName,
                        std::function<std::string(int)> portResourceName);

} // namespace orvia::config_toolkit::schematic
