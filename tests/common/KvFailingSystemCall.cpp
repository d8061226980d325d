/*
 * Singles out one system call, if wanted by the value of one argument, with a seccomp filter that
 * makes it fail or traps it. The constructor and setters only record the choice; run() forks a
 * child, installs the filter there and then calls the function. An installed filter cannot be
 * taken off again, which is why even the probe in available() runs in a child.
 */
#include "tests/common/KvFailingSystemCall.h"

#include "tests/common/KvChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace orvia::test {

namespace {

#if defined(__x86_64__)
constexpr unsigned int thisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned int thisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned int thisArchitecture = 0;
#endif

// A call the filter traps is one the child is killed at: the kernel stops it before the call with SIGSYS, whose
// handler sends the child the kill that nothing can catch.
void killThisProcess(int)
{
    ::kill(::getpid(), SIGKILL);
}

// Where the filter finds the lower half of an argument on a little-endian system: all of an int argument.
constexpr unsigned int argumentOffset(int index)
{
    // The arguments are 64 bits wide and start at byte 16, so index 2 gives 16 + 8 * 2 = 32.
    return static_cast<unsigned int>(offsetof(seccomp_data, args) + sizeof(seccomp_data::args[0]) * index);
}

// A negative argument index matches every call of that number.
bool filterCall(long systemCall, unsigned int action, int argument, unsigned int value)
{
    std::vector<sock_filter> filter = KvFailingSystemCall::filterStart();
    if (filter.empty())
        return false;
    // Past the call's action when the call or its argument is another.
    const unsigned char toAllow = argument < 0 ? 1 : 3;
    // Jumps count the statements to skip: 1 passes the action alone, 3 passes the argument's load,
    // its comparison and the action. A statement added between here and the action changes these
    // counts.
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned int>(systemCall), 0, toAllow));
    if (argument >= 0) {
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumentOffset(argument)));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program { static_cast<unsigned short>(filter.size()), filter.data() };
    // The kernel lets a process without privileges install a filter only once it has given up
    // gaining new ones, so this order matters.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

std::vector<sock_filter> KvFailingSystemCall::filterStart()
{
    if (thisArchitecture == 0)
        return {};
    // A matching architecture skips the return that follows. The check precedes the load of the
    // number because the same number means different calls on different architectures.
    return {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
}

KvFailingSystemCall::KvFailingSystemCall(long systemCall, int error)
    : m_systemCall(systemCall)
    , m_error(error)
{
}

KvFailingSystemCall KvFailingSystemCall::killingAt(long systemCall)
{
    KvFailingSystemCall killing(systemCall);
    killing.m_kills = true;
    return killing;
}

KvFailingSystemCall &KvFailingSystemCall::whenArgumentIs(int index, unsigned int value)
{
    m_argument = index;
    m_value = value;
    return *this;
}

KvFailingSystemCall &KvFailingSystemCall::asUnprivilegedUser()
{
    m_unprivileged = true;
    return *this;
}

bool KvFailingSystemCall::available()
{
    // Probed once per process. getppid has no failure of its own, so -1 with EIO can only come
    // from the filter.
    static const bool works = thisArchitecture != 0
        && KvChildProcess::run([] {
               return QByteArray(filterCall(SYS_getppid, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA), -1, 0)
                                         && ::syscall(SYS_getppid) == -1 && errno == EIO
                                     ? "yes"
                                     : "no");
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
    const KvFailingSystemCall call = *this;
    const auto filtered = [&call, &function] {
        if (call.m_kills) {
            // Set before the filter is installed: SIGSYS at its default would end the child too,
            // but run() would then answer "crashed" instead of "killed".
            struct sigaction killing = {};
            killing.sa_handler = killThisProcess;
            if (::sigaction(SIGSYS, &killing, nullptr) != 0)
                return QByteArray("no filter");
        }
        const unsigned int action = call.m_kills
            ? SECCOMP_RET_TRAP
            : SECCOMP_RET_ERRNO | (static_cast<unsigned int>(call.m_error) & SECCOMP_RET_DATA);
        // The filter outlives the function, so it also meets the write that hands back the answer:
        // with every write failing, the child exits with 1 and run() answers "crashed".
        return filterCall(call.m_systemCall, action, call.m_argument, call.m_value) ? function()
                                                                                    : QByteArray("no filter");
    };
    return m_unprivileged ? KvChildProcess::runAsUnprivilegedUser(filtered) : KvChildProcess::run(filtered);
}

} // namespace orvia::test
