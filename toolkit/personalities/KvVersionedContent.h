#pragma once

#include "base/KvResultOrError.h"
#include "base/KvVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <utility>
#include <vector>

namespace orvia::config_toolkit::content {

class IKvLocalPathUtils;

// One candidate of the search for the newest "<name>-<version>" folder.
struct KvVersionedContent
{
    QDir folder;
    KvVersion version;
};

// The sub-folders of dir named "<name>-<two to four numbers>" or exactly name, as candidates in listing order.
KvResultOrError<std::vector<KvVersionedContent>> versionedContentCandidates(const QDir &dir, const QString &name);
// The newest candidate (the first one listed among equals), or a failure naming name and dir.
KvResultOrError<QDir> selectNewestContent(const QString &name, const QDir &dir,
                                          const std::vector<KvVersionedContent> &candidates);
KvResultOrError<QDir> findVersionedContent(const QDir &dir, const QString &name);

// The library folder, with its version, that holds the file: the first folder of its path below the libraries.
QString libraryNameOf(const QFileInfo &file, const IKvLocalPathUtils &paths);
// Splits "<name>-<ver>" at its last dash into the name and the parsed version.
KvResultOrError<std::pair<QString, KvVersion>> parseContentItemName(const QString &item);

} // namespace orvia::config_toolkit::content
