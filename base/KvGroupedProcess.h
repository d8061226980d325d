#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace orvia::config_toolkit {

// A program started without a shell, its arguments a list and its standard input empty, as the leader of a process
// group of its own, so that everything the program starts in turn (a shell script's commands) can be ended together
// with it. Destroying the object while the program still runs ends the whole group and reaps the program.
//
// The program is started with posix_spawn, which is sound in a process with threads: the child runs none of our code
// between its creation and the start of the program and waits for nothing, so it cannot be left behind half-made
// when this process dies, and it is handed no descriptor but its three standard streams, so that no lock file this
// process holds is ever held by a child.
//
//     KvGroupedProcess process(program, arguments);
//     process.setOutputCap(16384);
//     if (!process.start()) report(process.errorString());
//     else if (!process.waitForFinished(30000)) process.killGroup();
class KvGroupedProcess
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::KvGroupedProcess)

public:
    // A program without a slash is looked up on the search path; any other is taken as it stands, a relative one
    // from the working folder.
    KvGroupedProcess(const QString &program, const QStringList &arguments);
    ~KvGroupedProcess();
    KvGroupedProcess(const KvGroupedProcess &) = delete;
    KvGroupedProcess &operator=(const KvGroupedProcess &) = delete;

    const QString &program() const { return m_program; }
    const QStringList &arguments() const { return m_arguments; }

    // The folder the program starts in; empty (the default) is this process's own.
    void setWorkingDirectory(const QString &folder) { m_workingDirectory = folder; }
    // Collects each output stream while the program is waited for, keeping at most `bytes` bytes of each; the rest
    // is read and dropped, so that a chatty program never stalls on a full pipe. Without a cap (the default) both
    // streams go to the null device.
    void setOutputCap(int bytes) { m_outputCap = bytes; }

    // Starts the program; false, with errorString() saying why, when it did not start.
    bool start();
    // Starts the program in a session of its own with its output discarded and leaves it running: it is neither
    // waited for nor ended with this object, and is reaped in the background when it ends.
    bool startDetached();
    // Waits at most `msecs` (a negative time: without bound) for the program to end, collecting its output
    // meanwhile. True when the program has ended.
    bool waitForFinished(int msecs);
    // Kills the program and every process still in its group, then reaps the program. Nothing happens when the
    // program does not run.
    void killGroup();

    bool isRunning() const { return m_pid > 0; }
    // The program ended by a signal; exitCode() is then 1.
    bool crashed() const { return m_crashed; }
    int exitCode() const { return m_exitCode; }
    // Why the program did not start: the cause (missing, not executable…) with the system's reason.
    QString errorString() const { return m_errorString; }
    // The program's process id once started; it stays after the program ended.
    qint64 processId() const { return m_startedPid; }
    const QByteArray &standardOutput() const { return m_stdout.collected; }
    const QByteArray &standardError() const { return m_stderr.collected; }

private:
    struct Stream
    {
        int fd = -1;
        QByteArray collected;
    };

    bool spawn(bool detached);
    QString startFailure(int error) const;
    // Reaps the program when it has ended (or, blocking, when it ends); true when it was reaped.
    bool reap(bool block);
    // Reads what the stream holds now, at most `limit` bytes; closes it at its end.
    void drain(Stream &stream, qint64 limit);
    void drainAfterEnd();
    void closeStreams();

    QString m_program;
    QStringList m_arguments;
    QString m_workingDirectory;
    int m_outputCap = -1;
    int m_pid = -1;
    qint64 m_startedPid = 0;
    int m_pidFd = -1;
    Stream m_stdout;
    Stream m_stderr;
    bool m_crashed = false;
    int m_exitCode = 0;
    QString m_errorString;
};

} // namespace orvia::config_toolkit
