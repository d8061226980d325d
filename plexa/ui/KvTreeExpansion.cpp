/*
 * Expands with expandAll on a visible view and recursively from the root otherwise.
 */
#include "plexa/ui/KvTreeExpansion.h"

#include <QTreeView>

namespace orvia::plexa::common {

void expandAllItems(QTreeView *view)
{
    if (view->isVisible())
        view->expandAll();
    else
        view->expandRecursively(QModelIndex());
}

} // namespace orvia::plexa::common
