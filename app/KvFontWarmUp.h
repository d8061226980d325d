#pragma once

#include <thread>

namespace orvia::config_toolkit {

// Reads the system's font configuration on a second thread while the program starts. Building the first widget
// needs it, and reading it is a good part of a generate run's start-up that nothing else waits for until then.
// Where the font configuration library is not installed, nothing is read.
class KvFontWarmUp
{
public:
    KvFontWarmUp();
    // Waits for the read.
    ~KvFontWarmUp();
    KvFontWarmUp(const KvFontWarmUp &) = delete;
    KvFontWarmUp &operator=(const KvFontWarmUp &) = delete;

    // Waits for the read; call before the first widget is made.
    void wait();

private:
    std::thread m_thread;
};

} // namespace orvia::config_toolkit
