#include "tests/common/KvParallelRuns.h"

#include "tests/common/KvTestDeclaration.h"

#include <QProcess>
#include <QThread>

#include <algorithm>
#include <memory>

namespace orvia::test {

int runsAtOnce()
{
    const int processors = std::max(1, QThread::idealThreadCount());
    const KvTestDeclaration declaration = KvTestDeclaration::ofThisProcess();
    return declaration.isDeclared() ? std::min(declaration.processors(), processors) : processors;
}

std::vector<KvParallelRun> runInParallel(const std::vector<KvParallelCommand> &commands,
                                         const QProcessEnvironment &environment, int timeoutMs)
{
    const std::size_t atOnce = std::size_t(runsAtOnce());
    std::vector<KvParallelRun> runs(commands.size());
    for (std::size_t first = 0; first < commands.size(); first += atOnce) {
        const std::size_t end = std::min(commands.size(), first + atOnce);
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
