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

    // How long a display may take to answer before a run goes on without it.
    static constexpr std::chrono::seconds answerBound { 5 };

    // The display named, or the DISPLAY of the environment when the name is empty.
    static Answer ask(const QString &display, std::chrono::milliseconds bound = answerBound);
    // Why the display named cannot serve a run, for an answer other than Answers: "the display ':9' did not answer
    // within 5 seconds.", "... could not be asked whether it answers: no thread could start.", "... cannot be
    // reached.".
    static QString failure(const QString &display, Answer answer);
};

} // namespace orvia::config_toolkit
