#pragma once

#include <QString>
#include <QtGlobal>

namespace orvia::config_toolkit {

// Watches the application object while it loads and starts its platform. A platform that cannot start (a display
// that refuses, a plugin that does not load) makes Qt abort the process with a fatal message; while the guard lives,
// that message ends the run instead with exit code 1, the message and a line naming the program and the platform.
// Every other message goes on as before, and once the guard is gone a fatal message is again the crash it always was.
class KvPlatformStartGuard
{
public:
    KvPlatformStartGuard(const QString &program, const QString &platform);
    ~KvPlatformStartGuard();
    KvPlatformStartGuard(const KvPlatformStartGuard &) = delete;
    KvPlatformStartGuard &operator=(const KvPlatformStartGuard &) = delete;

private:
    QtMessageHandler m_previous;
};

} // namespace orvia::config_toolkit
