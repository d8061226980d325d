/*
 * Stacks a custom form and a property grid over one property set, and creates the grid only on
 * demand. setVisible may hold the page's layout back, and showEvent then activates it.
 */
#include "plexa/ui/KvExprViewWidget.h"

#include "plexa/model/KvProperties.h"
#include "plexa/ui/KvDeferredLayout.h"
#include "plexa/ui/KvPropertyGrid.h"

#include <QStackedLayout>

namespace orvia::plexa::common {

KvExprViewWidget::KvExprViewWidget(QWidget *parent, QWidget *customView, KvProperties *properties)
    : QWidget(parent)
    , m_properties(properties)
    , m_customView(customView)
    , m_layout(new QStackedLayout(this))
{
    m_layout->addWidget(customView);
    m_layout->setCurrentIndex(0);
    // A form named "X" gives "X-ExprViewWidget" here and "X-ExprView" for the grid.
    setObjectName(customView->objectName() + QStringLiteral("-ExprViewWidget"));
}

void KvExprViewWidget::setVisible(bool visible)
{
    setVisibleDeferringLayout(this, visible, [this](bool shown) { QWidget::setVisible(shown); });
}

void KvExprViewWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layOutShownPage(this);
}

KvPropertyGrid *KvExprViewWidget::grid()
{
    if (!m_grid) {
        m_grid = new KvPropertyGrid(this);
        m_grid->setObjectName(m_customView->objectName() + QStringLiteral("-ExprView"));
        m_grid->setProperties(m_properties);
        m_layout->addWidget(m_grid);
        // Stays inside the creation branch, since a second connection would refresh the grid twice
        // per signal.
        connect(m_properties, &KvProperties::proValuesStored, m_grid, &KvPropertyGrid::refreshProperties);
    }
    return m_grid;
}

void KvExprViewWidget::setCurrentView(int index)
{
    // The grid must be in the layout first: QStackedLayout ignores an index that has no page.
    if (index == 1)
        grid();
    m_currentView = index;
    m_layout->setCurrentIndex(index);
}

} // namespace orvia::plexa::common

#include "moc_KvExprViewWidget.cpp"
