#pragma once

#include <QMap>
#include <QTabWidget>

class QAction;
class QMenu;

namespace orvia::plexa::common {

class KvExprViewWidget;
class KvProperties;

// A tab widget whose pages may also show their property set in a property grid: a right click on such a tab
// offers the view that is not shown. The first switch to a parameter view of a run asks for confirmation.
class KvTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit KvTabWidget(QWidget *parent = nullptr);

    // Adds the page inside a view switch over the set; returns the tab's index.
    int addTabWithParameterView(QWidget *page, const QString &title, KvProperties *properties);
    // 0 shows the custom view of the page under the last context-menu request, 1 its parameter view.
    void switchView(int view);

    QMenu *contextMenu() const { return m_menu; }
    QAction *customViewAction() const { return m_customViewAction; }
    QAction *parameterViewAction() const { return m_parameterViewAction; }
    KvExprViewWidget *contextView() const { return m_contextView; }

    // Whether a parameter view has been confirmed in this run; shared by every tab widget.
    static bool isParameterViewConfirmed();
    // Takes the tab under pos (tab-widget coordinates) as the context view and shows the one action that
    // switches it; false, and no context view, when that tab has no parameter view.
    bool prepareContextMenu(const QPoint &pos);

public slots:
    void showContextMenu(const QPoint &pos);
    void selectCustomView();
    void selectExprView();

private:
    KvExprViewWidget *m_contextView = nullptr;
    QMenu *m_menu;
    QAction *m_customViewAction;
    QAction *m_parameterViewAction;
    QMap<int, KvExprViewWidget *> m_views;
};

} // namespace orvia::plexa::common
