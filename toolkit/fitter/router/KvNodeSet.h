#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvia::config_toolkit::fitter::router {

// A set of the routing graph's nodes by number, 64 to a word. The narrowing of a connection's states keeps a set per
// state, side by side in one vector, so the helpers take the words of a set wherever they lie.
class KvNodeSet
{
public:
    using Words = std::vector<std::uint64_t>;

    static std::size_t wordsFor(std::size_t nodes) { return (nodes + kNodesPerWord - 1) / kNodesPerWord; }
    static bool holds(const std::uint64_t *set, std::size_t node)
    {
        return (set[node / kNodesPerWord] >> (node % kNodesPerWord)) & 1;
    }
    static void add(std::uint64_t *set, std::size_t node)
    {
        set[node / kNodesPerWord] |= std::uint64_t(1) << (node % kNodesPerWord);
    }

private:
    static constexpr std::size_t kNodesPerWord = 64;
};

} // namespace orvia::config_toolkit::fitter::router
