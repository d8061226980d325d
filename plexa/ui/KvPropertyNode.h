#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace orvia::plexa::common {

class KvProperty;

// One row of the property tree: a heading (a group's title property) or a property; the root has no item.
struct KvPropertyNode
{
    KvProperty *item = nullptr;
    std::vector<std::unique_ptr<KvPropertyNode>> children;
    KvPropertyNode *parent = nullptr;
    int row = -1;

    KvPropertyNode *appendChild(std::unique_ptr<KvPropertyNode> child)
    {
        child->parent = this;
        child->row = static_cast<int>(children.size());
        children.push_back(std::move(child));
        return children.back().get();
    }
    // 0 for the root, 1 for headings, 2 for properties.
    int depth() const
    {
        int d = 0;
        for (const KvPropertyNode *node = parent; node; node = node->parent)
            ++d;
        return d;
    }
    // The first child whose item has exactly this id, or null.
    KvPropertyNode *findChild(const QString &id) const;
};

} // namespace orvia::plexa::common
