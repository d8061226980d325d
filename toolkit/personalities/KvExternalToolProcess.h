#pragma once

#include "base/KvGroupedProcess.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace orvia::config_toolkit::config_hw::eval::impl {

// One run of an external program: started without a shell with an argument list and an empty standard input,
// waited for a bounded time, then killed together with everything it started, and reaped. Each output stream keeps at
// most `cap` bytes; the rest is read and dropped so that a chatty program never stalls on a full pipe.
class KvExternalToolProcess : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Finished, Crashed, FailedToStart, TimedOut };

    KvExternalToolProcess(const QString &workingFolder, const QString &program, const QStringList &arguments,
                          QObject *parent = nullptr);
    ~KvExternalToolProcess() override;

    // Runs the program and returns its exit code (1 when it crashed, -1 when it did not start or timed out).
    int run(int timeoutMs);

    Outcome outcome() const { return m_outcome; }
    // Why the program did not start.
    QString startError() const { return m_process.errorString(); }
    const QByteArray &standardOutput() const { return m_process.standardOutput(); }
    const QByteArray &standardError() const { return m_process.standardError(); }
    qint64 processId() const { return m_process.processId(); }

    static constexpr int cap = 0x4000;

private:
    QString m_workingFolder;
    KvGroupedProcess m_process;
    Outcome m_outcome = Outcome::Finished;
};

} // namespace orvia::config_toolkit::config_hw::eval::impl
