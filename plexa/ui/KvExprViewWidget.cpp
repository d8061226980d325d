#include "plexa/ui/KvExprViewWidget.h"

#include "plexa/model/KvProperties.h"
#include "plexa/ui/KvPropertyGrid.h"

#include <QStackedLayout>

namespace orvia::plexa::common {

KvExprViewWidget::KvExprViewWidget(QWidget *parent, QWidget *customView, KvProperties *properties)
    : QWidget(parent)
    , m_properties(properties)
    , m_customView(customView)
    , m_grid(new KvPropertyGrid(this))
    , m_layout(new QStackedLayout(this))
{
    const QString name = customView->objectName();
    m_grid->setObjectName(name + QStringLiteral("-ExprView"));
    m_grid->setProperties(properties);
    m_layout->addWidget(customView);
    m_layout->addWidget(m_grid);
    m_layout->setCurrentIndex(0);
    setObjectName(name + QStringLiteral("-ExprViewWidget"));
    connect(properties, &KvProperties::proValuesStored, m_grid, &KvPropertyGrid::refreshProperties);
}

void KvExprViewWidget::setCurrentView(int index)
{
    m_currentView = index;
    m_layout->setCurrentIndex(index);
}

} // namespace orvia::plexa::common
