/*
 * Supplies the fallback profile and the equality that lets profiles serve as hash keys. Fields
 * that enter the hash must also be compared here, or equal profiles could land in different
 * buckets.
 */
#include "toolkit/devicedb/KvHwBlockProfile.h"

#include <QCoreApplication>

#include <tuple>

namespace orvia::config_toolkit::devicedb {

KvHwBlockProfile KvHwBlockProfile::defaultProfile()
{
    const char *context = "orvia::config_toolkit::devicedb::KvHwBlockProfile";
    KvHwBlockProfile profile;
    // The texts are translated on each call, so default profiles made under different languages
    // may compare unequal.
    profile.fileName = QCoreApplication::translate(context, "other");
    profile.displayName = QCoreApplication::translate(context, "Other");
    profile.description = QCoreApplication::translate(context, "Other Hardware Block configuration");
    profile.evalPriority = 1;
    profile.displayPriority = 1;
    return profile;
}

bool KvHwBlockProfile::operator==(const KvHwBlockProfile &other) const
{
    // An absent diagram type equals only another absent one, so it differs from type 0.
    return std::tie(purpose, fileName, displayName, description, evalPriority, displayPriority, diagramType)
        == std::tie(other.purpose, other.fileName, other.displayName, other.description, other.evalPriority,
                    other.displayPriority, other.diagramType);
}

} // namespace orvia::config_toolkit::devicedb
