// The judge of a child's system calls, and the time limit of a test's child. A kernel that cannot let a held call go
// on (Linux 5.0 to 5.4) is stood in for by this program's own ioctl, which refuses that answer as such a kernel does.
#include "tests/common/KvChildProcess.h"
#include "tests/common/KvJudgedSystemCalls.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Set in a child that stands for a kernel that cannot let a held call go on.
bool refusesLettingGoOn = false;

} // namespace

// The C library's ioctl in this program, which answers held calls: while refusesLettingGoOn is set, an answer that
// lets the call go on fails with EINVAL.
extern "C" int ioctl(int descriptor, unsigned long request, ...) __THROW
{
    va_list arguments;
    va_start(arguments, request);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    if (refusesLettingGoOn && request == SECCOMP_IOCTL_NOTIF_SEND
        && (static_cast<const seccomp_notif_resp *>(argument)->flags & SECCOMP_USER_NOTIF_FLAG_CONTINUE) != 0) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_ioctl, descriptor, request, argument));
}

namespace {

using orvia::test::KvChildProcess;
using orvia::test::KvJudgedSystemCalls;

// What a call of getppid answered: the parent's id, or the reason it failed.
QByteArray parentOrReason()
{
    const long parent = ::syscall(SYS_getppid);
    return parent == -1 ? QByteArray(std::strerror(errno)) : QByteArray::number(static_cast<qlonglong>(parent));
}

} // namespace

// Where the kernel refuses to let a held call go on, no test judges calls, and a call the judge lets go on fails
// instead of staying held: the test skips, or fails, rather than wait for its timeout.
TEST(KvJudgedSystemCalls, WhereAHeldCallCannotGoOnNothingIsJudgedAndNoCallIsHeld)
{
    const QByteArray answer = KvChildProcess::run([] {
        refusesLettingGoOn = true;
        const QByteArray judged
            = KvJudgedSystemCalls({ SYS_getppid }, [](const seccomp_data &) { return 0; }).run(parentOrReason);
        return (KvJudgedSystemCalls::available() ? "available; " : "unavailable; ") + judged;
    });
    if (answer.endsWith("no filter"))
        GTEST_SKIP() << "the kernel cannot hold system calls for a judge here";
    EXPECT_EQ(answer.toStdString(), "unavailable; Function not implemented");
}

// The child's own calls are put to the judge; those of a process it starts go on, as the judge could not read what
// they point to.
TEST(KvJudgedSystemCalls, OnlyTheChildsOwnCallsAreJudged)
{
    if (!KvJudgedSystemCalls::available())
        GTEST_SKIP() << "system calls cannot be judged here";
    const QByteArray answer
        = KvJudgedSystemCalls({ SYS_getppid }, [](const seccomp_data &) { return EIO; }).run([] {
              const QByteArray own = parentOrReason();
              const QByteArray started = KvChildProcess::run(parentOrReason);
              return own + "; " + (started == QByteArray::number(static_cast<qlonglong>(::getpid())) ? "went on" : started);
          });
    EXPECT_EQ(answer.toStdString(), "Input/output error; went on");
}

// A child that does not end is killed at its time limit, which the answer names.
TEST(KvChildProcess, AChildPastItsTimeLimitIsKilledAndSaysSo)
{
    const QByteArray answer = KvChildProcess::run(
        [] {
            for (;;)
                ::pause();
            return QByteArray("ended");
        },
        std::chrono::seconds(1));
    EXPECT_EQ(answer.toStdString(), "ran past its time limit of 1 s and was killed");
}
