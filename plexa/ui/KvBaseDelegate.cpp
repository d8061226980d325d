/*
 * Draws the normal cell first and then the grid lines, so the cell's background cannot cover them.
 */
#include "plexa/ui/KvBaseDelegate.h"

#include <QPainter>
#include <QPen>

namespace orvia::plexa::common {

KvBaseDelegate::KvBaseDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void KvBaseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    // Width 0 makes a cosmetic pen, one pixel wide at any scaling.
    painter->setPen(QPen(QColor(Qt::lightGray), 0, Qt::SolidLine));
    const QRect &rect = option.rect;
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    // With eight columns, 0 to 6 get the right-hand line and 7 does not.
    if (index.model() && index.column() < index.model()->columnCount() - 1)
        painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->restore();
}

} // namespace orvia::plexa::common

#include "moc_KvBaseDelegate.cpp"
