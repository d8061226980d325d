#pragma once

#include <QWidget>

class QStackedLayout;

namespace orvia::plexa::common {

class KvProperties;
class KvPropertyGrid;

// One settings page with two views of the same property set: its custom form (page 0, shown first) and the
// whole set in a property grid (page 1, the parameter view). The grid is built when it is first shown or asked
// for: most runs never switch to it.
class KvExprViewWidget : public QWidget
{
    Q_OBJECT

public:
    KvExprViewWidget(QWidget *parent, QWidget *customView, KvProperties *properties);

    // Shown inside a window that is not on screen, the page is laid out when the window is shown.
    void setVisible(bool visible) override;

    int currentView() const { return m_currentView; }
    void setCurrentView(int index);

    QWidget *customView() const { return m_customView; }
    KvPropertyGrid *grid();

protected:
    void showEvent(QShowEvent *event) override;

private:
    KvProperties *m_properties;
    QWidget *m_customView;
    KvPropertyGrid *m_grid = nullptr;
    QStackedLayout *m_layout;
    int m_currentView = 0;
};

} // namespace orvia::plexa::common
