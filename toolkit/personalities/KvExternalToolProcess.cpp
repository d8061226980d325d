#include "toolkit/personalities/KvExternalToolProcess.h"

namespace orvia::config_toolkit::config_hw::eval::impl {

namespace {

// Keeps the chunk up to the cap; whatever lies beyond it has been read all the same and is dropped.
void collect(const QByteArray &chunk, QByteArray &collected, int cap)
{
    if (collected.size() < cap)
        collected.append(chunk.left(cap - collected.size()));
}

} // namespace

KvExternalToolProcess::KvExternalToolProcess(const QString &workingFolder, const QString &program,
                                             const QStringList &arguments, QObject *parent)
    : QObject(parent)
    , m_workingFolder(workingFolder)
    , m_program(program)
    , m_arguments(arguments)
{
}

KvExternalToolProcess::~KvExternalToolProcess()
{
    m_process.killGroup();
}

int KvExternalToolProcess::run(int timeoutMs)
{
    m_process.setWorkingDirectory(m_workingFolder);
    connect(&m_process, &QProcess::readyReadStandardError, this, &KvExternalToolProcess::readStderr);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &KvExternalToolProcess::readStdout);
    m_process.start(m_program, m_arguments, QIODevice::ReadWrite);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_outcome = Outcome::FailedToStart;
        m_startError = m_process.errorString();
        return -1;
    }
    m_pid = m_process.processId();
    m_process.closeWriteChannel();
    const bool finished = m_process.waitForFinished(timeoutMs);
    if (!finished)
        m_process.killGroup();
    readStdout();
    readStderr();
    if (!finished) {
        m_outcome = Outcome::TimedOut;
        return -1;
    }
    if (m_process.exitStatus() != QProcess::NormalExit) {
        m_outcome = Outcome::Crashed;
        return 1;
    }
    return m_process.exitCode();
}

void KvExternalToolProcess::readStderr()
{
    collect(m_process.readAllStandardError(), m_stderr, cap);
}

void KvExternalToolProcess::readStdout()
{
    collect(m_process.readAllStandardOutput(), m_stdout, cap);
}

} // namespace orvia::config_toolkit::config_hw::eval::impl
