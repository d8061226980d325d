// A test runs side by side no more runs than the processors its entry reserves, the CPU set it may run on (taskset,
// a container's CPU set) and the processors the whole test run may take. Tried on a thread of its own held to
// a CPU set of two, as `taskset -c 0,1` holds a whole program and the programs it starts.
#include "tests/common/KvParallelRuns.h"
#include "tests/common/KvScopedVariable.h"

#include <QProcessEnvironment>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

using orvia::test::KvScopedVariable;

// Does the work on a thread held to the first two processors of this thread's CPU set (to one where the set holds
// one); returns how many it was held to, 0 where the system refused.
int onACpuSetOfTwo(const std::function<void()> &work)
{
    cpu_set_t own;
    CPU_ZERO(&own);
    if (sched_getaffinity(0, sizeof own, &own) != 0)
        return 0;
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
        if (CPU_ISSET(cpu, &own))
            CPU_SET(cpu, &two);
    }
    bool held = false;
    std::thread thread([&] {
        held = sched_setaffinity(0, sizeof two, &two) == 0;
        if (held)
            work();
    });
    thread.join();
    return held ? CPU_COUNT(&two) : 0;
}

// A run that says when it began and when it ended, in nanoseconds, a while apart.
const QStringList timedSleep { QStringLiteral("sh"), QStringLiteral("-c"),
                               QStringLiteral("date +%s%N; sleep 0.5; date +%s%N") };

// The most of the runs alive at one time, from the times each says it began and ended.
int mostAliveAtOnce(const std::vector<orvia::test::KvParallelRun> &runs)
{
    std::vector<std::pair<qint64, int>> changes; // (time, +1 begun or -1 ended); an end sorts before a beginning
    for (const orvia::test::KvParallelRun &run : runs) {
        const QStringList times = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (times.size() != 2)
            continue;
        changes.emplace_back(times[0].toLongLong(), 1);
        changes.emplace_back(times[1].toLongLong(), -1);
    }
    std::sort(changes.begin(), changes.end());
    int alive = 0;
    int most = 0;
    for (const auto &change : changes) {
        alive += change.second;
        most = std::max(most, alive);
    }
    return most;
}

} // namespace

// The entry's processors, the CPU set and KV_TEST_JOBS (ignored unless a positive number): the least of them, and one
// run at a time where the entry declares no processors.
TEST(KvParallelRuns, RunsAtOnceKeepToTheEntryTheCpuSetAndTheTestRun)
{
    const struct
    {
        const char *runs; // null: not set
        const char *processors;
        const char *jobs;
        int atOnceOnTwoCpus;
    } cases[] = {
        // Run by hand: as many as the CPU set holds.
        { nullptr, nullptr, nullptr, 2 },
        { "0", nullptr, nullptr, 1 },
        { "4 quick", nullptr, nullptr, 1 },
        { "4 quick", "3", nullptr, 2 },
        { "4 quick", "100000", nullptr, 2 },
        { "4 quick", "4", "1", 1 },
        { "4 quick", "4", "8", 2 },
        { nullptr, nullptr, "1", 1 },
        { "4 quick", "4", "0", 2 },
        { "4 quick", "4", "two", 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.runs ? c.runs : "-") + " / " + (c.processors ? c.processors : "-") + " / "
                     + (c.jobs ? c.jobs : "-"));
        const KvScopedVariable runs("KV_TEST_PROGRAM_RUNS", c.runs);
        const KvScopedVariable processors("KV_TEST_PROCESSORS", c.processors);
        const KvScopedVariable jobs("KV_TEST_JOBS", c.jobs);
        int atOnce = 0;
        const int cpus = onACpuSetOfTwo([&] { atOnce = orvia::test::runsAtOnce(); });
        ASSERT_GT(cpus, 0) << "this thread could not be held to a CPU set";
        EXPECT_EQ(atOnce, std::min(c.atOnceOnTwoCpus, cpus));
    }
}

// A test whose entry reserves four processors, run on a CPU set of two, keeps no more than two of its runs alive at
// once: the runs say when they began and ended.
TEST(KvParallelRuns, SideBySideRunsKeepToTheCpuSet)
{
    const KvScopedVariable processors("KV_TEST_PROCESSORS", "4");
    const KvScopedVariable jobs("KV_TEST_JOBS", nullptr);
    const std::vector<orvia::test::KvParallelCommand> commands(6, { timedSleep, QString() });
    std::vector<orvia::test::KvParallelRun> runs;
    const int cpus = onACpuSetOfTwo(
        [&] { runs = orvia::test::runInParallel(commands, QProcessEnvironment::systemEnvironment(), 60000); });
    ASSERT_GT(cpus, 0) << "this thread could not be held to a CPU set";
    ASSERT_EQ(runs.size(), commands.size());
    for (const orvia::test::KvParallelRun &run : runs) {
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        ASSERT_EQ(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2) << run.out.toStdString();
    }
    EXPECT_LE(mostAliveAtOnce(runs), cpus);
}
