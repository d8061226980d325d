#pragma once

#include <QObject>
#include <QProcess>

namespace orvia::config_toolkit {

// A process that starts its program as the leader of a process group of its own, so that everything the program
// starts in turn (a shell script's commands) can be ended together with it. Destroying the object while the
// program still runs ends the whole group and reaps the program.
class KvGroupedProcess : public QProcess
{
    Q_OBJECT

public:
    explicit KvGroupedProcess(QObject *parent = nullptr);
    ~KvGroupedProcess() override;

    // Kills the program and every process still in its group, then reaps the program. Nothing happens when the
    // program does not run.
    void killGroup();

protected:
    void setupChildProcess() override;
};

} // namespace orvia::config_toolkit
