#pragma once

#include <QByteArray>

#include <functional>
#include <sys/types.h>

namespace orvia::test {

// Runs a function in a forked child and hands back what the function returned, so that a test can let the code under
// test meet what would end or change the test process itself: a kill, another user, a system call made to fail.
class KvChildProcess
{
public:
    // What the function returned; "killed" when SIGKILL ended the child, "crashed" when it did not end normally
    // otherwise.
    static QByteArray run(const std::function<QByteArray()> &function);
    // The same, with the child running as a user without privileges: "nobody" when this process is the superuser,
    // who reads and writes any file whatever its mode; this process's own user otherwise. "no user" when the child
    // cannot become that user.
    static QByteArray runAsUnprivilegedUser(const std::function<QByteArray()> &function);
    // That user and its group, to give it the files and folders its child works on.
    static uid_t unprivilegedUser();
    static gid_t unprivilegedGroup();
};

} // namespace orvia::test
