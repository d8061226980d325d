/*
 * Gives the translated display name for a library source number, looked up at each call so that it
 * follows the language in force. The parameter is an int, so a number outside the enum, such as 4,
 * reaches the default case.
 */
#include "toolkit/projmgmt/KvDeviceSupportLibrarySource.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::projmgmt {

QString librarySourceName(int source)
{
    switch (source) {
    case CommandLineOverride:
        return QCoreApplication::translate("KvDeviceSupportLibrarySource", "Command Line Override");
    case DesignFileHint:
        return QCoreApplication::translate("KvDeviceSupportLibrarySource", "Custom Design File Hint");
    case Default:
        return QCoreApplication::translate("KvDeviceSupportLibrarySource", "Default");
    case Sdk:
        return QCoreApplication::translate("KvDeviceSupportLibrarySource", "SDK");
    default:
        return QCoreApplication::translate("KvDeviceSupportLibrarySource", "Unknown");
    }
}

} // namespace orvia::config_toolkit::projmgmt
