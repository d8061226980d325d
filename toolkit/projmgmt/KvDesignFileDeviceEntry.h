#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
}

namespace orvia::config_toolkit::projmgmt {

class KvDesignFileElementDevice_v2;

// The devices of the current device support library by MPN, as the supported-kit registry holds them.
using KvLibraryDeviceRegistry = std::unordered_map<QString, devicedb::KvDcDevice *>;

// One line of a device listing: the id "MPN[n]", the display name, the library's device of that MPN (null when
// the library has none) and the stored device element (empty for devices that are not stored).
struct KvDesignFileDeviceEntry
{
    std::string id;
    std::string displayName;
    const devicedb::KvDcDevice *libraryDevice = nullptr;
    std::shared_ptr<KvDesignFileElementDevice_v2> device;
};

} // namespace orvia::config_toolkit::projmgmt
