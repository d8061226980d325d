#include "tests/common/KvFailingSystemCall.h"

#include <cerrno>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvia::test {

namespace {

#if defined(__x86_64__)
constexpr unsigned int thisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned int thisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned int thisArchitecture = 0;
#endif

bool failCall(long systemCall)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned int>(systemCall), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program { static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter };
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs the function in a child and reads what it wrote to the pipe.
QByteArray inChild(const std::function<QByteArray()> &function)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const QByteArray answer = function();
        const ssize_t written = ::write(ends[1], answer.constData(), static_cast<std::size_t>(answer.size()));
        ::_exit(written == answer.size() ? 0 : 1);
    }
    ::close(ends[1]);
    QByteArray answer;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0)
            answer.append(buffer, static_cast<int>(got));
    }
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "crashed";
    return answer;
}

} // namespace

KvFailingSystemCall::KvFailingSystemCall(long systemCall)
    : m_systemCall(systemCall)
{
}

bool KvFailingSystemCall::available()
{
    static const bool works = thisArchitecture != 0
        && inChild([] {
               return QByteArray(failCall(SYS_getppid) && ::syscall(SYS_getppid) == -1 && errno == EIO ? "yes" : "no");
           })
            == "yes";
    return works;
}

long KvFailingSystemCall::renameCall()
{
#ifdef SYS_rename
    return SYS_rename;
#else
    return SYS_renameat2;
#endif
}

QByteArray KvFailingSystemCall::run(const std::function<QByteArray()> &function) const
{
    const long systemCall = m_systemCall;
    return inChild([&] { return failCall(systemCall) ? function() : QByteArray("no filter"); });
}

} // namespace orvia::test
