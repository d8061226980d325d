/*
 * Reads the closing mark from the application object; no application or no mark counts as not
 * closing.
 */
#include "base/KvProcessEnd.h"

#include <QCoreApplication>
#include <QVariant>

namespace orvia::config_toolkit {

bool KvProcessEnd::applicationIsClosing()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && application->property("isClosing").toBool();
}

} // namespace orvia::config_toolkit
