#include "tests/common/KvJudgedSystemCalls.h"

#include "tests/common/KvChildProcess.h"
#include "tests/common/KvFailingSystemCall.h"

#include <cerrno>
#include <future>
#include <linux/filter.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace orvia::test {

namespace {

// Holds the calls of this thread, and of the threads it starts later, for the judge: the descriptor the notices come
// from, or -1.
int holdCalls(const std::vector<long> &systemCalls)
{
    std::vector<sock_filter> filter = KvFailingSystemCall::filterStart();
    if (filter.empty())
        return -1;
    for (const long call : systemCalls) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned int>(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program { static_cast<unsigned short>(filter.size()), filter.data() };
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -1;
    return static_cast<int>(
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// Whether the thread is one of this process's: the judge reads what a call points to in this process's memory.
bool ownThread(pid_t thread)
{
    return ::syscall(SYS_tgkill, ::getpid(), thread, 0) == 0;
}

// Answers the held call; an answer the kernel refuses (one that lets the call go on, on a kernel that cannot) fails
// the call instead, which would stay held otherwise.
void answerCall(int notices, const seccomp_notif &call, int error)
{
    seccomp_notif_resp response = {};
    response.id = call.id;
    if (error == 0)
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    else
        response.error = -error;
    if (::ioctl(notices, SECCOMP_IOCTL_NOTIF_SEND, &response) == 0 || errno == ENOENT)
        return;
    seccomp_notif_resp failure = {};
    failure.id = call.id;
    failure.error = -ENOSYS;
    ::ioctl(notices, SECCOMP_IOCTL_NOTIF_SEND, &failure);
}

// Answers each held call as the judge says, and lets those of other processes go on, until the child ends.
void judgeCalls(int notices, const KvJudgedSystemCalls::Judge &judge)
{
    for (;;) {
        seccomp_notif call = {};
        if (::ioctl(notices, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
            if (errno == EINTR || errno == ENOENT)
                continue;
            return;
        }
        answerCall(notices, call, ownThread(static_cast<pid_t>(call.pid)) ? judge(call.data) : 0);
    }
}

} // namespace

KvJudgedSystemCalls::KvJudgedSystemCalls(std::vector<long> systemCalls, Judge judge)
    : m_systemCalls(std::move(systemCalls))
    , m_judge(std::move(judge))
{
}

bool KvJudgedSystemCalls::available()
{
    // What the tests ask of the judge: a call failed with the judge's error, and the next one let go on, its result
    // the call's own.
    static const bool works = [] {
        const pid_t parent = ::getpid();
        const auto calls = std::make_shared<int>(0);
        const KvJudgedSystemCalls probe({ SYS_getppid },
                                        [calls](const seccomp_data &) { return ++*calls == 1 ? EIO : 0; });
        return probe.run([parent] {
            const bool failed = ::syscall(SYS_getppid) == -1 && errno == EIO;
            return QByteArray(failed && ::syscall(SYS_getppid) == parent ? "yes" : "no");
        }) == "yes";
    }();
    return works;
}

QByteArray KvJudgedSystemCalls::run(const std::function<QByteArray()> &function) const
{
    const KvJudgedSystemCalls judged = *this;
    return KvChildProcess::run([&judged, &function] {
        // The judge's thread starts before the filter, which holds only the threads to come.
        std::promise<int> notices;
        std::thread([judge = judged.m_judge, descriptor = notices.get_future()]() mutable {
            const int held = descriptor.get();
            if (held >= 0)
                judgeCalls(held, judge);
        }).detach();
        const int held = holdCalls(judged.m_systemCalls);
        notices.set_value(held);
        return held >= 0 ? function() : QByteArray("no filter");
    });
}

} // namespace orvia::test
