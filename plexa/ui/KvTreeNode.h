#pragma once

#include <memory>
#include <vector>

namespace orvia::plexa::common {

// The row bookkeeping of a node of a tree model: owned children in row order, the parent and the row in it.
// Node is the derived node type, which adds what a row shows.
template<typename Node> struct KvTreeNode
{
    std::vector<std::unique_ptr<Node>> children;
    Node *parent = nullptr;
    int row = -1;

    Node *appendChild(std::unique_ptr<Node> child)
    {
        child->parent = static_cast<Node *>(this);
        child->row = static_cast<int>(children.size());
        children.push_back(std::move(child));
        return children.back().get();
    }
    // 0 for the root, 1 for its children, and so on.
    int depth() const
    {
        int d = 0;
        for (const Node *node = parent; node; node = node->parent)
            ++d;
        return d;
    }
};

} // namespace orvia::plexa::common
