#pragma once

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/personalities/KvPersonalitiesTestSupport.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvia::test {

// The example device support library: "libraries" (entry file, korpa and personalities) below this root.
inline QString exampleLibraryRoot()
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport");
}

inline QString examplePersonalitiesPath(const QString &relative)
{
    return exampleLibraryRoot() + QStringLiteral("/libraries/personalities-1.0/personalities/") + relative;
}

// Makes each relative folder below the root.
inline void makeFolders(const QTemporaryDir &root, const QStringList &folders)
{
    for (const QString &folder : folders)
        QDir(root.path()).mkpath(folder);
}

inline QString writeText(const QTemporaryDir &root, const QString &relative, const QString &text)
{
    const QString path = root.filePath(relative);
    writeFile(path, text.toUtf8());
    return path;
}

} // namespace orvia::test
