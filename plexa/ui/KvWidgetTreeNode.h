#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace orvia::plexa {

// One row of the widget tree: a widget's name or an electrode's full name; the root has no text.
struct KvWidgetTreeNode
{
    QString text;
    std::vector<std::unique_ptr<KvWidgetTreeNode>> children;
    KvWidgetTreeNode *parent = nullptr;
    int row = -1;

    KvWidgetTreeNode *appendChild(std::unique_ptr<KvWidgetTreeNode> child)
    {
        child->parent = this;
        child->row = static_cast<int>(children.size());
        children.push_back(std::move(child));
        return children.back().get();
    }
    // 0 for the root, 1 for widgets, 2 for electrodes.
    int depth() const
    {
        int d = 0;
        for (const KvWidgetTreeNode *node = parent; node; node = node->parent)
            ++d;
        return d;
    }
};

} // namespace orvia::plexa
