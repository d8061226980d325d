#pragma once

#include <QString>

#include <chrono>

namespace orvia::config_toolkit {

// Asks an X11 display, before the application connects to it, whether it answers within a bounded time. The
// application's own connection waits without end on a display that accepts and never answers (a stopped server, a
// listener left behind), so a run would hang before its first word. The probe connects as the platform does, with
// the user's authorisation, on a thread of its own: a display that does not answer leaves that thread waiting and
// the run goes on without it.
class KvDisplayProbe
{
public:
    enum class Answer {
        Answers, // the display set up a connection
        Refused, // it refused the connection, or nothing can be reached at that name: the platform fails at once
        Silent, // it accepted the connection and did not answer within the bound
        Unasked, // no thread could be started to ask it: counted as a display that did not answer
        Unknown, // no X11 client library: there is no X11 platform to hang either, so the platform is left to try
    };

    // The display named, or the DISPLAY of the environment when the name is empty.
    static Answer ask(const QString &display, std::chrono::milliseconds bound);
};

} // namespace orvia::config_toolkit
