/*
 * Picks the output afresh on each call, so lines logged before the application object exists go to
 * standard output.
 */
#include "base/KvRunLog.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstdio>

namespace orvia::config_toolkit {

void KvRunLog::line(const QString &text)
{
    if (text.isEmpty())
        return;
    if (isWidgetsApplication()) {
        // The text as the user reads it, without the quotes of a logged string.
        qInfo().noquote() << text;
        return;
    }
    QByteArray bytes = text.toUtf8();
    // Text already ending in a newline gains no second one.
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    std::fputs(bytes.constData(), stdout);
    std::fflush(stdout);
}

bool KvRunLog::isWidgetsApplication()
{
    const QCoreApplication *application = QCoreApplication::instance();
    // Subclasses of QApplication match too; without an instance the answer is false.
    return application && application->inherits("QApplication");
}

void KvRunLog::savedFile(const QString &path)
{
    line(QCoreApplication::translate("KvConfigFileManager", "Successfully saved file %1.").arg(path));
}

} // namespace orvia::config_toolkit
