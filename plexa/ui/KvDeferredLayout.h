#pragma once

#include <QHeaderView>

#include <functional>

class QWidget;

namespace orvia::plexa::common {

// Shows or hides a page through the given setVisible of its class. A page shown inside a window that is not on
// screen (a window built before it is shown, or a page of a window never shown) is laid out when the window is
// shown instead of now: laying a page out measures every text on it, which nobody sees until then.
void setVisibleDeferringLayout(QWidget *page, bool visible, const std::function<void(bool)> &setVisible);
// Called from the page's showEvent: lays out a page whose layout waited for the window (nothing otherwise).
void layOutShownPage(QWidget *page);
// Gives the header's section its resize mode now when the view is on screen, else when the view is first shown: a
// section sized to its contents measures every row whenever the model changes, which nobody sees on a window that
// is not on screen.
void setSectionResizeModeWhenShown(QWidget *view, QHeaderView *header, int section, QHeaderView::ResizeMode mode);

} // namespace orvia::plexa::common
