#include "tests/common/KvParallelRuns.h"

#include <QProcess>

#include <algorithm>
#include <memory>

namespace orvia::test {

namespace {

// Runs at a time: the machine may be busy with other tests.
constexpr std::size_t runsAtOnce = 6;

} // namespace

std::vector<KvParallelRun> runInParallel(const std::vector<KvParallelCommand> &commands,
                                         const QProcessEnvironment &environment, int timeoutMs)
{
    std::vector<KvParallelRun> runs(commands.size());
    for (std::size_t first = 0; first < commands.size(); first += runsAtOnce) {
        const std::size_t end = std::min(commands.size(), first + runsAtOnce);
        std::vector<std::unique_ptr<QProcess>> processes;
        for (std::size_t i = first; i < end; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            if (!commands[i].workingDirectory.isEmpty())
                process->setWorkingDirectory(commands[i].workingDirectory);
            process->start(commands[i].command.first(), commands[i].command.mid(1));
            processes.push_back(std::move(process));
        }
        for (std::size_t i = first; i < end; ++i) {
            QProcess &process = *processes[i - first];
            KvParallelRun &run = runs[i];
            run.finished = process.waitForFinished(timeoutMs);
            if (!run.finished) {
                process.kill();
                process.waitForFinished(1000);
            }
            run.crashed = process.exitStatus() == QProcess::CrashExit;
            run.exitCode = run.crashed ? -1 : process.exitCode();
            run.out = QString::fromUtf8(process.readAllStandardOutput());
            run.err = QString::fromUtf8(process.readAllStandardError());
        }
    }
    return runs;
}

} // namespace orvia::test
