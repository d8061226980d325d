#pragma once

#include "shell/KvError.h"
#include "shell/KvResultOrError.h"
#include "shell/KvVersion.h"

#include <QFileInfo>
#include <QString>

namespace orvia::config_toolkit::projmgmt {

// The version in a library's "version.xml": the text of its first element, which must be "version".
KvResultOrError<KvVersion> readLibraryVersion(const QFileInfo &versionFile);

// The version of the file compared with the bound over the components the bound gives; the texts name the
// library and tools folders in the message.
KvError checkLibraryNotNewer(const KvVersion &bound, const QFileInfo &versionFile, const QString &libraryFolder,
                             const QString &toolsFolder);
KvError checkLibraryNotOlder(const KvVersion &bound, const QFileInfo &versionFile, const QString &libraryFolder,
                             const QString &toolsFolder);

// The supported range of the personalities library and the device database.
const KvVersion &maximumPersonalitiesVersion();
const KvVersion &maximumDeviceDatabaseVersion();
const KvVersion &minimumPersonalitiesVersion();
const KvVersion &minimumDeviceDatabaseVersion();

} // namespace orvia::config_toolkit::projmgmt
