#include "base/KvDisplayProbe.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace orvia::config_toolkit {

namespace {

#if defined(__linux__)
// The few entry points of the X11 client library that the probe uses, found at run time: the library is the one the
// platform loads to connect, and a system without it has no X11 platform to hang in either.
struct XcbLibrary
{
    struct Connection;
    using Connect = Connection *(*)(const char *display, int *screen);
    using HasError = int (*)(Connection *connection);
    using Disconnect = void (*)(Connection *connection);

    Connect connect = nullptr;
    HasError hasError = nullptr;
    Disconnect disconnect = nullptr;

    bool isLoaded() const { return connect && hasError && disconnect; }

    static XcbLibrary load()
    {
        XcbLibrary library;
        // The handle stays open: a probe left waiting on a silent display still runs inside the library.
        void *const handle = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return library;
        library.connect = reinterpret_cast<Connect>(dlsym(handle, "xcb_connect"));
        library.hasError = reinterpret_cast<HasError>(dlsym(handle, "xcb_connection_has_error"));
        library.disconnect = reinterpret_cast<Disconnect>(dlsym(handle, "xcb_disconnect"));
        return library;
    }
};

// What the probing thread and the run share: the thread may outlive the wait, and then the run's copy goes first.
struct ProbeState
{
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<KvDisplayProbe::Answer> answer;
};

// One connection as the platform makes it, closed again at once.
KvDisplayProbe::Answer connectOnce(const XcbLibrary &library, const QByteArray &display)
{
    XcbLibrary::Connection *const connection = library.connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    const bool connected = connection && library.hasError(connection) == 0;
    if (connection)
        library.disconnect(connection);
    return connected ? KvDisplayProbe::Answer::Answers : KvDisplayProbe::Answer::Refused;
}
#endif

} // namespace

KvDisplayProbe::Answer KvDisplayProbe::ask(const QString &display, std::chrono::milliseconds bound)
{
#if defined(__linux__)
    const XcbLibrary library = XcbLibrary::load();
    if (!library.isLoaded())
        return Answer::Unknown;
    const auto state = std::make_shared<ProbeState>();
    const QByteArray name = display.toLocal8Bit();
    try {
        std::thread([library, name, state] {
            const Answer answer = connectOnce(library, name);
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->answer = answer;
            state->answered.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // Without the probe the platform's own connection could wait without end: the run does without the display.
        return Answer::Unasked;
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    if (!state->answered.wait_for(lock, bound, [&state] { return state->answer.has_value(); }))
        return Answer::Silent;
    return *state->answer;
#else
    Q_UNUSED(display)
    Q_UNUSED(bound)
    return Answer::Unknown;
#endif
}

QString KvDisplayProbe::failure(const QString &display, Answer answer)
{
    if (answer == Answer::Silent) {
        return QStringLiteral("the display '%1' did not answer within %2 seconds.")
            .arg(display, QString::number(answerBound.count()));
    }
    if (answer == Answer::Unasked)
        return QStringLiteral("the display '%1' could not be asked whether it answers: no thread could start.")
            .arg(display);
    return QStringLiteral("the display '%1' cannot be reached.").arg(display);
}

} // namespace orvia::config_toolkit
