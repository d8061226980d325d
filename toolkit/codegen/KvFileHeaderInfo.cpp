/*
 * Builds the comment lines that name the writing application and the device support library,
 * leaving out a line when either of its two texts is empty.
 */
#include "toolkit/codegen/KvFileHeaderInfo.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::config_hw::codegen {

namespace {

bool bothSet(const QString &first, const QString &second)
{
    return !first.isEmpty() && !second.isEmpty();
}

} // namespace

QString KvFileHeaderInfo::headerLines(const QString &prefix) const
{
    QString lines;
    // The three texts go in through one arg call, so a "%1" inside a name stays as it is.
    if (bothSet(applicationName, applicationVersion))
        lines += QCoreApplication::translate("KvFileHeaderInfo", "%1%2: %3\n")
                     .arg(prefix, applicationName, applicationVersion);
    if (bothSet(libraryPath, libraryVersion))
        lines += QCoreApplication::translate("KvFileHeaderInfo", "%1Device Support Library (%2): %3\n")
                     .arg(prefix, libraryPath, libraryVersion);
    return lines;
}

} // namespace orvia::config_toolkit::config_hw::codegen
