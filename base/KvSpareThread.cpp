/*
 * Starts a thread, or returns one that is not joinable when std::thread reports a system_error.
 */
#include "base/KvSpareThread.h"

#include <system_error>

namespace orvia::config_toolkit {

std::thread KvSpareThread::start(std::function<void()> work)
{
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error &) {
        return std::thread();
    }
}

} // namespace orvia::config_toolkit
