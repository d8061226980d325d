#include "tests/common/KvChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvia::test {

namespace {

// The user "nobody"; where the system does not name it, the id it has on most systems serves.
constexpr id_t usualIdOfNobody = 65534;

const passwd *nobody()
{
    return ::getpwnam("nobody");
}

// Makes this process the user, for good, when it is the superuser.
bool become(uid_t user, gid_t group)
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(group, group, group) == 0 && ::setresuid(user, user, user) == 0;
}

// Appends what comes through the descriptor until its other end is closed: false when the deadline passes first.
bool readUntilClosed(int from, QByteArray &read, std::chrono::steady_clock::time_point deadline)
{
    char buffer[4096];
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd end { from, POLLIN, 0 };
        const int ready = ::poll(&end, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (ready == 0)
            return false;
        const ssize_t got = ready > 0 ? ::read(from, buffer, sizeof buffer) : -1;
        if (got > 0)
            read.append(buffer, static_cast<int>(got));
        else if (got == 0 || errno != EINTR)
            return true;
    }
}

} // namespace

QByteArray KvChildProcess::run(const std::function<QByteArray()> &function, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const pid_t parent = ::getpid();
    int ends[2];
    if (::pipe(ends) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        // The child ends with the thread that waits for it, so that a child killed at its limit takes the children
        // it ran with it, as does a test that is stopped.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(1);
        ::close(ends[0]);
        const QByteArray answer = function();
        const ssize_t written = ::write(ends[1], answer.constData(), static_cast<std::size_t>(answer.size()));
        ::_exit(written == answer.size() ? 0 : 1);
    }
    ::close(ends[1]);
    QByteArray answer;
    const bool inTime = readUntilClosed(ends[0], answer, deadline);
    ::close(ends[0]);
    if (child < 0)
        return "crashed";
    if (!inTime)
        ::kill(child, SIGKILL);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return "crashed";
    if (!inTime)
        return "ran past its time limit of " + QByteArray::number(static_cast<qlonglong>(limit.count()))
            + " s and was killed";
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return "killed";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "crashed";
    return answer;
}

QByteArray KvChildProcess::runAsUnprivilegedUser(const std::function<QByteArray()> &function)
{
    // The user is looked up before the fork: the child of a process with threads keeps to plain system calls
    // before the function.
    const uid_t user = unprivilegedUser();
    const gid_t group = unprivilegedGroup();
    return run([&] { return become(user, group) ? function() : QByteArray("no user"); });
}

uid_t KvChildProcess::unprivilegedUser()
{
    if (::geteuid() != 0)
        return ::geteuid();
    const passwd *user = nobody();
    return user ? user->pw_uid : usualIdOfNobody;
}

gid_t KvChildProcess::unprivilegedGroup()
{
    if (::geteuid() != 0)
        return ::getegid();
    const passwd *user = nobody();
    return user ? user->pw_gid : usualIdOfNobody;
}

} // namespace orvia::test
