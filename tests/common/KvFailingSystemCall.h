#pragma once

#include <QByteArray>

#include <functional>

namespace orvia::test {

// Runs a function in a child process in which every call of one system call (a number from <sys/syscall.h>) fails
// with EIO, as a failing disk makes it fail, and hands back what the function returned. The child is filtered by the
// kernel (seccomp), so the writer under test meets the real failure. available() is false where this system cannot
// filter calls; the test skips then.
class KvFailingSystemCall
{
public:
    explicit KvFailingSystemCall(long systemCall);

    static bool available();
    // The system call that the C library's rename makes on this system.
    static long renameCall();
    // What the function returned, or "crashed" when the child did not end normally.
    QByteArray run(const std::function<QByteArray()> &function) const;

private:
    long m_systemCall;
};

} // namespace orvia::test
