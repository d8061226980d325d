#pragma once

#include <QString>

namespace orvia::config_toolkit::projmgmt {

// The device support library the user last chose or confirmed, kept in the settings. A library found only
// through a design's hint or the project around it counts as confirmed when it is this one.
class KvConfirmedLibrary
{
public:
    static QString lastConfirmed();
    static void remember(const QString &libraryPath);
    // Whether the path, made canonical, is the last confirmed library.
    static bool isLastConfirmed(const QString &libraryPath);
};

} // namespace orvia::config_toolkit::projmgmt
