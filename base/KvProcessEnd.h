#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace orvia::config_toolkit {

// What a program that is quitting need not take apart. The program marks itself as closing, in its dynamic property
// "isClosing", when it quits; the process ends right after, and freeing the thousands of objects of a design or a
// library would only delay that.
class KvProcessEnd
{
public:
    static bool applicationIsClosing();

    // Keeps the object, unfreed, to the end of the process. What is kept stays reachable, so that a leak check
    // does not count it.
    template<typename T> static void keep(std::unique_ptr<T> object)
    {
        static auto *const kept = new std::vector<std::unique_ptr<T>>();
        static std::mutex mutex;
        const std::lock_guard<std::mutex> lock(mutex);
        if (object)
            kept->push_back(std::move(object));
    }
};

} // namespace orvia::config_toolkit
