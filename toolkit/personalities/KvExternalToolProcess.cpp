/*
 * Runs an external program once within a time limit and records how the run ended, so that callers
 * can tell an exit code from a failure.
 */
#include "toolkit/personalities/KvExternalToolProcess.h"

namespace orvia::config_toolkit::config_hw::eval::impl {

KvExternalToolProcess::KvExternalToolProcess(const QString &workingFolder, const QString &program,
                                             const QStringList &arguments, QObject *parent)
    : QObject(parent)
    , m_workingFolder(workingFolder)
    , m_process(program, arguments)
{
}

KvExternalToolProcess::~KvExternalToolProcess() = default;

int KvExternalToolProcess::run(int timeoutMs)
{
    m_process.setWorkingDirectory(m_workingFolder);
    m_process.setOutputCap(cap);
    if (!m_process.start()) {
        m_outcome = Outcome::FailedToStart;
        return -1;
    }
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.killGroup();
        m_outcome = Outcome::TimedOut;
        return -1;
    }
    // Checked before the exit code is read. A program may also exit with 1 by itself, so only the
    // outcome tells the two cases apart.
    if (m_process.crashed()) {
        m_outcome = Outcome::Crashed;
        return 1;
    }
    return m_process.exitCode();
}

} // namespace orvia::config_toolkit::config_hw::eval::impl

#include "moc_KvExternalToolProcess.cpp"
