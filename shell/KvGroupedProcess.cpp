#include "shell/KvGroupedProcess.h"

#ifdef Q_OS_UNIX
#include <csignal>

#include <signal.h>
#include <unistd.h>
#endif

namespace orvia::config_toolkit {

KvGroupedProcess::KvGroupedProcess(QObject *parent)
    : QProcess(parent)
{
}

KvGroupedProcess::~KvGroupedProcess()
{
    killGroup();
}

void KvGroupedProcess::killGroup()
{
    if (state() == QProcess::NotRunning)
        return;
#ifdef Q_OS_UNIX
    // The program is not reaped yet, so its id still names its own group and no unrelated one.
    const qint64 leader = processId();
    if (leader > 0)
        ::kill(-static_cast<pid_t>(leader), SIGKILL);
#endif
    kill();
    waitForFinished(-1);
}

void KvGroupedProcess::setupChildProcess()
{
#ifdef Q_OS_UNIX
    // Runs in the child between fork and exec.
    ::setpgid(0, 0);
#endif
}

} // namespace orvia::config_toolkit
