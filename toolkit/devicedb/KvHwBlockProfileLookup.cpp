/*
 * Finds block profiles through a device's arch view, either the one for a location or all of them.
 * A failed view is returned as an error by the lookup but skipped silently by the append.
 */
#include "toolkit/devicedb/KvHwBlockProfileLookup.h"

#include "toolkit/devicedb/KvDcDevice.h"

namespace orvia::config_toolkit::devicedb {

KvResultOrError<KvHwBlockProfile> findHwBlockProfile(const KvDcDevice &device, const QString &location)
{
    const auto view = device.archView();
    if (view.isFailure())
        return view.error();
    const int index = view.value()->profileIndexOf(location);
    return index < 0 ? KvHwBlockProfile::defaultProfile() : view.value()->profiles[std::size_t(index)].first;
}

void appendArchViewProfiles(QList<KvHwBlockProfile> &profiles, const KvDcDevice &device)
{
    const auto view = device.archView();
    if (view.isFailure())
        return;
    for (const auto &profile : view.value()->profiles) {
        // The test runs against the growing list, so duplicates within the view are dropped too,
        // and the first occurrence fixes the order.
        if (!profiles.contains(profile.first))
            profiles.append(profile.first);
    }
}

} // namespace orvia::config_toolkit::devicedb
