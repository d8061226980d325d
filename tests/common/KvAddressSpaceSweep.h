#pragma once

#include "tests/common/KvParallelRuns.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <vector>

namespace orvia::test {

// A run of a program under an address-space limit of so many bytes, through prlimit; the index tells side-by-side
// runs apart (a folder of their own each).
using KvLimitedCommand = std::function<KvParallelCommand(qint64 bytes, int index)>;

constexpr qint64 kvMebibyte = qint64(1) << 20;

// The least limit, to the mebibyte, under which the system's loader maps the program's libraries (below it a run
// ends at once with exit code 127): where it lies depends on the build. Found by halving between 32 and 512 MiB, with
// a command that ends as soon as the program runs (its usage or its version).
qint64 leastLoadableLimit(const KvLimitedCommand &quickCommand, const QProcessEnvironment &environment);

// Runs the command under each limit, side by side, and expects every run to end with its work done or with exit
// code 1 and the out-of-memory message, never with a signal, a hang or any other failure; runs the loader refused
// are passed over. At least one run must do its work.
void expectCleanEndsUnderLimits(const KvLimitedCommand &command, const std::vector<qint64> &limits,
                                const QProcessEnvironment &environment, const QString &outOfMemoryMessage);

} // namespace orvia::test
