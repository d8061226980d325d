#include "plexa/ui/KvDeferredLayout.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace orvia::plexa::common {

namespace {

// Sets a section's resize mode on the first show of the view it watches, then goes.
class SectionModeOnShow : public QObject
{
public:
    SectionModeOnShow(QWidget *view, QHeaderView *header, int section, QHeaderView::ResizeMode mode)
        : QObject(view)
        , m_header(header)
        , m_section(section)
        , m_mode(mode)
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            if (m_header)
                m_header->setSectionResizeMode(m_section, m_mode);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QHeaderView> m_header;
    int m_section;
    QHeaderView::ResizeMode m_mode;
};

} // namespace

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

void setSectionResizeModeWhenShown(QWidget *view, QHeaderView *header, int section, QHeaderView::ResizeMode mode)
{
    if (view->isVisible())
        header->setSectionResizeMode(section, mode);
    else
        new SectionModeOnShow(view, header, section, mode);
}

} // namespace orvia::plexa::common
