#pragma once

#include <QStyledItemDelegate>

namespace orvia::plexa::common {

// Paints a cell as usual and adds light grid lines: one along its bottom edge, and one along its right edge
// unless the cell is in the model's last column.
class KvBaseDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KvBaseDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace orvia::plexa::common
