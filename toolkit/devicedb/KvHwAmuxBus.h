#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvHwSignalConnection.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace orvia::config_toolkit::korpa_arch {

// One AMUX bus segment: the pads it reaches and the block signals it connects to.
struct KvHwAmuxSegment
{
    QString name;
    char bus = 0;
    QString define;
    std::map<int, QString> pads;
    std::map<QString, KvHwSignalConnection> connections;
};

// A switch that bridges AMUX segments, with its register and mask texts.
struct KvHwAmuxSwitch
{
    int number = 0;
    QString registerName;
    QString leftA;
    QString leftAMask;
    QString leftB;
    QString leftBMask;
    QString rightA;
    QString rightAMask;
    QString rightB;
    QString rightBMask;
};

// A die's AMUX bus layout.
struct KvHwAmuxBus
{
    std::vector<KvHwAmuxSegment> segments;
    std::vector<KvHwAmuxSwitch> switches;
};

KvResultOrError<std::shared_ptr<KvHwAmuxBus>> readHwAmuxBus(const QString &path, bool validate);

} // namespace orvia::config_toolkit::korpa_arch
