/*
 * Wraps pages added through addTabWithParameterView in a view switch and remembers them by tab
 * index. A context-menu request runs showContextMenu, where prepareContextMenu finds the tab under
 * the pointer and stores its view in m_contextView; the chosen action then ends in switchView,
 * which acts on that stored view. Until a view has been stored, switchView does nothing. The
 * menu's way to the parameter view passes a confirmation kept for the whole process.
 */
#include "plexa/ui/KvTabWidget.h"

#include "plexa/ui/KvExprViewWidget.h"
#include "shell/KvUserMessages.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QTabBar>

namespace orvia::plexa::common {

namespace {

bool &parameterViewConfirmed()
{
    static bool confirmed = false;
    return confirmed;
}

} // namespace

KvTabWidget::KvTabWidget(QWidget *parent)
    : QTabWidget(parent)
    , m_menu(nullptr)
    , m_customViewAction(new QAction(tr("Show Custom View"), this))
    , m_parameterViewAction(new QAction(tr("Show Parameter View"), this))
{
    connect(m_customViewAction, &QAction::triggered, this, &KvTabWidget::selectCustomView);
    connect(m_parameterViewAction, &QAction::triggered, this, &KvTabWidget::selectExprView);
    m_menu = new QMenu(this);
    m_menu->addAction(m_customViewAction);
    m_menu->addAction(m_parameterViewAction);
    // Without this policy Qt would not emit customContextMenuRequested, and the menu would never
    // open.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &KvTabWidget::showContextMenu);
}

bool KvTabWidget::isParameterViewConfirmed()
{
    return parameterViewConfirmed();
}

int KvTabWidget::addTabWithParameterView(QWidget *page, const QString &title, KvProperties *properties)
{
    auto *view = new KvExprViewWidget(this, page, properties);
    const int index = addTab(view, title);
    m_views.insert(index, view);
    return index;
}

bool KvTabWidget::prepareContextMenu(const QPoint &pos)
{
    int index = -1;
    for (int i = 0; i < count(); ++i) {
        if (tabBar()->tabRect(i).contains(pos)) {
            index = i;
            break;
        }
    }
    // A point beside the tabs leaves index at -1, which is no key, so it ends as null just like a
    // tab without a parameter view.
    m_contextView = m_views.value(index, nullptr);
    if (!m_contextView)
        return false;
    m_parameterViewAction->setVisible(m_contextView->currentView() != 1);
    m_customViewAction->setVisible(m_contextView->currentView() != 0);
    return true;
}

void KvTabWidget::showContextMenu(const QPoint &pos)
{
    if (prepareContextMenu(pos))
        m_menu->exec(mapToGlobal(pos));
}

void KvTabWidget::selectCustomView()
{
    switchView(0);
}

void KvTabWidget::selectExprView()
{
    if (!parameterViewConfirmed()) {
        const auto answer = config_toolkit::KvUserMessages::warning(
            this, QGuiApplication::applicationDisplayName(),
            tr("Modification of Plexa parameters through the parameter view can produce invalid configuration and "
               "is not officially supported by Varnel.\nDo you want to continue?"),
            QMessageBox::Yes | QMessageBox::Cancel);
        // Only Yes sets the flag; after Cancel the test below returns and the question comes again
        // next time.
        if (answer == QMessageBox::Yes)
            parameterViewConfirmed() = true;
    }
    if (!parameterViewConfirmed())
        return;
    switchView(1);
}

void KvTabWidget::switchView(int view)
{
    if (!m_contextView)
        return;
    m_contextView->setCurrentView(view);
    setCurrentWidget(m_contextView);
}

} // namespace orvia::plexa::common

#include "moc_KvTabWidget.cpp"
