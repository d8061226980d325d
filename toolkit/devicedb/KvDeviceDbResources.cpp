#include "toolkit/devicedb/KvDeviceDbResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerDeviceDbBundle()
{
    Q_INIT_RESOURCE(devicedb);
}

namespace orvia::config_toolkit::devicedb {

void initDeviceDbResources()
{
    static const bool registered = [] {
        registerDeviceDbBundle();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace orvia::config_toolkit::devicedb
