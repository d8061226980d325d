#pragma once

namespace orvia::config_toolkit::devicedb {

// Registers the device database's schema resources (":/dtd/...") the first time it is called.
void initDeviceDbResources();

} // namespace orvia::config_toolkit::devicedb
