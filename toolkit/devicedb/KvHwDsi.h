#pragma once

#include "toolkit/devicedb/KvHwSignalConnection.h"

#include <QObject>

#include <map>
#include <ostream>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::korpa_arch {

// One DSI: per (connection type, bit), the block signals attached there.
struct KvHwDsi
{
    Q_GADGET
public:
    enum class ConnectionType { IN_P, OUT_P, OUT_T, PORT_OE, PORT_IF };
    Q_ENUM(ConnectionType)

    int number = 0;
    std::map<std::pair<ConnectionType, int>, std::vector<KvHwSignalConnection>> connections;
};

// Writes the key name of the type, or its value in decimal when it has none.
std::ostream &operator<<(std::ostream &stream, KvHwDsi::ConnectionType type);

} // namespace orvia::config_toolkit::korpa_arch
