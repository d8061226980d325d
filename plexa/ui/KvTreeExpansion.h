#pragma once

class QTreeView;

namespace orvia::plexa::common {

// Expands every item of the view. A view that is not on screen only records the expansion and lays its items
// out when it is first shown: measuring the rows of a view nobody sees yet is the largest cost of a window built
// before it is shown. Either way the same items are expanded.
void expandAllItems(QTreeView *view);

} // namespace orvia::plexa::common
