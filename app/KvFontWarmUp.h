#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvia::config_toolkit {

// Reads the system's font configuration on a second thread while the program starts, and once the application
// exists, fills the toolkit's font database and resolves the application's font there too. Building the first
// widget needs the configuration, and the first text measured needs the database: reading them is a good part of a
// generate run's start-up that nothing else waits for until then. Where the font configuration library is not
// installed, nothing is read.
class KvFontWarmUp
{
public:
    KvFontWarmUp();
    // Waits for the thread; the database is left alone when the application was never announced.
    ~KvFontWarmUp();
    KvFontWarmUp(const KvFontWarmUp &) = delete;
    KvFontWarmUp &operator=(const KvFontWarmUp &) = delete;

    // The application exists and nothing ends the process before the warm-up is waited for: the database may be
    // filled.
    void applicationReady();
    // Waits for the configuration; call before the first widget is made. The database may still be being filled
    // then: the toolkit's font database lock makes the first font the window loads wait for it.
    void wait();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_configured = false;
    enum class Application { Unknown, Ready, Never } m_application = Application::Unknown;
    std::thread m_thread;
};

} // namespace orvia::config_toolkit
