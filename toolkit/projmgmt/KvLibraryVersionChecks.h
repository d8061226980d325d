#pragma once

#include "base/KvError.h"
#include "base/KvResultOrError.h"
#include "base/KvVersion.h"

#include <QFileInfo>
#include <QString>

#include <functional>

namespace orvia::config_toolkit::content {
class IKvLocalPathUtils;
}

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

// A check of one library's version file, given the libraries and tools folders for its message.
using KvLibraryVersionCheck = std::function<KvError(const QFileInfo &versionFile, const QString &libraryFolder,
                                                    const QString &toolsFolder)>;

// The check run on the "version.xml" of the newest "personalities" library, or of the device database folder.
KvError checkPersonalitiesLibraryVersion(content::IKvLocalPathUtils &paths, const KvLibraryVersionCheck &check);
KvError checkDeviceDatabaseVersion(content::IKvLocalPathUtils &paths, const KvLibraryVersionCheck &check);
// Neither library newer than the tools support; the personalities library is checked first.
KvError checkLibraryVersion(content::IKvLocalPathUtils &paths);
// Neither library older than the tools need; the personalities library is checked first.
KvError checkLibraryVersionForServer(content::IKvLocalPathUtils &paths);

// The version of the library itself, of its newest "personalities" library and of its device database.
KvResultOrError<KvVersion> libraryVersionOf(content::IKvLocalPathUtils &paths);
KvResultOrError<KvVersion> libraryVersionForPaths(content::IKvLocalPathUtils &paths);
KvResultOrError<KvVersion> deviceDatabaseVersionOf(content::IKvLocalPathUtils &paths);

} // namespace orvia::config_toolkit::projmgmt
