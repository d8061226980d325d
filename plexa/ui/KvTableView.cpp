/*
 * Opens the editor of an editable cell on a left press.
 */
#include "plexa/ui/KvTableView.h"

#include <QMouseEvent>

namespace orvia::plexa::common {

KvTableView::KvTableView(QWidget *parent)
    : QTableView(parent)
{
}

void KvTableView::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first, so that selection and current cell are settled before editing
    // starts.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !model())
        return;
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && (model()->flags(index) & Qt::ItemIsEditable))
        edit(index);
}

} // namespace orvia::plexa::common

#include "moc_KvTableView.cpp"
