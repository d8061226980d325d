#include "plexa/ui/KvDeferredLayout.h"

#include <QLayout>
#include <QWidget>

namespace orvia::plexa::common {

// While the window is hidden nothing activates a layout that was skipped here: not its resizes, nor its layout
// requests, which wait for a visible page. The page's first show activates it.
void setVisibleDeferringLayout(QWidget *page, bool visible, const std::function<void(bool)> &setVisible)
{
    QLayout *layout = page->layout();
    const bool defer
        = visible && layout && layout->isEnabled() && !page->isWindow() && !page->window()->isVisible();
    if (defer)
        layout->setEnabled(false);
    setVisible(visible);
    if (defer)
        layout->setEnabled(true);
}

void layOutShownPage(QWidget *page)
{
    if (QLayout *layout = page->layout())
        layout->activate();
}

} // namespace orvia::plexa::common
