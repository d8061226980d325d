#pragma once

#include "toolkit/personalities/KvFixupRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// Equal in severity, message, owner path, root-cause flag and fix-ups; fix-ups count as equal position by position
// on their descriptions alone, since two checks may describe the same fix with differently filled data. The owner
// display text takes no part.
inline bool operator==(const KvDesignNotice &a, const KvDesignNotice &b)
{
    if (a.severity != b.severity || a.message != b.message || a.ownerPath != b.ownerPath
        || a.isRootCause != b.isRootCause || a.fixups.size() != b.fixups.size())
        return false;
    for (int i = 0; i < a.fixups.size(); ++i) {
        if (a.fixups[i].description != b.fixups[i].description)
            return false;
    }
    return true;
}

inline bool operator!=(const KvDesignNotice &a, const KvDesignNotice &b)
{
    return !(a == b);
}

} // namespace orvia::config_toolkit::personalities
