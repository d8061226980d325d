#include "base/KvGroupedProcess.h"

#include "base/KvSpareThread.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace orvia::config_toolkit {

namespace {

// What one look at the output streams reads at most, so that a program that writes as fast as we read cannot keep
// the wait from seeing its time bound.
constexpr qint64 drainLimit = 1 << 20;

void closeDescriptor(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// A spawn setting object of the C library, made and released with its owner.
template<typename Object, int (*make)(Object *), int (*release)(Object *)> class KvSpawnSetting
{
public:
    KvSpawnSetting() { make(&m_object); }
    ~KvSpawnSetting() { release(&m_object); }
    KvSpawnSetting(const KvSpawnSetting &) = delete;
    KvSpawnSetting &operator=(const KvSpawnSetting &) = delete;
    Object *get() { return &m_object; }

private:
    Object m_object;
};

using FileActions
    = KvSpawnSetting<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init, ::posix_spawn_file_actions_destroy>;
using SpawnAttributes = KvSpawnSetting<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

// The program and its arguments as the program receives them.
class ArgumentVector
{
public:
    ArgumentVector(const QString &program, const QStringList &arguments)
    {
        m_texts.push_back(QFile::encodeName(program));
        for (const QString &argument : arguments)
            m_texts.push_back(argument.toLocal8Bit());
        for (QByteArray &text : m_texts)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
    }
    char *const *get() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_texts;
    std::vector<char *> m_pointers;
};

// A pipe closed on exec whose ends are not standard streams, so that handing the write end to the child as one of
// them never meets itself.
bool makePipe(int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        if (ends[i] <= STDERR_FILENO) {
            const int moved = ::fcntl(ends[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            ::close(ends[i]);
            ends[i] = moved;
        }
    }
    if (ends[0] < 0 || ends[1] < 0) {
        closeDescriptor(ends[0]);
        closeDescriptor(ends[1]);
        return false;
    }
    return true;
}

// A descriptor that becomes readable when the process ends, or -1 where the system has none.
int processDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? static_cast<int>(fd) : -1;
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

void reapInBackground(pid_t pid)
{
    std::thread reaper = KvSpareThread::start([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    });
    // Without a thread the ended program stays a zombie until this process ends, which harms nothing else.
    if (reaper.joinable())
        reaper.detach();
}

} // namespace

KvGroupedProcess::KvGroupedProcess(const QString &program, const QStringList &arguments)
    : m_program(program)
    , m_arguments(arguments)
{
}

KvGroupedProcess::~KvGroupedProcess()
{
    killGroup();
    closeStreams();
}

bool KvGroupedProcess::start()
{
    return spawn(false);
}

bool KvGroupedProcess::startDetached()
{
    return spawn(true);
}

bool KvGroupedProcess::spawn(bool detached)
{
    if (isRunning()) {
        m_errorString = tr("the program runs already");
        return false;
    }
    closeStreams();
    m_stdout = Stream();
    m_stderr = Stream();
    m_errorString.clear();
    m_crashed = false;
    m_exitCode = 0;
    m_startedPid = 0;

    FileActions actions;
    const bool collect = m_outputCap >= 0 && !detached;
    int outPipe[2] = { -1, -1 };
    int errPipe[2] = { -1, -1 };
    if (collect && (!makePipe(outPipe) || !makePipe(errPipe))) {
        m_errorString = tr("no pipe for its output (%1)").arg(qt_error_string(errno));
        closeDescriptor(outPipe[0]);
        closeDescriptor(outPipe[1]);
        return false;
    }
    static const char nullDevice[] = "/dev/null";
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, nullDevice, O_RDONLY, 0);
    if (collect) {
        ::posix_spawn_file_actions_adddup2(actions.get(), outPipe[1], STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(actions.get(), errPipe[1], STDERR_FILENO);
    } else {
        ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, nullDevice, O_WRONLY | O_TRUNC, 0);
        ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, nullDevice, O_WRONLY | O_TRUNC, 0);
    }
    const QByteArray folder = QFile::encodeName(m_workingDirectory);
    if (!folder.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(actions.get(), folder.constData());
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    // Every descriptor is closed on exec already; closing them before it as well hands the child none at all.
    ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
#endif

    SpawnAttributes attributes;
    sigset_t noSignals;
    sigemptyset(&noSignals);
    ::posix_spawnattr_setsigmask(attributes.get(), &noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    ::posix_spawnattr_setsigdefault(attributes.get(), &allSignals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (detached) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        flags |= POSIX_SPAWN_SETPGROUP;
        ::posix_spawnattr_setpgroup(attributes.get(), 0);
    }
    ::posix_spawnattr_setflags(attributes.get(), flags);

    ArgumentVector argv(m_program, m_arguments);
    pid_t pid = -1;
    const int failure = m_program.contains(QLatin1Char('/'))
        ? ::posix_spawn(&pid, argv.get()[0], actions.get(), attributes.get(), argv.get(), environ)
        : ::posix_spawnp(&pid, argv.get()[0], actions.get(), attributes.get(), argv.get(), environ);
    closeDescriptor(outPipe[1]);
    closeDescriptor(errPipe[1]);
    if (failure != 0) {
        closeDescriptor(outPipe[0]);
        closeDescriptor(errPipe[0]);
        m_errorString = startFailure(failure);
        return false;
    }
    m_startedPid = pid;
    if (detached) {
        reapInBackground(pid);
        return true;
    }
    m_pid = pid;
    m_pidFd = processDescriptor(pid);
    m_stdout.fd = outPipe[0];
    m_stderr.fd = errPipe[0];
    for (const Stream *stream : { &m_stdout, &m_stderr }) {
        if (stream->fd >= 0)
            ::fcntl(stream->fd, F_SETFL, ::fcntl(stream->fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

QString KvGroupedProcess::startFailure(int error) const
{
    const QString reason = qt_error_string(error);
    if (!m_workingDirectory.isEmpty() && !QFileInfo(m_workingDirectory).isDir())
        return tr("its working folder %1 does not exist (%2)").arg(m_workingDirectory, reason);
    if (!m_program.contains(QLatin1Char('/'))) {
        if (error == ENOENT)
            return tr("no program of that name is on the search path (%1)").arg(reason);
        return reason;
    }
    const QFileInfo file(m_workingDirectory.isEmpty() ? QDir::current() : QDir(m_workingDirectory), m_program);
    if (!file.exists())
        return tr("the program does not exist (%1)").arg(reason);
    if (file.isDir())
        return tr("the program is a folder (%1)").arg(reason);
    if (::access(QFile::encodeName(file.absoluteFilePath()).constData(), X_OK) != 0)
        return tr("the program is not executable (%1)").arg(reason);
    if (error == ENOENT)
        return tr("the interpreter its first line names does not exist (%1)").arg(reason);
    return reason;
}

bool KvGroupedProcess::waitForFinished(int msecs)
{
    if (!isRunning())
        return true;
    const QDeadlineTimer deadline = msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs);
    for (;;) {
        if (reap(false)) {
            drainAfterEnd();
            return true;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd watched[3];
        nfds_t count = 0;
        if (m_pidFd >= 0)
            watched[count++] = { m_pidFd, POLLIN, 0 };
        for (const Stream *stream : { &m_stdout, &m_stderr }) {
            if (stream->fd >= 0)
                watched[count++] = { stream->fd, POLLIN, 0 };
        }
        int timeout = left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, INT_MAX));
        // Without a process descriptor the end is noticed by looking again every few milliseconds.
        if (m_pidFd < 0)
            timeout = timeout < 0 ? 10 : std::min(timeout, 10);
        if (::poll(watched, count, timeout) > 0) {
            drain(m_stdout, drainLimit);
            drain(m_stderr, drainLimit);
        }
    }
}

void KvGroupedProcess::killGroup()
{
    if (!isRunning())
        return;
    // The program is not reaped yet, so its id still names its own group and no unrelated one.
    ::kill(-static_cast<pid_t>(m_pid), SIGKILL);
    ::kill(static_cast<pid_t>(m_pid), SIGKILL);
    reap(true);
    drainAfterEnd();
}

bool KvGroupedProcess::reap(bool block)
{
    int status = 0;
    pid_t reaped;
    do
        reaped = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return false;
    if (reaped == m_pid && WIFEXITED(status)) {
        m_exitCode = WEXITSTATUS(status);
    } else {
        // Ended by a signal, or reaped by someone else, so that how it ended is unknown.
        m_crashed = true;
        m_exitCode = 1;
    }
    m_pid = -1;
    closeDescriptor(m_pidFd);
    return true;
}

void KvGroupedProcess::drain(Stream &stream, qint64 limit)
{
    char buffer[16384];
    qint64 read = 0;
    while (stream.fd >= 0 && read < limit) {
        const ssize_t size = ::read(stream.fd, buffer, sizeof buffer);
        if (size > 0) {
            read += size;
            const qint64 room = qint64(m_outputCap) - stream.collected.size();
            if (room > 0)
                stream.collected.append(buffer, static_cast<int>(std::min<qint64>(room, size)));
        } else if (size < 0 && errno == EINTR) {
            continue;
        } else if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            closeDescriptor(stream.fd);
        }
    }
}

// What the program wrote before it ended is read; a stream that something the program started still holds open is
// not waited for.
void KvGroupedProcess::drainAfterEnd()
{
    drain(m_stdout, drainLimit);
    drain(m_stderr, drainLimit);
    closeStreams();
}

void KvGroupedProcess::closeStreams()
{
    closeDescriptor(m_stdout.fd);
    closeDescriptor(m_stderr.fd);
}

} // namespace orvia::config_toolkit
