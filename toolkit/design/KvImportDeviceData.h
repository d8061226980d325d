#pragma once

#include <QHash>
#include <QString>

#include <utility>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
}

namespace orvia::config_toolkit::config_hw {

// One device of a design whose personalities are imported: its library device and, per alias, the location
// that carries the alias there and that location's lock reason.
struct KvImportDeviceData
{
    const devicedb::KvDcDevice *device = nullptr;
    QHash<QString, std::pair<QString, QString>> aliases;
};

} // namespace orvia::config_toolkit::config_hw
