#pragma once

#include <QStyledItemDelegate>

namespace orvia::plexa::common {

// The default editor of a cell's value, laid over the whole cell including the space of its decoration.
class KvRangeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KvRangeDelegate(QObject *parent = nullptr);

    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};

} // namespace orvia::plexa::common
