#include "base/KvPlatformStartGuard.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace orvia::config_toolkit {

namespace {

// What the guard in force knows; the message handler Qt calls is a plain function.
struct PlatformStartWatch
{
    QtMessageHandler previous = nullptr;
    QByteArray program;
    QByteArray platform;
};

PlatformStartWatch &platformStartWatch()
{
    static PlatformStartWatch watch;
    return watch;
}

void passOnMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (const QtMessageHandler previous = platformStartWatch().previous)
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

void endRunWhenPlatformFails(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        passOnMessage(type, context, message);
        return;
    }
    // Told as an error, not as the fatal message: a handler passed a fatal message would abort the run itself.
    passOnMessage(QtCriticalMsg, context, message);
    std::fprintf(stderr, "%s: the platform '%s' could not start.\n", platformStartWatch().program.constData(),
                 platformStartWatch().platform.constData());
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

KvPlatformStartGuard::KvPlatformStartGuard(const QString &program, const QString &platform)
{
    platformStartWatch().program = program.toLocal8Bit();
    platformStartWatch().platform = platform.toLocal8Bit();
    m_previous = qInstallMessageHandler(endRunWhenPlatformFails);
    platformStartWatch().previous = m_previous;
}

KvPlatformStartGuard::~KvPlatformStartGuard()
{
    qInstallMessageHandler(m_previous);
    platformStartWatch() = PlatformStartWatch();
}

} // namespace orvia::config_toolkit
