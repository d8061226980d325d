/*
 * Offers each mouse press to the grid's model first; only a press that opened no restore menu
 * reaches the normal tree handling.
 */
#include "plexa/ui/KvPropertyTreeView.h"

#include "plexa/ui/KvPropertyGrid.h"
#include "plexa/ui/KvPropertyModel.h"

namespace orvia::plexa::common {

KvPropertyTreeView::KvPropertyTreeView(KvPropertyGrid *grid)
    : QTreeView(grid)
    , m_grid(grid)
{
}

void KvPropertyTreeView::mousePressEvent(QMouseEvent *event)
{
    if (!m_grid->model()->popupContextMenu(this, event))
        QTreeView::mousePressEvent(event);
}

} // namespace orvia::plexa::common
