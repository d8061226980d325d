#include "tests/common/KvChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <grp.h>
#include <pwd.h>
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

} // namespace

QByteArray KvChildProcess::run(const std::function<QByteArray()> &function)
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
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return "crashed";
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
