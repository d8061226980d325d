#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>
#include <sys/types.h>

namespace orvia::test {

// Runs a function in a forked child and hands back what the function returned, so that a test can let the code under
// test meet what would end or change the test process itself: a kill, another user, a system call made to fail.
class KvChildProcess
{
public:
    // Many times what a test's child takes on a busy machine (it ends within a second alone), so that a child held
    // for good, at a system call nobody answers say, fails its test instead of holding it.
    static constexpr std::chrono::seconds timeLimit { 30 };

    // What the function returned; "killed" when SIGKILL ended the child, "crashed" when it did not end normally
    // otherwise. A child that has not handed back what the function returned within the limit is killed, and run()
    // answers "ran past its time limit of 30 s and was killed" (with the limit's seconds) then.
    static QByteArray run(const std::function<QByteArray()> &function, std::chrono::seconds limit = timeLimit);
    // The same, with the child running as a user without privileges: "nobody" when this process is the superuser,
    // who reads and writes any file whatever its mode; this process's own user otherwise. "no user" when the child
    // cannot become that user.
    static QByteArray runAsUnprivilegedUser(const std::function<QByteArray()> &function);
    // That user and its group, to give it the files and folders its child works on.
    static uid_t unprivilegedUser();
    static gid_t unprivilegedGroup();
};

} // namespace orvia::test
