#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"

#include <QList>
#include <QString>

namespace orvia::config_toolkit::devicedb {

class KvDcDevice;

// The first profile of the device's arch view whose resource pattern matches the location text, else the
// default profile; a failure to load the arch view is returned.
KvResultOrError<KvHwBlockProfile> findHwBlockProfile(const KvDcDevice &device, const QString &location);

// Appends each profile of the device's arch view that the list does not hold yet; nothing when the view fails.
void appendArchViewProfiles(QList<KvHwBlockProfile> &profiles, const KvDcDevice &device);

} // namespace orvia::config_toolkit::devicedb
