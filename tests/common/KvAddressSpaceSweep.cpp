/*
 * Runs a command under chosen address-space limits and sorts the outcomes by exit code and error
 * text. One function tries limits one after another to find where loading starts to succeed; the
 * other starts a whole list at once and judges each end. Both tell a loader's refusal from the
 * program's own failure by the same check.
 */
#include "tests/common/KvAddressSpaceSweep.h"

#include <gtest/gtest.h>

namespace orvia::test {

namespace {

// A hang fails the test instead of blocking it.
constexpr int limitedRunTimeoutMs = 20000;

bool refusedByTheLoader(const KvParallelRun &run)
{
    // The message is checked as well because a shell also answers 127, for a command it cannot
    // find.
    return run.exitCode == 127 && run.err.contains(QStringLiteral("error while loading shared libraries"));
}

} // namespace

qint64 leastLoadableLimit(const KvLimitedCommand &quickCommand, const QProcessEnvironment &environment)
{
    // Neither bound is itself tried. The first run gets 272 MiB: a refusal leaves 272 to 512,
    // while any other end, a timeout included, leaves 32 to 272.
    qint64 refused = 32;
    qint64 loaded = 512;
    while (loaded - refused > 1) {
        const qint64 middle = (refused + loaded) / 2;
        const KvParallelRun run = runInParallel({ quickCommand(middle * kvMebibyte, 0) }, environment, limitedRunTimeoutMs)
                                      .front();
        (run.finished && refusedByTheLoader(run) ? refused : loaded) = middle;
    }
    return loaded * kvMebibyte;
}

void expectCleanEndsUnderLimits(const KvLimitedCommand &command, const std::vector<qint64> &limits,
                                const QProcessEnvironment &environment, const QString &outOfMemoryMessage)
{
    std::vector<KvParallelCommand> commands;
    for (std::size_t i = 0; i < limits.size(); ++i)
        commands.push_back(command(limits[i], int(i)));
    const std::vector<KvParallelRun> runs = runInParallel(commands, environment, limitedRunTimeoutMs);
    int done = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("%1 MiB").arg(double(limits[i]) / kvMebibyte, 0, 'f', 3).toStdString());
        ASSERT_TRUE(runs[i].finished) << "the run did not end: " << runs[i].err.toStdString();
        ASSERT_FALSE(runs[i].crashed) << "the run ended with a signal: " << runs[i].err.toStdString();
        // Passed over before the exit code is judged, since 127 would fail the expectation of 1
        // below.
        if (refusedByTheLoader(runs[i]))
            continue;
        if (runs[i].exitCode == 0) {
            ++done;
            continue;
        }
        EXPECT_EQ(runs[i].exitCode, 1) << runs[i].err.toStdString();
        EXPECT_TRUE(runs[i].err.contains(outOfMemoryMessage)) << runs[i].err.toStdString();
    }
    EXPECT_GT(done, 0) << "no limit let the run do its work";
}

} // namespace orvia::test
