#pragma once

#include "toolkit/devicedb/KvHwSignalConnection.h"

#include <QObject>
#include <QString>

namespace orvia::config_toolkit::korpa_arch {

// A fixed hardware function wired to a die pad.
struct KvHwPadFunction
{
    Q_GADGET
public:
    enum class FunctionType { DSI, ANALOG, AUX, HV, SMARTIO, HSIOM };
    Q_ENUM(FunctionType)

    FunctionType type = FunctionType::DSI;
    int sel = 0;
    QString define;
    KvHwSignalConnection connection;
};

} // namespace orvia::config_toolkit::korpa_arch
