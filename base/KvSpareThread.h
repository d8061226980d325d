#pragma once

#include <functional>
#include <thread>

namespace orvia::config_toolkit {

// A thread for work that only saves time: none when the system starts no more threads, and then that work is not
// done ahead; its callers do without it.
class KvSpareThread
{
public:
    static std::thread start(std::function<void()> work);
};

} // namespace orvia::config_toolkit
