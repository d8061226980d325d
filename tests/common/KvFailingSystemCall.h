#pragma once

#include <QByteArray>

#include <cerrno>
#include <functional>
#include <linux/filter.h>
#include <vector>

namespace orvia::test {

// Runs a function in a child process in which every call of one system call (a number from <sys/syscall.h>) fails
// with EIO, as a failing disk makes it fail, or with another error, and hands back what the function returned. The
// child is filtered by the kernel (seccomp), so the code under test meets the real failure. available() is false
// where this system cannot filter calls; the test skips then.
class KvFailingSystemCall
{
public:
    explicit KvFailingSystemCall(long systemCall, int error = EIO);
    // The child is killed (SIGKILL) as it makes the call, as a kill from outside would end it at that point; run()
    // answers "killed" then.
    static KvFailingSystemCall killingAt(long systemCall);

    // Only the calls whose argument of the index (from 0) has the value fail: linkat's flags, say, which tell a link
    // of an existing name from the link that names an open file.
    KvFailingSystemCall &whenArgumentIs(int index, unsigned int value);
    // The child becomes a user without privileges first (KvChildProcess::runAsUnprivilegedUser).
    KvFailingSystemCall &asUnprivilegedUser();

    static bool available();
    // The start of a filter of this system's calls: a call of another architecture goes on, and the number of the
    // call is loaded for the statements that follow. Empty where no architecture is known to filter calls of.
    static std::vector<sock_filter> filterStart();
    // The system call that the C library's rename makes on this system.
    static long renameCall();
    // What the function returned, or what KvChildProcess::run answers for a child that did not end normally.
    QByteArray run(const std::function<QByteArray()> &function) const;

private:
    long m_systemCall;
    int m_error;
    bool m_kills = false;
    int m_argument = -1;
    unsigned int m_value = 0;
    bool m_unprivileged = false;
};

} // namespace orvia::test
