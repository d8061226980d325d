#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

// The scratch of finished searches of one kind, per thread, kept for the next search: a search takes one an earlier
// search gave back where there is one, so that its tables keep their memory, and a search inside a search takes one
// of its own.
template<typename Scratch>
class KvScratchPool
{
public:
    static std::unique_ptr<Scratch> take()
    {
        std::vector<std::unique_ptr<Scratch>> &idle = idleScratch();
        if (idle.empty())
            return std::make_unique<Scratch>();
        std::unique_ptr<Scratch> scratch = std::move(idle.back());
        idle.pop_back();
        return scratch;
    }

    static void giveBack(std::unique_ptr<Scratch> scratch) { idleScratch().push_back(std::move(scratch)); }

private:
    static std::vector<std::unique_ptr<Scratch>> &idleScratch()
    {
        thread_local std::vector<std::unique_ptr<Scratch>> idle;
        return idle;
    }
};

} // namespace orvia::config_toolkit::fitter::router
