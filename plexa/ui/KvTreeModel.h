#pragma once

#include <QAbstractItemModel>

#include <memory>

namespace orvia::plexa::common {

// A read-only item model over a tree of owned nodes (a KvTreeNode type) whose internal pointers are the nodes. The
// tree is replaced whole inside a model reset.
template<typename Node> class KvTreeModel : public QAbstractItemModel
{
public:
    explicit KvTreeModel(QObject *parent)
        : QAbstractItemModel(parent)
        , m_root(std::make_unique<Node>())
    {
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (!hasIndex(row, column, parent))
            return {};
        return createIndex(row, column, nodeOf(parent)->children.at(static_cast<std::size_t>(row)).get());
    }
    QModelIndex parent(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return {};
        Node *parentNode = nodeOf(index)->parent;
        if (!parentNode || parentNode == m_root.get())
            return {};
        return createIndex(parentNode->row, 0, parentNode);
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return static_cast<int>(nodeOf(parent)->children.size());
    }

protected:
    // The node of the index; the root for an invalid one.
    Node *nodeOf(const QModelIndex &index) const
    {
        return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
    }
    // Swaps the new tree in inside a model reset, then frees the old one.
    void replaceRoot(std::unique_ptr<Node> root)
    {
        beginResetModel();
        std::swap(m_root, root);
        endResetModel();
    }

private:
    std::unique_ptr<Node> m_root;
};

} // namespace orvia::plexa::common
