#pragma once

#include "toolkit/personalities/KvFixupRecord.h"

#include <QString>
#include <QStringList>
#include <QList>

namespace orvia::config_toolkit::personalities {

// One notice of the design, as the service reports it: who it is about, how severe (0 error, 1 warning,
// 2 info), what it says and how it could be fixed.
struct KvDesignNotice
{
    QStringList ownerPath;
    QString ownerPathDisplay;
    int severity = 0;
    QString message;
    QList<KvFixupRecord> fixups;
    bool isRootCause = true;
};

} // namespace orvia::config_toolkit::personalities
