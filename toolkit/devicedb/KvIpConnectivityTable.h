#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvIpConnectivity.h"

#include <QHash>
#include <QString>

#include <memory>

namespace orvia::config_toolkit::devicedb {

// A family's IP connectivity definitions: sas name -> sas version -> definition.
using KvIpConnectivityTable = QHash<QString, QHash<int, std::shared_ptr<korpa_orvia::KvIpConnectivity>>>;

// Reads every file under the folder; unreadable files are left out, the first of a name and version is kept.
// A folder with more files than the limit "maxConnectivityFiles" of KvDeviceDbLimits, or a file beyond a limit
// (its own, or "maxConnectivityElements" for all the folder's files together), fails the whole table with the
// file's or folder's path (code kLimitExceededCode).
KvResultOrError<std::shared_ptr<KvIpConnectivityTable>> readIpConnectivityTable(const QString &folder, bool validate);

} // namespace orvia::config_toolkit::devicedb
