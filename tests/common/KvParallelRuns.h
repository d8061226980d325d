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

// Runs the commands a few at a time, so that a sweep over many limits takes a fraction of the time one after the
// other would, even on a busy machine; a run that does not end within the timeout is killed and counts as not
// finished. The results are in the order of the commands.
std::vector<KvParallelRun> runInParallel(const std::vector<KvParallelCommand> &commands,
                                         const QProcessEnvironment &environment, int timeoutMs);

} // namespace orvia::test
