#pragma once

#include <QString>

namespace orvia::config_toolkit::projmgmt {

// Where a device support library was found.
enum KvDeviceSupportLibrarySource : int {
    CommandLineOverride = 0,
    DesignFileHint = 1,
    Default = 2,
    Sdk = 3,
};

// The translated display name; "Unknown" for any other value.
QString librarySourceName(int source);

// Where a library was found. path is the entry file, or for Sdk the suite's root folder. confirmed says whether
// the user chose or confirmed this library; a library that only a received design names is not, and none of
// its programs may run until the user confirms it.
struct KvDeviceSupportLibraryLocation
{
    QString path;
    KvDeviceSupportLibrarySource source = CommandLineOverride;
    bool confirmed = false;
};

} // namespace orvia::config_toolkit::projmgmt
