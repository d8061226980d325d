#pragma once

#include <QByteArray>

#include <functional>
#include <linux/seccomp.h>
#include <vector>

namespace orvia::test {

// Runs a function in a child process in which every call of some system calls (numbers from <sys/syscall.h>) waits
// for a judge first, which answers 0 to let the call go on or the error it fails with, and hands back what the
// function returned. The judge sees the call's number and arguments and runs in a thread of the child itself, so it
// can read the paths the call names and what the function shares with it: calls may fail from the second one on, say,
// or only those into one folder, once something took place. The kernel stops the calls (seccomp's notices to a user
// space judge). Only the calls of the child's own threads are judged, as the judge reads what a call points to in the
// child's memory: those of a program the child starts go on unjudged while the child lives, and fail with ENOSYS
// (Function not implemented) once it has ended. available() is false where this system cannot do all this, so that
// the test skips: where the kernel cannot hold calls for a judge, or cannot let a held call go on (Linux before 5.5).
// An answer the kernel refuses fails the call with ENOSYS rather than leave it held.
class KvJudgedSystemCalls
{
public:
    using Judge = std::function<int(const seccomp_data &call)>;

    KvJudgedSystemCalls(std::vector<long> systemCalls, Judge judge);

    static bool available();
    // What the function returned, or what KvChildProcess::run answers for a child that did not end normally.
    QByteArray run(const std::function<QByteArray()> &function) const;

private:
    std::vector<long> m_systemCalls;
    Judge m_judge;
};

} // namespace orvia::test
