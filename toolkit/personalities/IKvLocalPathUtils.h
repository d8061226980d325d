#pragma once

#include "base/KvResultOrError.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <boost/noncopyable.hpp>
#include <functional>

namespace orvia::config_toolkit::content {

// Where the content of a device support library lies: its libraries folder and tools folder, each holding
// versioned folders named "<name>-<version>".
class IKvLocalPathUtils : private boost::noncopyable
{
public:
    virtual ~IKvLocalPathUtils() = default;

    // How the library was found (command-line override, design-file hint, default or SDK).
    virtual int locationKind() const = 0;
    virtual QDir librariesDir() const = 0;
    virtual QDir toolsDir() const = 0;
    // The device database folder inside the newest "korpa" library.
    virtual KvResultOrError<QDir> deviceDatabaseDir() = 0;
    // The newest versioned folder of that name; every answer, failures included, is kept for the object's life.
    virtual KvResultOrError<QDir> findLibrary(const QString &name) = 0;
    virtual KvResultOrError<QDir> findTool(const QString &name) = 0;
    // Calls back for every file with the extension (every file when it is empty) under the named content folder
    // of the libraries, sub-folders included.
    virtual void forEachFile(const QString &folder, const QString &extension,
                             std::function<void(const QFileInfo &)> callback)
        = 0;
};

} // namespace orvia::config_toolkit::content
