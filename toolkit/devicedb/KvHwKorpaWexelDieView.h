#pragma once

#include "base/KvResultOrError.h"

#include <QString>

#include <memory>
#include <vector>

namespace orvia::config_toolkit::korpa_arch {

// One kind of core of a die and how many it has.
struct KvHwCore
{
    QString type;
    int count = 0;
};

// A die's Wexel view: its cores and the paths of its hardware data files (".kvdata" appended).
struct KvHwKorpaWexelDieView
{
    QString clocksFile;
    QString dsisFile;
    QString interruptsFile;
    QString ipBlocksFile;
    QString pinsFile;
    QString triggersFile;
    QString amuxBusFile;
    std::vector<KvHwCore> cores;
};

KvResultOrError<std::shared_ptr<KvHwKorpaWexelDieView>> readHwKorpaWexelDieView(const QString &path, bool validate);

} // namespace orvia::config_toolkit::korpa_arch
