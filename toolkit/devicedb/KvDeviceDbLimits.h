#pragma once

#include <QString>

namespace orvia::config_toolkit::devicedb {

// What reading the device database may cost, so that a damaged or hostile library file fails with a message
// instead of taking the program's memory. Each limit is a setting of the group "KvDeviceDatabase" (the key is
// given with each); a missing, non-numeric or non-positive setting keeps the default. The defaults lie far above
// what the largest real device needs: its layout files hold a few megabytes and some tens of thousands of
// elements, its connectivity folder a few hundred files.
struct KvDeviceDbLimits
{
    // "maxFileSize": bytes of one stored file; only regular files are read at all.
    qint64 maxFileSize = qint64(32) * 1024 * 1024;
    // "maxInflatedSize": bytes of a protected file's content once decompressed.
    qint64 maxInflatedSize = qint64(32) * 1024 * 1024;
    // "maxElementsPerFile": XML elements of one layout file.
    qint64 maxElementsPerFile = 500000;
    // "maxConnectivityFiles": files of one IP connectivity folder, its subfolders included.
    qint64 maxConnectivityFiles = 2000;
    // "maxConnectivityElements": XML elements of all the files of one IP connectivity folder together.
    qint64 maxConnectivityElements = 5000000;
    // "maxElementDepth": XML elements nested in one another in one drawing file.
    qint64 maxElementDepth = 256;
    // "maxDrawingShapes": shapes, components and wires of one drawing together (they share one id counter).
    qint64 maxDrawingShapes = 100000;
    // "maxPackageExtent": columns, rows or pins per side of a package, and the column or pin number of a pin's
    // position, as a package drawing takes them.
    qint64 maxPackageExtent = 10000;

    // The full name of a limit's setting for messages: "KvDeviceDatabase/" and the key.
    static QString settingName(const char *key);
    // "KvDeviceDatabase/maxFileSize".
    static QString maxFileSizeSetting();
    // The text of a refusal by a limit, so that it says where to raise the limit: what exceeds it (a sentence
    // without its full stop), then ", the limit set by the setting" and the setting's full name.
    static QString refusal(const QString &what, const QString &setting);

    // The limits in force: read from the settings on first use.
    static const KvDeviceDbLimits &current();
    // Replaces the limits in force, for tools and tests; not while a read runs on another thread.
    static void setCurrent(const KvDeviceDbLimits &limits);
};

} // namespace orvia::config_toolkit::devicedb
