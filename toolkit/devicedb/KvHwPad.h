#pragma once

#include "toolkit/devicedb/KvHwPadFunction.h"

#include <QObject>
#include <QString>

#include <vector>

namespace orvia::config_toolkit::korpa_arch {

// One pad of a die; port and port_pin are -1 for a pad outside the GPIO ports.
struct KvHwPad
{
    Q_GADGET
public:
    enum class PadType {
        PWR,
        GND,
        DEDICATED,
        UNKNOWN,
        SENSEIO,
        GPIO,
        GPIO_HV,
        HSIO,
        OVTIO,
        SIO,
        AUX,
        GPIO_5V,
        GPIO_5V_SMC
    };
    Q_ENUM(PadType)

    int number = 0;
    int port = -1;
    int port_pin = -1;
    QString name;
    PadType type = PadType::PWR;
    QString io_supply;
    std::vector<KvHwPadFunction> functions;
};

} // namespace orvia::config_toolkit::korpa_arch
