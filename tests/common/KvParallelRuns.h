#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvia::test {

// One run of a program among several started side by side.
struct KvParallelRun
{
    bool finished = false;
    // Ended by a signal; exitCode is -1 then.
    bool crashed = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// One command to run: the program (after a launcher such as prlimit, if any) and its arguments, where it runs.
struct KvParallelCommand
{
    QStringList command;
    QString workingDirectory;
};

// How many runs a test may start side by side: as many as the processors its CTest entry reserves (kv_test_runs'
// AT_ONCE; one where the entry reserves none), no more than the calling thread's CPU set holds (under taskset or in
// a container given a few CPUs as its CPU set, fewer than the machine has; a CPU quota leaves the set whole) and no
// more than KV_TEST_JOBS, the processors the whole test run may take where it says so (`make test` sets it to CTest's
// -j); started by hand, as many as the CPU set holds. A test that started more would load the machine beyond what
// CTest counts on.
int runsAtOnce();

// Runs the commands runsAtOnce() at a time, so that a sweep over many limits takes a fraction of the time one after
// the other would; a run that does not end within the timeout is killed and counts as not finished. The results are
// in the order of the commands.
std::vector<KvParallelRun> runInParallel(const std::vector<KvParallelCommand> &commands,
                                         const QProcessEnvironment &environment, int timeoutMs);

} // namespace orvia::test
