#include "tests/common/KvParallelRuns.h"

#include "tests/common/KvTestDeclaration.h"

#include <QProcess>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <memory>
#include <sched.h>

namespace orvia::test {

namespace {

// The processors this thread may run on, and so the programs it starts: its CPU set (taskset, a container's cpuset),
// which may hold fewer than the machine has online. Qt 5's idealThreadCount() counts the online ones.
int processorsOfTheCpuSet()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return std::max(1, QThread::idealThreadCount());
    return std::max(1, CPU_COUNT(&set));
}

// The processors the whole test run may take, where the run says so (KV_TEST_JOBS, set by `make test` from the
// parallel level it gives CTest); none otherwise. CTest clamps a test's processors to its own parallel level but
// does not tell the test that level.
int processorsOfTheTestRun()
{
    bool isNumber = false;
    const int jobs = qEnvironmentVariableIntValue("KV_TEST_JOBS", &isNumber);
    return isNumber && jobs > 0 ? jobs : std::numeric_limits<int>::max();
}

} // namespace

int runsAtOnce()
{
    const int processors = std::min(processorsOfTheCpuSet(), processorsOfTheTestRun());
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
