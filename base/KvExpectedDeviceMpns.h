#pragma once

#include <QString>
#include <QStringList>

namespace orvia::config_toolkit {

// The device part numbers that the command line expects the design file to contain.
struct KvExpectedDeviceMpns
{
    QString mcuMpn;
    QStringList coprocessorMpns;
};

} // namespace orvia::config_toolkit
